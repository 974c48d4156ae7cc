// The standard design of a stage with its tolerance band: series parts, the
// stage model and every corner of the band.

#include "core/standard/design.h"
#include "core/standard/stage_model.h"
#include "core/standard/supply.h"
#include "core/standard/tolerance.h"

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_PonteDesignWithBand);
BENCHMARK(BM_PonteDesign);
BENCHMARK(BM_PonteBand);
BENCHMARK(BM_PonteBandAndSupply);
BENCHMARK(BM_CorrenteDesignWithBand);

} // namespace

BENCHMARK_MAIN();
