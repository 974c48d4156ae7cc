// The press sequence: first refused field wins, nothing read as a number before all pass,
// faults named, results only from a whole press.

#include "press.h"

#include <gtest/gtest.h>

namespace velandra {
namespace {

using testing::press;

const CalculatorDefinition& corrente()
{
    return testing::calculatorNamed("corrente");
}

TEST(CalculateSequence, FirstRefusedFieldInCheckingOrderWins)
{
    // Vo min is checked before Vref, whatever order the window's boxes were numbered in.
    const PressOutcome outcome = press(corrente(), {{"Vref", ""}, {"Vomin", "x"}});
    EXPECT_EQ(outcome.kind, PressOutcomeKind::FieldMessage);
    EXPECT_EQ(corrente().fieldName(static_cast<std::size_t>(outcome.field)), "Vomin");
    EXPECT_EQ(outcome.verdict, FieldVerdict::Invalid);
    EXPECT_TRUE(outcome.message.starts_with("Errore di inserimento dati per tensione minima desiderata"));
    EXPECT_TRUE(outcome.resultTexts.empty());
}

TEST(CalculateSequence, RefusedLastFieldLeavesNoVariableRead)
{
    // Every field is checked before any is read as a number.
    const PressOutcome outcome = press(corrente(), {{"Vref", ""}});
    EXPECT_EQ(outcome.kind, PressOutcomeKind::FieldMessage);
    EXPECT_EQ(outcome.variables, Variables{});
}

TEST(CalculateSequence, FaultNamesItsFlagAndWritesNoResult)
{
    const PressOutcome outcome = press(corrente(), {{"Imax", "0.293"}});
    EXPECT_EQ(outcome.kind, PressOutcomeKind::Fault);
    EXPECT_EQ(outcome.fault, ArithmeticFault::DivisionByZero);
    EXPECT_EQ(outcome.message, "Calcolo impossibile: con questi dati si ha una divisione per zero.");
    EXPECT_TRUE(outcome.resultTexts.empty());
}

TEST(CalculateSequence, FieldBeyondTheDoublesEndsAsOverflow)
{
    const PressOutcome outcome = press(corrente(), {{"Imin", "1E400"}});
    EXPECT_EQ(outcome.kind, PressOutcomeKind::Fault);
    EXPECT_EQ(outcome.fault, ArithmeticFault::Overflow);
    EXPECT_EQ(outcome.message,
              "Calcolo impossibile: con questi dati un valore supera il campo dei numeri rappresentabili.");
}

TEST(CalculateSequence, CommaTypedInABoxIsRefusedWhileResultsUseTheComma)
{
    EXPECT_EQ(press(corrente(), {}, ",").resultTexts, (std::vector<std::string>{"75,7500", "18,3906"}));
    EXPECT_EQ(press(corrente(), {{"Vref", "0,5"}}, ",").verdict, FieldVerdict::Invalid);
}

TEST(CalculateSequence, RepeatedPressGivesTheSameOutcome)
{
    const PressOutcome first = press(corrente());
    const PressOutcome second = press(corrente());
    EXPECT_EQ(first.resultTexts, second.resultTexts);
    EXPECT_EQ(first.variables, second.variables);
}

TEST(CalculateSequence, FlagsRaisedBeforeThePressDoNotCountAsAFault)
{
    volatile double zero = 0.0;
    volatile double raised = 1.0 / zero; // leaves division by zero raised
    (void)raised;
    EXPECT_EQ(press(corrente()).kind, PressOutcomeKind::Results);
}

TEST(CalculateSequence, WrongNumberOfBoxTextsIsAProgrammingError)
{
    const std::vector<std::string> tooFew{"1"};
    EXPECT_THROW(calculate(corrente(), tooFew, "."), std::invalid_argument);
}

} // namespace
} // namespace velandra
