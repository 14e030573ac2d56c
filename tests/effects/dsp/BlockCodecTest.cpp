// The sample block codec: bit-exact round trips at every search effort, the
// size of a silent block, worst-case input within the 9-bit word count,
// stereo rounding, and a decoder that refuses what the stream cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/dsp/BlockCodec.h"
#include "effects/dsp/SharedRandom.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace {

using dsp::kCodecBlockSamples;
using dsp::StereoBlockDecoder;
using dsp::StereoBlockEncoder;

using Block = std::vector<int32_t>;

constexpr int32_t kMax24 = (1 << 23) - 1;

Block randomBlock(uint32_t& seed, int32_t bits)
{
    Block b(kCodecBlockSamples);
    const int32_t shift = 32 - bits;
    for (int32_t& v : b) {
        seed = dsp::lcgStep(seed);
        v = int32_t(seed) >> shift;  // uniform over `bits` signed bits
    }
    return b;
}

// Signals of one block each: silence, a constant, a quiet and a loud sine,
// clicks, ramps, full-scale noise, the largest alternating steps.
std::vector<Block> signals()
{
    std::vector<Block> all;
    uint32_t seed = 99;
    all.push_back(Block(kCodecBlockSamples, 0));
    all.push_back(Block(kCodecBlockSamples, -1234567));
    for (double amplitude : {300.0, 8.0e6}) {
        Block b(kCodecBlockSamples);
        for (int32_t n = 0; n < kCodecBlockSamples; ++n)
            b[size_t(n)] = int32_t(std::lround(amplitude * std::sin(0.031 * n)));
        all.push_back(b);
    }
    Block clicks(kCodecBlockSamples, 0);
    clicks[5] = kMax24;
    clicks[300] = -kMax24 - 1;
    all.push_back(clicks);
    Block ramp(kCodecBlockSamples);
    for (int32_t n = 0; n < kCodecBlockSamples; ++n)
        ramp[size_t(n)] = -8000000 + n * 31000;
    all.push_back(ramp);
    all.push_back(randomBlock(seed, 24));
    all.push_back(randomBlock(seed, 12));
    Block alternating(kCodecBlockSamples);
    for (int32_t n = 0; n < kCodecBlockSamples; ++n)
        alternating[size_t(n)] = n % 2 ? kMax24 : -kMax24 - 1;
    all.push_back(alternating);
    return all;
}

TEST(BlockCodecTest, SilentBlockTakes1198BitsIn38Words)
{
    StereoBlockEncoder encoder;
    std::vector<uint32_t> words(dsp::kCodecMaxBlockWords, 0xDEADBEEF);
    const Block zeros(kCodecBlockSamples, 0);
    ASSERT_EQ(encoder.encodeMono(words.data(), zeros.data()), 38);
    EXPECT_EQ(words[0] & 0x1FFu, 37u);
    // 1198 = 37·32 + 14: the last word holds 14 bits, its high bits are 0.
    EXPECT_LT(words[37], 1u << 14);
    StereoBlockDecoder decoder;
    Block out(kCodecBlockSamples, 7);
    EXPECT_EQ(decoder.decodeMono(words.data(), 38, out.data()), 38);
    EXPECT_EQ(out, zeros);
}

TEST(BlockCodecTest, MonoAndDualRoundTripBitExactlyAtEveryEffort)
{
    const std::vector<Block> all = signals();
    for (int32_t effort : {0, 1, 2, 3, 4}) {
        StereoBlockEncoder encoder;
        encoder.setEffort(effort);
        encoder.reset();
        StereoBlockDecoder decoder;
        // One stream per effort: the encoder carries its pair from block to block.
        std::vector<uint32_t> words(2 * dsp::kCodecMaxBlockWords);
        for (size_t i = 0; i < all.size(); ++i) {
            const int32_t written = encoder.encodeMono(words.data(), all[i].data());
            ASSERT_GE(written, 1);
            ASSERT_LE(written, dsp::kCodecMaxBlockWords);
            EXPECT_EQ(int32_t(words[0] & 0x1FFu) + 1, written);
            Block out(kCodecBlockSamples);
            ASSERT_EQ(decoder.decodeMono(words.data(), written, out.data()), written)
                << effort << " " << i;
            EXPECT_EQ(out, all[i]) << "effort " << effort << " signal " << i;

            const Block& other = all[(i + 3) % all.size()];
            const int32_t dual = encoder.encodeDual(words.data(), all[i].data(), other.data());
            Block first(kCodecBlockSamples), second(kCodecBlockSamples);
            ASSERT_EQ(decoder.decodeDual(words.data(), dual, first.data(), second.data()), dual);
            EXPECT_EQ(first, all[i]);
            EXPECT_EQ(second, other);
        }
    }
}

// At effort 0 (the descent alone) every block's pair, as its header stores
// it, is the one the description's search gives, computed by numpy from the
// same samples: a coordinate whose step found nothing is tried again once
// the other has moved.
TEST(BlockCodecTest, TheDescentTriesAStoppedCoordinateAgainAfterTheOtherMoved)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    constexpr int32_t kBlocks = 12;
    // A noisy sine, as a recorded tone with its room.
    std::vector<int32_t> x(size_t(kBlocks * kCodecBlockSamples));
    uint32_t seed = 7;
    for (size_t n = 0; n < x.size(); ++n) {
        seed = dsp::lcgStep(seed);
        const double noise = double(int32_t(seed) >> 16) * 4.0;
        x[n] = int32_t(std::lround(1.5e6 * std::sin(0.1124 * double(n)) + noise));
    }
    std::string request = "coefficients c " + std::to_string(kBlocks);
    for (int32_t v : x)
        request += " " + std::to_string(v);
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/dsp/data/blocks_reference.py", request + "\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const std::vector<double>& expected = answers.at("c");
    ASSERT_EQ(expected.size(), size_t(2 * kBlocks));

    StereoBlockEncoder encoder;
    encoder.setEffort(0);
    encoder.reset();
    std::vector<uint32_t> words(dsp::kCodecMaxBlockWords);
    for (int32_t b = 0; b < kBlocks; ++b) {
        ASSERT_GE(encoder.encodeMono(words.data(), x.data() + b * kCodecBlockSamples), 1);
        const int32_t storedB = int32_t((words[0] >> 9) & 0x3Fu) - 64;
        const int32_t storedC = int32_t((words[0] >> 15) & 0x7Fu) - 63;
        EXPECT_EQ(storedB, int32_t(expected[size_t(2 * b)])) << "block " << b;
        EXPECT_EQ(storedC, int32_t(expected[size_t(2 * b + 1)])) << "block " << b;
    }
}

TEST(BlockCodecTest, FullScaleNoiseFitsTheWordCount)
{
    uint32_t seed = 4242;
    for (int32_t effort : {1, 3, 4}) {
        StereoBlockEncoder encoder;
        encoder.setEffort(effort);
        StereoBlockDecoder decoder;
        std::vector<uint32_t> words(dsp::kCodecMaxBlockWords);
        for (int32_t round = 0; round < 6; ++round) {
            const Block noise = randomBlock(seed, 24);
            const int32_t written = encoder.encodeMono(words.data(), noise.data());
            ASSERT_LE(written, dsp::kCodecMaxBlockWords);
            Block out(kCodecBlockSamples);
            ASSERT_EQ(decoder.decodeMono(words.data(), written, out.data()), written);
            EXPECT_EQ(out, noise);
        }
    }
}

TEST(BlockCodecTest, StereoLosesOneStepOfLeftOnlyWhereTheDifferenceIsOdd)
{
    uint32_t seed = 17;
    Block left = randomBlock(seed, 22), right = randomBlock(seed, 22);
    StereoBlockEncoder encoder;
    encoder.setEffort(3);
    StereoBlockDecoder decoder;
    std::vector<uint32_t> words(2 * dsp::kCodecMaxBlockWords);
    const int32_t written = encoder.encodeStereo(words.data(), left.data(), right.data());
    Block l(kCodecBlockSamples), r(kCodecBlockSamples);
    ASSERT_EQ(decoder.decodeStereo(words.data(), written, l.data(), r.data()), written);
    int32_t odd = 0;
    for (int32_t n = 0; n < kCodecBlockSamples; ++n) {
        const bool isOdd = ((left[size_t(n)] - right[size_t(n)]) & 1) != 0;
        odd += isOdd;
        EXPECT_EQ(l[size_t(n)], left[size_t(n)] - (isOdd ? 1 : 0)) << n;
        EXPECT_EQ(r[size_t(n)], right[size_t(n)]) << n;
    }
    EXPECT_GT(odd, 100);
}

TEST(BlockCodecTest, GroupShiftKeepsThreeBitsInTheCode)
{
    int32_t group[32] = {};
    group[9] = 7;
    // Largest magnitude 7: k = 0; code of 7 (8 bits) + 31 codes of 0 (2 bits) + 4.
    EXPECT_EQ(dsp::BlockEncoder::groupCost(group, 32), 8 + 31 * 2 + 4);
    group[9] = 8;
    // 8: k = 1; h = 4 (6 bits) + 31 · 2 + 32 low bits + 4.
    EXPECT_EQ(dsp::BlockEncoder::groupCost(group, 32), 6 + 31 * 2 + 32 + 4);
    group[9] = -8;
    // −8: k = 1 too; h = −4 (5 bits).
    EXPECT_EQ(dsp::BlockEncoder::groupCost(group, 32), 5 + 31 * 2 + 32 + 4);
}

TEST(BlockCodecTest, ConstantsPredictExactlyForEveryPair)
{
    const Block constant(kCodecBlockSamples, 654321);
    Block e(kCodecBlockSamples);
    for (int32_t b = -64; b <= -1; b += 7) {
        for (int32_t c = -63; c <= 64; c += 9) {
            dsp::codecResiduals(e.data(), constant.data(), b, c);
            for (int32_t v : e)
                ASSERT_EQ(v, 0) << b << " " << c;
        }
    }
}

TEST(BlockCodecTest, DecoderRefusesBlocksTheWordsCannotHold)
{
    uint32_t seed = 5;
    const Block signal = randomBlock(seed, 16);
    StereoBlockEncoder encoder;
    std::vector<uint32_t> words(dsp::kCodecMaxBlockWords + 4, 0);
    const int32_t written = encoder.encodeMono(words.data(), signal.data());
    StereoBlockDecoder decoder;
    Block out(kCodecBlockSamples);

    // Fewer words than the block counts.
    EXPECT_EQ(decoder.decodeMono(words.data(), written - 1, out.data()), -1);
    EXPECT_EQ(out, Block(kCodecBlockSamples, 0));
    EXPECT_EQ(decoder.decodeMono(words.data(), 0, out.data()), -1);
    // A word count that claims more than the codes use.
    std::vector<uint32_t> longer = words;
    longer[0] = (longer[0] & ~0x1FFu) | uint32_t(written + 1);
    EXPECT_EQ(decoder.decodeMono(longer.data(), written + 4, out.data()), -1);
    // One that claims fewer: the codes run past it.
    std::vector<uint32_t> shorter = words;
    shorter[0] = (shorter[0] & ~0x1FFu) | uint32_t(written - 3);
    EXPECT_EQ(decoder.decodeMono(shorter.data(), written, out.data()), -1);

    // Garbage never reads past the words it is given (the sanitizers watch).
    uint32_t state = 77;
    for (int32_t trial = 0; trial < 3000; ++trial) {
        const int32_t count = 1 + int32_t(dsp::lcgStep(state) % 600);
        std::vector<uint32_t> garbage(size_t(count), 0u);
        for (uint32_t& w : garbage)
            w = state = dsp::lcgStep(state);
        const int32_t used = decoder.decodeMono(garbage.data(), count, out.data());
        EXPECT_TRUE(used == -1 || (used >= 1 && used <= count)) << trial;
        Block l(kCodecBlockSamples), r(kCodecBlockSamples);
        const int32_t pair = decoder.decodeStereo(garbage.data(), count, l.data(), r.data());
        EXPECT_TRUE(pair == -1 || (pair >= 2 && pair <= count)) << trial;
    }
}

// A container as the engines' callers write it: channels, samples per
// channel, level, then the blocks (the last padded with zeros).
std::vector<uint32_t> makeStream(const std::vector<float>& left, const std::vector<float>& right,
                                 bool mono)
{
    const int32_t frames = int32_t(left.size());
    std::vector<uint32_t> stream = {mono ? 1u : 2u, uint32_t(frames), 0x3F800000u};  // level 1.0
    StereoBlockEncoder encoder;
    encoder.setEffort(3);
    std::vector<uint32_t> words(2 * dsp::kCodecMaxBlockWords);
    for (int32_t start = 0; start < frames; start += kCodecBlockSamples) {
        Block l(kCodecBlockSamples, 0), r(kCodecBlockSamples, 0);
        for (int32_t n = 0; n < kCodecBlockSamples && start + n < frames; ++n) {
            l[size_t(n)] = int32_t(left[size_t(start + n)] * dsp::kCodecSampleScale);
            r[size_t(n)] = int32_t(right[size_t(start + n)] * dsp::kCodecSampleScale);
        }
        const int32_t written = mono ? encoder.encodeMono(words.data(), l.data())
                                     : encoder.encodeStereo(words.data(), l.data(), r.data());
        stream.insert(stream.end(), words.begin(), words.begin() + written);
    }
    return stream;
}

TEST(BlockCodecTest, StreamsDecodeToTheirSamplesAtTwoToTheMinus20)
{
    std::vector<float> left(1300), right(1300);
    for (size_t n = 0; n < left.size(); ++n) {
        left[n] = float(0.9 * std::sin(0.01 * double(n)));
        right[n] = float(0.5 * std::cos(0.023 * double(n)));
    }
    for (bool mono : {true, false}) {
        const std::vector<uint32_t> stream = makeStream(left, right, mono);
        std::vector<float> l(1400, 9.0f), r(1400, 9.0f);
        const int32_t words = int32_t(stream.size());
        ASSERT_EQ(dsp::decodeStream(l.data(), r.data(), 1400, stream.data(), words), 1300);
        for (size_t n = 0; n < 1300; ++n) {
            const double lExpected = std::trunc(double(left[n]) * 1048576.0) / 1048576.0;
            const double rExpected = std::trunc(double(right[n]) * 1048576.0) / 1048576.0;
            if (mono) {
                EXPECT_EQ(l[n], float(lExpected)) << n;
                EXPECT_EQ(r[n], l[n]) << n;
            } else {
                // Left may come back one step (2^−20) low.
                EXPECT_NEAR(l[n], lExpected, 1.0 / 1048576.0 + 1e-12) << n;
                EXPECT_EQ(r[n], float(rExpected)) << n;
            }
        }
        EXPECT_EQ(l[1300], 9.0f);  // nothing written past the samples

        // Cut short: refused, the missing samples are zeros.
        const int32_t cut = int32_t(stream.size()) - 5;
        EXPECT_EQ(dsp::decodeStream(l.data(), r.data(), 1400, stream.data(), cut), -1);
        EXPECT_EQ(l[1299], 0.0f);
        EXPECT_EQ(r[1299], 0.0f);
        // Too long for the caller's arrays: refused before writing.
        std::vector<float> small(100, 3.0f), small2(100, 3.0f);
        EXPECT_EQ(dsp::decodeStream(small.data(), small2.data(), 100, stream.data(),
                                    int32_t(stream.size())),
                  -1);
        EXPECT_EQ(small[0], 3.0f);
    }
    const uint32_t empty[3] = {1, 0, 0x3F800000u};
    std::vector<float> l(4, 2.0f), r(4, 2.0f);
    EXPECT_EQ(dsp::decodeStream(l.data(), r.data(), 4, empty, 3), 0);
    EXPECT_EQ(l[0], 2.0f);
}

}  // namespace
