// Nanoseconds per 16-sample block of the periphery engines (the blend
// overdrive, the two bass drives with their 2x clippers, the tone-control
// preamp, the gated reverb's convolver, the bass and scanner choruses, the
// auto-wah, the string ensemble with its six bucket-brigade voices, the
// dimension chorus, the widener, the exciter, the spacer and the ambience),
// mono and stereo, at 44.1 and 96 kHz; and what a Decay change of the gated
// reverb costs: the setting itself, and the rebuild on its own thread. Runs
// under flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "bench/engines/EngineBenchSupport.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/VibratoChorusEngines.h"
#include "effects/engines/reverb/AmbienceReverbEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"

namespace {

using enginebench::kInputBlocks;
using enginebench::noise;
using enginebench::prepared;

struct Setup
{
    int32_t id;  // 0: the scanner chorus, -1: the ambience (no ids)
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;  // plain values by row
};

const Setup kSetups[] = {
    {196, "blend overdrive", {{0, 7.0f}}},
    {506, "dual-path bass drive", {{1, 7.0f}, {2, 1.0f}, {3, 1.0f}, {4, 5.0f}}},
    {511, "bass preamp drive", {{5, 7.0f}}},
    {292, "tone-control preamp", {{4, 2.0f}}},
    {295, "gated reverb decay 5", {{2, 5.0f}}},
    {295, "gated reverb decay 9", {{2, 9.0f}}},
    {197, "bass chorus", {{0, 50.0f}, {5, 80.0f}}},
    {0, "scanner chorus", {{1, 80.0f}}},
    {100, "auto-wah", {{2, 60.0f}, {3, 50.0f}}},
    {328, "string ensemble", {{1, 50.0f}}},
    {327, "dimension chorus", {{1, 1.0f}}},
    {315, "bass widener", {{1, 60.0f}, {2, 60.0f}}},
    {288, "exciter", {{1, 60.0f}}},
    {285, "stereo spacer", {{0, 150.0f}, {4, 50.0f}}},
    {-1, "ambience", {{0, 2.0f}}},
};

std::unique_ptr<EffectEngine> make(const Setup& setup, int32_t channels, float rate)
{
    if (setup.id > 0)
        return prepared(setup.id, channels, channels, rate);
    std::unique_ptr<EffectEngine> engine;
    if (setup.id == 0)
        engine = std::make_unique<ScannerChorusEngine>(1);
    else
        engine = std::make_unique<AmbienceReverbEngine>();
    engine->reset();
    engine->setSampleRate(rate, channels, channels);
    return engine;
}

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate)
{
    auto engine = make(setup, channels, rate);
    for (const auto& [row, value] : setup.settings)
        engine->setParameter(row, value, 0);
    if (setup.id == NonlinearReverbEngine::kEffectId)
        static_cast<NonlinearReverbEngine&>(*engine).waitForRebuild();
    const std::vector<dsp::SignalBuffer> input = noise(channels);
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    for (auto _ : state) {
        engine->process(out, &input[size_t(b * channels)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

// The audio thread's share of a Decay change: storing it and waking the
// rebuild thread.
void decaySetting(benchmark::State& state)
{
    auto engine = prepared(NonlinearReverbEngine::kEffectId, 2, 2, 44100.0f);
    auto& reverb = static_cast<NonlinearReverbEngine&>(*engine);
    float decay = 0.0f;
    for (auto _ : state) {
        decay = decay >= 9.0f ? 0.0f : decay + 1.0f;
        engine->setParameter(NonlinearReverbEngine::kDecay, decay, 0);
        state.PauseTiming();
        reverb.waitForRebuild();
        state.ResumeTiming();
    }
    state.SetLabel("per Decay change, on the audio thread");
}

// The whole rebuild: cut, fade and install of both channels, as the rebuild
// thread runs it.
void decayRebuild(benchmark::State& state, float rate)
{
    auto engine = prepared(NonlinearReverbEngine::kEffectId, 2, 2, rate);
    auto& reverb = static_cast<NonlinearReverbEngine&>(*engine);
    float decay = 0.0f;
    for (auto _ : state) {
        decay = decay >= 9.0f ? 0.0f : decay + 1.0f;
        engine->setParameter(NonlinearReverbEngine::kDecay, decay, 0);
        reverb.waitForRebuild();
    }
    state.SetLabel("per Decay rebuild, stereo");
}

const bool kRegistered = [] {
    registerEffectEngines();
    enginebench::registerLayoutsAndRates(kSetups, [](benchmark::State& state, const Setup& setup, int32_t channels,
                                                     float rate) { runEngine(state, setup, channels, rate); });
    benchmark::RegisterBenchmark("295 decay setting", decaySetting)->Unit(benchmark::kNanosecond);
    for (float rate : {44100.0f, 96000.0f})
        benchmark::RegisterBenchmark((std::string("295 decay rebuild/") + (rate == 44100.0f ? "44.1k" : "96k")).c_str(),
                                     [=](benchmark::State& state) { decayRebuild(state, rate); })
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
