#include "sampledata/PackedArray.h"
#include "sampledata/PackedKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// A test signal with what stresses each coder: a decaying tone, noise bursts,
// digital silence (width 0 blocks) and full-scale extremes.
std::vector<int32_t> testSignal(uint32_t frames, int bits, uint32_t seed)
{
    const int32_t hi = (1 << (bits - 1)) - 1;
    const int32_t lo = -hi - 1;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> noise(lo, hi);
    std::vector<int32_t> v(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const uint32_t section = (i / 3000) % 5;
        if (section == 0)
            v[i] = int32_t(hi * 0.9 * std::exp(-double(i % 3000) / 900.0) * std::sin(i * 0.05));
        else if (section == 1)
            v[i] = noise(rng);
        else if (section == 2)
            v[i] = 0;
        else if (section == 3)
            v[i] = (i & 1) ? hi : lo;
        else
            v[i] = noise(rng) / 256;
    }
    return v;
}

struct Case
{
    int mode;
    int bits;
};

class PackedArrayModes : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PackedArrayModes, StoresIntegersLosslessly)
{
    const auto [mode, bits] = GetParam();
    for (uint32_t frames : {0u, 1u, 4095u, 4096u, 4097u, 3u * 4096u + 17u}) {
        const auto signal = testSignal(frames, bits, frames);
        PackedArray packed;
        packed.encode(signal.data(), frames, mode, bits);
        ASSERT_EQ(packed.frames(), frames);
        std::vector<int32_t> back(frames);
        packed.decodeInts(back.data(), 0, frames);
        EXPECT_EQ(back, signal) << "frames " << frames;
    }
}

TEST_P(PackedArrayModes, AnyWindowEqualsTheSameRangeOfAFullDecode)
{
    const auto [mode, bits] = GetParam();
    // Longer than one chained piece, so windows also cross piece borders.
    const uint32_t frames = PackedArray::kBlocksPerPiece * PackedArray::kBlockFrames + 9000;
    const auto signal = testSignal(frames, bits, 7);
    PackedArray packed;
    packed.encode(signal.data(), frames, mode, bits);
    ASSERT_NE(packed.chained(), nullptr);
    packed.setGain(0.5f);

    std::vector<float> full(frames);
    PackedArray::decode(packed, full.data(), 0, frames, nullptr);
    const float scale = 0.5f / float(1 << (bits - 1));
    for (uint32_t i = 0; i < frames; i += 977)
        ASSERT_EQ(full[i], float(signal[i]) * scale);

    std::mt19937 rng(11);
    std::vector<float> window(5000);
    const uint32_t borders[] = {4096, 8191, PackedArray::kBlocksPerPiece * PackedArray::kBlockFrames};
    for (int trial = 0; trial < 300; ++trial) {
        uint32_t first = rng() % frames;
        if (trial < 30)
            first = borders[trial % 3] - 5 + trial / 3;   // straddle block and piece borders
        const uint32_t count = 1 + rng() % 4999;
        PackedArray::decode(packed, window.data(), first, count, nullptr);
        for (uint32_t i = 0; i < count; ++i) {
            const float expected = first + i < frames ? full[first + i] : 0.0f;
            ASSERT_EQ(window[i], expected) << "first " << first << " i " << i;
        }
    }

    // Window by window with a carried position, as a voice renders: the
    // windows must join up into the full decode, whatever their sizes.
    DecodePos pos;
    std::vector<float> joined;
    uint32_t at = 0;
    const uint32_t sizes[] = {2048, 1, 4095, 17, 2048, 333};
    for (int k = 0; at < frames; ++k) {
        const uint32_t n = std::min(sizes[k % 6], frames - at);
        window.resize(n);
        PackedArray::decode(packed, window.data(), at, n, &pos);
        EXPECT_EQ(pos.nextFrame, at + n);
        joined.insert(joined.end(), window.begin(), window.end());
        at += n;
    }
    EXPECT_EQ(joined, full);

    // Windows that start on the last frame the one before decoded (an
    // interpolating reader keeping its left neighbour), or further back.
    pos = DecodePos();
    at = 0;
    for (int k = 0; at < frames; ++k) {
        const uint32_t back = k == 0 ? 0 : (k % 7 == 3 ? 2 : 1);
        const uint32_t first = at - back;
        const uint32_t n = std::min(sizes[k % 6] + back, frames - first);
        window.resize(n);
        PackedArray::decode(packed, window.data(), first, n, &pos);
        ASSERT_EQ(pos.nextFrame, first + n);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(window[i], full[first + i]) << "window " << k << " from " << first << " i " << i;
        at = first + n;
    }
}

TEST_P(PackedArrayModes, ExportedBlocksRebuildTheSameArray)
{
    const auto [mode, bits] = GetParam();
    const uint32_t frames = 5 * 4096 + 100;
    const auto signal = testSignal(frames, bits, 3);
    PackedArray packed;
    packed.encode(signal.data(), frames, mode, bits);
    std::vector<uint8_t> blocks;
    std::vector<uint32_t> offsets;
    packed.exportBlocks(blocks, offsets);
    ASSERT_EQ(offsets.size(), 6u);

    PackedArray rebuilt;
    ASSERT_TRUE(rebuilt.assignBlocks(mode, bits, frames, blocks, offsets));
    std::vector<int32_t> back(frames);
    rebuilt.decodeInts(back.data(), 0, frames);
    EXPECT_EQ(back, signal);

    // Straight to floats, as the loader reads samples kept unpacked: the same
    // values as a decode of the rebuilt array (the last block is read through
    // a padded copy, the others in place).
    std::vector<float> direct(frames, -2.0f), decoded(frames);
    ASSERT_TRUE(PackedArray::decodeStoredBlocks(mode, bits, frames, blocks, offsets, direct.data()));
    PackedArray::decode(rebuilt, decoded.data(), 0, frames, nullptr);
    EXPECT_EQ(direct, decoded);
}

INSTANTIATE_TEST_SUITE_P(AllModes, PackedArrayModes,
                         ::testing::Values(Case{0, 16}, Case{0, 24}, Case{1, 16}, Case{1, 24}, Case{2, 16},
                                           Case{2, 24}),
                         [](const auto& info) {
                             return "mode" + std::to_string(info.param.mode) + "_" +
                                    std::to_string(info.param.bits) + "bit";
                         });

TEST(PackedArray, CodersShrinkQuietAndSmoothMaterial)
{
    // A quiet smooth tone: bit packing needs few bits, differences fewer still.
    const uint32_t frames = 44100;
    std::vector<int32_t> tone(frames);
    for (uint32_t i = 0; i < frames; ++i)
        tone[i] = int32_t(20000.0 * std::sin(i * 0.01));
    size_t sizes[3];
    for (int mode = 0; mode < 3; ++mode) {
        PackedArray packed;
        packed.encode(tone.data(), frames, mode, 24);
        sizes[mode] = packed.packedSize();
    }
    EXPECT_LT(sizes[1], sizes[0]);
    EXPECT_LT(sizes[2], sizes[1] * 6 / 10);   // 9-bit differences against 16-bit offsets
}

TEST(PackedArray, ClipsValuesOutsideTheSampleRange)
{
    const int32_t values[] = {40000, -40000, 5};
    PackedArray packed;
    packed.encode(values, 3, 1, 16);
    int32_t back[3];
    packed.decodeInts(back, 0, 3);
    EXPECT_EQ(back[0], 32767);
    EXPECT_EQ(back[1], -32768);
    EXPECT_EQ(back[2], 5);
}

TEST(PackedArray, RejectsMalformedBlocks)
{
    const uint32_t frames = 100;
    const auto signal = testSignal(frames, 16, 1);
    PackedArray packed;
    packed.encode(signal.data(), frames, 2, 16);
    std::vector<uint8_t> blocks;
    std::vector<uint32_t> offsets;
    packed.exportBlocks(blocks, offsets);

    struct Damage
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&, std::vector<uint32_t>&, uint32_t&)> apply;
    };
    const Damage damages[] = {
        {"width above 32", [](auto& b, auto&, auto&) { b[0] = 33; }},
        {"cut short", [](auto& b, auto&, auto&) { b.resize(b.size() - 1); }},
        {"offset past the end", [](auto& b, auto& o, auto&) { o[0] = uint32_t(b.size() + 1); }},
        {"wrong block count", [](auto&, auto&, auto& f) { f = 5000; }},
        {"blocks overlapping", [](auto& b, auto& o, auto& f) {
             f = 8192;
             b.resize(b.size() + 8, 0);
             o = {0, 1};
         }},
        {"values beyond 16 bits", [](auto& b, auto&, auto&) { b[0] = 20; }},
        // 0, then +2^31 - 1 twice: the last value wraps round to -2 in 32
        // bits, inside the range, after one beyond it.
        {"differences that wrap round", [](auto& b, auto& o, auto& f) {
             b = {32, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF};
             o = {0};
             f = 3;
         }},
    };
    for (const auto& damage : damages) {
        auto b = blocks;
        auto o = offsets;
        uint32_t f = frames;
        damage.apply(b, o, f);
        PackedArray target;
        EXPECT_FALSE(target.assignBlocks(2, 16, f, b, o)) << damage.what;
        EXPECT_TRUE(target.empty()) << damage.what;
        std::vector<float> out(f);
        EXPECT_FALSE(PackedArray::decodeStoredBlocks(2, 16, f, b, o, out.data())) << damage.what;
    }
}

// The block loops give the same integers in every version: fields of every
// width from any start, and difference sums that wrap round.
TEST(PackedKernels, EveryVersionGivesTheSameIntegers)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> stream(4096 * 4 + 8);
    for (uint8_t& b : stream)
        b = uint8_t(rng());
    const bool wasAvx2 = packedkernels::usesAvx2();
    const bool avx2 = packedkernels::useAvx2(true);
    std::vector<uint32_t> expected, plain, wide;
    for (unsigned width = 0; width <= 32; ++width) {
        for (uint32_t first : {0u, 1u, 7u, 100u}) {
            for (uint32_t count : {0u, 1u, 7u, 8u, 9u, 255u, 1000u}) {
                // Exactly as many bytes as the fields take and the 8 of padding
                // a stored stream has after them: the sanitizer sees any read beyond.
                const std::vector<uint8_t> bytes(stream.begin(),
                                                 stream.begin() + (uint64_t(first + count) * width + 7) / 8 + 8);
                expected.assign(count, 0);
                for (uint32_t k = 0; k < count; ++k)
                    expected[k] = packedkernels::readBits(bytes.data(), uint64_t(first + k) * width, width);
                plain.assign(count + 1, 0xDEADu);
                wide.assign(count + 1, 0xDEADu);
                packedkernels::useAvx2(false);
                packedkernels::unpackFields(bytes.data(), first, count, width, plain.data());
                if (avx2) {
                    packedkernels::useAvx2(true);
                    packedkernels::unpackFields(bytes.data(), first, count, width, wide.data());
                }
                ASSERT_EQ(std::vector<uint32_t>(plain.begin(), plain.begin() + count), expected)
                    << "width " << width << " first " << first << " count " << count;
                ASSERT_EQ(plain[count], 0xDEADu) << "wrote past the fields";
                if (avx2) {
                    ASSERT_EQ(wide, plain) << "width " << width << " first " << first << " count " << count;
                }
            }
        }
    }

    std::vector<uint32_t> fields(1000);
    for (uint32_t& f : fields)
        f = uint32_t(rng());   // differences of every size: the sums wrap round
    for (uint32_t count : {0u, 1u, 8u, 13u, 1000u}) {
        std::vector<int32_t> sums(count), check(count);
        uint32_t value = 0x7FFFFFF0u;
        for (uint32_t k = 0; k < count; ++k) {
            value += uint32_t(packedkernels::unzigzag(fields[k]));
            check[k] = int32_t(value);
        }
        for (bool on : {false, true}) {
            if (on && !avx2)
                continue;
            packedkernels::useAvx2(on);
            EXPECT_EQ(packedkernels::sumDifferences(fields.data(), count, 0x7FFFFFF0u, sums.data()), value)
                << "count " << count << (on ? " AVX2" : "");
            EXPECT_EQ(sums, check) << "count " << count << (on ? " AVX2" : "");
        }
    }

    // A sample cache's checksum sums: word j of every 32-byte block into
    // lane j, the running sums into lane 8 + j. Words near 2^32 make the
    // 64-bit sums carry.
    std::vector<uint32_t> words(8 * 300);
    for (uint32_t& w : words)
        w = 0xFFFFFF00u | uint32_t(rng());
    for (size_t blocks : {size_t(0), size_t(1), size_t(3), size_t(300)}) {
        uint64_t expected[16] = {};
        for (size_t i = 0; i < blocks; ++i)
            for (size_t j = 0; j < 8; ++j) {
                expected[j] += words[8 * i + j];
                expected[8 + j] += expected[j];
            }
        for (bool on : {false, true}) {
            if (on && !avx2)
                continue;
            packedkernels::useAvx2(on);
            uint64_t lanes[16];
            packedkernels::checksumLanes(reinterpret_cast<const uint8_t*>(words.data()), blocks, lanes);
            EXPECT_EQ(std::vector<uint64_t>(lanes, lanes + 16), std::vector<uint64_t>(expected, expected + 16))
                << blocks << " blocks" << (on ? " AVX2" : "");
        }
    }
    packedkernels::useAvx2(wasAvx2);
}
