// What the engine benchmarks share: a block of test noise and an engine set
// up as a rack sets it up.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/core/EngineFactory.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace enginebench {

// Blocks of noise at a quarter of full scale, cycled through by the loops.
inline constexpr int kInputBlocks = 64;

inline std::vector<dsp::SignalBuffer> noise(int32_t channels)
{
    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * channels));
    uint32_t random = 12345;
    for (dsp::SignalBuffer& block : input) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            block[n] = 0.25f * dsp::lcgSample(random);
        }
    }
    return input;
}

// Created by id: parameter store, reset, active, then the rate.
inline std::unique_ptr<EffectEngine> prepared(int32_t id, int32_t inputs, int32_t outputs, float rate)
{
    std::unique_ptr<EffectEngine> engine(createEngine(id));
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, inputs, outputs);
    return engine;
}

// Times the engine's process over the noise blocks, under flush-to-zero as
// the rack runs it.
inline void timeBlocks(benchmark::State& state, EffectEngine& engine, int32_t channels)
{
    const std::vector<dsp::SignalBuffer> input = noise(channels);
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    for (auto _ : state) {
        engine.process(out, &input[size_t(b * channels)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

// Registers run(state, setup, channels, rate) for every setup, mono and
// stereo, at 44.1 and 96 kHz, named "<id> <name>/<layout>/<rate>". The
// setups must outlive the benchmarks (a static table).
template <class Setups, class Run>
void registerLayoutsAndRates(const Setups& setups, Run run)
{
    for (const auto& setup : setups) {
        for (int32_t channels : {1, 2}) {
            for (float rate : {44100.0f, 96000.0f}) {
                const std::string name = std::to_string(setup.id) + " " + setup.name + "/"
                                         + (channels == 1 ? "mono" : "stereo") + "/"
                                         + (rate == 44100.0f ? "44.1k" : "96k");
                benchmark::RegisterBenchmark(name.c_str(), [&setup, channels, rate, run](benchmark::State& state) {
                    run(state, setup, channels, rate);
                })->Unit(benchmark::kNanosecond);
            }
        }
    }
}

}  // namespace enginebench
