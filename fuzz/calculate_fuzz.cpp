// Feeds arbitrary box texts to every calculator: each press must end in exactly one outcome
// and must never touch a result box unless it succeeds.
// Input: first byte picks the calculator, the rest is the box texts separated by '|'.

#include "calculate.h"
#include "sensors.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace velandra;

class FuzzWindow final : public CalculatorWindow {
public:
    std::map<std::string, std::string, std::less<>> boxes, results;
    std::vector<std::string> messages;

    std::string boxText(std::string_view box) const override { return boxes.find(box)->second; }
    void setResultText(std::string_view box, const std::string& text) override { results[std::string(box)] = text; }
    std::string decimalSymbol() const override { return "."; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isResultText(const std::string& text)
{
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == i || text.size() != point + 5)
        return false;
    for (; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9'))
            return false;
    return true;
}

void checkOutcome(const CalculatorDefinition& calculator, const FuzzWindow& window, const PressOutcome& outcome)
{
    if (outcome.kind == PressOutcomeKind::Results) {
        require(window.messages.empty());
        require(window.results.size() == calculator.results.size());
        for (const auto& [box, text] : window.results)
            require(isResultText(text));
        return;
    }
    require(window.messages.size() == 1 && window.messages[0] == outcome.message);
    require(window.results.empty());
    if (outcome.kind == PressOutcomeKind::FieldMessage) {
        const auto bad = static_cast<std::size_t>(outcome.field);
        for (std::size_t i = 0; i < bad; ++i)
            require(classifyFieldText(window.boxes.find(calculator.fields[i].box)->second) == FieldVerdict::Accepted);
        const FieldDefinition& field = calculator.fields[bad];
        const FieldVerdict verdict = classifyFieldText(window.boxes.find(field.box)->second);
        require(verdict != FieldVerdict::Accepted);
        require(outcome.message == (verdict == FieldVerdict::Missing ? field.missing : field.invalid));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const CalculatorDefinition& calculator = *allCalculators()[data[0] % 4];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    FuzzWindow window;
    std::size_t start = 0;
    for (const FieldDefinition& field : calculator.fields) {
        const std::size_t end = std::min(input.find('|', start), input.size());
        window.boxes[std::string(field.box)] = start <= input.size() ? input.substr(start, end - start) : "";
        start = end + 1;
    }
    Module1 module;
    WindowVariables variables{};
    checkOutcome(calculator, window, calculate(calculator, variables, module, window));
    return 0;
}
