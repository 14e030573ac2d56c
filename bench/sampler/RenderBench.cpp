// Where a block's time goes as voices and block sizes grow: one voice part
// rendered per output frame (the kit's rate and a resampling rate, from float
// frames and from a sample kept packed in memory), the
// microphone mix (every queued part rendered into its mic's buffers) and one
// whole engine block (events, voices, mix), at 1, 64, 512 and 4,096 sounding
// voice parts and blocks of 32 to 1,024 frames. Counters give nanoseconds per
// voice-sample (one part for one frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "bench/sampler/BenchKit.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampler/SoundMatrix.h"

namespace {

constexpr int kMaxBlock = 1024;
constexpr double kRate = 48000.0;   // engine rate; the kit is at 44.1 kHz

// --- one voice part -------------------------------------------------------------------

void voicePartFrames(benchmark::State& state)
{
    const int block = int(state.range(0));
    const bool resampled = state.range(1) != 0;
    constexpr uint32_t kFrames = 441000;
    FarrayRef sample(Farray::create(kFrames));
    for (uint32_t i = 0; i < kFrames; ++i)
        sample->data()[i] = 0.5f * std::sin(0.01f * float(i)) * std::exp(-float(i) / 200000.0f);
    if (state.range(2) != 0 && !sample->pack(2, 16)) {
        state.SkipWithError("the sample could not be packed");
        return;
    }
    MatrixCell cell;
    cell.sample.store(sample.get());
    cell.frames = int32_t(kFrames);
    std::vector<float> out(size_t(block), 0.0f);
    std::optional<VoicePart> part(std::in_place, &cell);
    part->pitch = resampled ? float(44100.0 / kRate) : 1.0f;
    int64_t frames = 0;
    for (auto _ : state) {
        if (part->isFinished()) {
            part.emplace(&cell);
            part->pitch = resampled ? float(44100.0 / kRate) : 1.0f;
        }
        part->render(out.data(), out.data(), block, float(kRate), 1.0f, VoicePart::changeCount());   // direct buffer
        benchmark::DoNotOptimize(out.data());
        frames += block;
    }
    part.reset();
    cell.sample.store(nullptr);
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(double(frames) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(voicePartFrames)
    ->ArgNames({"block", "resampled", "packed"})
    ->ArgsProduct({{32, 64, 256, 1024}, {0, 1}, {0, 1}});

// --- many voices ------------------------------------------------------------------------

// Eight pads, each recorded on its own microphone only (one part per hit),
// 10 s samples so that voices keep sounding through a measurement.
class VoicesKit : public benchkit::BenchKit
{
public:
    VoicesKit() : BenchKit(spec(), micLines, kMaxBlock) {}

    // Hits round the pads until `parts` voice parts sound.
    void fill(int parts)
    {
        for (int hit = 0; queuedParts() < parts && hit < 4 * parts; ++hit) {
            sampler.processMidiEvent(0x90, 36 + hit % 8, 100, 0, 1.0f, false);
            sampler.runBlock(1, false, 1.0, 1);
            sampler.hostFramesPassed(1, 1);
        }
    }
    void clear()
    {
        sampler.silenceAllVoices();
        for (int i = 0; i < 64 && queuedParts() > 0; ++i)
            renderEngineBlock(64);
    }
    void renderEngineBlock(int block)
    {
        MicSet& set = sampler.micSet();
        for (int i = 0; i < set.createdMicCount(); ++i)
            MicAdapter::micOf(set.mic(i))->endBlock(block);
        sampler.runBlock(block, false, 1.0, block);
        sampler.hostFramesPassed(block, block);
    }

private:
    static testkit::KitSpec spec()
    {
        testkit::KitSpec spec;
        spec.pads.clear();
        spec.mics.clear();
        for (int i = 0; i < 8; ++i) {
            spec.pads.push_back("P" + std::to_string(i));
            spec.mics.push_back({"P" + std::to_string(i), 0.3f, 20});
        }
        spec.layers = 1;
        spec.takes = 1;
        spec.frames = 10 * 44100;
        spec.ownFoldersOnly = true;
        return spec;
    }
    static std::string micLines(const std::string& pad)
    {
        return " usemic \"" + pad + "\"\n closemic \"" + pad + "\"\n";
    }
};

VoicesKit& voicesKit()
{
    static VoicesKit kit;
    return kit;
}

// Runs `work` per iteration with `parts` voice parts sounding (refilled
// outside the timing when some end) and reports ns per voice-sample.
template <typename Work>
void withVoices(benchmark::State& state, Work work)
{
    VoicesKit& kit = voicesKit();
    const int parts = int(state.range(0));
    const int block = int(state.range(1));
    kit.clear();
    kit.fill(parts);
    double voiceSamples = 0.0, seconds = 0.0;
    for (auto _ : state) {
        const int sounding = kit.queuedParts();
        if (sounding < parts) {
            kit.clear();
            kit.fill(parts);
        }
        const auto start = std::chrono::steady_clock::now();
        work(kit, block);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        seconds += took;
        voiceSamples += double(kit.queuedParts()) * block;
    }
    kit.clear();
    state.counters["parts"] = double(parts);
    state.counters["ns_per_voice_sample"] = voiceSamples > 0.0 ? seconds * 1e9 / voiceSamples : 0.0;
}

void micMix(benchmark::State& state)
{
    withVoices(state, [](VoicesKit& kit, int block) {
        MicSet& set = kit.sampler.micSet();
        for (int i = 0; i < set.createdMicCount(); ++i) {
            Mic* mic = MicAdapter::micOf(set.mic(i));
            mic->endBlock(block);
            mic->renderVoices(0, block, float(kRate), 1.0f, Sampler::prefetchesAhead(block));
        }
    });
}

void wholeBlock(benchmark::State& state)
{
    withVoices(state, [](VoicesKit& kit, int block) { kit.renderEngineBlock(block); });
}

void voiceArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"voices", "block"});
    for (int voices : {1, 64, 512, 4096})
        for (int block : {32, 64, 128, 256, 512, 1024})
            b->Args({voices, block});
    b->UseManualTime();
}
BENCHMARK(micMix)->Apply(voiceArgs);
BENCHMARK(wholeBlock)->Apply(voiceArgs);

}  // namespace
