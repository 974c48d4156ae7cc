// The four calculators on their worked examples, their edge cases and their failures.

#include "press.h"

#include "core/calculators/linearizzato/linearizzato.h"

#include <set>

#include <gtest/gtest.h>

#include <utility>

namespace velandra {
namespace {

using testing::calculatorNamed;
using testing::press;

struct Expected {
    PressOutcomeKind kind;
    std::vector<std::string> results = {}; // in result-list order
    ArithmeticFault fault = ArithmeticFault::None;
};

Expected results(std::vector<std::string> texts)
{
    return {PressOutcomeKind::Results, std::move(texts)};
}
Expected fault(ArithmeticFault kind)
{
    return {PressOutcomeKind::Fault, {}, kind};
}
Expected currentCheck()
{
    return {PressOutcomeKind::CheckMessage};
}

struct SensorCase {
    std::string calculator;
    std::vector<std::pair<std::string, std::string>> texts; // variable -> box text; others keep the example
    Expected expected;
};

std::ostream& operator<<(std::ostream& os, const SensorCase& c)
{
    os << c.calculator;
    for (const auto& [name, text] : c.texts)
        os << ' ' << name << '=' << text;
    return os;
}

class Sensors : public ::testing::TestWithParam<SensorCase> {};

TEST_P(Sensors, PressEndsAsExpected)
{
    const SensorCase& c = GetParam();
    const PressOutcome outcome = press(calculatorNamed(c.calculator), c.texts);
    ASSERT_EQ(outcome.kind, c.expected.kind) << outcome.message;
    EXPECT_EQ(outcome.fault, c.expected.fault);
    EXPECT_EQ(outcome.resultTexts, c.expected.results);
    EXPECT_EQ(outcome.message.empty(), outcome.kind == PressOutcomeKind::Results);
}

using F = ArithmeticFault;

INSTANTIATE_TEST_SUITE_P(
    Current, Sensors,
    ::testing::Values(
        SensorCase{"corrente", {}, results({"75.7500", "18.3906"})},
        SensorCase{
            "corrente", {{"Imin", "4"}, {"Imax", "20"}, {"Vomax", "5"}, {"Vomin", "0"}}, results({"0.3125", "1.2500"})},
        SensorCase{
            "corrente", {{"Imin", "4"}, {"Imax", "20"}, {"Vomax", "5"}, {"Vomin", "1"}}, fault(F::DivisionByZero)},
        SensorCase{"corrente", {{"Imin", "1"}, {"Imax", "1"}}, fault(F::DivisionByZero)},
        SensorCase{
            "corrente", {{"Imin", "1"}, {"Imax", "1"}, {"Vomax", "3"}, {"Vomin", "3"}}, fault(F::InvalidOperation)},
        SensorCase{
            "corrente", {{"Imin", "1"}, {"Imax", "2"}, {"Vomax", "3"}, {"Vomin", "3"}}, fault(F::DivisionByZero)},
        SensorCase{
            "corrente", {{"Imin", "0"}, {"Imax", "1"}, {"Vomax", "2"}, {"Vomin", "1"}}, results({"1.0000", "-5.0000"})},
        SensorCase{
            "corrente", {{"Imin", "0"}, {"Imax", "1"}, {"Vomax", "0"}, {"Vomin", "5"}}, results({"-5.0000", "5.0000"})},
        SensorCase{"corrente",
                   {{"Imin", "--5"}, {"Imax", "1.2.3"}, {"Vomax", "+3e"}, {"Vomin", "+1e"}, {"Vref", "5-3"}},
                   results({"1.6667", "-8.3333"})},
        SensorCase{"corrente", {{"Imin", "1E-300"}, {"Imax", "2E-300"}, {"Vomax", "1E300"}}, fault(F::Overflow)}));

TEST(CurrentSensor, ProportionalRangesAsDecimalsGiveAHugeR1)
{
    const PressOutcome outcome = press(calculatorNamed("corrente"),
                                       {{"Imin", "0.273"}, {"Imax", "0.373"}, {"Vomax", "3.73"}, {"Vomin", "2.73"}});
    ASSERT_EQ(outcome.kind, PressOutcomeKind::Results);
    EXPECT_EQ(outcome.resultTexts[0], "10.0000");
    EXPECT_GT(outcome.resultTexts[1].size(), 17u); // of the order of 1E17, written out in full
}

INSTANTIATE_TEST_SUITE_P(
    Voltage, Sensors,
    ::testing::Values(
        SensorCase{"tensione", {}, results({"39.0000", "0.2544"})},
        SensorCase{
            "tensione", {{"Vmin", "1"}, {"Vmax", "2"}, {"Vomax", "5"}, {"Vomin", "1"}}, results({"3.0000", "1.0000"})},
        SensorCase{"tensione", {{"Vmin", "0.5"}, {"Vmax", "0.5"}}, fault(F::DivisionByZero)},
        SensorCase{
            "tensione", {{"Vmin", "1"}, {"Vmax", "2"}, {"Vomax", "4"}, {"Vomin", "3"}}, fault(F::DivisionByZero)},
        SensorCase{
            "tensione", {{"Vmin", "0"}, {"Vmax", "1"}, {"Vomax", "1"}, {"Vomin", "0"}}, fault(F::InvalidOperation)},
        SensorCase{"tensione",
                   {{"Vmin", "1"}, {"Vmax", "3"}, {"Vomax", "1"}, {"Vomin", "0"}},
                   results({"-0.5000", "-1.0000"})},
        SensorCase{
            "tensione", {{"Vmin", "2"}, {"Vmax", "1"}, {"Vomax", "5"}, {"Vomin", "1"}}, results({"-5.0000", "1.8000"})},
        SensorCase{
            "tensione", {{"Vmin", "0"}, {"Vmax", "1E-300"}, {"Vomax", "1E300"}, {"Vomin", "0"}}, fault(F::Overflow)}));

TEST(VoltageSensor, EqualSpansAsDecimalsGiveAHugeNegativeE)
{
    const PressOutcome outcome = press(calculatorNamed("tensione"), {{"Vomax", "1.1"}, {"Vomin", "1"}});
    ASSERT_EQ(outcome.kind, PressOutcomeKind::Results);
    EXPECT_EQ(outcome.resultTexts[0], "0.0000");
    EXPECT_TRUE(outcome.resultTexts[1].starts_with("-6")) << outcome.resultTexts[1];
    EXPECT_EQ(outcome.resultTexts[1].find('.'), 16u); // of the order of -6.5E14
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, Sensors,
    ::testing::Values(SensorCase{"ponte", {}, results({"6.4444"})},
                      SensorCase{"ponte", {{"Vdmax", "0"}}, fault(F::DivisionByZero)},
                      SensorCase{"ponte", {{"Vdmax", "0"}, {"Vomax", "0"}}, fault(F::InvalidOperation)},
                      SensorCase{"ponte", {{"Vdmax", "2"}, {"Vomax", "2"}}, results({"0.0000"})},
                      SensorCase{"ponte", {{"Vdmax", "1"}, {"Vomax", "0.5"}}, results({"-0.2500"})},
                      SensorCase{"ponte", {{"Vdmax", "1"}, {"Vomax", "0"}}, results({"-0.5000"})},
                      SensorCase{"ponte", {{"Vdmax", "-0.36"}}, results({"-7.4444"})},
                      SensorCase{"ponte", {{"Vdmax", "1E-300"}, {"Vomax", "1E300"}}, fault(F::Overflow)}));

INSTANTIATE_TEST_SUITE_P(
    Linearized, Sensors,
    ::testing::Values(SensorCase{"linearizzato", {}, results({"-77.0000", "24.0000"})},
                      SensorCase{"linearizzato", {{"I", "5"}}, currentCheck()},
                      SensorCase{"linearizzato", {{"Ro", "25000"}}, currentCheck()},
                      SensorCase{"linearizzato", {{"I", "4.9"}}, results({"-1886.5000", "0.0204"})},
                      SensorCase{"linearizzato", {{"I", "1"}}, results({"-385.0000", "4.0000"})},
                      SensorCase{"linearizzato", {{"Ro", "0"}}, results({"-77.0000", "25.0000"})},
                      SensorCase{"linearizzato", {{"DR", "-385"}}, results({"77.0000", "24.0000"})},
                      SensorCase{"linearizzato", {{"DR", "0"}}, results({"0.0000", "24.0000"})},
                      SensorCase{"linearizzato", {{"E", "-5"}, {"I", "-0.2"}}, results({"77.0000", "24.0000"})},
                      SensorCase{"linearizzato", {{"E", "-5"}}, currentCheck()},
                      SensorCase{"linearizzato", {{"I", "0"}}, fault(F::DivisionByZero)},
                      SensorCase{"linearizzato", {{"I", "0"}, {"E", "0"}}, fault(F::InvalidOperation)},
                      SensorCase{"linearizzato", {{"E", "0"}, {"Ro", "-1000"}}, fault(F::InvalidOperation)},
                      SensorCase{"linearizzato", {{"E", "1E300"}, {"I", "1E-300"}}, fault(F::Overflow)}));

TEST(LinearizedBridge, FailedCurrentCheckGivesItsMessageAndNoResult)
{
    const PressOutcome outcome = press(calculatorNamed("linearizzato"), {{"I", "5"}});
    EXPECT_EQ(outcome.kind, PressOutcomeKind::CheckMessage);
    EXPECT_EQ(outcome.message, "La corrente nel sensore è troppo elevata!");
    EXPECT_TRUE(outcome.resultTexts.empty());
    EXPECT_EQ(outcome[linearizzato::R1], 0.0) << "R1 of this press is computed before the check";
}

TEST(LinearizedBridge, EmptyEAndIReportIFirst)
{
    const PressOutcome outcome = press(calculatorNamed("linearizzato"), {{"E", ""}, {"I", ""}});
    EXPECT_EQ(outcome.message, "Hai dimenticato di scrivere la corrente che circola nel sensore in mA ");
}

// Every field of every calculator, blanked and then garbled, with the literal message it must give.
struct FieldMessageCase {
    std::string calculator;
    std::string field;
    std::string missing;
    std::string invalidSubject; // what the invalid message names before the common tail
};

const std::string kTail = ". Puoi scrivere soltanto numeri razionali con il punto come separatore decimale, anche in "
                          "forma esponenziale. Ad es: 1.23 , 1E-5 , 5E3";

class FieldMessages : public ::testing::TestWithParam<FieldMessageCase> {};

TEST_P(FieldMessages, BlankAndGarbledBoxesGiveTheirOwnMessage)
{
    const FieldMessageCase& c = GetParam();
    const CalculatorDefinition& calculator = calculatorNamed(c.calculator);
    const PressOutcome blank = press(calculator, {{c.field, ""}});
    EXPECT_EQ(blank.kind, PressOutcomeKind::FieldMessage);
    EXPECT_EQ(blank.verdict, FieldVerdict::Missing);
    EXPECT_EQ(calculator.fieldName(static_cast<std::size_t>(blank.field)), c.field);
    EXPECT_EQ(blank.message, c.missing);
    const PressOutcome garbled = press(calculator, {{c.field, "1,5"}});
    EXPECT_EQ(garbled.verdict, FieldVerdict::Invalid);
    EXPECT_EQ(garbled.message, "Errore di inserimento dati per " + c.invalidSubject + kTail);
}

const std::string kVomaxMissing = "Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max ";
const std::string kVominMissing = "Hai dimenticato di scrivere la tensione minima desiderata in uscita Vo min ";
const std::string kVomaxSubject = "tensione massima desiderata in uscita Vo max";
const std::string kVominSubject = "tensione minima desiderata in uscita Vo min";

std::vector<FieldMessageCase> fieldMessageCases()
{
    return {
        FieldMessageCase{"corrente", "Imin", "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin",
                         "la corrente minima fornita dal sensore Imin"},
        FieldMessageCase{"corrente", "Imax", "Hai dimenticato di scrivere la corrente massima fornita dal sensore Imax",
                         "la corrente massima fornita dal sensore Imax"},
        FieldMessageCase{"corrente", "Vomax", kVomaxMissing, kVomaxSubject},
        FieldMessageCase{"corrente", "Vomin", kVominMissing, kVominSubject},
        FieldMessageCase{"corrente", "Vref", "Hai dimenticato di scrivere la tensione di riferimento Vref ",
                         "tensione di riferimento Vref"},
        FieldMessageCase{"tensione", "Vmin", "Hai dimenticato di scrivere la tensione minima fornita dal sensore Vmin",
                         "la tensione minima fornita dal sensore Vmin"},
        FieldMessageCase{"tensione", "Vmax", "Hai dimenticato di scrivere la tensione massima fornita dal sensore Vmax",
                         "la tensione massima fornita dal sensore Vmax"},
        FieldMessageCase{"tensione", "Vomax", kVomaxMissing, kVomaxSubject},
        FieldMessageCase{"tensione", "Vomin", kVominMissing, kVominSubject},
        FieldMessageCase{"ponte", "Vdmax",
                         "Hai dimenticato di scrivere la tensione differenziale massima fornita dal sensore Vd max",
                         "la tensione differenziale massima fornita dal sensore Vd max"},
        FieldMessageCase{"ponte", "Vomax", kVomaxMissing, kVomaxSubject},
        FieldMessageCase{"linearizzato", "Ro",
                         "Hai dimenticato di scrivere la resistenza Ro del sensore nella condizione 0",
                         "la resistenza Ro del sensore nella condizione 0"},
        FieldMessageCase{
            "linearizzato", "DR",
            "Hai dimenticato di scrivere la variazione di resistenza del sensore passando dalla condizione 1 "
            "alla 0",
            "la variazione di resistenza del sensore passando dalla condizione 1 alla 0"},
        FieldMessageCase{"linearizzato", "I", "Hai dimenticato di scrivere la corrente che circola nel sensore in mA ",
                         "la corrente che circola nel sensore in mA"},
        FieldMessageCase{"linearizzato", "E", "Hai dimenticato di scrivere la tensione di riferimento E ",
                         "tensione di riferimento E"},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryField, FieldMessages, ::testing::ValuesIn(fieldMessageCases()));

TEST(FieldMessages, EveryFieldOfEveryCalculatorIsInTheTable)
{
    std::set<std::pair<std::string, std::string>> fields, rows;
    for (const CalculatorDefinition* calculator : calculators())
        for (std::size_t i = 0; i < calculator->fields.size(); ++i)
            fields.emplace(calculator->id, calculator->fieldName(i));
    for (const FieldMessageCase& c : fieldMessageCases())
        EXPECT_TRUE(rows.emplace(c.calculator, c.field).second) << c.calculator << " " << c.field << " twice";
    EXPECT_EQ(rows, fields) << "every field needs its row in FieldMessages, and every row its field";
}

// A definition that reads or writes past its variables, or names one twice, is a fault waiting for a press.
TEST(CalculatorList, EveryDefinitionIsConsistent)
{
    std::set<std::string_view> ids;
    for (const CalculatorDefinition* calculator : calculators()) {
        SCOPED_TRACE(std::string(calculator->id));
        EXPECT_TRUE(ids.insert(calculator->id).second) << "id used twice";
        EXPECT_LE(calculator->variableNames.size(), kMaxVariables);
        const std::set<std::string_view> names(calculator->variableNames.begin(), calculator->variableNames.end());
        EXPECT_EQ(names.size(), calculator->variableNames.size()) << "a variable name used twice";
        const auto named = [&](int variable) {
            return variable >= 0 && static_cast<std::size_t>(variable) < calculator->variableNames.size();
        };
        std::set<int> fieldVariables;
        for (const FieldDefinition& field : calculator->fields) {
            EXPECT_TRUE(named(field.variable));
            EXPECT_TRUE(fieldVariables.insert(field.variable).second) << "two boxes read into one variable";
            EXPECT_FALSE(field.missing.empty());
            EXPECT_FALSE(field.invalid.empty());
        }
        for (const ResultDefinition& result : calculator->results) {
            EXPECT_TRUE(named(result.variable));
            EXPECT_FALSE(fieldVariables.count(result.variable)) << "a result overwrites an input";
        }
        EXPECT_NE(calculator->stage, nullptr);
        EXPECT_EQ(findCalculator(calculator->id), calculator);
    }
    EXPECT_EQ(findCalculator("termocoppia"), nullptr);
}

} // namespace
} // namespace velandra
