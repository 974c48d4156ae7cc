// The press sequence: first bad field wins, nothing read or written on failure, results kept.

#include "fake_window.h"

#include <gtest/gtest.h>

namespace velandra {
namespace {

using testing::FakeWindow;

class CalculateSequence : public ::testing::Test {
protected:
    const CalculatorDefinition& current = currentSensorCalculator();
    Module1 module;
    WindowVariables variables{};
    FakeWindow window{current};
};

TEST_F(CalculateSequence, FirstBadFieldInCheckingOrderWinsAndLaterBoxesAreNotExamined)
{
    // Vo min (Text5) is checked before Vref (Text4), although its box number is higher.
    window.set(current, "Vref", "");
    window.set(current, "Vomin", "x");
    const PressOutcome outcome = calculate(current, variables, module, window);

    EXPECT_EQ(outcome.kind, PressOutcomeKind::FieldMessage);
    EXPECT_EQ(current.variableName(current.fields[static_cast<std::size_t>(outcome.field)].variable), "Vomin");
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0], current.fields[3].invalid);
    EXPECT_EQ(window.reads.count("Text4"), 0u);
    EXPECT_EQ(module.FieldError, 1);
}

TEST_F(CalculateSequence, BadLastFieldLeavesEveryVariableAndResultUntouched)
{
    window.set(current, "Vref", "");
    calculate(current, variables, module, window);
    EXPECT_EQ(variables, WindowVariables{});
    EXPECT_TRUE(window.results.empty());
    EXPECT_EQ(window.reads["Text1"], 1) << "no box is read as a number before all have passed";
}

TEST_F(CalculateSequence, FailedPressKeepsTheEarlierResultTexts)
{
    ASSERT_EQ(calculate(current, variables, module, window).kind, PressOutcomeKind::Results);
    const auto earlier = window.results;
    ASSERT_EQ(earlier.size(), 2u);

    window.set(current, "Imax", "0.293"); // zero current span: a fault
    EXPECT_EQ(calculate(current, variables, module, window).kind, PressOutcomeKind::Fault);
    window.set(current, "Imax", "");
    EXPECT_EQ(calculate(current, variables, module, window).kind, PressOutcomeKind::FieldMessage);
    EXPECT_EQ(window.results, earlier);
}

TEST_F(CalculateSequence, RepeatedPressGivesTheSameTexts)
{
    calculate(current, variables, module, window);
    const auto first = window.results;
    calculate(current, variables, module, window);
    EXPECT_EQ(window.results, first);
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(CalculateSequence, FaultShowsOneMessageNamingTheFault)
{
    window.set(current, "Imax", "0.293");
    const PressOutcome outcome = calculate(current, variables, module, window);
    EXPECT_EQ(outcome.fault, ArithmeticFault::DivisionByZero);
    EXPECT_EQ(window.messages, std::vector<std::string>{std::string(faultMessage(ArithmeticFault::DivisionByZero))});
}

TEST_F(CalculateSequence, FieldBeyondTheDoublesEndsAsOverflow)
{
    window.set(current, "Imin", "1E400");
    const PressOutcome outcome = calculate(current, variables, module, window);
    EXPECT_EQ(outcome.kind, PressOutcomeKind::Fault);
    EXPECT_EQ(outcome.fault, ArithmeticFault::Overflow);
    EXPECT_TRUE(window.results.empty());
}

TEST_F(CalculateSequence, CommaTypedInABoxIsRefusedWhileResultsUseTheComma)
{
    FakeWindow italian(current, ",");
    calculate(current, variables, module, italian);
    EXPECT_EQ(italian.results["Label8"], "75,7500");

    italian.set(current, "Vref", "0,5");
    EXPECT_EQ(calculate(current, variables, module, italian).verdict, FieldVerdict::Invalid);
}

TEST_F(CalculateSequence, FlagsRaisedBeforeThePressDoNotCountAsAFault)
{
    volatile double zero = 0.0;
    volatile double raised = 1.0 / zero; // leaves division by zero raised
    (void)raised;
    EXPECT_EQ(calculate(current, variables, module, window).kind, PressOutcomeKind::Results);
}

} // namespace
} // namespace velandra
