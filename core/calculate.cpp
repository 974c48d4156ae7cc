#include "core/calculate.h"

#include <stdexcept>

namespace velandra {

int CalculatorDefinition::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fieldName(i) == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view faultMessage(ArithmeticFault fault)
{
    switch (fault) {
    case ArithmeticFault::InvalidOperation:
        return "Calcolo impossibile: con questi dati si ha un'operazione indeterminata.";
    case ArithmeticFault::DivisionByZero: return "Calcolo impossibile: con questi dati si ha una divisione per zero.";
    case ArithmeticFault::Overflow:
        return "Calcolo impossibile: con questi dati un valore supera il campo dei numeri rappresentabili.";
    case ArithmeticFault::None: break;
    }
    return {};
}

namespace {

PressOutcome faultOutcome(ArithmeticFault fault, const Variables& variables)
{
    PressOutcome outcome{PressOutcomeKind::Fault};
    outcome.fault = fault;
    outcome.message = faultMessage(fault);
    outcome.variables = variables;
    return outcome;
}

PressOutcome fieldOutcome(const CalculatorDefinition& calculator, std::size_t field, FieldVerdict verdict)
{
    PressOutcome outcome{PressOutcomeKind::FieldMessage};
    outcome.field = static_cast<int>(field);
    outcome.verdict = verdict;
    const FieldDefinition& definition = calculator.fields[field];
    outcome.message = verdict == FieldVerdict::Missing ? definition.missing : definition.invalid;
    return outcome;
}

// False when a box's number lies beyond the double range.
bool readFields(const CalculatorDefinition& calculator, std::span<const std::string> boxTexts, Variables& variables)
{
    bool overflow = false;
    for (std::size_t i = 0; i < calculator.fields.size(); ++i) {
        const FieldNumber number = readLeadingNumber(boxTexts[i]);
        variables[static_cast<std::size_t>(calculator.fields[i].variable)] = number.value;
        overflow = overflow || number.overflow;
    }
    return !overflow;
}

} // namespace

PressOutcome calculate(const CalculatorDefinition& calculator, std::span<const std::string> boxTexts,
                       std::string_view decimalSymbol)
{
    if (boxTexts.size() != calculator.fields.size())
        throw std::invalid_argument("calculate: one box text per field expected");
    for (std::size_t i = 0; i < calculator.fields.size(); ++i)
        if (const FieldVerdict verdict = classifyFieldText(boxTexts[i]); verdict != FieldVerdict::Accepted)
            return fieldOutcome(calculator, i, verdict);

    Variables variables{};
    if (!readFields(calculator, boxTexts, variables))
        return faultOutcome(ArithmeticFault::Overflow, variables);

    clearArithmeticFlags();
    for (const StepDefinition& step : calculator.steps) {
        if (step.compute)
            step.compute(variables);
        const bool passed = !step.passes || step.passes(variables);
        if (step.faultTest)
            if (const ArithmeticFault fault = raisedArithmeticFault(); fault != ArithmeticFault::None)
                return faultOutcome(fault, variables);
        if (!passed) {
            PressOutcome outcome{PressOutcomeKind::CheckMessage};
            outcome.message = step.failMessage;
            outcome.variables = variables;
            return outcome;
        }
    }

    PressOutcome outcome;
    outcome.variables = variables;
    for (const ResultDefinition& result : calculator.results)
        outcome.resultTexts.push_back(
            formatFixed(variables[static_cast<std::size_t>(result.variable)], kResultDecimals, decimalSymbol));
    return outcome;
}

std::vector<std::string> defaultBoxTexts(const CalculatorDefinition& calculator)
{
    std::vector<std::string> texts;
    for (const FieldDefinition& field : calculator.fields)
        texts.emplace_back(field.defaultText);
    return texts;
}

} // namespace velandra
