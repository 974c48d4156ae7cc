#pragma once
// The calculate sequence every calculator runs on a press of its calculate button, and the
// calculator definition that makes one calculator differ from another. A press is a value:
// box texts in, one outcome out; the caller shows the message or writes the result boxes.

#include "core/field_checker.h"
#include "core/numbers.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velandra {

namespace standard {
struct StageDefinition;
}

// A calculator's doubles, indexed by the calculator's variable numbers.
inline constexpr std::size_t kMaxVariables = 8;
using Variables = std::array<double, kMaxVariables>;

struct FieldDefinition {
    int variable;                 // index into Variables
    std::string_view label;       // the quantity as the window labels it, e.g. "Vo min"
    std::string_view unit;        // "mA", "V", "ohm"
    std::string_view defaultText; // the worked example the box holds when its window opens
    std::string_view missing;     // message for an empty box
    std::string_view invalid;     // message for a box holding a refused character
};

// One formula step, or an extra check between steps. Each is followed by a fault test
// when `faultTest` is set; a check that does not pass ends the press with `failMessage`.
struct StepDefinition {
    void (*compute)(Variables&) = nullptr;
    bool (*passes)(const Variables&) = nullptr;
    bool faultTest = true;
    std::string_view failMessage;
};

struct ResultDefinition {
    int variable;
    std::string_view quantity; // e.g. "R", "R2/R1"
    std::string_view unit;     // e.g. "kohm", empty for a ratio
};

struct CalculatorDefinition {
    std::string_view id;                         // "corrente", "tensione", "ponte", "linearizzato"
    std::vector<std::string_view> variableNames; // by index: "R", "R1", "Imin", ...
    std::vector<FieldDefinition> fields;         // checking and reading order
    std::vector<StepDefinition> steps;
    std::vector<ResultDefinition> results;            // writing order
    const standard::StageDefinition* stage = nullptr; // its stage as a circuit, for parts and netlist

    std::string_view variableName(int index) const { return variableNames.at(static_cast<std::size_t>(index)); }
    std::string_view fieldName(std::size_t field) const { return variableName(fields.at(field).variable); }
    std::string_view resultName(std::size_t result) const { return variableName(results.at(result).variable); }
    // The index of the field whose variable is `name`, or -1.
    int fieldIndex(std::string_view name) const;
};

enum class PressOutcomeKind { Results, FieldMessage, CheckMessage, Fault };

struct PressOutcome {
    PressOutcomeKind kind = PressOutcomeKind::Results;
    int field = -1;                                // index into fields, for a field message
    FieldVerdict verdict = FieldVerdict::Accepted; // Missing or Invalid, for a field message
    ArithmeticFault fault = ArithmeticFault::None;
    std::string message;                  // the text to show; empty for results
    Variables variables{};                // every variable as the press left it
    std::vector<std::string> resultTexts; // in the definition's result order; only for results

    bool succeeded() const { return kind == PressOutcomeKind::Results; }
    double operator[](int variable) const { return variables[static_cast<std::size_t>(variable)]; }
};

// The Italian text shown when arithmetic abandons a calculation.
std::string_view faultMessage(ArithmeticFault fault);

// One press: checks every box text in field order (the first refused one wins), reads them all as
// numbers, runs the steps with their fault tests and formats the results with `decimalSymbol`.
// `boxTexts` holds one text per field, in the definition's field order.
PressOutcome calculate(const CalculatorDefinition& calculator, std::span<const std::string> boxTexts,
                       std::string_view decimalSymbol);

// The worked example every box holds when its window opens.
std::vector<std::string> defaultBoxTexts(const CalculatorDefinition& calculator);

} // namespace velandra
