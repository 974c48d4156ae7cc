// Feeds arbitrary box texts to every calculator and checks each press against an oracle of its own:
// exactly one outcome; the first refused field wins with its own message; a fault names the flag the
// formulas raise; result texts equal the fixed-decimal text of the formulas recomputed here; the same
// press twice gives the same outcome.
// Input: the first byte picks the calculator, the decimal symbol and whether the first box is stretched
// around the length limit; the rest is the box texts separated by '|'.

#include "core/calculate.h"
#include "core/calculators.h"
#include "core/calculators/corrente/corrente.h"
#include "core/calculators/linearizzato/linearizzato.h"
#include "core/calculators/ponte/ponte.h"
#include "core/calculators/tensione/tensione.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace velandra;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// What the press must give: a fault, the current check, or these result values.
struct Expected {
    ArithmeticFault fault = ArithmeticFault::None;
    bool checkFails = false;
    std::vector<double> results;
};

// Each oracle takes the inputs in field order and checks the flags after every step, as the press does.
using Oracle = std::optional<Expected> (*)(const std::vector<double>&);

std::optional<Expected> failed(ArithmeticFault fault)
{
    if (fault == ArithmeticFault::None)
        return std::nullopt;
    return Expected{fault};
}

Expected corrente(const std::vector<double>& in) // Imin Imax Vomax Vomin Vref
{
    clearArithmeticFlags();
    volatile double r = (in[2] - in[3]) / (in[1] - in[0]);
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    volatile double ioff = (r * in[1] - in[2]) / r;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    volatile double r1 = in[4] / ioff;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    return {ArithmeticFault::None, false, {r, r1}};
}

Expected tensione(const std::vector<double>& in) // Vmin Vmax Vomax Vomin
{
    clearArithmeticFlags();
    volatile double x = (in[2] - in[3]) / (in[1] - in[0]) - 1.0;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    volatile double e = ((x + 1.0) * in[1] - in[2]) / x;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    return {ArithmeticFault::None, false, {x, e}};
}

Expected ponte(const std::vector<double>& in) // Vdmax Vomax
{
    clearArithmeticFlags();
    volatile double x = (in[1] / in[0] - 1.0) / 2.0;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    return {ArithmeticFault::None, false, {x}};
}

Expected linearizzato(const std::vector<double>& in) // Ro DR I E
{
    clearArithmeticFlags();
    volatile double r1 = (in[3] / in[2] * 1000.0 - in[0]) * 0.001;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    volatile bool passes = in[3] / in[2] * 1000.0 > in[0];
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    if (!passes)
        return {ArithmeticFault::None, true, {}};
    volatile double vo = -(in[3] * in[1] / (r1 * 1000.0 + in[0])) * 1000.0;
    if (auto f = failed(raisedArithmeticFault()))
        return *f;
    return {ArithmeticFault::None, false, {vo, r1}};
}

Expected oracle(const CalculatorDefinition& calculator, const std::vector<double>& inputs)
{
    if (&calculator == &corrente::calculator())
        return corrente(inputs);
    if (&calculator == &tensione::calculator())
        return tensione(inputs);
    if (&calculator == &ponte::calculator())
        return ponte(inputs);
    require(&calculator == &linearizzato::calculator()); // a new calculator needs its oracle here
    return linearizzato(inputs);
}

void checkPress(const CalculatorDefinition& calculator, const std::vector<std::string>& boxes, std::string_view symbol,
                const PressOutcome& outcome)
{
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const FieldVerdict verdict = classifyFieldText(boxes[i]);
        if (verdict == FieldVerdict::Accepted)
            continue;
        const FieldDefinition& field = calculator.fields[i];
        require(outcome.kind == PressOutcomeKind::FieldMessage && outcome.field == static_cast<int>(i));
        require(outcome.verdict == verdict);
        require(outcome.message == (verdict == FieldVerdict::Missing ? field.missing : field.invalid));
        require(outcome.resultTexts.empty());
        return;
    }
    std::vector<double> inputs;
    bool overflow = false;
    for (const std::string& box : boxes) {
        const FieldNumber number = readLeadingNumber(box);
        inputs.push_back(number.value);
        overflow = overflow || number.overflow;
    }
    const Expected expected = overflow ? Expected{ArithmeticFault::Overflow} : oracle(calculator, inputs);
    if (expected.fault != ArithmeticFault::None) {
        require(outcome.kind == PressOutcomeKind::Fault && outcome.fault == expected.fault);
        require(outcome.message == faultMessage(expected.fault) && outcome.resultTexts.empty());
        return;
    }
    if (expected.checkFails) {
        require(outcome.kind == PressOutcomeKind::CheckMessage && !outcome.message.empty());
        require(outcome.resultTexts.empty());
        return;
    }
    require(outcome.succeeded() && outcome.message.empty());
    require(outcome.resultTexts.size() == expected.results.size());
    for (std::size_t i = 0; i < expected.results.size(); ++i)
        require(outcome.resultTexts[i] == formatFixed(expected.results[i], kResultDecimals, symbol));
}

// Around the checker's length limit, so both sides of it are reached.
std::string stretched(const std::string& text, std::uint8_t control)
{
    const std::string unit = text.empty() ? std::string("7") : text;
    const std::size_t length = kMaxFieldLength - 2 + (control >> 4);
    std::string out;
    while (out.size() < length)
        out += unit;
    out.resize(length);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto list = calculators();
    const std::uint8_t control = data[0];
    const CalculatorDefinition& calculator = *list[(control & 3u) % list.size()];
    const std::string_view symbol = (control & 4u) ? "," : ".";
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<std::string> boxes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < calculator.fields.size(); ++i) {
        const std::size_t end = std::min(input.find('|', start), input.size());
        boxes.push_back(start <= input.size() ? input.substr(start, end - start) : "");
        start = end + 1;
    }
    if (control & 8u)
        boxes[0] = stretched(boxes[0], control);

    const PressOutcome outcome = calculate(calculator, boxes, symbol);
    checkPress(calculator, boxes, symbol, outcome);
    const PressOutcome again = calculate(calculator, boxes, symbol);
    require(again.kind == outcome.kind && again.message == outcome.message && again.fault == outcome.fault &&
            again.resultTexts == outcome.resultTexts);
    return 0;
}
