#pragma once
// The calculators' stages as the tests build them: from a press of the worked example with some boxes
// changed, or from exact results no press gives.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/calculate.h"
#include "core/calculators.h"
#include "core/numbers.h"
#include "core/standard/choose_parts.h"
#include "core/standard/stage.h"

namespace velandra::testing {

// Box texts by field name; the others keep the worked example.
using Boxes = std::vector<std::pair<std::string, std::string>>;

inline const CalculatorDefinition& calculatorNamed(std::string_view id)
{
    const CalculatorDefinition* calculator = findCalculator(id);
    if (!calculator)
        throw std::invalid_argument("no calculator " + std::string(id));
    return *calculator;
}

// A box text that reads back as exactly this number.
inline std::string text(double value)
{
    return shortestText(value);
}

inline PressOutcome pressOf(std::string_view id, const Boxes& changed = {})
{
    const CalculatorDefinition& calculator = calculatorNamed(id);
    std::vector<std::string> texts = defaultBoxTexts(calculator);
    for (const auto& [name, boxText] : changed) {
        const int field = calculator.fieldIndex(name);
        if (field < 0)
            throw std::invalid_argument("no field " + name);
        texts[static_cast<std::size_t>(field)] = boxText;
    }
    PressOutcome outcome = calculate(calculator, texts, ".");
    if (!outcome.succeeded())
        throw std::invalid_argument("the press gave no results: " + outcome.message);
    return outcome;
}

inline standard::Stage stageOf(std::string_view id, const Boxes& changed = {},
                               double commonMode = standard::kDefaultCommonMode)
{
    return calculatorNamed(id).stage->build(pressOf(id, changed), {commonMode});
}

// The stage of a press whose variables are then set as given: exact results no press gives.
inline standard::Stage stageWith(std::string_view id, const std::vector<std::pair<int, double>>& variables,
                                 const Boxes& changed = {})
{
    PressOutcome outcome = pressOf(id, changed);
    for (const auto& [variable, value] : variables)
        outcome.variables.at(static_cast<std::size_t>(variable)) = value;
    return calculatorNamed(id).stage->build(outcome, {});
}

// The stage with the parts of its design from the series.
inline standard::Stage builtWith(const standard::Stage& exact, standard::Series series,
                                 std::optional<double> maxErrorPercent = std::nullopt)
{
    const std::optional<standard::Stage> built =
        standard::withParts(exact, chooseParts(exact, series, maxErrorPercent));
    if (!built)
        throw std::invalid_argument("the design has no stage");
    return *built;
}

inline const standard::Output& outputNamed(const standard::Design& design, std::string_view name)
{
    for (const standard::Output& output : design.outputs)
        if (output.name == name)
            return output;
    throw std::invalid_argument("no output " + std::string(name));
}

inline const standard::Part& partNamed(const standard::Design& design, std::string_view name)
{
    for (const standard::Part& part : design.parts)
        if (part.name == name)
            return part;
    throw std::invalid_argument("no part " + std::string(name));
}

// Every resistor of a stage at its own value, none equal to another: a relation that mixes two positions up
// shows.
inline void spreadResistors(standard::Stage& stage)
{
    for (std::size_t i = 0; i < stage.resistors.size(); ++i)
        stage.resistors[i].value *= 1 + 0.013 * static_cast<double>(i + 1) * (i % 2 ? -1 : 1);
}

} // namespace velandra::testing
