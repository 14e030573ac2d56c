// A full effect rack, 20 slots of the cheapest real engines, as a real-time
// factor (seconds of stereo audio per second of processing) for host blocks
// of 32 to 8192 samples and for lengths that are not multiples of 16.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "EffectEngines.h"
#include "EffectRack.h"
#include "EngineFactory.h"

namespace {

// The cheapest engines by processing weight first: the DBX160, the SLKS
// compressor, the frequency gate, the control-voltage limiter, the channel
// compressor.
constexpr int32_t kCheapest[] = {299, 333, 187, 320, 182};
constexpr int32_t kSlotsPerRow = 5;

std::vector<int32_t> availableEngines()
{
    registerEffectEngines();
    std::vector<int32_t> ids;
    for (int32_t id : kCheapest) {
        if (hasEngine(id))
            ids.push_back(id);
    }
    if (ids.empty())
        ids.push_back(202);  // the sample picker: at least something that runs
    return ids;
}

std::unique_ptr<EffectRack> makeRack(float rate)
{
    static const std::vector<int32_t> ids = availableEngines();
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(rate, 2, 2);
    rack->setTempo(120.0f);
    for (int32_t slot = 0; slot < 4 * kSlotsPerRow; ++slot) {
        const int32_t row = slot / kSlotsPerRow;
        rack->insertEngine(ids[size_t(slot) % ids.size()], row, slot % kSlotsPerRow, false, nullptr);
    }
    // Both sends and returns open, so that all four chains carry signal.
    for (int32_t kind : {11, 14, 44, 46})
        rack->setParameter(0, -1, kind, -6.0f, 0);
    rack->reset();
    return rack;
}

void BM_Rack(benchmark::State& state)
{
    const auto rate = float(state.range(0));
    const auto block = int32_t(state.range(1));
    auto rack = makeRack(rate);
    const auto length = static_cast<size_t>(block);
    std::vector<float> inL(length), inR(length), outL(length), outR(length);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (int32_t i = 0; i < block; ++i) {
        inL[size_t(i)] = noise(random);
        inR[size_t(i)] = noise(random);
    }
    const float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        rack->processHost(outs, ins, block, false, nullptr, 0);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    // Audio seconds per second of processing: above 1 runs faster than real
    // time.
    state.counters["realtime_factor"] =
        benchmark::Counter(double(block) / double(rate) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["engines"] = double(rack->slotCount(0) + rack->slotCount(1)
                                       + rack->slotCount(2) + rack->slotCount(3));
}

BENCHMARK(BM_Rack)
    ->ArgNames({"rate", "block"})
    ->ArgsProduct({{44100, 48000, 96000},
                   {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 10, 100, 441, 1000, 4097}})
    ->MinTime(0.05);

}  // namespace
