// A full effect rack, 20 slots of the cheapest real engines, as a real-time
// factor (seconds of stereo audio per second of processing) for host blocks
// of 32 to 8192 samples and for lengths that are not multiples of 16; and a
// mixer's worth of channel racks (24 stereo channels of five engines each at
// 128-frame blocks) as nanoseconds per channel-sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/dsp/BlockMath.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EffectTypeTable.h"
#include "effects/core/EngineFactory.h"

namespace {

// A stereo host block of white noise (standard deviation 0.1) and the block
// a rack renders it into.
struct NoiseBlock
{
    NoiseBlock(int32_t frames, uint32_t seed)
        : inL(size_t(frames)), inR(size_t(frames)), outL(size_t(frames)), outR(size_t(frames))
    {
        std::mt19937 random(seed);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        for (size_t i = 0; i < inL.size(); ++i) {
            inL[i] = noise(random);
            inR[i] = noise(random);
        }
    }

    std::vector<float> inL, inR, outL, outR;
    const float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
};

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
    NoiseBlock io(block, 1);
    for (auto _ : state) {
        rack->processHost(io.outs, io.ins, block, false, nullptr, 0);
        benchmark::DoNotOptimize(io.outL.data());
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

// The rack's own cost with nothing to do: six microphones' racks (stereo in
// and out) with no engines, or with every slot of every row holding the
// empty effect, per 256-frame host block of the six.
void BM_EmptyRacks(benchmark::State& state)
{
    constexpr int32_t kRacks = 6;
    constexpr int32_t kFrames = 256;
    const bool emptySlots = state.range(0) != 0;
    registerEffectEngines();
    std::vector<std::unique_ptr<EffectRack>> racks;
    for (int32_t r = 0; r < kRacks; ++r) {
        auto rack = std::make_unique<EffectRack>();
        rack->setFormat(48000.0f, 2, 2);
        rack->setTempo(120.0f);
        if (emptySlots)
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t slot = 0; slot < kSlotsPerRow; ++slot)
                    rack->insertEngine(kDummyEffectId, row, slot, false, nullptr);
        rack->reset();
        racks.push_back(std::move(rack));
    }
    NoiseBlock io(kFrames, 3);
    for (auto _ : state) {
        for (auto& rack : racks)
            rack->processHost(io.outs, io.ins, kFrames, false, nullptr, 0);
        benchmark::DoNotOptimize(io.outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["us_per_block"] = benchmark::Counter(
        1e-6 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engines"] = double(racks[0]->slotCount(0) + racks[0]->slotCount(1) + racks[0]->slotCount(2)
                                       + racks[0]->slotCount(3));
    state.SetLabel(emptySlots ? "empty effect in every slot" : "no slots");
}
BENCHMARK(BM_EmptyRacks)->Arg(0)->Arg(1)->ArgName("empty_slots")->MinTime(0.5);

// 24 channels, each with a rack of five engines in its first row, every
// host block 128 frames of noise at about −20 dBFS: nanoseconds per
// channel-sample (one frame of one stereo channel). The rack's own checks for
// samples that are not numbers are part of the figure; checks_share_percent
// times the same checks alone (both input channels made finite, the output
// of every slot tested, per 16-sample block) against it.
void BM_ChannelRacks(benchmark::State& state)
{
    constexpr int32_t kChannels = 24;
    constexpr int32_t kFrames = 128;
    const float rate = 48000.0f;
    static const std::vector<int32_t> ids = availableEngines();
    std::vector<std::unique_ptr<EffectRack>> racks;
    for (int32_t channel = 0; channel < kChannels; ++channel) {
        auto rack = std::make_unique<EffectRack>();
        rack->setFormat(rate, 2, 2);
        rack->setTempo(120.0f);
        for (int32_t slot = 0; slot < kSlotsPerRow; ++slot)
            rack->insertEngine(ids[size_t(slot + channel) % ids.size()], 0, slot, false, nullptr);
        rack->reset();
        racks.push_back(std::move(rack));
    }
    std::vector<std::vector<float>> signal(2 * kChannels, std::vector<float>(kFrames));
    std::vector<std::vector<float>> output(2 * kChannels, std::vector<float>(kFrames));
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (auto& channel : signal)
        for (float& x : channel)
            x = noise(random);
    for (auto _ : state) {
        for (int32_t channel = 0; channel < kChannels; ++channel) {
            const float* ins[2] = {signal[size_t(2 * channel)].data(), signal[size_t(2 * channel + 1)].data()};
            float* outs[2] = {output[size_t(2 * channel)].data(), output[size_t(2 * channel + 1)].data()};
            racks[size_t(channel)]->processHost(outs, ins, kFrames, false, nullptr, 0);
        }
        benchmark::DoNotOptimize(output[0].data());
        benchmark::ClobberMemory();
    }
    const double channelSamples = double(state.iterations()) * kChannels * kFrames;
    state.counters["ns_per_channel_sample"] =
        benchmark::Counter(channelSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    // The checks alone, as often as the racks ran them, best of five rounds
    // against the racks' best of five rounds.
    auto timeRounds = [&](auto&& body) {
        double best = 1e30;
        for (int round = 0; round < 5; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int64_t i = 0; i < 200; ++i)
                body();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    const double racksSeconds = timeRounds([&] {
        for (int32_t channel = 0; channel < kChannels; ++channel) {
            const float* ins[2] = {signal[size_t(2 * channel)].data(), signal[size_t(2 * channel + 1)].data()};
            float* outs[2] = {output[size_t(2 * channel)].data(), output[size_t(2 * channel + 1)].data()};
            racks[size_t(channel)]->processHost(outs, ins, kFrames, false, nullptr, 0);
        }
        benchmark::ClobberMemory();
    });
    dsp::SignalBuffer slotOutput[2] = {};
    bool allFinite = true;
    const double checksSeconds = timeRounds([&] {
        for (int32_t channel = 0; channel < kChannels; ++channel) {
            for (int32_t at = 0; at < kFrames; at += dsp::kBlockSize) {
                for (int32_t c = 0; c < 2; ++c)  // finite noise: read, never rewritten
                    benchmark::DoNotOptimize(dsp::blockReplaceNonFinite(signal[size_t(2 * channel + c)].data() + at));
                for (int32_t slot = 0; slot < kSlotsPerRow; ++slot) {
                    benchmark::DoNotOptimize(slotOutput);
                    allFinite = dsp::blocksAreFinite(slotOutput[0].samples(), 2) && allFinite;
                }
            }
        }
        benchmark::DoNotOptimize(allFinite);
        benchmark::ClobberMemory();
    });
    state.counters["checks_share_percent"] = 100.0 * checksSeconds / racksSeconds;
}
BENCHMARK(BM_ChannelRacks)->MinTime(1.0);

// What a chain on every microphone of an eight-microphone kit costs per
// 256-frame host block of the eight: no engine (the rack passes through), a
// typical chain (EQ and compressor), and a heavy one (EQ, compressor and
// limiter, with a room reverb on the aux 1 send). A kit's microphones are
// mono channels, and so are their racks (one input, one output). The racks
// alone, to explain the figure peers.py measures inside Marovia.so.
void BM_MicChains(benchmark::State& state)
{
    constexpr int32_t kMics = 8;
    constexpr int32_t kFrames = 256;
    constexpr int32_t kEq = 185, kCompressor = 182, kLimiter = 188, kRoom = 126;
    const auto chain = int32_t(state.range(0));
    registerEffectEngines();
    std::vector<std::unique_ptr<EffectRack>> racks;
    int32_t engines = 0;
    for (int32_t m = 0; m < kMics; ++m) {
        auto rack = std::make_unique<EffectRack>();
        rack->setFormat(48000.0f, 1, 1);
        rack->setTempo(120.0f);
        if (chain >= 1) {
            rack->insertEngine(kEq, EffectRack::kInputRow, 0, false, nullptr);
            rack->insertEngine(kCompressor, EffectRack::kInputRow, 1, false, nullptr);
        }
        if (chain >= 2) {
            rack->insertEngine(kLimiter, EffectRack::kInputRow, 2, false, nullptr);
            rack->insertEngine(kRoom, EffectRack::kAux1Row, 0, false, nullptr);
            rack->setParameter(0, -1, 11, -12.0f, 0);  // the aux 1 send
        }
        rack->reset();
        engines = rack->slotCount(0) + rack->slotCount(1) + rack->slotCount(2) + rack->slotCount(3);
        racks.push_back(std::move(rack));
    }
    NoiseBlock io(kFrames, 4);
    // The start-up ramps settle first, as they have in any session that plays.
    for (int32_t i = 0; i < 400; ++i)
        for (auto& rack : racks)
            rack->processHost(io.outs, io.ins, kFrames, false, nullptr, 0);
    for (auto _ : state) {
        for (auto& rack : racks)
            rack->processHost(io.outs, io.ins, kFrames, false, nullptr, 0);
        benchmark::DoNotOptimize(io.outL.data());
        benchmark::ClobberMemory();
    }
    state.counters["us_per_block"] = benchmark::Counter(
        1e-6 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["engines_per_mic"] = double(engines);
    state.SetLabel(chain == 0 ? "empty" : chain == 1 ? "typical" : "heavy");
}
BENCHMARK(BM_MicChains)->DenseRange(0, 2)->ArgName("chain")->MinTime(0.3);

}  // namespace
