// Feeds arbitrary box texts to every calculator: each press must end in exactly one outcome,
// and only a whole press carries result texts.
// Input: first byte picks the calculator, the rest is the box texts separated by '|'.

#include "core/calculate.h"
#include "core/calculators.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace velandra;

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

void checkOutcome(const CalculatorDefinition& calculator, const std::vector<std::string>& boxes,
                  const PressOutcome& outcome)
{
    if (outcome.succeeded()) {
        require(outcome.message.empty());
        require(outcome.resultTexts.size() == calculator.results.size());
        for (const std::string& text : outcome.resultTexts)
            require(isResultText(text));
        return;
    }
    require(!outcome.message.empty());
    require(outcome.resultTexts.empty());
    if (outcome.kind == PressOutcomeKind::FieldMessage) {
        const auto bad = static_cast<std::size_t>(outcome.field);
        for (std::size_t i = 0; i < bad; ++i)
            require(classifyFieldText(boxes[i]) == FieldVerdict::Accepted);
        const FieldDefinition& field = calculator.fields[bad];
        const FieldVerdict verdict = classifyFieldText(boxes[bad]);
        require(verdict != FieldVerdict::Accepted && verdict == outcome.verdict);
        require(outcome.message == (verdict == FieldVerdict::Missing ? field.missing : field.invalid));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto list = calculators();
    const CalculatorDefinition& calculator = *list[data[0] % list.size()];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> boxes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < calculator.fields.size(); ++i) {
        const std::size_t end = std::min(input.find('|', start), input.size());
        boxes.push_back(start <= input.size() ? input.substr(start, end - start) : "");
        start = end + 1;
    }
    checkOutcome(calculator, boxes, calculate(calculator, boxes, "."));
    return 0;
}
