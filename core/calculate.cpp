#include "calculate.h"

#include <algorithm>

namespace velandra {

int CalculatorDefinition::variableIndex(std::string_view name) const
{
    const auto found = std::find(variableNames.begin(), variableNames.end(), name);
    return found == variableNames.end() ? -1 : static_cast<int>(found - variableNames.begin());
}

std::string_view faultMessage(ArithmeticFault fault)
{
    switch (fault) {
    case ArithmeticFault::InvalidOperation:
        return "Calcolo impossibile: con questi dati si ha un'operazione indeterminata.";
    case ArithmeticFault::DivisionByZero:
        return "Calcolo impossibile: con questi dati si ha una divisione per zero.";
    case ArithmeticFault::Overflow:
        return "Calcolo impossibile: con questi dati un valore supera il campo dei numeri rappresentabili.";
    case ArithmeticFault::None:
        break;
    }
    return {};
}

namespace {

PressOutcome showFault(ArithmeticFault fault, CalculatorWindow& window)
{
    PressOutcome outcome{PressOutcomeKind::Fault};
    outcome.fault = fault;
    outcome.message = faultMessage(fault);
    window.showMessage(outcome.message);
    return outcome;
}

// Returns the index of the first refused field, or -1 when all pass.
int checkFields(const CalculatorDefinition& calculator, Module1& module, CalculatorWindow& window)
{
    for (std::size_t i = 0; i < calculator.fields.size(); ++i) {
        const FieldDefinition& field = calculator.fields[i];
        module.FieldText = window.boxText(field.box);
        module.MissingText = field.missing;
        module.InvalidText = field.invalid;
        module.CheckField(module.FieldText, window);
        if (module.FieldError == 1)
            return static_cast<int>(i);
    }
    return -1;
}

bool readFields(const CalculatorDefinition& calculator, WindowVariables& variables, CalculatorWindow& window)
{
    bool overflow = false;
    for (const FieldDefinition& field : calculator.fields) {
        const FieldNumber number = readLeadingNumber(window.boxText(field.box));
        variables[static_cast<std::size_t>(field.variable)] = number.value;
        overflow = overflow || number.overflow;
    }
    return !overflow;
}

} // namespace

PressOutcome calculate(const CalculatorDefinition& calculator, WindowVariables& variables,
                       Module1& module, CalculatorWindow& window)
{
    if (const int bad = checkFields(calculator, module, window); bad >= 0) {
        PressOutcome outcome{PressOutcomeKind::FieldMessage};
        outcome.field = bad;
        outcome.verdict = classifyFieldText(module.FieldText);
        outcome.message = outcome.verdict == FieldVerdict::Missing ? module.MissingText : module.InvalidText;
        return outcome;
    }
    if (!readFields(calculator, variables, window))
        return showFault(ArithmeticFault::Overflow, window);

    clearArithmeticFlags();
    for (const StepDefinition& step : calculator.steps) {
        bool passed = true;
        if (step.compute)
            step.compute(variables);
        if (step.passes)
            passed = step.passes(variables);
        if (step.faultTest) {
            if (const ArithmeticFault fault = raisedArithmeticFault(); fault != ArithmeticFault::None)
                return showFault(fault, window);
        }
        if (!passed) {
            module.MissingText = step.failMessage;
            window.showMessage(module.MissingText);
            PressOutcome outcome{PressOutcomeKind::CheckMessage};
            outcome.message = module.MissingText;
            return outcome;
        }
    }

    const std::string symbol = window.decimalSymbol();
    for (const ResultDefinition& result : calculator.results)
        window.setResultText(result.box, resultText(variables[static_cast<std::size_t>(result.variable)], symbol));
    return {};
}

} // namespace velandra
