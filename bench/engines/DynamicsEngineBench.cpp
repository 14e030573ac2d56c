// Nanoseconds per 16-sample block of each dynamics engine, mono and stereo,
// at 44.1 and 96 kHz, with its defaults and with its most expensive settings
// (every path busy: heavy compression, side chains, split bands, unlinked
// cells). Runs under flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "effects/core/EngineFactory.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// Times dynamics engines from a table, each with its defaults and with a costly set of values. The
// kRegistered initialiser expands every table entry into eight cases (two setting sets, two
// layouts, two rates), and each case calls runEngine with its own copy of the entry. runEngine
// creates the engine by id, applies the costly values if asked, prepares all noise in advance and
// then times process alone while cycling through it. Side-chain channels travel in the same input
// array, right after the signal channels.
struct Setup
{
    int32_t id;
    const char* name;
    // Plain values by row, applied after the rack's set-up.
    std::vector<std::pair<int32_t, float>> worst;
    int32_t worstKeys;        // side-chain channels in the worst case
    bool alternateSilence;    // worst-case input alternates loud and silent blocks
};

// Each pair is a parameter row and its plain value. The rows belong to the engine named by the id,
// so the same row number means different things in different entries.
const Setup kSetups[] = {
    {182, "channel compressor", {{0, -40.0f}, {1, 0.001f}, {2, 0.04f}, {3, 20.0f}, {6, 50.0f}}, 2, false},
    {311, "mid/side compressor", {{0, -40.0f}, {3, 20.0f}, {6, -40.0f}, {9, 20.0f}, {12, 50.0f}}, 0, false},
    {188, "channel limiter", {{0, -15.0f}, {1, 30.0f}, {3, 1.0f}}, 2, false},
    {312, "mid/side limiter", {{0, -15.0f}, {1, 30.0f}, {3, 1.0f}, {4, 30.0f}, {6, 1.0f}}, 0, false},
    {186, "transient designer", {{0, 15.0f}, {1, 24.0f}, {2, 1.0f}}, 0, false},
    {187, "frequency gate", {{3, 0.0f}, {4, 0.04f}, {5, 0.5f}, {6, 200.0f}, {7, 5000.0f}}, 1, true},
    {283, "de-esser", {{0, 1.0f}, {1, -40.0f}, {3, 1.0f}}, 0, false},
    {333, "SLKS compressor", {{0, -48.0f}, {1, 4.0f}, {5, 1.0f}}, 2, false},
    {299, "DBX160 compressor", {{0, 0.01f}, {1, 25.0f}}, 2, false},
    {320, "control-voltage limiter", {{0, 100.0f}, {4, 0.0f}}, 2, false},
};

// A multiple of the eight-block loud and silent cycle, so the pattern stays regular when the loop
// wraps from block 63 to 0.
constexpr int kInputBlocks = 64;

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate, bool worst)
{
    std::unique_ptr<EffectEngine> engine(createEngine(setup.id));
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, channels, channels);
    // The default case runs without side chains, whatever the entry says.
    const int32_t keys = worst ? setup.worstKeys : 0;
    if (worst) {
        for (const auto& [row, value] : setup.worst)
            engine->setParameter(row, value, 0);
    }
    // Noise at −12 dBFS (defaults) or full scale (worst case), keys included.
    const int32_t inputs = channels + keys;
    // Stored block by block, signal channels first and keys after them. With two channels and two
    // keys, block 3 starts at index 12: 12 and 13 are signal, 14 and 15 are keys.
    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * inputs));
    uint32_t random = 12345;
    for (int b = 0; b < kInputBlocks; ++b) {
        // Blocks 0 to 3 are loud, 4 to 7 silent, and so on; at 44.1 kHz each stretch lasts 64
        // samples, about 1.5 ms.
        const bool silent = worst && setup.alternateSilence && (b / 4) % 2 == 1;
        const float level = silent ? 0.0f : (worst ? 1.0f : 0.25f);
        for (int32_t c = 0; c < inputs; ++c) {
            for (int n = 0; n < dsp::kBlockSize; ++n) {
                // One generator with a fixed seed serves all channels in turn, so the channels
                // differ from each other but every run sees the same input.
                random = dsp::lcgStep(random);
                input[size_t(b * inputs + c)][n] = level * dsp::lcgSample(random);
            }
        }
    }
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    int b = 0;
    for (auto _ : state) {
        // The pointer addresses channels + keys consecutive buffers, and the last argument tells
        // the engine how many of them are keys.
        engine->process(out, &input[size_t(b * inputs)], keys);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

// kSetups is defined earlier in the same file, so it is initialised before this lambda reads it.
// The engines are registered here, ahead of any createEngine call in runEngine.
const bool kRegistered = [] {
    registerEffectEngines();
    for (const Setup& setup : kSetups) {
        for (bool worst : {false, true}) {
            for (int32_t channels : {1, 2}) {
                for (float rate : {44100.0f, 96000.0f}) {
                    const std::string name = std::to_string(setup.id) + " " + setup.name + "/"
                                             + (channels == 1 ? "mono" : "stereo") + "/"
                                             + (rate == 44100.0f ? "44.1k" : "96k") + "/"
                                             + (worst ? "worst" : "default");
                    // Capturing by value copies the whole entry, including its vector of settings,
                    // into the benchmark.
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        runEngine(state, setup, channels, rate, worst);
                    })->Unit(benchmark::kNanosecond);
                }
            }
        }
    }
    return true;
}();

}  // namespace
