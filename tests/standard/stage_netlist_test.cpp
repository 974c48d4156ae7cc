/*
 * Checks that the netlist written for a stage, run through ngspice, yields the figures the
 * calculator computes for it. The fixture's helper builds the netlist, runs it, and compares each
 * output's nominal measure with the stage's own output. When a tolerance is given, it also
 * compares the output's _min and _max measures with toleranceBands, and it returns the run so a
 * test can check more. The cases cover designs drawn from several series, exact stages, a
 * mismatched difference stage, positions filled by two resistors and designs built of pairs; a
 * plain test checks measure names and the inputs stageNetlist refuses.
 */
#include "core/standard/stage_netlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/standard/inverting_stage.h"
#include "core/standard/tolerance.h"
#include "examples.h"
#include "ngspice_run.h"

namespace {

using namespace velandra::standard;

class StageNetlist : public ::testing::Test {
protected:
    // Every test body dereferences ngspice_, so it relies on this macro having set it before the
    // body runs.
    void SetUp() override { VELANDRA_REQUIRE_NGSPICE(ngspice_); }

    // Every output at the nominal values and, with a tolerance, both band ends
    // must come out of the simulation as the calculator computes them.
    velandra::testing::Run expectSimulatedBands(const std::string& tag, const Stage& stage,
                                                std::optional<double> tolerance)
    {
        SCOPED_TRACE(tag);
        // The tag names the run and appears in the trace, so a failing comparison shows which
        // stage it came from.
        velandra::testing::Run run = velandra::testing::runIdeal(*ngspice_, stageNetlist(stage, tolerance), tag);
        const std::vector<double> nominal = stage.nominal();
        // bands is indexed by output position below, so toleranceBands must give one band per
        // output, in the order of stage.outputs.
        const std::vector<Band> bands = tolerance ? toleranceBands(stage, *tolerance) : std::vector<Band>{};
        for (std::size_t i = 0; i < stage.outputs.size(); ++i) {
            const std::string name = measureName(stage.outputs[i]);
            expectValue(run, name, stage.output(nominal, stage.outputs[i]));
            if (tolerance) {
                expectValue(run, name + "_min", bands[i].min);
                expectValue(run, name + "_max", bands[i].max);
            }
        }
        return run;
    }

    // The tolerance is relative, 1e-6 of the expected value, so an expected 0 needs the measure to
    // match exactly.
    static void expectValue(const velandra::testing::Run& run, const std::string& name, double expected)
    {
        const auto found = run.measures.find(name);
        // ASSERT only leaves this helper, not the test, so the caller goes on to its other
        // outputs; the simulator's text is printed to show what was measured.
        ASSERT_NE(found, run.measures.end()) << name << " missing in:\n" << run.stdoutText;
        EXPECT_NEAR(found->second, expected, 1e-6 * std::abs(expected)) << name;
    }

    std::optional<velandra::testing::fs::path> ngspice_;
};

// Each standardStage result is dereferenced, so the test assumes every design yields a stage. The
// bridge stage feeds designInverting, and ponte runs at both 2.5 V and 0 V of common mode.
TEST_F(StageNetlist, BandsOfEveryStageMatchTheirCornerRuns)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E12);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E96);
    const Design linearizzato = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E24);
    const Stage bridge = *standardStage(examples::linearizzato, examples::linearizzatoExact, linearizzato);
    expectSimulatedBands("corrente", *standardStage(examples::corrente, examples::correnteExact, corrente), 0.01);
    expectSimulatedBands("tensione", *standardStage(examples::tensione, examples::tensioneExact, tensione), 0.05);
    expectSimulatedBands("ponte", *standardStage(examples::ponte, examples::ponteExact, ponte, 2.5), 0.01);
    expectSimulatedBands("ponte_vcm0", *standardStage(examples::ponte, examples::ponteExact, ponte, 0), 0.001);
    // The bridge with its inverting stage: Vo(DR) and I of the bridge, Vout(DR) of the stage after it.
    expectSimulatedBands("linearizzato", *designInverting(bridge, 5, Series::E24).stage, 0.01);
}

TEST_F(StageNetlist, ExactStagesWithoutToleranceSimulateToTheirOutputs)
{
    // With no tolerance, only the nominal measure of each output is written and compared.
    expectSimulatedBands("corrente", exactStage(examples::corrente, examples::correnteExact), std::nullopt);
    expectSimulatedBands("ponte", exactStage(examples::ponte, examples::ponteExact), std::nullopt);
    expectSimulatedBands("linearizzato", exactStage(examples::linearizzato, examples::linearizzatoExact), std::nullopt);
}

// With Vd = 0 the in-amp's output is its common-mode error alone.
TEST_F(StageNetlist, MismatchedDifferenceStageSimulatesToItsCommonModeError)
{
    // With one difference resistor 1 % high at a 2.5 V common mode, Vo = 2.5*(0.5*2.01 − 1.01) =
    // −0.0125 V, the value checked below.
    const Stage stage = ponteStage({.vdmax = 0, .vomax = 5}, {10, 20, 20, 10, 10, 10, 10.1}, 2.5);
    const velandra::testing::Run run = velandra::testing::runIdeal(*ngspice_, stageNetlist(stage), "cm");
    expectValue(run, "vo_vdmax", -0.0125);
}

TEST_F(StageNetlist, PositionsFilledByTwoResistorsSimulateAsOne)
{
    // The parallel pair gives 100*312.371134/412.371134 ≈ 75.75 kohm; the series pair puts 10 and
    // 8.3906093 kohm, 18.3906093 in all, at R1.
    for (const Join join : {Join::Series, Join::Parallel}) {
        Stage stage = exactStage(examples::corrente, examples::correnteExact);
        if (join == Join::Series)
            fillWithPair(stage, "R1", 10, 8.3906093, join);
        else
            fillWithPair(stage, "R", 100, 312.371134, join);
        expectSimulatedBands(join == Join::Series ? "series" : "parallel", stage, 0.01);
    }
}

// Designs with parts of two resistors, each resistor its own element: the simulation gives the outputs and the
// bands the calculator computes, and the current stage's outputs within 0.1 % of the span asked for.
TEST_F(StageNetlist, PairsOfTheDesignSimulateToItsOutputs)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.1);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E96, 0.1);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E24, 0.1);
    const Design linearizzato =
        designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E96, 0.1);
    const Stage bridge = *standardStage(examples::linearizzato, examples::linearizzatoExact, linearizzato);

    const auto run =
        expectSimulatedBands("corrente", *standardStage(examples::corrente, examples::correnteExact, corrente), 0.01);
    // The span asked for is 4.63 − 1.6 = 3.03 V, so each output may miss its wanted value by at
    // most 0.00303 V.
    for (const auto& [name, wanted] : {std::pair{"vo_imin", 1.6}, {"vo_imax", 4.63}}) {
        ASSERT_TRUE(run.measures.count(name)) << name;
        EXPECT_LE(std::abs(run.measures.at(name) - wanted), 0.001 * 3.03) << name;
    }
    expectSimulatedBands("tensione", *standardStage(examples::tensione, examples::tensioneExact, tensione), 0.01);
    expectSimulatedBands("ponte", *standardStage(examples::ponte, examples::ponteExact, ponte, 2.5), 0.01);
    // The inverting stage follows the bridge built with the pairs, and may be made of pairs itself.
    expectSimulatedBands("linearizzato", *designInverting(bridge, 5, Series::E24).stage, 0.01);
    // This assertion makes sure both parts came out as pairs, so the run that follows really
    // covers an inverting stage built of pairs.
    const InvertingStage pairs = designInverting(bridge, 5, Series::E3, 0.0001);
    ASSERT_TRUE(pairs.design.parts.at(0).combination && pairs.design.parts.at(1).combination);
    expectSimulatedBands("inverting_pairs", *pairs.stage, 0.01);
}

// Designs whose parts are two equal resistors, or a ratio of two pairs, as the wider search finds them.
TEST_F(StageNetlist, PairsOfWholeRatiosSimulateToTheirOutputs)
{
    const LinearizzatoInput bridge{.ro = 1314.82, .dr = 292.45, .i = 0.097396, .e = 4.97633};
    // With e/i = 4.97633/0.097396 ≈ 51.094, r1 = (51094 − 1314.82)/1000 ≈ 49.78, and the second
    // figure of bridgeExact comes out near −28.48.
    const double r1 = (bridge.e / bridge.i * 1000 - bridge.ro) / 1000;
    const LinearizzatoExact bridgeExact{r1, -bridge.e * bridge.dr / (r1 * 1000 + bridge.ro) * 1000};
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E6, 0.001);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E3, 1.26);
    const Design linearizzato = designLinearizzato(bridge, bridgeExact, Series::E6, 0.5);
    // design is held by reference to the locals above, which outlive the loop.
    const struct {
        const char* tag;
        const Design& design;
        Stage stage;
    } cases[] = {
        {"tensione", tensione, *standardStage(examples::tensione, examples::tensioneExact, tensione)},
        {"ponte", ponte, *standardStage(examples::ponte, examples::ponteExact, ponte, 2.5)},
        {"linearizzato", linearizzato, *standardStage(bridge, bridgeExact, linearizzato)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Beyond matching the calculator, each simulated output must equal the figure the design
        // itself reports for it.
        const auto run = expectSimulatedBands(c.tag, c.stage, 0.01);
        // The design's own figures are the simulated ones.
        for (std::size_t i = 0; i < c.stage.outputs.size(); ++i)
            expectValue(run, measureName(c.stage.outputs[i]), c.design.outputs.at(i).value);
    }
}

// Runs without the ngspice fixture: it only builds names and netlists.
TEST(StageNetlistText, NamesAndRefusals)
{
    const struct {
        StageOutput output;
        std::string name;
    } names[] = {
        {{"Vo(Imin)", 0, SensorEnd::Min, 1, "V"}, "vo_imin"},
        {{"Vo(DR)", 0, SensorEnd::Max, 1000, "mV"}, "vo_dr_mv"},
        {{"I", 1, SensorEnd::Max, 1, "mA"}, "i_ma"},
        {{"Vout(DR)", 2, SensorEnd::Max, 1, "V"}, "vout_dr"},
    };
    for (const auto& n : names)
        EXPECT_EQ(measureName(n.output), n.name);

    // A zero, negative, NaN or infinite r1 each make stageNetlist throw before anything is
    // simulated.
    for (const double r1 : {0.0, -5.0, double(NAN), double(INFINITY)})
        EXPECT_THROW(stageNetlist(correnteStage(examples::corrente, 75, r1)), std::invalid_argument) << r1;
    // A tolerance of 1.5 is refused, while the 0.001 to 0.05 passed above are accepted.
    EXPECT_THROW(stageNetlist(correnteStage(examples::corrente, 75, 18), 1.5), std::invalid_argument);
}

} // namespace
