// Nanoseconds per 16-sample block of the master limiter and the vintage
// compressors, stereo at 44.1 kHz, compressing full-scale noise, at each
// oversampling factor that the engine offers (1x, 2x, 4x). Runs under
// flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/master/MasterLimiterEngine.h"
#include "effects/engines/vintage/FetCompressorEngine.h"
#include "effects/engines/vintage/OptoCompressorEngine.h"
#include "effects/engines/vintage/OptoLevelerEngine.h"
#include "effects/engines/vintage/VariMuCompressorEngine.h"

namespace {

struct Setup
{
    const char* name;
    // Returns a raw pointer that the caller must own; runEngine puts it in a unique_ptr.
    std::function<EffectEngine*()> create;
    // Plain values by row that make the engine work hard.
    std::vector<std::pair<int32_t, float>> busy;
    int32_t oversamplingRow;              // −1: none
    // The factor only goes into the benchmark's name, while the row value is what the engine
    // receives: {4, 2.0f} is reported as 4x and sets the row to 2. Engines without an oversampling
    // row still need one entry, or they would get no benchmark; its value is then ignored.
    std::vector<std::pair<int, float>> factors;  // {factor, row value}
};

// Must stay above kRegistered: both are initialised at run time, in order of definition, and the
// registered lambdas keep references to these elements.
const Setup kSetups[] = {
    {"287 master limiter", createMasterLimiterEngine, {{0, 18.0f}, {1, 0.05f}, {2, 0.05f}}, -1, {{1, 0.0f}}},
    {"314 master limiter (threshold)", createMasterLimiterThresholdEngine, {{0, -24.0f}, {5, 12.0f}}, -1, {{1, 0.0f}}},
    {"406 FET compressor", createFetCompressorEngine,
     {{0, 0.0f}, {4, 4.0f}, {11, 50.0f}, {19, 10.0f}, {16, 0.0f}}, 21, {{1, 0.0f}, {2, 1.0f}, {4, 2.0f}}},
    {"406 FET compressor (mid/side)", createFetCompressorEngine,
     {{0, 0.0f}, {5, 0.0f}, {10, 1.0f}, {11, 50.0f}, {19, 10.0f}}, 21, {{1, 0.0f}, {2, 1.0f}, {4, 2.0f}}},
    {"404 variable-mu compressor", createVariMuCompressorEngine,
     {{1, 10.0f}, {5, 10.0f}, {0, 10.0f}, {4, 10.0f}, {3, 5.0f}, {7, 5.0f}, {8, 70.0f}}, 18,
     {{1, 0.0f}, {2, 1.0f}}},
    {"298 optical leveller", createOptoLevelerEngine, {{1, 100.0f}, {0, 50.0f}, {4, 100.0f}, {5, 0.0f}}, -1,
     {{1, 0.0f}}},
    {"optical compressor", createOptoCompressorEngine,
     {{1, 100.0f}, {0, 50.0f}, {10, 100.0f}, {11, 0.0f}, {14, 10.0f}}, 17, {{1, 0.0f}, {2, 1.0f}, {4, 2.0f}}},
};

// Stereo blocks of noise that the timed loop cycles through.
constexpr int kInputBlocks = 64;

void runEngine(benchmark::State& state, const Setup& setup, float oversampling)
{
    std::unique_ptr<EffectEngine> engine(setup.create());
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(44100.0f, 2, 2);
    // Set after the sample rate and before the oversampling row, so the factor under test would
    // win if a busy list ever named the same row.
    for (const auto& [row, value] : setup.busy)
        engine->setParameter(row, value, 0);
    if (setup.oversamplingRow >= 0)
        engine->setParameter(setup.oversamplingRow, oversampling, 0);

    // Channels alternate: block 2b is the left and 2b + 1 the right, so process gets a pointer to
    // the first of a pair. The last pair, b = 63, starts at element 126.
    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * 2));
    // A fixed seed gives each engine and each factor the same noise, which keeps their times
    // comparable.
    uint32_t random = 12345;
    for (dsp::SignalBuffer& block : input) {
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            // Left unscaled, so that the level keeps the gain reduction at work.
            block[n] = dsp::lcgSample(random);
        }
    }
    dsp::SignalBuffer out[2];
    // Declared after the setup and in force until the function returns, so it covers the whole
    // timed loop.
    dsp::ScopedFlushToZero flush;
    int b = 0;
    for (auto _ : state) {
        engine->process(out, &input[size_t(2 * b)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
    }
    state.SetLabel("ns per 16-sample block");
}

// One benchmark for each pair of setup and factor, with names such as "406 FET
// compressor/stereo/44.1k/4x".
const bool kRegistered = [] {
    for (const Setup& setup : kSetups) {
        for (const auto& [factor, value] : setup.factors) {
            const std::string name = std::string(setup.name) + "/stereo/44.1k/" + std::to_string(factor) + "x";
            // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
            // The setup itself is captured by reference, which stays valid because it refers to
            // the static table and not to a loop copy.
            const float rowValue = value;
            benchmark::RegisterBenchmark(name.c_str(), [&setup, rowValue](benchmark::State& state) {
                runEngine(state, setup, rowValue);
            })->Unit(benchmark::kNanosecond);
        }
    }
    return true;
}();

}  // namespace
