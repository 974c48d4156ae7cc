#pragma once
// The calculate sequence every calculator window runs on a press of its calculate button,
// and the calculator definition that makes one calculator differ from another.

#include "field_checker.h"
#include "numbers.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velandra {

// A calculator window's own doubles, indexed by the calculator's variable numbers; 0 at creation.
inline constexpr std::size_t kMaxVariables = 8;
using WindowVariables = std::array<double, kMaxVariables>;

struct FieldDefinition {
    std::string_view box;      // input box name, e.g. "Text5"
    int variable;              // index into WindowVariables
    std::string_view label;    // the quantity as the window labels it, e.g. "Vo min"
    std::string_view unit;     // "mA", "V", "ohm"
    std::string_view defaultText; // the worked example the box holds when its window opens
    std::string_view missing;  // message for an empty box
    std::string_view invalid;  // message for a box holding a refused character
};

// One formula step, or an extra check between steps. Each is followed by a fault test
// when `faultTest` is set; a check that does not pass ends the press with `failMessage`.
struct StepDefinition {
    void (*compute)(WindowVariables&) = nullptr;
    bool (*passes)(const WindowVariables&) = nullptr;
    bool faultTest = true;
    std::string_view failMessage;
};

struct ResultDefinition {
    int variable;
    std::string_view box;        // result box name, e.g. "Label8"
    std::string_view quantity;   // e.g. "R", "R2/R1"
    std::string_view unit;       // e.g. "kohm", empty for a ratio
};

struct CalculatorDefinition {
    std::string_view id;                        // "corrente", "tensione", "ponte", "linearizzato"
    std::vector<std::string_view> variableNames; // by index: "R", "R1", "Imin", ...
    std::vector<FieldDefinition> fields;         // checking and reading order
    std::vector<StepDefinition> steps;
    std::vector<ResultDefinition> results;       // writing order

    std::string_view variableName(int index) const { return variableNames.at(static_cast<std::size_t>(index)); }
    int variableIndex(std::string_view name) const; // -1 when unknown
};

// What the sequence needs of a window: its boxes, its result boxes and its message box.
class CalculatorWindow : public MessageShower {
public:
    virtual std::string boxText(std::string_view box) const = 0;
    virtual void setResultText(std::string_view box, const std::string& text) = 0;
    virtual std::string decimalSymbol() const = 0;
};

enum class PressOutcomeKind { Results, FieldMessage, CheckMessage, Fault };

struct PressOutcome {
    PressOutcomeKind kind = PressOutcomeKind::Results;
    int field = -1;                              // index into fields, for a field message
    FieldVerdict verdict = FieldVerdict::Accepted; // Missing or Invalid, for a field message
    ArithmeticFault fault = ArithmeticFault::None;
    std::string message;                         // the text shown, empty for results
};

// The Italian text shown when arithmetic abandons a calculation.
std::string_view faultMessage(ArithmeticFault fault);

// Runs one press: check every field, read them, run the steps, write the results.
// Exactly one message is shown unless every result box is written.
PressOutcome calculate(const CalculatorDefinition& calculator, WindowVariables& variables,
                       Module1& module, CalculatorWindow& window);

} // namespace velandra
