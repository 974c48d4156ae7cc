#pragma once
// A press on a calculator's worked example with some boxes retyped, by variable name.

#include "core/calculate.h"
#include "core/calculators.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velandra::testing {

using BoxEdits = std::vector<std::pair<std::string, std::string>>;

inline std::vector<std::string> boxTexts(const CalculatorDefinition& calculator, const BoxEdits& edits)
{
    std::vector<std::string> texts = defaultBoxTexts(calculator);
    for (const auto& [name, text] : edits) {
        const int field = calculator.fieldIndex(name);
        if (field < 0)
            throw std::invalid_argument("no field " + name);
        texts[static_cast<std::size_t>(field)] = text;
    }
    return texts;
}

inline PressOutcome press(const CalculatorDefinition& calculator, const BoxEdits& edits = {},
                          std::string_view decimalSymbol = ".")
{
    return calculate(calculator, boxTexts(calculator, edits), decimalSymbol);
}

inline const CalculatorDefinition& calculatorNamed(std::string_view id)
{
    if (const CalculatorDefinition* calculator = findCalculator(id))
        return *calculator;
    throw std::invalid_argument("no calculator " + std::string(id));
}

} // namespace velandra::testing
