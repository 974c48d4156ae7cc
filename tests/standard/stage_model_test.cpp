#include "core/standard/stage_model.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "core/standard/tolerance.h"
#include "examples.h"

namespace {

using namespace velandra::standard;

double signal(const Stage& stage, double sensor, const std::string& name)
{
    std::array<double, kMaxSignals> out{};
    stage.evaluate(stage.nominal(), sensor, std::span<double>(out.data(), stage.signals.size()));
    return out.at(stage.signalIndex(name).value());
}

// The exact results must give the wanted outputs through each circuit relation,
// which checks the relations against the calculators' worked examples.
TEST(StageModel, ExactStagesGiveTheWorkedExamples)
{
    const Stage corrente = exactStage(examples::corrente, examples::correnteExact);
    const Stage tensione = exactStage(examples::tensione, examples::tensioneExact);
    const Stage ponte = exactStage(examples::ponte, examples::ponteExact, 2.5);
    const Stage linearizzato = exactStage(examples::linearizzato, examples::linearizzatoExact);
    const struct {
        const Stage& stage;
        double sensor;
        std::string signal;
        double expected;
    } cases[] = {
        {corrente, 0.293, "Vo", 1.6},
        {corrente, 0.333, "Vo", 4.63},
        {tensione, 0.273, "Vo", 1},
        {tensione, 0.373, "Vo", 5},
        // 0.36 V of bridge voltage on a 2.5 V mid-point swings the input amplifiers to the rails of a 5 V supply.
        {ponte, 0.36, "Vo", 5},
        {ponte, 0.36, "V1", 5},
        {ponte, 0.36, "V2", 0},
        {ponte, 0, "Vo", 0},
        {ponte, 0, "V1", 2.5},
        {ponte, 0, "V2", 2.5},
        {linearizzato, 385, "Vo", -0.077},
        {linearizzato, 0, "Vo", 0},
        {linearizzato, 385, "I", 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal + " at " + std::to_string(c.sensor));
        EXPECT_NEAR(signal(c.stage, c.sensor, c.signal), c.expected, 1e-12);
    }
}

TEST(StageModel, MismatchedDifferenceStageTurnsCommonModeIntoOutput)
{
    const struct {
        const char* what;
        InAmpResistors r;
        double commonMode, vo; // Vo at Vd = 0
    } cases[] = {
        {"matched", {10, 20, 20, 10, 10, 10, 10}, 2.5, 0},
        // Vo = Vcm*(Rb/(Ra + Rb)*(1 + Rd/Rc) - Rd/Rc) = 2.5*(0.5*2.01 - 1.01)
        {"Rd 1 % high", {10, 20, 20, 10, 10, 10, 10.1}, 2.5, -0.0125},
        {"Rd 1 % high, no common mode", {10, 20, 20, 10, 10, 10, 10.1}, 0, 0},
        // 2.5*(10/20.1*2 - 1)
        {"Ra 1 % high", {10, 20, 20, 10.1, 10, 10, 10}, 2.5, -0.025 / 2.01},
        // The input stage passes common mode with gain 1, whatever its mismatch.
        {"R2a and R2b apart", {10, 20, 30, 10, 10, 10, 10}, 2.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Stage stage = ponteStage({.vdmax = 0.36, .vomax = 5}, c.r, c.commonMode);
        EXPECT_NEAR(signal(stage, 0, "Vo"), c.vo, 1e-15);
    }
}

TEST(StageModel, StandardStageNeedsEveryPart)
{
    // R1 = -5 kohm: the design gets no standard R1.
    const CorrenteInput in{.imin = 0, .imax = 1, .vomax = 2, .vomin = 1, .vref = 5};
    const CorrenteExact exact{.r = 1, .ioff = -1, .r1 = -5};
    const Design design = designCorrente(in, exact, Series::E24);
    EXPECT_FALSE(standardStage(in, exact, design));

    const Design e24 = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    const auto stage = standardStage(examples::corrente, examples::correnteExact, e24);
    ASSERT_TRUE(stage);
    EXPECT_NEAR(stage->output(stage->nominal(), stage->outputs[0]), e24.outputs[0].value, 1e-12);
}

// The next step of the design splits a value no series has into two resistors;
// each one then counts on its own in the band.
TEST(StageModel, PositionFilledByTwoResistors)
{
    const Stage single = exactStage(examples::corrente, examples::correnteExact); // R = 75.75 kohm
    const struct {
        const char* what;
        double first, second;
        Join join;
    } cases[] = {{"series", 40, 35.75, Join::Series}, {"parallel", 151.5, 151.5, Join::Parallel}};
    const std::vector<Band> singleBands = toleranceBands(single, 0.01);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage = single;
        fillWithPair(stage, "R", c.first, c.second, c.join);
        ASSERT_EQ(stage.resistors.size(), 3u);
        EXPECT_EQ(stage.resistors[1].name, "R_1");
        EXPECT_NEAR(stage.output(stage.nominal(), stage.outputs[0]), 1.6, 1e-12);
        // Two resistors of the same tolerance span the same range as one.
        const std::vector<Band> bands = toleranceBands(stage, 0.01);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_NEAR(bands[i].min, singleBands[i].min, 1e-12);
            EXPECT_NEAR(bands[i].max, singleBands[i].max, 1e-12);
        }
    }
    Stage stage = single;
    EXPECT_THROW(fillWithPair(stage, "R7", 1, 1, Join::Series), std::invalid_argument);
}

// A part of two resistors fills every position it stands for (R2 both feedbacks of the in-amp, R1 both arms
// of the linearized bridge), each resistor on its own in the band.
TEST(StageModel, StandardStagesBuildThePairsOfTheDesign)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24, 0.1);
    const Design tensione = designTensione(examples::tensione, examples::tensioneExact, Series::E96, 0.1);
    const Design ponte = designPonte(examples::ponte, examples::ponteExact, Series::E24, 0.1);
    const Design linearizzato =
        designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E96, 0.1);
    const struct {
        const char* what;
        const Design& design;
        Stage stage;
        std::vector<std::string> resistors;
    } cases[] = {
        {"corrente",
         corrente,
         *standardStage(examples::corrente, examples::correnteExact, corrente),
         {"R_1", "R_2", "R1_1", "R1_2"}},
        {"tensione",
         tensione,
         *standardStage(examples::tensione, examples::tensioneExact, tensione),
         {"R1", "R2_1", "R2_2"}},
        {"ponte",
         ponte,
         *standardStage(examples::ponte, examples::ponteExact, ponte),
         {"R1", "Ra", "Rb", "Rc", "Rd", "R2a_1", "R2a_2", "R2b_1", "R2b_2"}},
        {"linearizzato",
         linearizzato,
         *standardStage(examples::linearizzato, examples::linearizzatoExact, linearizzato),
         {"R1a_1", "R1a_2", "R1b_1", "R1b_2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (const Resistor& r : c.stage.resistors)
            names.push_back(r.name);
        EXPECT_EQ(names, c.resistors);
        // The pair's values as bought, in the resistors of each position the part stands for.
        std::size_t paired = 0;
        for (const Part& part : c.design.parts) {
            if (!part.combination)
                continue;
            for (const Resistor& r : c.stage.resistors) {
                const std::string position = r.name.substr(0, r.name.find('_'));
                if (position != part.name && position != part.name + "a" && position != part.name + "b")
                    continue;
                EXPECT_EQ(r.value, r.name.ends_with("_1") ? part.combination->first : part.combination->second)
                    << r.name;
                ++paired;
            }
        }
        EXPECT_GT(paired, 0u);
        ASSERT_EQ(c.stage.outputs.size(), c.design.outputs.size());
        for (std::size_t i = 0; i < c.design.outputs.size(); ++i)
            EXPECT_NEAR(c.stage.output(c.stage.nominal(), c.stage.outputs[i]), c.design.outputs[i].value,
                        1e-12 * std::abs(c.design.outputs[i].value))
                << c.design.outputs[i].name;
        std::size_t corners = 0;
        forEachCorner(c.stage, 0.01, [&](Corner, std::span<const double>) { ++corners; });
        EXPECT_EQ(corners, std::size_t{1} << c.resistors.size());
    }
}

} // namespace
