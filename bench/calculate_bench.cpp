// One whole press per iteration: box texts in, result texts out.

#include "calculate.h"
#include "sensors.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

using namespace velandra;

class BenchWindow final : public CalculatorWindow {
public:
    explicit BenchWindow(const CalculatorDefinition& calculator)
    {
        for (const FieldDefinition& field : calculator.fields)
            boxes[std::string(field.box)] = std::string(field.defaultText);
    }
    std::map<std::string, std::string, std::less<>> boxes, results;

    std::string boxText(std::string_view box) const override { return boxes.find(box)->second; }
    void setResultText(std::string_view box, const std::string& text) override { results[std::string(box)] = text; }
    std::string decimalSymbol() const override { return "."; }
    void showMessage(const std::string&) override {}
};

void press(benchmark::State& state, const CalculatorDefinition& calculator, const char* variable, const char* text,
           PressOutcomeKind expected)
{
    BenchWindow window(calculator);
    if (variable)
        for (const FieldDefinition& field : calculator.fields)
            if (calculator.variableName(field.variable) == variable)
                window.boxes[std::string(field.box)] = text;
    Module1 module;
    WindowVariables variables{};
    for (auto _ : state) {
        const PressOutcome outcome = calculate(calculator, variables, module, window);
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != expected) {
            state.SkipWithError("unexpected outcome: the fault detection does not work in this build");
            break;
        }
    }
}

void BM_Current(benchmark::State& s) { press(s, currentSensorCalculator(), nullptr, nullptr, PressOutcomeKind::Results); }
void BM_Voltage(benchmark::State& s) { press(s, voltageSensorCalculator(), nullptr, nullptr, PressOutcomeKind::Results); }
void BM_Bridge(benchmark::State& s) { press(s, bridgeTransducerCalculator(), nullptr, nullptr, PressOutcomeKind::Results); }
void BM_Linearized(benchmark::State& s) { press(s, linearizedBridgeCalculator(), nullptr, nullptr, PressOutcomeKind::Results); }
void BM_BridgeDivisionByZero(benchmark::State& s) { press(s, bridgeTransducerCalculator(), "Vdmax", "0", PressOutcomeKind::Fault); }
void BM_CurrentOverflow(benchmark::State& s) { press(s, currentSensorCalculator(), "Vomax", "1E308", PressOutcomeKind::Fault); }
void BM_LinearizedCurrentCheck(benchmark::State& s) { press(s, linearizedBridgeCalculator(), "I", "5", PressOutcomeKind::CheckMessage); }

BENCHMARK(BM_Current);
BENCHMARK(BM_Voltage);
BENCHMARK(BM_Bridge);
BENCHMARK(BM_Linearized);
BENCHMARK(BM_BridgeDivisionByZero);
BENCHMARK(BM_CurrentOverflow);
BENCHMARK(BM_LinearizedCurrentCheck);

} // namespace

BENCHMARK_MAIN();
