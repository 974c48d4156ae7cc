// Each calculator's stage as one description: its relation gives the figures the circuit's own solve gives,
// with every resistor at its own value; the closed forms of each stage give the same; the exact design lands
// on the wanted outputs; the parts fill every position once.

#include "core/standard/stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "core/calculators/corrente/corrente.h"
#include "core/circuit/circuit.h"
#include "core/standard/choose_parts.h"
#include "core/standard/tolerance.h"
#include "stages.h"

namespace velandra::standard {
namespace {

using testing::stageOf;

std::vector<std::string> calculatorIds()
{
    std::vector<std::string> ids;
    for (const CalculatorDefinition* calculator : calculators())
        ids.emplace_back(calculator->id);
    return ids;
}

std::vector<double> figuresOf(const Stage& stage, double x)
{
    std::vector<double> figures(stage.figures.size());
    stage.evaluate(stage.nominal(), x, figures);
    return figures;
}

// The figures of the stage's circuit, solved by modified nodal analysis.
std::vector<double> solvedFigures(const Stage& stage, double x)
{
    const circuit::Compiled compiled(stage.circuit());
    const circuit::Solution solution = compiled.solve(x);
    if (!solution.ok())
        throw std::runtime_error("the circuit does not solve");
    std::vector<double> figures;
    for (const Figure& figure : stage.figures)
        figures.push_back(figure.node.empty() ? solution.current(figure.element) : solution.voltage(figure.node));
    return figures;
}

// The sensor's range and beyond it on both sides.
std::vector<double> sensorPoints(const Sensor& sensor)
{
    const double span = sensor.max - sensor.min;
    return {sensor.min, sensor.min + 0.3 * span, sensor.max, sensor.min - 0.5 * span, sensor.max + span};
}

void expectRelationSolves(const Stage& stage)
{
    for (const double x : sensorPoints(stage.sensor)) {
        const std::vector<double> relation = figuresOf(stage, x), solved = solvedFigures(stage, x);
        for (std::size_t i = 0; i < stage.figures.size(); ++i)
            EXPECT_NEAR(relation[i], solved[i], 1e-9 * (1 + std::abs(solved[i])))
                << stage.figures[i].name << " at " << x;
    }
}

class EveryStage : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryStage, RelationGivesTheFiguresOfItsCircuitWithEveryResistorAtItsOwnValue)
{
    Stage stage = stageOf(GetParam());
    testing::spreadResistors(stage);
    expectRelationSolves(stage);
    // A position of two resistors, in series or in parallel, is solved as the relation combines them.
    for (const Join join : {Join::Series, Join::Parallel}) {
        SCOPED_TRACE(join == Join::Series ? "series" : "parallel");
        Stage paired = stage;
        const double value = paired.resistors.front().value;
        fillWithPair(paired, paired.positions.front().name, join == Join::Series ? 0.7 * value : 1.6 * value,
                     join == Join::Series ? 0.3 * value : 2.7 * value, join);
        expectRelationSolves(paired);
    }
}

TEST_P(EveryStage, ExactDesignLandsOnTheWantedOutputs)
{
    const Stage stage = stageOf(GetParam());
    ASSERT_FALSE(stage.outputs.empty());
    for (const StageOutput& output : stage.outputs)
        EXPECT_NEAR(stage.output(stage.nominal(), output), output.wanted, 1e-9 * std::abs(output.wanted))
            << output.name;
}

TEST_P(EveryStage, PartsFillEveryPositionOnceAtTheirExactValues)
{
    const Stage stage = stageOf(GetParam());
    std::multiset<std::size_t> filled;
    for (const PartSpec& part : stage.parts)
        for (const std::size_t p : part.positions) {
            filled.insert(p);
            ASSERT_LT(p, stage.positions.size());
            // The exact stage holds each part at its exact value; a reference at the value its ratio is drawn with.
            EXPECT_DOUBLE_EQ(stage.resistors.at(p).value, part.exact) << part.name;
        }
    for (std::size_t p = 0; p < stage.positions.size(); ++p)
        EXPECT_EQ(filled.count(p), 1u) << stage.positions[p].name;
    // The search works on parts that are there, one or two of them, the reference of a ratio first.
    ASSERT_TRUE(stage.hints.parts.size() == 1 || stage.hints.parts.size() == 2);
    for (const std::size_t part : stage.hints.parts)
        EXPECT_NE(stage.parts.at(part).role, PartRole::Fixed);
    if (stage.hints.ratio) {
        EXPECT_EQ(stage.parts.at(stage.hints.parts.front()).role, PartRole::Reference);
    }
}

TEST_P(EveryStage, MeasuresAndOutputsReadFiguresOfTheStage)
{
    const Stage stage = stageOf(GetParam());
    std::set<std::string> names;
    for (const Measure& measure : stage.measures) {
        EXPECT_LT(measure.figure, stage.figures.size());
        EXPECT_TRUE(names.insert(measure.name).second) << measure.name << " twice";
    }
    for (const StageOutput& output : stage.outputs)
        EXPECT_LT(output.measure, stage.measures.size()) << output.name;
    for (const Figure& figure : stage.figures)
        EXPECT_NE(figure.node.empty(), figure.element.empty()) << figure.name << ": a node or a current";
    EXPECT_LT(stage.transfer.figure, stage.figures.size());
}

INSTANTIATE_TEST_SUITE_P(Calculators, EveryStage, ::testing::ValuesIn(calculatorIds()),
                         [](const auto& p) { return p.param; });

// The closed forms of each stage, written here from its schematic: the oracle of the circuit's figures. Resistors
// by position name (kohm), the inputs of the worked example.
using Values = std::map<std::string, double>;
struct Oracle {
    std::function<std::map<std::string, double>(const Values& r, double x)> figures;
};

const std::map<std::string, Oracle>& oracles()
{
    static const std::map<std::string, Oracle> table{
        {"corrente", {[](const Values& r, double i) { // Vref = 5 V
             return std::map<std::string, double>{{"Vo", r.at("R") * (i - 5 / r.at("R1"))}};
         }}},
        {"tensione", {[](const Values& r, double v) { // E = 0.254359 V
             const double e = (40 * 0.373 - 5) / 39, ratio = r.at("R2") / r.at("R1");
             return std::map<std::string, double>{{"Vo", v * (1 + ratio) - e * ratio}};
         }}},
        {"ponte", {[](const Values& r, double vd) { // Vcm = 2.5 V
             const double v1 = 2.5 + vd / 2 + r.at("R2a") * vd / r.at("R1");
             const double v2 = 2.5 - vd / 2 - r.at("R2b") * vd / r.at("R1");
             const double vo = v1 * r.at("Rb") / (r.at("Ra") + r.at("Rb")) * (1 + r.at("Rd") / r.at("Rc")) -
                               v2 * r.at("Rd") / r.at("Rc");
             return std::map<std::string, double>{{"Vo", vo}, {"V1", v1}, {"V2", v2}};
         }}},
        {"linearizzato", {[](const Values& r, double dr) { // E = 5 V, the sensor's Ro = 1000 ohm
             const double vp = 5 * r.at("Ro") / (r.at("R1b") + r.at("Ro"));
             const double i = (5 - vp) / r.at("R1a"); // mA
             return std::map<std::string, double>{{"Vo", vp - i * (1 + dr / 1000)}, {"I", i}};
         }}},
    };
    return table;
}

TEST(StageOracle, EveryCalculatorHasItsClosedForms)
{
    for (const std::string& id : calculatorIds())
        EXPECT_TRUE(oracles().contains(id)) << id << " needs its closed forms in oracles()";
}

TEST(StageOracle, ClosedFormsGiveTheFiguresOfEachCircuit)
{
    for (const auto& [id, oracle] : oracles()) {
        SCOPED_TRACE(id);
        Stage stage = stageOf(id);
        testing::spreadResistors(stage);
        Values r;
        for (const Resistor& resistor : stage.resistors)
            r[stage.positions[resistor.position].name] = resistor.value;
        for (const double x : sensorPoints(stage.sensor)) {
            const auto expected = oracle.figures(r, x);
            const std::vector<double> solved = solvedFigures(stage, x), relation = figuresOf(stage, x);
            ASSERT_EQ(expected.size(), stage.figures.size());
            for (std::size_t i = 0; i < stage.figures.size(); ++i) {
                const double value = expected.at(stage.figures[i].name);
                EXPECT_NEAR(solved[i], value, 1e-9 * (1 + std::abs(value))) << stage.figures[i].name << " at " << x;
                EXPECT_NEAR(relation[i], value, 1e-12 * (1 + std::abs(value))) << stage.figures[i].name;
            }
        }
    }
}

// What each stage is made of: the parts to buy, the positions each fills, what else it needs.
TEST(StageParts, EachStageListsWhatItIsBuiltFrom)
{
    const struct {
        std::string id;
        std::vector<std::pair<std::string, std::vector<std::string>>> parts; // name, positions
        std::vector<PartRole> roles;
        std::vector<std::string> voltages;
        bool commonModeMatters, hasInvertingStage;
    } cases[] = {
        {"corrente", {{"R", {"R"}}, {"R1", {"R1"}}}, {PartRole::Searched, PartRole::Searched}, {}, false, false},
        {"tensione", {{"R1", {"R1"}}, {"R2", {"R2"}}}, {PartRole::Reference, PartRole::Searched}, {"E"}, false, false},
        // Seven resistors: R1, the two feedbacks of the input amplifiers, the four of the difference stage.
        {"ponte",
         {{"R1", {"R1"}}, {"R2", {"R2a", "R2b"}}, {"R", {"Ra", "Rb", "Rc", "Rd"}}},
         {PartRole::Reference, PartRole::Searched, PartRole::Fixed},
         {},
         true,
         false},
        // Both arms R1, and the Ro that ties the + input to ground; the sensor itself is no part.
        {"linearizzato",
         {{"R1", {"R1a", "R1b"}}, {"Ro", {"Ro"}}},
         {PartRole::Searched, PartRole::Nearest},
         {},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Stage stage = stageOf(c.id);
        std::vector<std::pair<std::string, std::vector<std::string>>> parts;
        std::vector<PartRole> roles;
        for (const PartSpec& part : stage.parts) {
            std::vector<std::string> positions;
            for (const std::size_t p : part.positions)
                positions.push_back(stage.positions[p].name);
            parts.emplace_back(part.name, positions);
            roles.push_back(part.role);
        }
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(roles, c.roles);
        std::vector<std::string> voltages;
        for (const Voltage& voltage : stage.voltages)
            voltages.push_back(voltage.name);
        EXPECT_EQ(voltages, c.voltages);
        const StageDefinition& definition = *testing::calculatorNamed(c.id).stage;
        EXPECT_EQ(definition.commonModeMatters, c.commonModeMatters);
        EXPECT_EQ(definition.hasInvertingStage, c.hasInvertingStage);
    }
    // The reference E is the voltage the calculator gives, and the difference stage's resistors are 10 kohm.
    EXPECT_NEAR(stageOf("tensione").voltages.at(0).value, (40 * 0.373 - 5) / 39, 1e-12);
    EXPECT_EQ(stageOf("ponte").parts.at(2).exact, 10.0);
    EXPECT_EQ(stageOf("linearizzato", {{"Ro", "350"}}).parts.at(1).exact, 0.35);
}

// The difference stage rejects the common mode only as well as its four resistors match.
TEST(StageParts, MismatchedDifferenceStageTurnsCommonModeIntoOutput)
{
    const struct {
        const char* what;
        std::map<std::string, double> changed; // position -> kohm, the others as the exact design has them
        double commonMode, vo;                 // Vo at Vd = 0
    } cases[] = {
        {"matched", {}, 2.5, 0},
        // Vo = Vcm*(Rb/(Ra + Rb)*(1 + Rd/Rc) - Rd/Rc) = 2.5*(0.5*2.01 - 1.01)
        {"Rd 1 % high", {{"Rd", 10.1}}, 2.5, -0.0125},
        {"Rd 1 % high, no common mode", {{"Rd", 10.1}}, 0, 0},
        // 2.5*(10/20.1*2 - 1)
        {"Ra 1 % high", {{"Ra", 10.1}}, 2.5, -0.025 / 2.01},
        // The input stage passes common mode with gain 1, whatever its mismatch.
        {"R2a and R2b apart", {{"R2a", 20}, {"R2b", 30}}, 2.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage = stageOf("ponte", {}, c.commonMode);
        for (Resistor& r : stage.resistors)
            if (c.changed.contains(r.name))
                r.value = c.changed.at(r.name);
        EXPECT_NEAR(stage.measure(stage.nominal(), stage.measures.at(0)), c.vo, 1e-15);
        EXPECT_NEAR(solvedFigures(stage, 0).at(0), c.vo, 1e-12);
    }
}

// A position of two resistors: each counts on its own in the band, and two of one tolerance span what one does.
TEST(StageParts, PositionFilledByTwoResistors)
{
    const Stage single = stageOf("corrente"); // R = 75.75 kohm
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
        std::vector<std::string> names;
        for (const Resistor& r : stage.resistors)
            names.push_back(r.name + "@" + stage.positions[r.position].name);
        EXPECT_EQ(names, (std::vector<std::string>{"R1@R1", "R_1@R", "R_2@R"}));
        EXPECT_NEAR(stage.output(stage.nominal(), stage.outputs[0]), 1.6, 1e-12);
        const std::vector<Band> bands = toleranceBands(stage, 0.01);
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_NEAR(bands[i].min, singleBands[i].min, 1e-12);
            EXPECT_NEAR(bands[i].max, singleBands[i].max, 1e-12);
        }
    }
    Stage stage = single;
    EXPECT_THROW(fillWithPair(stage, "R7", 1, 1, Join::Series), std::invalid_argument);
}

// A part of two resistors fills every position it stands for, each resistor its own element of the stage.
TEST(StageParts, StandardStagesBuildThePairsOfTheDesign)
{
    const struct {
        std::string id;
        Series series;
        std::vector<std::string> resistors; // name@position
    } cases[] = {
        {"corrente", Series::E24, {"R_1@R", "R_2@R", "R1_1@R1", "R1_2@R1"}},
        {"tensione", Series::E96, {"R1@R1", "R2_1@R2", "R2_2@R2"}},
        {"ponte",
         Series::E24,
         {"R1@R1", "Ra@Ra", "Rb@Rb", "Rc@Rc", "Rd@Rd", "R2a_1@R2a", "R2a_2@R2a", "R2b_1@R2b", "R2b_2@R2b"}},
        {"linearizzato", Series::E96, {"Ro@Ro", "R1a_1@R1a", "R1a_2@R1a", "R1b_1@R1b", "R1b_2@R1b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const Stage exact = stageOf(c.id);
        const Design design = chooseParts(exact, c.series, 0.1);
        const std::optional<Stage> stage = withParts(exact, design);
        ASSERT_TRUE(stage);
        std::vector<std::string> names;
        for (const Resistor& r : stage->resistors)
            names.push_back(r.name + "@" + stage->positions[r.position].name);
        EXPECT_EQ(names, c.resistors);
        // Each resistor holds the value its part was bought with.
        for (std::size_t i = 0; i < design.parts.size(); ++i) {
            const Part& part = design.parts[i];
            for (const Resistor& r : stage->resistors) {
                const std::string& position = stage->positions[r.position].name;
                if (std::ranges::find(part.positions, position) == part.positions.end())
                    continue;
                const double bought = !part.combination        ? part.value
                                      : r.name.ends_with("_1") ? part.combination->first
                                                               : part.combination->second;
                EXPECT_EQ(r.value, bought) << r.name;
            }
        }
        for (const Output& output : design.outputs)
            EXPECT_NEAR(stage->output(stage->nominal(), stage->outputs.at(output.stageOutput)), output.value,
                        1e-12 * std::abs(output.value))
                << output.name;
    }
}

TEST(StageParts, StandardStageNeedsEveryPart)
{
    // R1 = -5 kohm: the design gets no standard R1, so no stage is built of it.
    const Stage exact = testing::stageWith("corrente", {{corrente::R1, -5}, {corrente::Ioff, -1}});
    const Design design = chooseParts(exact, Series::E24);
    EXPECT_FALSE(withParts(exact, design));
    ASSERT_TRUE(withParts(stageOf("corrente"), chooseParts(stageOf("corrente"), Series::E24)));
}

} // namespace
} // namespace velandra::standard
