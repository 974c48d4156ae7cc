// The standard design of a stage with its tolerance band: series parts, the
// stage and every corner of the band; and the joint choice of the parts. Each
// stage is built once from a press of its calculator, as the report builds it.

#include "core/calculate.h"
#include "core/calculators.h"
#include "core/standard/choose_parts.h"
#include "core/standard/inverting_stage.h"
#include "core/standard/stage.h"
#include "core/standard/supply.h"
#include "core/standard/tolerance.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velandra::standard;

// The stage of a press of a calculator, its boxes at the worked example but for `changed` (name, text).
Stage stageOf(std::string_view id, std::vector<std::pair<std::string, std::string>> changed = {})
{
    const velandra::CalculatorDefinition& calculator = *velandra::findCalculator(id);
    std::vector<std::string> texts = velandra::defaultBoxTexts(calculator);
    for (const auto& [name, text] : changed)
        texts.at(static_cast<std::size_t>(calculator.fieldIndex(name))) = text;
    const velandra::PressOutcome outcome = velandra::calculate(calculator, texts, ".");
    if (!outcome.succeeded())
        throw std::runtime_error("the press gave no results");
    return calculator.stage->build(outcome, StageContext{});
}

const Stage& ponte()
{
    static const Stage stage = stageOf("ponte");
    return stage;
}

const Stage& corrente()
{
    static const Stage stage = stageOf("corrente");
    return stage;
}

// The in-amp: seven resistors, 2^7 corners.
void BM_PonteDesignWithBand(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<Stage> stage = withParts(ponte(), chooseParts(ponte(), Series::E96));
        std::vector<Band> bands = toleranceBands(*stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

void BM_PonteDesign(benchmark::State& state)
{
    for (auto _ : state) {
        Design design = chooseParts(ponte(), Series::E96);
        benchmark::DoNotOptimize(design);
    }
}

void BM_PonteBand(benchmark::State& state)
{
    const Stage stage = *withParts(ponte(), chooseParts(ponte(), Series::E96));
    for (auto _ : state) {
        std::vector<Band> bands = toleranceBands(stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

void BM_PonteBandAndSupply(benchmark::State& state)
{
    const Stage stage = *withParts(ponte(), chooseParts(ponte(), Series::E96));
    for (auto _ : state) {
        std::vector<Band> bands = toleranceBands(stage, 0.01);
        SupplyCheck check = checkSupply(stage, {0, 5, 0.1}, 0.01);
        benchmark::DoNotOptimize(bands);
        benchmark::DoNotOptimize(check);
    }
}

void BM_CorrenteDesignWithBand(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<Stage> stage = withParts(corrente(), chooseParts(corrente(), Series::E24));
        std::vector<Band> bands = toleranceBands(*stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

// The joint choice with pairs at its slowest: a limit of 0 % that no design meets, so every part is searched
// single, then one paired, then all paired; the table of pairs is built on the first run, outside the timing.
// The inputs are the worked examples, nudged where an exact pair would end the search early.
const Stage& correnteFull()
{
    return corrente();
}

const Stage& tensioneFull()
{
    static const Stage stage = stageOf("tensione", {{"Vomax", "5.0172839"}});
    return stage;
}

const Stage& ponteFull()
{
    static const Stage stage = stageOf("ponte", {{"Vdmax", "0.3613"}});
    return stage;
}

const Stage& linearizzatoFull()
{
    static const Stage stage = stageOf("linearizzato", {{"I", "0.2013"}});
    return stage;
}

template <const Stage& (*Full)()>
void BM_JointChoiceWithPairs(benchmark::State& state)
{
    const auto series = static_cast<Series>(state.range(0));
    state.SetLabel(std::string(seriesName(series)));
    if (!chooseParts(Full(), series, 0.0).shortfall)
        state.SkipWithError("a design met the limit: the search ended early");
    for (auto _ : state) {
        Design design = chooseParts(Full(), series, 0.0);
        benchmark::DoNotOptimize(design);
    }
}

// The inverting stage after the bridge: -77.0123 mV to 5 V, a gain no pair makes exactly.
void BM_InvertingWithPairs(benchmark::State& state)
{
    static const Stage bridge = stageOf("linearizzato", {{"DR", "385.0615"}});
    const auto series = static_cast<Series>(state.range(0));
    state.SetLabel(std::string(seriesName(series)));
    if (!designInverting(bridge, 5, series, 0.0).design.shortfall)
        state.SkipWithError("a design met the limit: the search ended early");
    for (auto _ : state) {
        InvertingStage inverting = designInverting(bridge, 5, series, 0.0);
        benchmark::DoNotOptimize(inverting);
    }
}

// Single values only, as --serie alone asks.
void BM_CorrenteJointChoice(benchmark::State& state)
{
    const auto series = static_cast<Series>(state.range(0));
    state.SetLabel(std::string(seriesName(series)));
    for (auto _ : state) {
        Design design = chooseParts(corrente(), series);
        benchmark::DoNotOptimize(design);
    }
}

constexpr int kE24 = static_cast<int>(Series::E24);
constexpr int kE96 = static_cast<int>(Series::E96);

BENCHMARK(BM_PonteDesignWithBand);
BENCHMARK(BM_PonteDesign);
BENCHMARK(BM_PonteBand);
BENCHMARK(BM_PonteBandAndSupply);
BENCHMARK(BM_CorrenteDesignWithBand);
BENCHMARK(BM_CorrenteJointChoice)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointChoiceWithPairs<correnteFull>)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointChoiceWithPairs<tensioneFull>)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointChoiceWithPairs<ponteFull>)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointChoiceWithPairs<linearizzatoFull>)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvertingWithPairs)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
