// Nanoseconds per 16-sample block of the output stage, the hall reverb at
// Size 0 % and 100 %, the tape and filter echoes forward and reversed, the
// plate, room and inverse reverbs, the modulation engines and the Doppler
// rotary speaker, mono and stereo, at 44.1 and 96 kHz; and the audio-thread
// costs of the hall, plate and inverse rebuilds (all delay lengths, then a
// reset that empties the network) and of a filter-echo block whose sweep
// moves every block. Runs under flush-to-zero, as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "bench/engines/EngineBenchSupport.h"
#include "effects/core/EngineFactory.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/reverb/HallReverbEngine.h"
#include "effects/engines/reverb/InverseReverbEngine.h"
#include "effects/engines/reverb/PlateReverbEngine.h"

namespace {

using enginebench::kInputBlocks;
using enginebench::noise;
using enginebench::prepared;

struct Setup
{
    int32_t id;
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;  // plain values by row
};

const Setup kSetups[] = {
    {144, "output", {{0, -6.0f}, {1, 20.0f}}},
    {127, "hall size 0", {{1, 0.0f}, {5, 30.0f}}},
    {127, "hall size 100", {{1, 100.0f}, {5, 30.0f}}},
    {131, "tape echo", {{0, 0.4f}, {1, 60.0f}, {2, 0.02f}, {3, 30.0f}, {4, 40.0f}, {5, 40.0f}}},
    {131, "tape echo reversed", {{0, 0.4f}, {1, 60.0f}, {2, 0.02f}, {3, 30.0f}, {4, 40.0f}, {5, 40.0f}, {18, 1.0f}}},
    // Speed at 10 Hz and 3 octaves: the low-pass is redesigned every block.
    {133, "filter echo", {{0, 0.4f}, {1, 60.0f}, {2, 10.0f}, {3, 2000.0f}, {4, 3.0f}, {5, 40.0f}}},
    {133, "filter echo reversed", {{0, 0.4f}, {1, 60.0f}, {2, 10.0f}, {3, 2000.0f}, {4, 3.0f}, {5, 40.0f}, {16, 1.0f}}},
    {125, "plate size 100", {{1, 100.0f}, {5, 30.0f}}},
    // Spin and Wander at their tops: the six wandering taps move every block.
    {126, "room wandering", {{9, 100.0f}, {10, 100.0f}, {5, 30.0f}}},
    {128, "inverse", {{0, 1.5f}, {3, 30.0f}}},
    // The envelope pushes the depth: the voice filters are redesigned every block.
    {32, "flanger envelope to depth", {{1, 50.0f}, {4, 50.0f}, {5, 0.0f}, {6, 100.0f}}},
    {23, "chorus", {{1, 50.0f}, {2, 50.0f}}},
    {40, "vibrato", {{1, 50.0f}}},
    {53, "phaser", {{1, 50.0f}, {2, 100.0f}}},
    {60, "tremolo", {{2, 5.0f}}},
    {159, "rotary fast", {{0, 2.0f}}},
};

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate)
{
    // The output stage widens a mono channel to two.
    const int32_t outputs = setup.id == 144 ? 2 : channels;
    auto engine = prepared(setup.id, channels, outputs, rate);
    for (const auto& [row, value] : setup.settings)
        engine->setParameter(row, value, 0);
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

template <class Engine>
void rebuild(benchmark::State& state, float rate)
{
    auto engine = prepared(Engine::kEffectId, 2, 2, rate);
    auto& reverb = static_cast<Engine&>(*engine);
    dsp::ScopedFlushToZero flush;
    for (auto _ : state) {
        reverb.updateDelays();
        reverb.reset();
        benchmark::ClobberMemory();
    }
    state.SetLabel("ns per rebuild (updateDelays + reset)");
}

const bool kRegistered = [] {
    registerEffectEngines();
    enginebench::registerLayoutsAndRates(kSetups, [](benchmark::State& state, const Setup& setup, int32_t channels,
                                                     float rate) { runEngine(state, setup, channels, rate); });
    for (float rate : {44100.0f, 96000.0f}) {
        const std::string suffix = rate == 44100.0f ? "44.1k" : "96k";
        benchmark::RegisterBenchmark(("127 hall rebuild/" + suffix).c_str(), [=](benchmark::State& state) {
            rebuild<HallReverbEngine>(state, rate);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("125 plate rebuild/" + suffix).c_str(), [=](benchmark::State& state) {
            rebuild<PlateReverbEngine>(state, rate);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("128 inverse rebuild/" + suffix).c_str(), [=](benchmark::State& state) {
            rebuild<InverseReverbEngine>(state, rate);
        })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
