// Nanoseconds per 16-sample block of each of the nineteen pedal drive
// circuits (createPedalDriveEngine 0-18) at their default settings, mono,
// 44.1 kHz, on a sine at -8 dBFS, under flush-to-zero as the rack runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/drive/PedalDriveEngine.h"

namespace {

void runType(benchmark::State& state, int32_t type)
{
    dsp::ScopedFlushToZero flush;
    std::unique_ptr<EffectEngine> engine(createPedalDriveEngine(type));
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(44100.0f, 1, 1);
    dsp::SignalBuffer in[1], out[1];
    int64_t block = 0;
    for (auto _ : state) {
        for (int n = 0; n < dsp::kBlockSize; ++n)
            in[0][n] = 0.4f * std::sin(0.07f * float(block * dsp::kBlockSize + n));
        engine->process(out, in, 0);
        benchmark::DoNotOptimize(out[0][0]);
        ++block;
    }
    state.SetLabel("ns per 16-sample block");
}

const bool kRegistered = [] {
    for (int32_t type = 0; type < PedalDriveEngine::kTypeCount; ++type)
        benchmark::RegisterBenchmark(("PedalType/" + std::to_string(type)).c_str(), runType, type)
            ->Unit(benchmark::kNanosecond);
    return true;
}();

}  // namespace
