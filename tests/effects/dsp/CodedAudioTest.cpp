// The coded audio streams of impulse responses and samples: header, blocks,
// fixed point, the writers' resampling and level, and refused streams.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "effects/dsp/BlockCodec.h"
#include "effects/dsp/CodedAudio.h"

namespace {

constexpr double kStep = 1.0 / 1048576.0;  // 2^-20

std::vector<float> uniformNoise(int32_t n, uint32_t seed, float amplitude = 0.5f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-amplitude, amplitude);
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x)
        v = u(random);
    return x;
}

// The stream of a writer, cut to the words written.
std::vector<uint32_t> encodeSample(const std::vector<float>& left, const std::vector<float>& right, int32_t channels)
{
    const int32_t frames = int32_t(left.size());
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(channels, frames)));
    const int32_t used = dsp::encodeCodedSample(words.data(), left.data(), right.data(), 44100.0f, channels, frames);
    words.resize(size_t(used));
    return words;
}

double fixedPoint(float x)
{
    return std::trunc(double(x) * 1048576.0) * kStep;
}

}  // namespace

TEST(CodedAudio, MonoRoundTripIsTheTruncatedFixedPointAndFillsBothChannels)
{
    const std::vector<float> x = uniformNoise(513, 1);
    const std::vector<uint32_t> words = encodeSample(x, x, 1);
    ASSERT_GE(words.size(), 5u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(int32_t(words[1]), 513);
    EXPECT_EQ(int32_t(words[2]), 44100);
    // 513 frames are two blocks: decoding the first alone runs out of words.
    std::vector<float> left(600, 7.0f), right(600, 7.0f);
    ASSERT_EQ(dsp::decodeCodedAudio(left.data(), right.data(), 600, words.data(), int32_t(words.size())), 513);
    for (int32_t n = 0; n < 513; ++n) {
        ASSERT_EQ(double(left[n]), fixedPoint(x[n])) << n;
        ASSERT_EQ(left[n], right[n]) << n;
    }
    EXPECT_EQ(left[513], 7.0f);  // the second block's 511 padding frames are not written
    EXPECT_EQ(right[513], 7.0f);
}

TEST(CodedAudio, StereoIsExactButForLeftOneStepLowWhereTheDifferenceIsOdd)
{
    const std::vector<float> l = uniformNoise(1000, 2), r = uniformNoise(1000, 3);
    for (uint32_t channelWord : {2u, 7u}) {
        std::vector<uint32_t> words = encodeSample(l, r, 2);
        words[0] = channelWord;  // any value but 1 is two channels
        std::vector<float> left(1000), right(1000);
        ASSERT_EQ(dsp::decodeCodedAudio(left.data(), right.data(), 1000, words.data(), int32_t(words.size())), 1000);
        int32_t odd = 0;
        for (int32_t n = 0; n < 1000; ++n) {
            const int64_t L = int64_t(std::trunc(double(l[n]) * 1048576.0));
            const int64_t R = int64_t(std::trunc(double(r[n]) * 1048576.0));
            const bool isOdd = ((L - R) & 1) != 0;
            odd += isOdd ? 1 : 0;
            ASSERT_EQ(double(right[n]), double(R) * kStep) << n;
            ASSERT_EQ(double(left[n]), double(L - (isOdd ? 1 : 0)) * kStep) << n;
        }
        EXPECT_GT(odd, 300);  // the case occurs, about half the time
    }
}

TEST(CodedAudio, ImpulseWriterResamplesTo44100AndStoresItsLevel)
{
    // 48000 frames at 48 kHz: m = 44100 − 4.
    const std::vector<float> x = uniformNoise(48000, 4, 0.01f);
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(1, 48000)));
    const int32_t used = dsp::encodeCodedImpulse(words.data(), x.data(), nullptr, 48000.0f, 1, 48000);
    EXPECT_EQ(int32_t(words[1]), 44096);
    std::vector<float> left(44096), right(44096);
    ASSERT_EQ(dsp::decodeCodedAudio(left.data(), right.data(), 44096, words.data(), used), 44096);
    double energy = 0.0;
    for (float v : left)
        energy += double(v) * v;
    // The level is the resampled energy, before the fixed point (a 0.01 noise
    // has about 1.2).
    EXPECT_NEAR(std::bit_cast<float>(words[2]), std::sqrt(energy), 1e-3);
    EXPECT_GT(std::bit_cast<float>(words[2]), 1.0f);

    // At 44100 Hz nothing is resampled; a silent impulse stores level 1.0.
    const std::vector<float> silence(1000, 0.0f);
    dsp::encodeCodedImpulse(words.data(), silence.data(), silence.data(), 44100.0f, 2, 1000);
    EXPECT_EQ(int32_t(words[1]), 1000);
    EXPECT_EQ(std::bit_cast<float>(words[2]), 1.0f);
    // No frames: the header alone.
    EXPECT_EQ(dsp::encodeCodedImpulse(words.data(), silence.data(), nullptr, 44100.0f, 1, 0), 3);
}

TEST(CodedAudio, MalformedStreamsAreRefusedWithoutReadingPastThemOrWritingTheArrays)
{
    const std::vector<float> x = uniformNoise(1100, 5);
    const std::vector<uint32_t> good = encodeSample(x, x, 2);
    struct Case
    {
        const char* what;
        std::vector<uint32_t> words;
        int32_t capacity;
    };
    auto withFrames = [&](uint32_t frames) {
        std::vector<uint32_t> w = good;
        w[1] = frames;
        return w;
    };
    auto cut = [&](size_t n) { return std::vector<uint32_t>(good.begin(), good.begin() + long(n)); };
    const Case cases[] = {
        {"two words", cut(2), 2000},
        {"no words", {}, 2000},
        {"negative frames", withFrames(uint32_t(-5)), 2000},
        {"no frames", withFrames(0), 2000},
        {"huge frames", withFrames(0x7fffffffu), 2000},
        {"frames above the engines' limit", withFrames(65537), 70000},
        {"frames above the capacity", good, 1000},
        {"header only", cut(3), 2000},
        {"last block cut short", cut(good.size() - 1), 2000},
        {"blocks missing", cut(good.size() / 2), 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly as long as the stream: AddressSanitizer sees any read past it.
        std::vector<uint32_t> words = c.words;
        words.shrink_to_fit();
        std::vector<float> left(size_t(c.capacity), 7.0f), right(size_t(c.capacity), 7.0f);
        const uint32_t* data = words.empty() ? nullptr : words.data();
        EXPECT_EQ(dsp::decodeCodedAudio(left.data(), right.data(), c.capacity, data, int32_t(words.size())), -1);
        if (c.words.size() < 3 || int32_t(c.words[1]) <= 0 || int32_t(c.words[1]) > c.capacity) {
            EXPECT_EQ(left[0], 7.0f);  // refused from the header: nothing written
        }
    }
    // A frame count the engines take passes the header check.
    EXPECT_EQ(dsp::codedAudioFrames(good.data(), int32_t(good.size()), dsp::kMaxCodedImpulseFrames), 1100);
    EXPECT_EQ(dsp::codedAudioFrames(good.data(), 6, dsp::kMaxCodedImpulseFrames), -1);  // 3 blocks need 9 words
}
