// The one netlist of a stage: the same measures whatever the options, the band's corner runs added to them,
// and ngspice on it giving what the relation gives, with every resistor at its own value.

#include "core/standard/netlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/standard/choose_parts.h"
#include "core/standard/inverting_stage.h"
#include "core/standard/real_parts.h"
#include "core/standard/tolerance.h"
#include "ngspice_run.h"
#include "stages.h"

namespace velandra::standard {
namespace {

using testing::printedNames;
using testing::stageOf;

// Today's names, which scripts read: one list per calculator, the measures of its stage at the nominal values.
const std::map<std::string, std::vector<std::string>>& measureNames()
{
    static const std::map<std::string, std::vector<std::string>> names{
        {"corrente", {"vo_imin", "vo_imax"}},
        {"tensione", {"vo_vmin", "vo_vmax"}},
        {"ponte", {"vo_0", "vo_vdmax"}},
        {"linearizzato", {"vo_ro", "vo_dr", "vo_dr_mv", "i_ma"}},
    };
    return names;
}

// The corner runs of each output of the design, after the nominal measures.
std::vector<std::string> bandNames(const std::string& id)
{
    static const std::map<std::string, std::vector<std::string>> outputs{
        {"corrente", {"vo_imin", "vo_imax"}},
        {"tensione", {"vo_vmin", "vo_vmax"}},
        {"ponte", {"vo_vdmax"}},
        {"linearizzato", {"vo_dr_mv", "i_ma"}},
    };
    std::vector<std::string> names;
    for (const std::string& name : outputs.at(id)) {
        names.push_back(name + "_min");
        names.push_back(name + "_max");
    }
    return names;
}

TEST(NetlistMeasures, EveryCalculatorHasItsNames)
{
    for (const CalculatorDefinition* calculator : calculators())
        EXPECT_TRUE(measureNames().contains(std::string(calculator->id))) << calculator->id;
}

// A script that reads vo_0 or vo_dr finds it whatever options the netlist was written with.
TEST(NetlistMeasures, SameNamesWhateverTheOptions)
{
    const struct {
        const char* what;
        RealPartsOptions options;
        bool band;
    } cases[] = {
        {"exact", {std::nullopt}, false},
        {"--serie E24", {Series::E24}, false},
        {"--serie E96 --tolleranza 1", {Series::E96, 0.01}, true},
        {"--serie E24 --errore-max 0.01", {Series::E24, std::nullopt, 0.01}, false},
        {"--serie E24 --modo-comune 2.6", {Series::E24, std::nullopt, std::nullopt, std::nullopt, 2.6}, false},
        {"--serie E24 --alimentazione 0,5 --tolleranza 5", {Series::E24, 0.05, std::nullopt, Supply{0, 5, 0}}, true},
    };
    for (const auto& [id, names] : measureNames()) {
        const CalculatorDefinition& calculator = testing::calculatorNamed(id);
        for (const auto& c : cases) {
            SCOPED_TRACE(id + " " + c.what);
            const RealPartsReport report = realParts(calculator, testing::pressOf(id), c.options);
            ASSERT_TRUE(report.netlistProblem.empty()) << report.netlistProblem;
            std::vector<std::string> expected = names;
            if (c.band)
                for (const std::string& name : bandNames(id))
                    expected.push_back(name);
            EXPECT_EQ(printedNames(report.netlist), expected);
        }
    }
    // The inverting stage adds its own output to the bridge's.
    RealPartsOptions options{Series::E24, 0.01};
    options.fullScale = 5;
    const RealPartsReport report =
        realParts(testing::calculatorNamed("linearizzato"), testing::pressOf("linearizzato"), options);
    EXPECT_EQ(printedNames(report.netlist),
              (std::vector<std::string>{"vo_ro", "vo_dr", "vo_dr_mv", "i_ma", "vout_dr", "vo_dr_mv_min", "vo_dr_mv_max",
                                        "i_ma_min", "i_ma_max", "vout_dr_min", "vout_dr_max"}));
}

TEST(NetlistText, RefusesWhatCannotBeBuilt)
{
    for (const double r1 : {0.0, -5.0, double(NAN), double(INFINITY)}) {
        Stage stage = stageOf("corrente");
        stage.resistors.at(1).value = r1;
        EXPECT_THROW(stageNetlist(stage), std::invalid_argument) << r1;
    }
    for (const double tolerance : {0.0, 1.5, -0.01})
        EXPECT_THROW(stageNetlist(stageOf("corrente"), tolerance), std::invalid_argument) << tolerance;
}

class NetlistSimulation : public ::testing::Test {
protected:
    void SetUp() override { VELANDRA_REQUIRE_NGSPICE(ngspice_); }

    // Every measure at the nominal values and, with a tolerance, both band ends of every output must come
    // out of the simulation as the calculator computes them.
    velandra::testing::Run expectSimulated(const std::string& tag, const Stage& stage, std::optional<double> tolerance)
    {
        SCOPED_TRACE(tag);
        velandra::testing::Run run = velandra::testing::runNgspice(*ngspice_, stageNetlist(stage, tolerance), tag);
        const std::vector<double> nominal = stage.nominal();
        for (const Measure& measure : stage.measures)
            expectValue(run, measure.name, stage.measure(nominal, measure));
        if (tolerance) {
            const std::vector<Band> bands = toleranceBands(stage, *tolerance);
            for (std::size_t i = 0; i < stage.outputs.size(); ++i) {
                const std::string& name = stage.measureOf(stage.outputs[i]).name;
                expectValue(run, name + "_min", bands[i].min);
                expectValue(run, name + "_max", bands[i].max);
            }
        }
        return run;
    }

    static void expectValue(const velandra::testing::Run& run, const std::string& name, double expected)
    {
        const auto found = run.measures.find(name);
        ASSERT_NE(found, run.measures.end()) << name << " missing in:\n" << run.stdoutText;
        // ngspice solves to reltol 1e-9 and prints twelve digits.
        EXPECT_NEAR(found->second, expected, 1e-8 * std::abs(expected) + 1e-12) << name;
    }

    std::optional<velandra::testing::fs::path> ngspice_;
};

// The relation of every stage against ngspice, each resistor at its own value and one position made of two.
TEST_F(NetlistSimulation, EveryStageWithEveryResistorAtItsOwnValue)
{
    for (const auto& [id, names] : measureNames()) {
        Stage stage = stageOf(id);
        testing::spreadResistors(stage);
        expectSimulated(id, stage, 0.01);
        const Resistor& last = stage.resistors.back();
        const Join join = stage.resistors.size() % 2 ? Join::Parallel : Join::Series;
        fillWithPair(stage, stage.positions[last.position].name, 0.6 * last.value, 0.4 * last.value, join);
        expectSimulated(id + "_pair", stage, 0.02);
    }
}

// The exact designs of the worked examples land on the wanted outputs in the simulation too.
TEST_F(NetlistSimulation, ExactWorkedExamplesGiveTheWantedOutputs)
{
    for (const auto& [id, names] : measureNames()) {
        const Stage stage = stageOf(id);
        const auto run = expectSimulated(id, stage, std::nullopt);
        for (const StageOutput& output : stage.outputs)
            expectValue(run, stage.measureOf(output).name, output.wanted);
    }
}

// Designs with parts of two resistors, and the inverting stage after the bridge (itself of pairs): the
// simulation gives the outputs and the bands the calculator prints.
TEST_F(NetlistSimulation, DesignsOfPairsAndTheInvertingStage)
{
    const Stage corrente = testing::builtWith(stageOf("corrente"), Series::E24, 0.1);
    const auto run = expectSimulated("corrente", corrente, 0.01);
    for (const auto& [name, wanted] : {std::pair{"vo_imin", 1.6}, {"vo_imax", 4.63}})
        EXPECT_LE(std::abs(run.measures.at(name) - wanted), 0.001 * 3.03) << name;
    expectSimulated("tensione", testing::builtWith(stageOf("tensione"), Series::E6, 0.001), 0.01);
    expectSimulated("ponte", testing::builtWith(stageOf("ponte"), Series::E3, 1.26), 0.01);
    expectSimulated("ponte_vcm0", testing::builtWith(stageOf("ponte", {}, 0), Series::E96), 0.001);
    const Stage bridge = testing::builtWith(stageOf("linearizzato", {{"Ro", "350"}}), Series::E24, 0.01);
    expectSimulated("linearizzato", *designInverting(bridge, 5, Series::E24).stage, 0.01);
    const InvertingStage pairs = designInverting(bridge, 5, Series::E3, 0.0001);
    ASSERT_TRUE(pairs.design.parts.at(0).combination && pairs.design.parts.at(1).combination);
    expectSimulated("inverting_pairs", *pairs.stage, 0.01);
}

} // namespace
} // namespace velandra::standard
