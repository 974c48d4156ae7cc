// The solve of a circuit against the closed forms of the four stages and of
// the op-amp's errors, and the circuits it must refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "core/circuit/circuit.h"
#include "tests/circuit/stages.h"

namespace velandra::circuit {
namespace {

using testing::StageCircuit;

// Rounding of a dense LU on a few well-scaled unknowns; a wrong stamp is off by far more.
double tolerance(double expected)
{
    return 1e-12 * (1 + std::abs(expected));
}

double figure(const Solution& s, const testing::Figure& f)
{
    return f.current ? s.current(f.name) : s.voltage(f.name);
}

class StageTest : public ::testing::TestWithParam<StageCircuit> {};

TEST_P(StageTest, EveryFigureFollowsItsClosedFormAcrossAndBeyondTheSensorRange)
{
    const StageCircuit& stage = GetParam();
    const Compiled compiled(stage.circuit);
    const double span = stage.range.max - stage.range.min;
    for (const double k : {0.0, 0.25, 0.5, 1.0, -0.5, 2.0}) {
        const double x = stage.range.min + k * span;
        const Solution solution = compiled.solve(x);
        ASSERT_TRUE(solution.ok()) << "x = " << x;
        for (const testing::Figure& f : stage.figures) {
            const double expected = f.closedForm(x);
            EXPECT_NEAR(figure(solution, f), expected, tolerance(expected)) << f.name << " at x = " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, StageTest, ::testing::ValuesIn(testing::stageTable()),
                         [](const auto& p) { return p.param.label + std::to_string(p.index); });

TEST(CompiledValues, AChangedValueSolvesAsACircuitBuiltWithIt)
{
    const testing::InAmp r{2.15, 9.76, 10.2, 10, 10.5, 9.53, 11};
    Compiled compiled(testing::ponte(r, 2.5, {0, 0.36}).circuit);
    const std::size_t r2b = *compiled.valueIndex("R2b");
    const std::size_t rd = *compiled.valueIndex("rd"); // names ignore case, as in ngspice
    compiled.setValue(r2b, 12.7);
    compiled.setValue(rd, 8.06);

    testing::InAmp changed = r;
    changed.r2b = 12.7;
    changed.rd = 8.06;
    const StageCircuit built = testing::ponte(changed, 2.5, {0, 0.36});
    const Solution solution = compiled.solve(0.3);
    for (const testing::Figure& f : built.figures)
        EXPECT_NEAR(figure(solution, f), f.closedForm(0.3), tolerance(f.closedForm(0.3))) << f.name;
}

TEST(CompiledValues, ReadsByIndexMatchReadsByName)
{
    const StageCircuit stage = testing::linearizzato(4.99, 5.11, 5, 100, {0, 38.5});
    const Compiled compiled(stage.circuit);
    const Solution solution = compiled.solve(20);
    EXPECT_EQ(solution.voltage(*compiled.node("out")), solution.voltage("out"));
    EXPECT_EQ(solution.current(*compiled.branch("Vis")), solution.current("Vis"));
    EXPECT_EQ(solution.voltage(0), 0.0);
    EXPECT_EQ(compiled.node("0"), 0u);
    EXPECT_EQ(compiled.branch("R1a"), std::nullopt); // a resistor has no current unknown
    EXPECT_EQ(compiled.valueIndex("R1a", Slot::Offset), std::nullopt);
    EXPECT_THROW(solution.voltage("nowhere"), std::out_of_range);
    EXPECT_THROW(solution.current("R1a"), std::out_of_range);
    EXPECT_THROW(solution.voltage(compiled.nodeCount()), std::out_of_range);
    EXPECT_THROW(Solution{}.voltage("out"), std::logic_error); // no solve made it
}

// Inverting amplifier: Vin through Rin to the inverting input, Rf in feedback,
// the + input to ground through Rp, a load RL.
Circuit invertingAmplifier(double rin, double rf, double rp, double vin, Value gain = kIdeal)
{
    Circuit c;
    c.voltageSource("Vin", "in", "0", vin);
    c.resistor("Rin", "in", "m", rin);
    c.resistor("Rf", "m", "out", rf);
    c.resistor("Rp", "p", "0", rp);
    c.resistor("RL", "out", "0", 2);
    c.opAmp("A1", "p", "m", "out", gain);
    return c;
}

TEST(FiniteGain, InvertingGainFallsShortAsTheTextbookSays)
{
    const double rin = 4.7, rf = 39, vin = 0.25;
    for (const double aol : {10.0, 1e3, 1e5, 1e7}) {
        const Compiled compiled(invertingAmplifier(rin, rf, 1, vin, aol));
        const Solution s = compiled.solve();
        const double expected = -vin * rf / rin / (1 + (1 + rf / rin) / aol);
        EXPECT_NEAR(s.voltage("out"), expected, tolerance(expected)) << "Aol = " << aol;
        // The differential input is what the output needs: Vo = -A*v(m).
        EXPECT_NEAR(s.voltage("m"), -expected / aol, tolerance(expected) / aol) << "Aol = " << aol;
    }
}

// The pivot test must not take a wide but solvable stage for a singular one.
TEST(WideValues, OneOhmBeside100MegohmStillSolves)
{
    for (const double aol : {kIdeal, 1e12}) {
        const Compiled compiled(invertingAmplifier(0.001, 1e5, 0.001, 1e-8, aol));
        const Solution s = compiled.solve();
        ASSERT_TRUE(s.ok()) << "Aol = " << aol;
        const double expected = -1e-8 * 1e8 / (1 + (1 + 1e8) / aol);
        EXPECT_NEAR(s.voltage("out"), expected, 1e-9) << "Aol = " << aol;
    }
}

TEST(FiniteGain, AnOpAmpWithoutFeedbackAmplifiesItsInput)
{
    Circuit c;
    c.voltageSource("Vin", "in", "0", 1e-4);
    c.opAmp("A1", "in", "0", "out", 2e5);
    c.resistor("RL", "out", "0", 10);
    const Compiled compiled(c);
    EXPECT_NEAR(compiled.solve().voltage("out"), 20, tolerance(20));
}

// With ideal gain, v(m) = v(p) + Vos and v(p) = -Ib+*Rp; KCL at m with Ib- drawn out of it gives
// Vo = -Vin*Rf/Rin + (Vos - Ib+*Rp)*(1 + Rf/Rin) + Ib-*Rf.
struct ErrorCase {
    const char* what;
    double vos, ibPlus, ibMinus; // V, mA, mA
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.what;
}

class OpAmpErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OpAmpErrors, MoveTheOutputAsDerived)
{
    const ErrorCase& e = GetParam();
    const double rin = 10, rf = 100, rp = 1 / (1 / rin + 1 / rf), vin = -0.3;
    Circuit c = invertingAmplifier(rin, rf, rp, vin);
    c.set("A1", e.vos, Slot::Offset);
    c.set("A1", e.ibPlus, Slot::BiasPlus);
    c.set("A1", e.ibMinus, Slot::BiasMinus);
    const double expected = -vin * rf / rin + (e.vos - e.ibPlus * rp) * (1 + rf / rin) + e.ibMinus * rf;
    const Compiled compiled(c);
    EXPECT_NEAR(compiled.solve().voltage("out"), expected, tolerance(expected));
}

INSTANTIATE_TEST_SUITE_P(Derived, OpAmpErrors,
                         ::testing::Values(ErrorCase{"offset", 2e-3, 0, 0}, ErrorCase{"negativeOffset", -5e-4, 0, 0},
                                           ErrorCase{"biasPlus", 0, 5e-5, 0}, ErrorCase{"biasMinus", 0, 0, 5e-5},
                                           // Rp = Rin || Rf: equal bias currents cancel, only the offset remains
                                           ErrorCase{"equalBiasCancels", 1e-3, 8e-5, 8e-5},
                                           ErrorCase{"all", -1e-3, 2e-5, -3e-5}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST(OpAmpErrorsValues, CanBeChangedBetweenSolves)
{
    Compiled compiled(invertingAmplifier(10, 100, 5, 0.1));
    const double clean = compiled.solve().voltage("out");
    compiled.setValue(*compiled.valueIndex("A1", Slot::Offset), 1e-3);
    EXPECT_NEAR(compiled.solve().voltage("out") - clean, 1e-3 * 11, 1e-13);
    compiled.setValue(*compiled.valueIndex("A1", Slot::Offset), 0);
    compiled.setValue(*compiled.valueIndex("A1", Slot::BiasMinus), 1e-4);
    EXPECT_NEAR(compiled.solve().voltage("out") - clean, 1e-4 * 100, 1e-13);
}

// Circuits that leave an unknown free: the solve says so instead of giving figures.
struct SingularCase {
    const char* what;
    Circuit (*build)();
};

void PrintTo(const SingularCase& c, std::ostream* os)
{
    *os << c.what;
}

class SingularTest : public ::testing::TestWithParam<SingularCase> {};

TEST_P(SingularTest, IsReportedAndGivesNoFigure)
{
    const Compiled compiled(GetParam().build());
    const Solution s = compiled.solve(0.5);
    EXPECT_EQ(s.status(), Status::Singular);
    EXPECT_FALSE(s.ok());
    EXPECT_THROW(s.voltage("out"), std::logic_error);
    EXPECT_THROW(s.voltage(1), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Circuits, SingularTest,
                         ::testing::Values(SingularCase{"opAmpWithoutFeedback",
                                                        [] {
                                                            Circuit c;
                                                            c.voltageSource("Vin", "in", "0", 1);
                                                            c.opAmp("A1", "in", "0", "out");
                                                            c.resistor("RL", "out", "0", 10);
                                                            return c;
                                                        }},
                                           SingularCase{"positiveFeedbackOnly",
                                                        [] {
                                                            // Both inputs tied to the output: nothing sets it.
                                                            Circuit c;
                                                            c.resistor("R1", "out", "p", 1);
                                                            c.resistor("R2", "out", "m", 1);
                                                            c.opAmp("A1", "p", "m", "out");
                                                            return c;
                                                        }},
                                           SingularCase{"floatingPair",
                                                        [] {
                                                            Circuit c;
                                                            c.voltageSource("V1", "out", "0", 1);
                                                            c.resistor("R1", "out", "0", 1);
                                                            c.resistor("R2", "a", "b", 3);
                                                            return c;
                                                        }},
                                           SingularCase{"nodeFedOnlyByACurrent",
                                                        [] {
                                                            Circuit c;
                                                            c.resistor("R1", "out", "0", 1);
                                                            c.currentSource("I1", "0", "x", sensor());
                                                            return c;
                                                        }},
                                           SingularCase{"parallelVoltageSources",
                                                        [] {
                                                            Circuit c;
                                                            c.voltageSource("V1", "out", "0", 1);
                                                            c.voltageSource("V2", "out", "0", 1);
                                                            return c;
                                                        }}),
                         [](const auto& p) { return std::string(p.param.what); });

// Values the solve refuses rather than turn into infinite or NaN figures.
struct InvalidCase {
    const char* what;
    const char* element;
    Slot slot;
    Value value;
    double x = 0;
};

void PrintTo(const InvalidCase& c, std::ostream* os)
{
    *os << c.what;
}

class InvalidValueTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidValueTest, IsReported)
{
    const InvalidCase& c = GetParam();
    Compiled compiled(invertingAmplifier(10, 100, 5, 0.1));
    compiled.setValue(*compiled.valueIndex(c.element, c.slot), c.value);
    const Solution s = compiled.solve(c.x);
    EXPECT_EQ(s.status(), Status::InvalidValue);
    EXPECT_THROW(s.voltage("out"), std::logic_error);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, InvalidValueTest,
                         ::testing::Values(InvalidCase{"zeroResistance", "Rf", Slot::Main, 0},
                                           InvalidCase{"negativeResistance", "Rf", Slot::Main, -1},
                                           InvalidCase{"infiniteResistance", "Rin", Slot::Main, kInf},
                                           InvalidCase{"nanResistance", "Rin", Slot::Main, kNaN},
                                           // Ro + x with x driving it through zero
                                           InvalidCase{"sensorResistanceThroughZero", "Rf", Slot::Main, {1, -1}, 2},
                                           InvalidCase{"zeroGain", "A1", Slot::Main, 0},
                                           InvalidCase{"negativeGain", "A1", Slot::Main, -1e5},
                                           InvalidCase{"nanSource", "Vin", Slot::Main, kNaN},
                                           InvalidCase{"infiniteOffset", "A1", Slot::Offset, kInf},
                                           InvalidCase{"nanBias", "A1", Slot::BiasPlus, kNaN},
                                           InvalidCase{"nanSensor", "Vin", Slot::Main, sensor(), kNaN}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST(CircuitDescription, RefusesNamesNgspiceCannotTellApart)
{
    Circuit c;
    c.resistor("R1", "a", "0", 1);
    EXPECT_THROW(c.resistor("r1", "a", "b", 1), std::invalid_argument);
    EXPECT_THROW(c.resistor("", "a", "b", 1), std::invalid_argument);
    EXPECT_THROW(c.resistor("R2", "a b", "0", 1), std::invalid_argument);
    EXPECT_THROW(c.resistor("R(3)", "a", "0", 1), std::invalid_argument);
    EXPECT_THROW(c.set("R1", 1e-3, Slot::Offset), std::invalid_argument);
    EXPECT_THROW(c.set("R9", 1), std::invalid_argument);
    // "A" and "a" are one node, as in ngspice.
    c.resistor("R2", "A", "0", 1);
    EXPECT_EQ(c.nodes().size(), 1u);
}

TEST(CircuitDescription, RefusesMoreUnknownsThanASolveHolds)
{
    Circuit c;
    for (std::size_t i = 0; i < kMaxUnknowns; ++i)
        c.resistor("R" + std::to_string(i), "n" + std::to_string(i), "0", 1);
    EXPECT_NO_THROW(Compiled{c});
    c.voltageSource("V1", "n0", "0", 1);
    EXPECT_THROW(Compiled{c}, std::invalid_argument);
}

} // namespace
} // namespace velandra::circuit
