// Nanoseconds per 16-sample block, mono and stereo at 44.1 and 96 kHz, of
// the multi-model amplifier under each of its six voicings, the guitar-amp
// composite on either inner engine, the three bass heads (their nonlinear
// stages oversampled at 44.1 kHz, not at 96 kHz) and both variants of the
// clean/distortion pair with the compressor on; and the audio-thread cost of
// a voicing change. Runs under flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "bench/engines/EngineBenchSupport.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/amp/AmpModelEngine.h"

namespace {

struct Setup
{
    int32_t id;
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;  // plain values by row
};

const Setup kSetups[] = {
    {71, "voicing 29", {{25, 29.0f}}},
    {71, "voicing 30", {{25, 30.0f}}},
    {71, "voicing 33", {{25, 33.0f}}},
    {71, "voicing 34", {{25, 34.0f}}},
    {71, "voicing 37", {{25, 37.0f}}},
    {71, "voicing 38", {{25, 38.0f}, {11, 1.0f}}},
    {280, "amp-morph engine (Model 2)", {{0, 2.0f}}},
    {280, "multi-model engine (Model 6)", {{0, 6.0f}}},
    {335, "tube bass head", {{1, 7.0f}, {6, 5.0f}}},
    {336, "blend bass head", {{1, 5.0f}, {8, 5.0f}}},
    {337, "graphic bass head", {{3, 5.0f}, {5, 15.0f}, {11, -15.0f}}},
    {321, "clean pair, compressor on", {{8, 1.0f}}},
    {322, "distortion pair, compressor on", {{8, 1.0f}, {5, 8.0f}}},
};

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate)
{
    auto engine = enginebench::prepared(setup.id, channels, channels, rate);
    for (const auto& [row, value] : setup.settings)
        engine->setParameter(row, value, 0);
    const std::vector<dsp::SignalBuffer> input = enginebench::noise(channels);
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    for (auto _ : state) {
        engine->process(out, &input[size_t(b * channels)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % enginebench::kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

// Alternating between two voicings: every design, both triode stages, the
// reset of every filter memory.
void voicingChange(benchmark::State& state)
{
    AmpModelEngine engine;
    engine.setSampleRate(44100.0f, 2, 2);
    bool first = true;
    for (auto _ : state) {
        engine.setParameter(AmpModelEngine::kModel, first ? 33.0f : 37.0f, 0);
        first = !first;
        benchmark::DoNotOptimize(engine.currentVoicing());
    }
    state.SetLabel("ns per voicing change");
}

const bool kRegistered = [] {
    registerEffectEngines();
    enginebench::registerLayoutsAndRates(kSetups, [](benchmark::State& state, const Setup& setup, int32_t channels,
                                                     float rate) { runEngine(state, setup, channels, rate); });
    benchmark::RegisterBenchmark("71 voicing change", voicingChange)->Unit(benchmark::kNanosecond);
    return true;
}();

}  // namespace
