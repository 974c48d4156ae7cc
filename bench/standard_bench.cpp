// The standard design of a stage with its tolerance band: series parts, the
// stage model and every corner of the band; and the joint choice of the parts.

#include "core/standard/design.h"
#include "core/standard/stage_model.h"
#include "core/standard/supply.h"
#include "core/standard/tolerance.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace velandra::standard;

const PonteInput kPonte{.vdmax = 0.36, .vomax = 5};
const PonteExact kPonteExact{.x = (5 / 0.36 - 1) / 2};
const CorrenteInput kCorrente{.imin = 0.293, .imax = 0.333, .vomax = 4.63, .vomin = 1.6, .vref = 5};
const CorrenteExact kCorrenteExact{.r = 75.75, .ioff = 0.2718779, .r1 = 18.3906093};

// The in-amp: seven resistors, 2^7 corners.
void BM_PonteDesignWithBand(benchmark::State& state)
{
    for (auto _ : state) {
        const Design design = designPonte(kPonte, kPonteExact, Series::E96);
        const std::optional<Stage> stage = standardStage(kPonte, kPonteExact, design, kDefaultCommonMode);
        std::vector<Band> bands = toleranceBands(*stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

void BM_PonteDesign(benchmark::State& state)
{
    for (auto _ : state) {
        Design design = designPonte(kPonte, kPonteExact, Series::E96);
        benchmark::DoNotOptimize(design);
    }
}

void BM_PonteBand(benchmark::State& state)
{
    const Design design = designPonte(kPonte, kPonteExact, Series::E96);
    const Stage stage = *standardStage(kPonte, kPonteExact, design, kDefaultCommonMode);
    for (auto _ : state) {
        std::vector<Band> bands = toleranceBands(stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

void BM_PonteBandAndSupply(benchmark::State& state)
{
    const Design design = designPonte(kPonte, kPonteExact, Series::E96);
    const Stage stage = *standardStage(kPonte, kPonteExact, design, kDefaultCommonMode);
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
        const Design design = designCorrente(kCorrente, kCorrenteExact, Series::E24);
        const std::optional<Stage> stage = standardStage(kCorrente, kCorrenteExact, design);
        std::vector<Band> bands = toleranceBands(*stage, 0.01);
        benchmark::DoNotOptimize(bands);
    }
}

// The joint choice with pairs at its slowest: a limit of 0 % that no design meets, so every part is searched
// single, then one paired, then all paired; the table of pairs is built on the first run, outside the timing.
// The inputs are the worked examples, nudged where an exact pair would end the search early.
Design correnteFull(Series series)
{
    return designCorrente(kCorrente, kCorrenteExact, series, 0.0);
}

Design tensioneFull(Series series)
{
    const TensioneInput in{.vmin = 0.273, .vmax = 0.373, .vomax = 5.0172839, .vomin = 1};
    const double x = (in.vomax - in.vomin) / (in.vmax - in.vmin) - 1;
    return designTensione(in, {.x = x, .e = ((x + 1) * in.vmax - in.vomax) / x}, series, 0.0);
}

Design ponteFull(Series series)
{
    const PonteInput in{.vdmax = 0.3613, .vomax = 5};
    return designPonte(in, {.x = (in.vomax / in.vdmax - 1) / 2}, series, 0.0);
}

Design linearizzatoFull(Series series)
{
    const LinearizzatoInput in{.ro = 1000, .dr = 385, .i = 0.2013, .e = 5};
    const double r1 = (in.e / in.i * 1000 - in.ro) * 0.001;
    return designLinearizzato(in, {.r1 = r1, .vo = -(in.e * in.dr / (r1 * 1000 + in.ro)) * 1000}, series, 0.0);
}

// The inverting stage after the bridge: -77.0123 mV to 5 V, a gain no pair makes exactly.
Design invertingFull(Series series)
{
    return designInvertingPair(-0.0770123, 5, series, 0.0);
}

template <Design (*Full)(Series)>
void BM_JointChoiceWithPairs(benchmark::State& state)
{
    const auto series = static_cast<Series>(state.range(0));
    state.SetLabel(std::string(seriesName(series)));
    if (!Full(series).shortfall)
        state.SkipWithError("a design met the limit: the search ended early");
    for (auto _ : state) {
        Design design = Full(series);
        benchmark::DoNotOptimize(design);
    }
}

// Single values only, as --serie alone asks.
void BM_CorrenteJointChoice(benchmark::State& state)
{
    const auto series = static_cast<Series>(state.range(0));
    state.SetLabel(std::string(seriesName(series)));
    for (auto _ : state) {
        Design design = designCorrente(kCorrente, kCorrenteExact, series);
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
BENCHMARK(BM_JointChoiceWithPairs<invertingFull>)->Arg(kE24)->Arg(kE96)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
