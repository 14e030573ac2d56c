// The voice engine's cost: one voice part rendered per output frame (rate 1
// and a resampling rate, float and packed samples), and a dense pattern
// (16th-note hi-hats, a fast cymbal roll, kick and snare) on 12 microphones
// with bleed, rendered in host blocks of 32, 128 and 512 frames: the
// real-time factor and the worst block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <cmath>
#include <optional>
#include <vector>

#include "sampler/Beat.h"
#include "sampler/BlockPool.h"
#include "foundation/ConfigFile.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampler/KeyEventQueue.h"
#include "mixer/Mic.h"
#include "mixer/MicAdapter.h"
#include "mixer/MicChannelSet.h"
#include "sampler/Pad.h"
#include "sampler/Sampler.h"
#include "sampler/SoundMatrix.h"
#include "bench/sampler/BenchKit.h"
#include "tools/testkit/TestKit.h"
#include "sampler/VoicePart.h"

namespace {

constexpr int kRenderFrames = 512;

// --- one voice part ------------------------------------------------------------------

void partFrames(benchmark::State& state)
{
    const bool packed = state.range(0) != 0;
    const float pitch = state.range(1) != 0 ? 1.37f : 1.0f;
    constexpr uint32_t kFrames = 441000;
    FarrayRef sample(Farray::create(kFrames));
    for (uint32_t i = 0; i < kFrames; ++i)
        sample->data()[i] = 0.5f * std::sin(0.01f * float(i)) * std::exp(-float(i) / 200000.0f);
    if (packed)
        sample->pack(2, 24);
    MatrixCell cell;
    cell.sample.store(sample.get());
    cell.frames = int32_t(kFrames);
    std::vector<float> out(kRenderFrames, 0.0f);
    std::optional<VoicePart> part(std::in_place, &cell);
    part->pitch = pitch;
    int64_t frames = 0;
    for (auto _ : state) {
        if (part->isFinished()) {
            part.emplace(&cell);
            part->pitch = pitch;
        }
        part->render(out.data(), out.data(), kRenderFrames, 44100.0f, 1.0f, VoicePart::changeCount());
        benchmark::DoNotOptimize(out.data());
        frames += kRenderFrames;
    }
    part.reset();
    cell.sample.store(nullptr);
    state.counters["per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(partFrames)->ArgNames({"packed", "resampled"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

// --- an event storm -------------------------------------------------------------------

// A host that sends 16,000 events in one block with descending frame offsets
// (the worst order for a queue kept sorted on insertion): queueing and
// putting them in order, per block.
void eventStorm(benchmark::State& state)
{
    const int count = int(state.range(0));
    KeyEventQueue queue;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            queue.push(uint32_t(count - i), KeyEvent::pack(36 + i % 40, 100, 9));
        queue.sortPending();
        benchmark::DoNotOptimize(queue.front());
        queue.clear();
    }
    state.counters["events"] = double(count);
}
BENCHMARK(eventStorm)->ArgName("events")->Arg(16000)->Unit(benchmark::kMillisecond);

// --- a dense pattern on 12 microphones -----------------------------------------------

// Four pads heard on every one of 12 microphones, 2 s samples.
class DenseKit : public benchkit::BenchKit
{
public:
    DenseKit() : BenchKit(spec(), micLines, kRenderFrames) {}

private:
    static testkit::KitSpec spec()
    {
        testkit::KitSpec spec;
        spec.pads = {"HiHat", "Crash", "Kick", "Snare"};
        spec.mics.clear();
        for (const char* name : {"Kick", "Snare", "HiHat", "Crash", "Tom1", "Tom2", "OHL", "OHR", "RoomL", "RoomR",
                                 "Mono", "Far"})
            spec.mics.push_back({name, 0.3f, 20});
        spec.layers = 4;
        spec.takes = 3;
        spec.frames = 2 * 44100;
        return spec;
    }
    static std::string micLines(const std::string& pad)
    {
        return " usemic ALL\n closemic \"" + pad + "\" OHL OHR RoomL RoomR Mono Far\n";
    }
};

void densePattern(benchmark::State& state)
{
    static DenseKit kit;
    const int block = int(state.range(0));
    // Rendering ahead at short blocks, or the walk over every part (0).
    const bool ahead = state.range(1) != 0;
    const double rate = 44100.0;
    const int sixteenth = int(rate * 60.0 / 120.0 / 4.0);   // 120 bpm
    const int roll = int(rate * 0.03);                       // a stroke every 30 ms
    MicSet& set = kit.sampler.micSet();
    // Long chunks rendered ahead, and those dropped for a change, on every mic.
    auto aheadCounts = [&set](bool drops) {
        double sum = 0.0;
        for (int i = 0; i < set.createdMicCount(); ++i) {
            const Mic* mic = MicAdapter::micOf(set.mic(i));
            sum += double(drops ? mic->aheadDrops : mic->aheadFills);
        }
        return sum;
    };
    for (int i = 0; i < set.createdMicCount(); ++i)
        MicAdapter::micOf(set.mic(i))->rendersAhead = ahead;
    const double fillsBefore = aheadCounts(false), dropsBefore = aheadCounts(true);
    int64_t frame = 0, frames = 0;
    double worst = 0.0;
    for (auto _ : state) {
        // The events of this block.
        for (int64_t f = frame; f < frame + block; ++f) {
            const int offset = int(f - frame);
            if (f % sixteenth == 0)
                kit.sampler.processMidiEvent(0x90, 36, 60 + int(f / sixteenth % 4) * 15, offset, 1.0f, false);
            if (f % roll == 0)
                kit.sampler.processMidiEvent(0x90, 37, 40 + int(f / roll % 8) * 10, offset, 1.0f, false);
            if (f % (4 * sixteenth) == 0)
                kit.sampler.processMidiEvent(0x90, f / (4 * sixteenth) % 2 ? 39 : 38, 110, offset, 1.0f, false);
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < set.createdMicCount(); ++i)
            MicAdapter::micOf(set.mic(i))->endBlock(block);
        kit.sampler.runBlock(block, false, 1.0, block);
        kit.sampler.hostFramesPassed(block, block);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        frame += block;
        frames += block;
    }
    kit.sampler.silenceAllVoices();
    state.counters["realtime_factor"] =
        benchmark::Counter(double(frames) / rate, benchmark::Counter::kIsRate);
    state.counters["worst_block_us"] = worst * 1e6;
    state.counters["block_budget_us"] = double(block) / rate * 1e6;
    const double seconds = double(frames) / rate;
    state.counters["ahead_fills_per_s"] = (aheadCounts(false) - fillsBefore) / seconds;
    state.counters["ahead_drops_per_s"] = (aheadCounts(true) - dropsBefore) / seconds;
}
BENCHMARK(densePattern)
    ->ArgNames({"block", "ahead"})
    ->Args({32, 1})
    ->Args({64, 1})
    ->Args({64, 0})
    ->Args({128, 1})
    ->Args({512, 1})
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
