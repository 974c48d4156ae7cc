// The four calculators on their worked examples, their edge cases and their failures.

#include "fake_window.h"

#include <gtest/gtest.h>

#include <utility>

namespace velandra {
namespace {

using testing::FakeWindow;

struct Expected {
    PressOutcomeKind kind;
    std::vector<std::string> results = {}; // in result-list order
    ArithmeticFault fault = ArithmeticFault::None;
};

Expected results(std::vector<std::string> texts) { return {PressOutcomeKind::Results, std::move(texts)}; }
Expected fault(ArithmeticFault kind) { return {PressOutcomeKind::Fault, {}, kind}; }
Expected currentCheck() { return {PressOutcomeKind::CheckMessage}; }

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
    const CalculatorDefinition& calculator = *findCalculator(c.calculator);
    FakeWindow window(calculator);
    for (const auto& [name, text] : c.texts)
        window.set(calculator, name, text);
    Module1 module;
    WindowVariables variables{};

    const PressOutcome outcome = calculate(calculator, variables, module, window);

    ASSERT_EQ(outcome.kind, c.expected.kind) << outcome.message;
    EXPECT_EQ(outcome.fault, c.expected.fault);
    std::vector<std::string> written;
    for (const ResultDefinition& result : calculator.results)
        if (window.results.count(std::string(result.box)))
            written.push_back(window.results[std::string(result.box)]);
    EXPECT_EQ(written, c.expected.results);
    EXPECT_EQ(window.messages.size(), outcome.kind == PressOutcomeKind::Results ? 0u : 1u);
}

using F = ArithmeticFault;

INSTANTIATE_TEST_SUITE_P(Current, Sensors, ::testing::Values(
    SensorCase{"corrente", {}, results({"75.7500", "18.3906"})},
    SensorCase{"corrente", {{"Imin", "4"}, {"Imax", "20"}, {"Vomax", "5"}, {"Vomin", "0"}}, results({"0.3125", "1.2500"})},
    SensorCase{"corrente", {{"Imin", "4"}, {"Imax", "20"}, {"Vomax", "5"}, {"Vomin", "1"}}, fault(F::DivisionByZero)},
    SensorCase{"corrente", {{"Imin", "1"}, {"Imax", "1"}}, fault(F::DivisionByZero)},
    SensorCase{"corrente", {{"Imin", "1"}, {"Imax", "1"}, {"Vomax", "3"}, {"Vomin", "3"}}, fault(F::InvalidOperation)},
    SensorCase{"corrente", {{"Imin", "1"}, {"Imax", "2"}, {"Vomax", "3"}, {"Vomin", "3"}}, fault(F::DivisionByZero)},
    SensorCase{"corrente", {{"Imin", "0"}, {"Imax", "1"}, {"Vomax", "2"}, {"Vomin", "1"}}, results({"1.0000", "-5.0000"})},
    SensorCase{"corrente", {{"Imin", "0"}, {"Imax", "1"}, {"Vomax", "0"}, {"Vomin", "5"}}, results({"-5.0000", "5.0000"})},
    SensorCase{"corrente", {{"Imin", "--5"}, {"Imax", "1.2.3"}, {"Vomax", "+3e"}, {"Vomin", "+1e"}, {"Vref", "5-3"}}, results({"1.6667", "-8.3333"})},
    SensorCase{"corrente", {{"Imin", "1E-300"}, {"Imax", "2E-300"}, {"Vomax", "1E300"}}, fault(F::Overflow)}));

TEST(CurrentSensor, ProportionalRangesAsDecimalsGiveAHugeR1)
{
    const CalculatorDefinition& calculator = currentSensorCalculator();
    FakeWindow window(calculator);
    for (auto [name, text] : {std::pair{"Imin", "0.273"}, {"Imax", "0.373"}, {"Vomax", "3.73"}, {"Vomin", "2.73"}})
        window.set(calculator, name, text);
    Module1 module;
    WindowVariables variables{};
    ASSERT_EQ(calculate(calculator, variables, module, window).kind, PressOutcomeKind::Results);
    EXPECT_EQ(window.results["Label8"], "10.0000");
    EXPECT_GT(window.results["Label15"].size(), 17u); // of the order of 1E17, written out in full
}

INSTANTIATE_TEST_SUITE_P(Voltage, Sensors, ::testing::Values(
    SensorCase{"tensione", {}, results({"39.0000", "0.2544"})},
    SensorCase{"tensione", {{"Vmin", "1"}, {"Vmax", "2"}, {"Vomax", "5"}, {"Vomin", "1"}}, results({"3.0000", "1.0000"})},
    SensorCase{"tensione", {{"Vmin", "0.5"}, {"Vmax", "0.5"}}, fault(F::DivisionByZero)},
    SensorCase{"tensione", {{"Vmin", "1"}, {"Vmax", "2"}, {"Vomax", "4"}, {"Vomin", "3"}}, fault(F::DivisionByZero)},
    SensorCase{"tensione", {{"Vmin", "0"}, {"Vmax", "1"}, {"Vomax", "1"}, {"Vomin", "0"}}, fault(F::InvalidOperation)},
    SensorCase{"tensione", {{"Vmin", "1"}, {"Vmax", "3"}, {"Vomax", "1"}, {"Vomin", "0"}}, results({"-0.5000", "-1.0000"})},
    SensorCase{"tensione", {{"Vmin", "2"}, {"Vmax", "1"}, {"Vomax", "5"}, {"Vomin", "1"}}, results({"-5.0000", "1.8000"})},
    SensorCase{"tensione", {{"Vmin", "0"}, {"Vmax", "1E-300"}, {"Vomax", "1E300"}, {"Vomin", "0"}}, fault(F::Overflow)}));

TEST(VoltageSensor, EqualSpansAsDecimalsGiveAHugeNegativeE)
{
    const CalculatorDefinition& calculator = voltageSensorCalculator();
    FakeWindow window(calculator);
    window.set(calculator, "Vomax", "1.1");
    window.set(calculator, "Vomin", "1");
    Module1 module;
    WindowVariables variables{};
    ASSERT_EQ(calculate(calculator, variables, module, window).kind, PressOutcomeKind::Results);
    EXPECT_EQ(window.results["Label8"], "0.0000");
    EXPECT_TRUE(window.results["Label15"].starts_with("-6")) << window.results["Label15"];
    EXPECT_EQ(window.results["Label15"].find('.'), 16u); // of the order of -6.5E14
}

INSTANTIATE_TEST_SUITE_P(Bridge, Sensors, ::testing::Values(
    SensorCase{"ponte", {}, results({"6.4444"})},
    SensorCase{"ponte", {{"Vdmax", "0"}}, fault(F::DivisionByZero)},
    SensorCase{"ponte", {{"Vdmax", "0"}, {"Vomax", "0"}}, fault(F::InvalidOperation)},
    SensorCase{"ponte", {{"Vdmax", "2"}, {"Vomax", "2"}}, results({"0.0000"})},
    SensorCase{"ponte", {{"Vdmax", "1"}, {"Vomax", "0.5"}}, results({"-0.2500"})},
    SensorCase{"ponte", {{"Vdmax", "1"}, {"Vomax", "0"}}, results({"-0.5000"})},
    SensorCase{"ponte", {{"Vdmax", "-0.36"}}, results({"-7.4444"})},
    SensorCase{"ponte", {{"Vdmax", "1E-300"}, {"Vomax", "1E300"}}, fault(F::Overflow)}));

INSTANTIATE_TEST_SUITE_P(Linearized, Sensors, ::testing::Values(
    SensorCase{"linearizzato", {}, results({"-77.0000", "24.0000"})},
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

TEST(LinearizedBridge, FailedCurrentCheckShowsItsMessageAndKeepsResults)
{
    const CalculatorDefinition& calculator = linearizedBridgeCalculator();
    FakeWindow window(calculator);
    Module1 module;
    WindowVariables variables{};
    calculate(calculator, variables, module, window);
    const auto earlier = window.results;

    window.set(calculator, "I", "5");
    const PressOutcome outcome = calculate(calculator, variables, module, window);
    EXPECT_EQ(outcome.message, kCurrentTooHighMessage);
    EXPECT_EQ(module.MissingText, kCurrentTooHighMessage);
    EXPECT_EQ(module.FieldError, 0);
    EXPECT_EQ(window.results, earlier);
    EXPECT_EQ(variables[static_cast<std::size_t>(calculator.variableIndex("R1"))], 0.0) << "R1 of this press is stored";
}

TEST(LinearizedBridge, EmptyEAndIReportIFirst)
{
    const CalculatorDefinition& calculator = linearizedBridgeCalculator();
    FakeWindow window(calculator);
    window.set(calculator, "E", "");
    window.set(calculator, "I", "");
    Module1 module;
    WindowVariables variables{};
    const PressOutcome outcome = calculate(calculator, variables, module, window);
    EXPECT_EQ(outcome.message, "Hai dimenticato di scrivere la corrente che circola nel sensore in mA ");
}

TEST(FieldMessages, WantedOutputTextsAreSharedAndKeepTheirBlanks)
{
    auto field = [](const CalculatorDefinition& calculator, std::string_view variable) {
        for (const FieldDefinition& f : calculator.fields)
            if (calculator.variableName(f.variable) == variable)
                return f;
        throw std::runtime_error("no field");
    };
    const FieldDefinition vomax = field(currentSensorCalculator(), "Vomax");
    EXPECT_EQ(vomax.missing, "Hai dimenticato di scrivere la tensione massima desiderata in uscita Vo max ");
    EXPECT_EQ(vomax.missing, field(voltageSensorCalculator(), "Vomax").missing);
    EXPECT_EQ(vomax.invalid, field(bridgeTransducerCalculator(), "Vomax").invalid);
    EXPECT_EQ(field(voltageSensorCalculator(), "Vomin").invalid,
              "Errore di inserimento dati per tensione minima desiderata in uscita Vo min. Puoi scrivere soltanto "
              "numeri razionali con il punto come separatore decimale, anche in forma esponenziale. Ad es: 1.23 , "
              "1E-5 , 5E3");
    EXPECT_EQ(field(currentSensorCalculator(), "Imin").missing,
              "Hai dimenticato di scrivere la corrente minima fornita dal sensore Imin");
}

} // namespace
} // namespace velandra
