// One solve of the in-amp's circuit: seven resistors, three ideal op-amps, ten
// unknowns. The standard-parts search runs thousands of these per design.

#include "core/circuit/circuit.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velandra::circuit;

Circuit inAmp()
{
    Circuit c;
    c.voltageSource("Vp", "inp", "0", Value(2.5, 0.5));
    c.voltageSource("Vn", "inn", "0", Value(2.5, -0.5));
    c.opAmp("A1", "inp", "n1", "o1");
    c.opAmp("A2", "inn", "n2", "o2");
    c.resistor("R1", "n1", "n2", 2.15);
    c.resistor("R2a", "o1", "n1", 9.76);
    c.resistor("R2b", "o2", "n2", 10.2);
    c.resistor("Ra", "o1", "p3", 10);
    c.resistor("Rb", "p3", "0", 10.5);
    c.resistor("Rc", "o2", "m3", 9.53);
    c.resistor("Rd", "m3", "out", 11);
    c.opAmp("A3", "p3", "m3", "out");
    return c;
}

void BM_InAmpSolve(benchmark::State& state)
{
    const Compiled compiled(inAmp());
    const std::size_t out = *compiled.node("out");
    for (auto _ : state) {
        const Solution s = compiled.solve(0.36);
        benchmark::DoNotOptimize(s.voltage(out));
    }
}
BENCHMARK(BM_InAmpSolve);

// What a candidate of the search costs: two resistor values changed, both ends of the sensor range solved.
void BM_InAmpCandidate(benchmark::State& state)
{
    Compiled compiled(inAmp());
    const std::size_t r1 = *compiled.valueIndex("R1");
    const std::size_t r2a = *compiled.valueIndex("R2a");
    const std::size_t out = *compiled.node("out");
    double value = 2;
    for (auto _ : state) {
        value = value < 3 ? value + 0.001 : 2;
        compiled.setValue(r1, value);
        compiled.setValue(r2a, 5 * value);
        const double span = compiled.solve(0.36).voltage(out) - compiled.solve(0).voltage(out);
        benchmark::DoNotOptimize(span);
    }
}
BENCHMARK(BM_InAmpCandidate);

} // namespace

BENCHMARK_MAIN();
