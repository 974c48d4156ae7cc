// One whole press per iteration: box texts in, result texts out.

#include "core/calculate.h"
#include "core/calculators.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace velandra;

void press(benchmark::State& state, const char* id, const char* variable, const char* text, PressOutcomeKind expected)
{
    const CalculatorDefinition& calculator = *findCalculator(id);
    std::vector<std::string> boxes = defaultBoxTexts(calculator);
    if (variable)
        boxes[static_cast<std::size_t>(calculator.fieldIndex(variable))] = text;
    for (auto _ : state) {
        const PressOutcome outcome = calculate(calculator, boxes, ".");
        benchmark::DoNotOptimize(outcome);
        if (outcome.kind != expected) {
            state.SkipWithError("unexpected outcome: the fault detection does not work in this build");
            break;
        }
    }
}

void BM_Corrente(benchmark::State& s)
{
    press(s, "corrente", nullptr, nullptr, PressOutcomeKind::Results);
}
void BM_Tensione(benchmark::State& s)
{
    press(s, "tensione", nullptr, nullptr, PressOutcomeKind::Results);
}
void BM_Ponte(benchmark::State& s)
{
    press(s, "ponte", nullptr, nullptr, PressOutcomeKind::Results);
}
void BM_Linearizzato(benchmark::State& s)
{
    press(s, "linearizzato", nullptr, nullptr, PressOutcomeKind::Results);
}
void BM_PonteDivisionByZero(benchmark::State& s)
{
    press(s, "ponte", "Vdmax", "0", PressOutcomeKind::Fault);
}
void BM_CorrenteOverflow(benchmark::State& s)
{
    press(s, "corrente", "Vomax", "1E308", PressOutcomeKind::Fault);
}
void BM_LinearizzatoCurrentCheck(benchmark::State& s)
{
    press(s, "linearizzato", "I", "5", PressOutcomeKind::CheckMessage);
}

BENCHMARK(BM_Corrente);
BENCHMARK(BM_Tensione);
BENCHMARK(BM_Ponte);
BENCHMARK(BM_Linearizzato);
BENCHMARK(BM_PonteDivisionByZero);
BENCHMARK(BM_CorrenteOverflow);
BENCHMARK(BM_LinearizzatoCurrentCheck);

} // namespace

BENCHMARK_MAIN();
