// The stretched spring-impulse convolver: the impulse it builds at speed 1
// and 2, half rate above 48 kHz, the length limit, rebuilds, and fast reads
// that would pass the end of its store.
#include "effects/dsp/StretchedImpulseConvolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/effects/dsp/DspTestSupport.h"
#include "tests/effects/dsp/NumpyExchange.h"

namespace {

using dsp::StretchedImpulseConvolver;

std::vector<float> springLike(int32_t n)
{
    std::vector<float> h = numpyref::noise(size_t(n), 31);
    for (int32_t i = 0; i < n; ++i)
        h[size_t(i)] *= std::exp(-3.0f * float(i) / float(n));
    return h;
}

float fade(int32_t j, int32_t length)
{
    return 0.5f * (std::cos(float(j) * 3.1415f / float(length / 4)) + 1.0f);
}

// The response to a unit impulse, `count` samples.
std::vector<float> response(StretchedImpulseConvolver& conv, size_t count)
{
    std::vector<float> out(count);
    float in[16] = {1.0f};
    for (size_t pos = 0; pos < count; pos += 16) {
        conv.process(out.data() + pos, in);
        in[0] = 0.0f;
    }
    return out;
}

TEST(StretchedImpulseConvolverTest, SpeedOneAt44kHzUsesTheStoreFadedAtTheEnd)
{
    const std::vector<float> store = springLike(12288);
    StretchedImpulseConvolver conv;
    conv.setImpulse(store.data(), 12288, 1.0f, 8192);
    EXPECT_EQ(conv.length(), 8192);
    EXPECT_FALSE(conv.halfRate());
    const std::vector<float> y = response(conv, 8192);
    // The read starts at the first of the two leading zeros: one sample late.
    EXPECT_NEAR(y[0], 0.0f, 1e-6f);
    for (int32_t i = 1; i < 8192; ++i) {
        float expected = store[size_t(i - 1)];
        if (i >= 6144)
            expected *= fade(i - 6144, 8192);
        ASSERT_NEAR(y[size_t(i)], expected, 2e-5f) << i;
    }
}

TEST(StretchedImpulseConvolverTest, SpeedTwoCompressesTwiceTheStore)
{
    const std::vector<float> store = springLike(12288);
    StretchedImpulseConvolver conv;
    conv.setImpulse(store.data(), 12288, 2.0f, 4096);
    EXPECT_FLOAT_EQ(conv.ratio(), 2.0f);
    const float* h = conv.workingImpulse();
    auto stored = [&](int32_t k) { return k >= 2 && k - 2 < 12288 ? store[size_t(k - 2)] : 0.0f; };
    for (int32_t i = 0; i < 3072; ++i) {
        // The decimating kernel centred on every second stored sample.
        const float expected = 0.24649934f * stored(2 * i) + 0.507f * stored(2 * i + 1)
                               + 0.24649934f * stored(2 * i + 2);
        ASSERT_NEAR(h[i], expected, 1e-6f) << i;
    }
}

TEST(StretchedImpulseConvolverTest, HalfRateAbove48kHz)
{
    const std::vector<float> store = springLike(12288);
    StretchedImpulseConvolver conv;
    conv.setSampleRate(96000.0f);
    conv.setImpulse(store.data(), 12288, 1.0f, 8192);
    EXPECT_TRUE(conv.halfRate());
    EXPECT_FLOAT_EQ(conv.ratio(), 88200.0f / 96000.0f);
    EXPECT_EQ(conv.chain().hostBlock(), 8);
    EXPECT_EQ(conv.chain().blockSize(0), 8);
    const std::vector<float> y = response(conv, 32768);
    double energy = 0.0;
    for (float v : y) {
        ASSERT_TRUE(std::isfinite(v));
        energy += double(v) * v;
    }
    EXPECT_GT(energy, 1.0);
}

// A smooth stored response (a 3 kHz low-pass of 64 taps) passes a 1 kHz tone
// at the same level at every rate, full and half rate: resampled to the
// working rate, each tap stands for 44100 / working rate stored taps.
TEST(StretchedImpulseConvolverTest, TheResponseKeepsItsLevelAtEveryRate)
{
    const std::vector<float> store = dsptest::smoothLowPass44k();
    double reference = 0.0;
    for (float rate : {44100.0f, 32000.0f, 48000.0f, 96000.0f, 192000.0f}) {
        SCOPED_TRACE(rate);
        StretchedImpulseConvolver conv;
        conv.setSampleRate(rate);
        conv.setImpulse(store.data(), int32_t(store.size()), 1.0f, 1024);
        const size_t count = size_t(rate / 4.0f) / 16 * 16;
        double in2 = 0.0, out2 = 0.0;
        float in[16], out[16];
        for (size_t at = 0; at < count; at += 16) {
            for (size_t k = 0; k < 16; ++k)
                in[k] = float(0.5 * std::sin(2.0 * M_PI * 1000.0 * double(at + k) / rate));
            conv.process(out, in);
            if (at < count / 2)
                continue;
            for (size_t k = 0; k < 16; ++k) {
                in2 += double(in[k]) * in[k];
                out2 += double(out[k]) * out[k];
            }
        }
        const double gain = 10.0 * std::log10(out2 / in2);
        if (rate == 44100.0f)
            reference = gain;
        else
            EXPECT_NEAR(gain, reference, 0.05);
    }
}

TEST(StretchedImpulseConvolverTest, LengthsAreLimitedAndRatesRebuildOnlyWhenTheyChange)
{
    const std::vector<float> store = springLike(12288);
    StretchedImpulseConvolver conv;
    conv.setImpulse(store.data(), 12288, 1.0f, 10000);
    EXPECT_EQ(conv.length(), 8192);
    EXPECT_EQ(conv.chain().partitionCount(), 3);
    EXPECT_EQ(conv.chain().blockSize(2), 256);
    EXPECT_EQ(conv.chain().start(2), 512);
    conv.setImpulse(store.data(), 12288, 1.5f, 8192);
    const float ratio = conv.ratio();
    conv.setSampleRate(44100.5f);  // within 1 Hz: nothing rebuilt
    EXPECT_EQ(conv.ratio(), ratio);
    EXPECT_EQ(conv.sampleRate(), 44100.0f);
}

// A very fast read would run past the store: the impulse ends in silence.
TEST(StretchedImpulseConvolverTest, FastReadsStopAtTheEndOfTheStore)
{
    const std::vector<float> store(16800, 0.25f);
    StretchedImpulseConvolver conv;
    conv.setSampleRate(11025.0f);
    conv.setImpulse(store.data(), 16800, 4.0f, 8192);  // ratio 16: 131,072 stored samples wanted
    EXPECT_FLOAT_EQ(conv.ratio(), 16.0f);
    const float* h = conv.workingImpulse();
    const int32_t made = (16802 - 5) / 16;
    // At 11025 Hz each tap stands for four taps of the store.
    EXPECT_NEAR(h[made / 2], 0.25f * 4.0f, 4e-6f);
    for (int32_t i = made; i < 8192; ++i)
        ASSERT_EQ(h[i], 0.0f) << i;
}

}  // namespace
