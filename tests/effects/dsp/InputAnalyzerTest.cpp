// The input pitch analyser: its lags and ring as the rack sets it up,
// synthetic tones across the range at both decimations, silence, the
// alternation of evaluating and updating calls, and clipping.
#include "effects/dsp/InputAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsp::InputAnalyzer;
using dsp::SignalBuffer;

// Feeds `blocks` blocks of a waveform; answers the last estimate.
template <class Wave>
float feedAnalyzer(InputAnalyzer& analyzer, float rate, int blocks, Wave wave, int64_t& n)
{
    float result = -1.0f;
    SignalBuffer block;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i, ++n)
            block[i] = wave(static_cast<double>(n) / rate);
        result = analyzer.process(block);
    }
    return result;
}

TEST(InputAnalyzerTest, RackSetupBuildsItsLagsAndRing)
{
    InputAnalyzer analyzer;
    ASSERT_TRUE(analyzer.setup(44100.0f, 4, 25.0f, 0.4f));
    EXPECT_FLOAT_EQ(analyzer.decimatedRate(), 11025.0f);
    EXPECT_FLOAT_EQ(analyzer.threshold(), 0.2f);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(analyzer.lag(k), k + 3) << k;
    const int count = analyzer.lagCount();
    EXPECT_EQ(analyzer.lag(count - 2), 441);  // 11025 Hz / 25 Hz
    EXPECT_EQ(analyzer.lag(count - 1), 2 * 441 - analyzer.lag(count - 3));
    for (int k = 1; k < count; ++k)
        EXPECT_GT(analyzer.lag(k), analyzer.lag(k - 1)) << k;
    EXPECT_EQ(analyzer.ringSize(), 2048);
    EXPECT_GT(count, 110);
    EXPECT_LT(count, 150);
    ASSERT_TRUE(analyzer.setup(192000.0f, 8, 25.0f, 0.4f));
    EXPECT_LT(analyzer.lagCount(), 150);
}

TEST(InputAnalyzerTest, SilenceGivesNoEstimate)
{
    InputAnalyzer analyzer;
    analyzer.setup(44100.0f, 4, 25.0f, 0.4f);
    int64_t n = 0;
    EXPECT_EQ(feedAnalyzer(analyzer, 44100.0f, 600, [](double) { return 0.0f; }, n), -1.0f);
    // A faint tone whose sums stay below the floor reads nothing either.
    EXPECT_EQ(feedAnalyzer(analyzer, 44100.0f, 600,
                   [](double t) { return 0.0005f * static_cast<float>(std::sin(2 * M_PI * 220 * t)); }, n),
              -1.0f);
}

TEST(InputAnalyzerTest, SyntheticTonesAreFound)
{
    const struct { float rate; int decimation; float hz; } table[] = {
        {44100.0f, 4, 55.0f},  {44100.0f, 4, 110.0f}, {44100.0f, 4, 220.0f}, {44100.0f, 4, 440.0f},
        {44100.0f, 4, 880.0f}, {48000.0f, 4, 196.0f}, {96000.0f, 8, 82.41f}, {96000.0f, 8, 329.6f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.hz);
        SCOPED_TRACE(row.rate);
        InputAnalyzer analyzer;
        analyzer.setup(row.rate, row.decimation, 25.0f, 0.4f);
        int64_t n = 0;
        // A tone with harmonics, as a plucked string gives.
        auto tone = [&](double t) {
            const double w = 2 * M_PI * row.hz * t;
            return static_cast<float>(0.5 * std::sin(w) + 0.25 * std::sin(2 * w) + 0.12 * std::sin(3 * w));
        };
        const float hz = feedAnalyzer(analyzer, row.rate, static_cast<int>(row.rate / 16 * 0.3), tone, n);
        EXPECT_NEAR(hz, row.hz, row.hz * 0.01f);
    }
}

TEST(InputAnalyzerTest, CleanSineAt220HzAfterTheRingHasFilled)
{
    InputAnalyzer analyzer;
    analyzer.setup(44100.0f, 4, 25.0f, 0.4f);
    int64_t n = 0;
    auto sine = [](double t) { return 0.7f * static_cast<float>(std::sin(2 * M_PI * 220 * t)); };
    // 2·Lmax − 1 decimated samples fill the window: about 3,600 input samples.
    const int fill = (2 * analyzer.lag(analyzer.lagCount() - 1) - 1) * 4 / 16 + 2;
    const float hz = feedAnalyzer(analyzer, 44100.0f, fill, sine, n);
    EXPECT_NEAR(hz, 220.0f, 1.0f);
    // The estimate of an evaluating call is repeated by the updating call.
    SignalBuffer block;
    for (int i = 0; i < 16; ++i, ++n)
        block[i] = sine(static_cast<double>(n) / 44100.0);
    const float first = analyzer.process(block);
    for (int i = 0; i < 16; ++i, ++n)
        block[i] = sine(static_cast<double>(n) / 44100.0);
    const float second = analyzer.process(block);
    for (int i = 0; i < 16; ++i, ++n)
        block[i] = sine(static_cast<double>(n) / 44100.0);
    const float third = analyzer.process(block);
    EXPECT_TRUE(first == second || second == third) << first << ' ' << second << ' ' << third;
}

TEST(InputAnalyzerTest, InputBeyondFullScaleIsClipped)
{
    InputAnalyzer analyzer;
    analyzer.setup(44100.0f, 4, 25.0f, 0.4f);
    int64_t n = 0;
    const float hz = feedAnalyzer(analyzer, 44100.0f, 600,
                          [](double t) { return 40.0f * static_cast<float>(std::sin(2 * M_PI * 147 * t)); }, n);
    EXPECT_NEAR(hz, 147.0f, 1.5f);
    // Non-numbers count as silence in the ring.
    const float none = feedAnalyzer(analyzer, 44100.0f, 600, [](double) { return NAN; }, n);
    EXPECT_EQ(none, -1.0f);
}

TEST(InputAnalyzerTest, ResetForgetsTheTone)
{
    InputAnalyzer analyzer;
    analyzer.setup(44100.0f, 4, 25.0f, 0.4f);
    int64_t n = 0;
    feedAnalyzer(analyzer, 44100.0f, 400, [](double t) { return 0.5f * static_cast<float>(std::sin(2 * M_PI * 300 * t)); }, n);
    analyzer.reset();
    SignalBuffer silent;
    EXPECT_EQ(analyzer.process(silent), -1.0f);
    EXPECT_EQ(analyzer.process(silent), -1.0f);
}

}  // namespace
