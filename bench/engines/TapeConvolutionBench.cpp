// Nanoseconds per 16-sample block of the console (three models), the tape
// machine (1x, 4x, with wow and flutter), the tube distortion, the spring
// reverb while it crossfades between models and the impulse-response reverb
// with a 1 s and the longest (65536-frame) stereo response, mono and stereo,
// at 44.1 and 96 kHz; the time to decode and install that longest response,
// and the cost of a spring Model change. Runs under flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/CodedAudio.h"
#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "bench/engines/EngineBenchSupport.h"
#include "effects/core/EngineFactory.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/reverb/ImpulseReverbEngine.h"
#include "effects/engines/reverb/SpringReverbEngine.h"

namespace {

using enginebench::kInputBlocks;
using enginebench::noise;
using enginebench::prepared;

struct Setup
{
    int32_t id;
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;  // plain values by row
    int32_t responseFrames = 0;                       // 319: a response of this length
};

const Setup kSetups[] = {
    {402, "console model 0", {{0, 0.0f}}},
    {402, "console model 1", {{0, 1.0f}}},
    {402, "console model 2", {{0, 2.0f}}},
    {403, "tape 1x wow", {{6, 50.0f}, {4, 5.0f}}},
    {403, "tape 4x wow", {{6, 50.0f}, {4, 5.0f}, {9, 1.0f}}},
    {329, "tube distortion", {{3, 6.0f}}},
    {129, "spring crossfading", {}},
    {319, "impulse reverb 1 s", {{1, 50.0f}}, 44100},
    {319, "impulse reverb 65536 frames", {{1, 50.0f}}, dsp::kMaxCodedImpulseFrames},
};

// A decaying stereo noise response, coded.
std::vector<uint32_t> codedResponse(int32_t frames)
{
    std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    uint32_t random = 777;
    for (int32_t n = 0; n < frames; ++n) {
        const float decay = std::exp(-3.0f * float(n) / float(frames));
        random = dsp::lcgStep(random);
        l[size_t(n)] = 0.3f * decay * dsp::lcgSample(random);
        random = dsp::lcgStep(random);
        r[size_t(n)] = 0.3f * decay * dsp::lcgSample(random);
    }
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(2, frames)));
    words.resize(size_t(dsp::encodeCodedImpulse(words.data(), l.data(), r.data(), 44100.0f, 2, frames)));
    return words;
}

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate)
{
    auto engine = prepared(setup.id, channels, channels, rate);
    for (const auto& [row, value] : setup.settings)
        engine->setParameter(row, value, 0);
    if (setup.responseFrames > 0) {
        const std::vector<uint32_t> words = codedResponse(setup.responseFrames);
        engine->setData(0, words.data(), int32_t(words.size()));
        static_cast<ImpulseReverbEngine&>(*engine).waitForLoad();
    }
    const std::vector<dsp::SignalBuffer> input = noise(channels);
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    int model = 0;
    for (auto _ : state) {
        if (setup.id == SpringReverbEngine::kEffectId && b == 0) {
            // A new model every 64 blocks: the crossfade never ends. The
            // response's load is not part of the block's cost.
            state.PauseTiming();
            model = (model + 1) % SpringReverbEngine::kModels;
            engine->setParameter(SpringReverbEngine::kModel, float(model), 0);
            state.ResumeTiming();
        }
        engine->process(out, &input[size_t(b * channels)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

void installResponse(benchmark::State& state)
{
    auto engine = prepared(ImpulseReverbEngine::kEffectId, 2, 2, 44100.0f);
    auto& reverb = static_cast<ImpulseReverbEngine&>(*engine);
    const std::vector<uint32_t> words = codedResponse(dsp::kMaxCodedImpulseFrames);
    for (auto _ : state) {
        reverb.setData(0, words.data(), int32_t(words.size()));
        reverb.waitForLoad();
    }
    state.SetLabel("decode, cut and install of 65536 stereo frames");
}

// What a Model change costs the thread that sets it (the audio thread of a
// playing rack): both channels' responses resampled and transformed.
void springModelLoad(benchmark::State& state, float rate)
{
    auto engine = prepared(SpringReverbEngine::kEffectId, 2, 2, rate);
    int model = 0;
    for (auto _ : state) {
        model = (model + 1) % SpringReverbEngine::kModels;
        engine->setParameter(SpringReverbEngine::kModel, float(model), 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel("per Model change");
}

const bool kRegistered = [] {
    registerEffectEngines();
    enginebench::registerLayoutsAndRates(kSetups, [](benchmark::State& state, const Setup& setup, int32_t channels,
                                                     float rate) { runEngine(state, setup, channels, rate); });
    benchmark::RegisterBenchmark("319 install longest response", installResponse)->Unit(benchmark::kMillisecond);
    for (float rate : {44100.0f, 96000.0f})
        benchmark::RegisterBenchmark((std::string("129 model load/") + (rate == 44100.0f ? "44.1k" : "96k")).c_str(),
                                     [=](benchmark::State& state) { springModelLoad(state, rate); })
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
