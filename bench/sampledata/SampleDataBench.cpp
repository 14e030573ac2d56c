// Decode throughput of each packed storage mode against a plain float copy,
// WAV load throughput, and resampler cost per output frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "sampledata/BlockResampler.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/PackedArray.h"
#include "sampledata/SampleFile.h"
#include "sampledata/WaveFormat.h"

namespace {

// Four seconds at 44.1 kHz, 176,400 frames.
constexpr uint32_t kFrames = 44100 * 4;
// Whole windows only: 176,400 / 2,048 gives 86, so the window loops cover 176,128 frames and leave
// out the last 272.
constexpr uint32_t kWindow = 2048;   // what a voice decodes per render chunk

// A decaying drum-like tone with a little noise, at 24 bits.
std::vector<int32_t> drumSignal()
{
    // A fixed seed makes the noise, and so the packed sizes, repeatable between runs.
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 200.0);
    std::vector<int32_t> v(kFrames);
    // The 6e6 peak stays below the 24-bit limit of 8,388,607 with ample room for noise of
    // deviation 200. The tone falls to about 37% after 20,000 frames.
    for (uint32_t i = 0; i < kFrames; ++i)
        v[i] = int32_t(6e6 * std::exp(-double(i) / 20000.0) * std::sin(i * 0.03) + noise(rng));
    return v;
}

// The drum signal stored in a mode at 16 or 24 bits.
PackedArray packedDrum(int mode, int bits)
{
    auto values = drumSignal();
    // Dropping the low 8 bits brings 24-bit values into 16-bit range: 6,000,000 becomes 23,437.
    if (bits == 16)
        for (auto& v : values)
            v >>= 8;
    PackedArray packed;
    packed.encode(values.data(), kFrames, mode, bits);
    return packed;
}

void BM_FloatCopy(benchmark::State& state)
{
    std::vector<float> source(kFrames, 0.25f), out(kWindow);
    for (auto _ : state) {
        for (uint32_t at = 0; at + kWindow <= kFrames; at += kWindow) {
            std::memcpy(out.data(), source.data() + at, kWindow * sizeof(float));
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Counts the frames really copied, with the integer division dropping the partial window, so
    // the rate compares directly with BM_PackedDecode.
    state.SetItemsProcessed(int64_t(state.iterations()) * (kFrames / kWindow) * kWindow);
}
BENCHMARK(BM_FloatCopy);

void BM_PackedDecode(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int bits = int(state.range(1));
    const PackedArray packed = packedDrum(mode, bits);
    std::vector<float> out(kWindow);
    for (auto _ : state) {
        // One position is handed on through the consecutive windows of a pass. Each pass starts
        // again at frame 0, so it needs a new one.
        DecodePos pos;
        for (uint32_t at = 0; at + kWindow <= kFrames; at += kWindow) {
            PackedArray::decode(packed, out.data(), at, kWindow, &pos);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kFrames / kWindow) * kWindow);
    // Storage cost beside the speed, to weigh the modes against each other.
    state.counters["bytes/frame"] = double(packed.packedSize()) / kFrames;
}
BENCHMARK(BM_PackedDecode)->ArgsProduct({{0, 1, 2}, {16, 24}})->ArgNames({"mode", "bits"});

// A whole sample decoded from its stored blocks to floats, as the loader
// does for samples kept unpacked (checks included).
void BM_StoredBlocksDecode(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int bits = int(state.range(1));
    const PackedArray packed = packedDrum(mode, bits);
    std::vector<uint8_t> blocks;
    std::vector<uint32_t> offsets;
    // Exported once before the loop, so only decoding and its checks are timed.
    packed.exportBlocks(blocks, offsets);
    std::vector<float> out(kFrames);
    for (auto _ : state) {
        // A refusal marks the run as an error, so that a fast early return can't pass for a good
        // decode time.
        if (!PackedArray::decodeStoredBlocks(mode, bits, kFrames, blocks, offsets, out.data()))
            state.SkipWithError("blocks refused");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}
BENCHMARK(BM_StoredBlocksDecode)->ArgsProduct({{0, 1, 2}, {16, 24}})->ArgNames({"mode", "bits"});

void BM_WaveLoad(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const auto values = drumSignal();
    // The header announces kFrames stereo frames, and the loop below must append exactly that
    // many.
    auto bytes = makeWaveHeader(bits, kFrames, 2, 44100, -1, -1, 60);
    for (uint32_t i = 0; i < kFrames; ++i)
        for (int c = 0; c < 2; ++c) {
            // Four bytes hold the widest depth used here, 32 bits.
            uint8_t sample[4];
            // Dividing by 2^23 maps 24-bit values to -1..1, so 6,000,000 becomes about 0.715. Both
            // channels get the same value, interleaved frame by frame.
            encodeWaveSample(float(values[i]) / 8388608.0f, bits, sample);
            bytes.insert(bytes.end(), sample, sample + waveBytesPerSample(bits));
        }
    for (auto _ : state) {
        // Reset for every load, since the loader hands back the second channel through this
        // pointer while returning the first.
        Farray* right = nullptr;
        FarrayRef left(loadSampleData(bytes, "bench", &right, 0, 0));
        FarrayRef rightRef(right);
        benchmark::DoNotOptimize(left.get());
    }
    // Counts the whole image, header included.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_WaveLoad)->Arg(16)->Arg(24)->Arg(32)->ArgName("bits");

void BM_ResamplerPerOutputFrame(benchmark::State& state)
{
    // Kept across iterations, so the loop measures a running stream and not the setup.
    BlockResampler resampler(int(state.range(0)));
    resampler.setRatio(48000.0 / 44100.0);
    const uint32_t block = 256;
    // The input is four times the output block, while the ratio is only about 1.088, which leaves
    // room for the frames asked for below.
    std::vector<float> in(1024), out(block);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(std::sin(i * 0.01));
    for (auto _ : state) {
        // Asked anew for every block: with a fractional ratio the input needed for 256 output
        // frames need not be the same each time.
        const uint32_t m = resampler.inputFramesFor(block);
        resampler.process(in.data(), m, out.data(), block);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * block);
}
BENCHMARK(BM_ResamplerPerOutputFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("quality");

}  // namespace
