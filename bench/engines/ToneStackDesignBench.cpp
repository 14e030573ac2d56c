// Nanoseconds per call of the tone-stack designers that run on a knob
// change: the bisection design and the three extended networks (volume pot
// with and without its bright capacitor, shunt, middle capacitor), and the
// first-order pair split of a quadratic ratio.
#include <benchmark/benchmark.h>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/amp/ExtendedToneStacks.h"
#include "effects/engines/amp/SectionPairDesign.h"
#include "effects/engines/amp/ToneStack.h"

namespace {

// A common stack (ohms, farads); the treble pot moves a little on every call
// so that nothing is designed twice alike.
constexpr float kRs = 1000.0f, kC1 = 250e-12f, kR1 = 56000.0f, kRt2 = 125000.0f, kC2 = 22e-9f, kRb = 500000.0f,
                kC3 = 22e-9f, kRm = 12500.0f, kRl = 1e6f;

float treble(int64_t i)
{
    return 100000.0f + float(i % 50) * 500.0f;
}

void bisect(benchmark::State& state)
{
    dsp::Biquad bq;
    dsp::OnePoleFilter op;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            amp::designToneStackBisect(kRs, treble(i++), kC1, kR1, kRt2, kC2, kRb, kC3, kRm, kRl, bq, op, 1000.0f));
}

void withVolume(benchmark::State& state, float bright)
{
    dsp::Biquad a, b;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(amp::designToneStackWithVolume(kRs, treble(i++), kC1, kR1, kRt2, kC2, kRb, kC3, kRm,
                                                           500000.0f, 500000.0f, bright, kRl, a, b));
}

void withShunt(benchmark::State& state)
{
    dsp::Biquad a, b;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(amp::designToneStackWithShunt(kRs, treble(i++), kC1, kR1, kRt2, kC2, kRb, kC3, kRm,
                                                          100000.0f, 10e-9f, 47000.0f, kRl, a, b));
}

void withMidCap(benchmark::State& state)
{
    dsp::Biquad a, b;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            amp::designToneStackWithMidCap(kRs, treble(i++), kC1, kR1, kRt2, kC2, kRb, kC3, kRm, 1e-6f, kRl, a, b));
}

void quadraticSplit(benchmark::State& state)
{
    dsp::OnePoleFilter a, b;
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(amp::designFirstOrderPairFromQuadratics(
            a, b, 1.0f, 3000.0f + float(i++ % 50), 2e6f, 1.0f, 9000.0f, 1.8e7f));
}

}  // namespace

BENCHMARK(bisect);
BENCHMARK_CAPTURE(withVolume, bright, 120e-12f);
BENCHMARK_CAPTURE(withVolume, third_order, 0.0f);
BENCHMARK(withShunt);
BENCHMARK(withMidCap);
BENCHMARK(quadraticSplit);
