// The convolver's cost per 16-sample block for impulses of 512 to 400,000
// taps at 44.1 kHz: mean and worst block (the staged transforms keep the
// worst close to the mean).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "effects/dsp/Convolver.h"

namespace {

void BM_ConvolverBlock(benchmark::State& state)
{
    const auto taps = static_cast<int32_t>(state.range(0));
    const auto channels = static_cast<int32_t>(state.range(1));
    std::vector<float> h(static_cast<size_t>(taps));
    uint32_t seed = 3;
    for (size_t i = 0; i < h.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        h[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * (1.0f - static_cast<float>(i) / h.size());
    }
    dsp::Convolver conv;
    conv.setSampleRate(44100.0f, channels);
    conv.setImpulse(h.data(), nullptr, taps, 44100.0f, true);
    dsp::SignalBuffer in[2], out[2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16; ++i)
            in[c][i] = 0.01f * static_cast<float>((i * 7 + c) % 11 - 5);
    // One whole cycle of the largest partition first, so that every step of
    // its schedule is in the measurement.
    for (int b = 0; b < 4096; ++b)
        conv.process(out, in);
    double worst = 0.0, total = 0.0;
    int64_t blocks = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        conv.process(out, in);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ns);
        total += ns;
        ++blocks;
        benchmark::DoNotOptimize(out[0][0]);
    }
    state.counters["mean_ns_per_block"] = total / static_cast<double>(blocks);
    state.counters["max_ns_per_block"] = worst;
    state.counters["realtime_factor"] = (16.0 / 44100.0 * 1e9) / (total / static_cast<double>(blocks));
}
BENCHMARK(BM_ConvolverBlock)
    ->ArgsProduct({{512, 4096, 32768, 100000, 400000}, {1, 2}})
    ->MinTime(0.5);

}  // namespace
