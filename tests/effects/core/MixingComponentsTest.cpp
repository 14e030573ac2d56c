/*
 * Tests the parts that split a signal into paths A and B, mix the paths again and hold levels.
 * Settings glide to their targets, so the helpers run many blocks of 16 samples and measure only
 * near the end. The mixer and the splitter work in place: the mixer leaves its output in A, and
 * the splitter takes its input from B and then fills both. Buffers therefore have to be refilled
 * before each block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/core/CrossoverSplitter.h"
#include "effects/core/LevelEngines.h"
#include "effects/core/PathMixer.h"
#include "tests/effects/core/RackTestSupport.h"

namespace {

using racktest::kRoot2;

// Runs `blocks` blocks of constant A and B through the mixer; answers the last
// output pair.
std::pair<float, float> mixConstant(PathMixer& mixer, float a0, float a1, float b0, float b1,
                                    int blocks = 400)
{
    // The inputs are written anew for every block because process replaces A with the mix;
    // otherwise the output would be fed back in.
    dsp::SignalBuffer a[2], b[2];
    for (int i = 0; i < blocks; ++i) {
        for (int k = 0; k < 16; ++k) {
            a[0][k] = a0;
            a[1][k] = a1;
            b[0][k] = b0;
            b[1][k] = b1;
        }
        mixer.process(a, b);
    }
    // By default this is sample 6400, late enough for the gains to have settled within the
    // tolerances used below.
    return {a[0][15], a[1][15]};
}

TEST(PathMixerTest, CrossfadeEndsSelectOnePath)
{
    // The default master factor 0.5 passes a path at full width with unit
    // gain.
    auto mixer = std::make_unique<PathMixer>();
    mixer->setSampleRate(48000.0f, 2, 2, 2);
    mixer->setParameter(4, 0.0f, 0);  // x = 0: only A
    // B is far louder than A, so even a small leak from the path that is turned off would break
    // the tolerance.
    auto [l, r] = mixConstant(*mixer, 0.3f, 0.7f, 5.0f, 5.0f);
    EXPECT_NEAR(l, 0.3f, 1e-4f);
    EXPECT_NEAR(r, 0.7f, 1e-4f);
    mixer->setParameter(4, 100.0f, 0);  // x = 1: only B
    // The setting changes on a running mixer, so this also covers the glide from one end to the
    // other.
    std::tie(l, r) = mixConstant(*mixer, 0.3f, 0.7f, 0.2f, 0.4f);
    EXPECT_NEAR(l, 0.2f, 1e-4f);
    EXPECT_NEAR(r, 0.4f, 1e-4f);
}

TEST(PathMixerTest, HardLeftPanOfAMonoInput)
{
    auto mixer = std::make_unique<PathMixer>();
    mixer->setParameter(4, 0.0f, 0);
    mixer->setParameter(1, -50.0f, 0);  // pan 0
    mixer->setParameter(0, -6.0f, 0);
    const float level = std::pow(10.0f, -6.0f * 0.05f);
    // With x = 0 the expected left value is 2 · 0.5 · 0.5012 · 1.4142 = 0.7088, and the right side
    // gets nothing.
    const auto [l, r] = mixConstant(*mixer, 1.0f, 0.0f, 0.0f, 0.0f);
    // 2·h·level·√2·(1 − x), h = 0.5.
    EXPECT_NEAR(l, 2.0f * 0.5f * level * kRoot2, 1e-4f);
    EXPECT_NEAR(r, 0.0f, 1e-6f);
}

TEST(PathMixerTest, WidthKeepsSumsOrSwaps)
{
    struct Case
    {
        float width;  // percent
        float left, right;
    };
    // Width scales the difference between the channels around their mean. For 0.2 and 0.6 the mean
    // is 0.4 and the half difference 0.2, so 100 keeps the pair, 0 gives 0.4 on both sides and
    // −100 swaps them.
    for (const Case& c : {Case{100.0f, 0.2f, 0.6f}, Case{0.0f, 0.4f, 0.4f}, Case{-100.0f, 0.6f, 0.2f}}) {
        auto mixer = std::make_unique<PathMixer>();
        mixer->setSampleRate(44100.0f, 2, 1, 2);
        mixer->setParameter(4, 0.0f, 0);
        mixer->setParameter(5, c.width, 0);
        const auto [l, r] = mixConstant(*mixer, 0.2f, 0.6f, 0.0f, 0.0f);
        EXPECT_NEAR(l, c.left, 1e-4f) << c.width;
        EXPECT_NEAR(r, c.right, 1e-4f) << c.width;
    }
}

TEST(PathMixerTest, PolarityAndDelay)
{
    auto mixer = std::make_unique<PathMixer>();
    mixer->setSampleRate(44100.0f, 1, 1, 1);
    mixer->setParameter(4, 0.0f, 0);
    mixer->setParameter(7, 1.0f, 0);  // A inverted
    EXPECT_NEAR(mixConstant(*mixer, 0.5f, 0.0f, 0.0f, 0.0f).first, -0.5f, 1e-4f);
    mixer->setUnityMix(true);  // every gain doubled
    EXPECT_NEAR(mixConstant(*mixer, 0.5f, 0.0f, 0.0f, 0.0f).first, -1.0f, 1e-4f);
    mixer->setUnityMix(false);

    // "DelayA" by position: 0 and tiny values mean no delay.
    EXPECT_EQ(mixer->setParameterNormalized(9, 0.0f, 0), 0.0f);
    // This position stands for 10 microseconds, less than half a sample at 44100 Hz, and the
    // returned time is 0.
    EXPECT_EQ(mixer->setParameterNormalized(9, 0.00001f / 0.00227f, 0), 0.0f);
    EXPECT_EQ(mixer->delaySamples[0], 0);
    const float seconds = mixer->setParameterNormalized(9, 1.0f, 0);
    EXPECT_NEAR(seconds, 0.00227f, 1e-7f);
    // The sample count is truncated: 0.00227 · 44100 = 100.107 becomes 100.
    EXPECT_EQ(mixer->delaySamples[0], int32_t(0.00227 * 44100.0));  // 100
    mixer->setParameter(7, 0.0f, 0);
    mixConstant(*mixer, 0.0f, 0.0f, 0.0f, 0.0f);  // the polarity ramp settles
    // Clears the audio history but must keep the settings, since the impulse below still has to
    // arrive 100 samples late at full gain.
    mixer->reset();
    dsp::SignalBuffer a[2], b[2];
    std::vector<float> out;
    // Ten blocks give 160 samples, enough to hold the delayed impulse, which lands in block 6 at
    // sample 4 (6 · 16 + 4 = 100).
    for (int blk = 0; blk < 10; ++blk) {
        for (int k = 0; k < 16; ++k)
            a[0][k] = blk == 0 && k == 0 ? 1.0f : 0.0f;
        mixer->process(a, b);
        for (int k = 0; k < 16; ++k)
            out.push_back(a[0][k]);
    }
    for (int n = 0; n < int(out.size()); ++n)
        EXPECT_NEAR(out[n], n == 100 ? 1.0f : 0.0f, 1e-6f) << n;
    // An index the mixer doesn't accept is answered with −1.
    EXPECT_EQ(mixer->setParameter(11, 0.0f, 0), -1.0f);
}

// Sums the two paths of the splitter for a signal; answers the largest
// deviation from the input and the energies of A and B.
struct SplitResult
{
    // Energies are sums of squares over the measured blocks, so they suit ratios between A and B,
    // not absolute levels.
    double maxDeviation = 0.0, energyA = 0.0, energyB = 0.0;
};

SplitResult split(CrossoverSplitter& splitter, float frequency, int blocks = 300)
{
    SplitResult result;
    dsp::SignalBuffer a[2], b[2];
    for (int blk = 0; blk < blocks; ++blk) {
        // Keeps the input, because process overwrites B and the deviation is computed afterwards.
        float x[16];
        for (int k = 0; k < 16; ++k) {
            // The sample index runs on across blocks, so the sine has no jumps at block borders
            // that would spread energy into other frequencies.
            x[k] = std::sin(2.0f * 3.14159265f * frequency * float(16 * blk + k) / 44100.0f);
            b[0][k] = x[k];
            b[1][k] = x[k];
        }
        splitter.process(a, b);
        // The first half only lets the filters and gains settle. With 300 blocks, the last 150 are
        // measured, on channel 0.
        if (blk < blocks / 2)
            continue;
        for (int k = 0; k < 16; ++k) {
            result.maxDeviation = std::max(result.maxDeviation, std::fabs(double(a[0][k] + b[0][k] - x[k])));
            result.energyA += double(a[0][k]) * a[0][k];
            result.energyB += double(b[0][k]) * b[0][k];
        }
    }
    return result;
}

TEST(CrossoverSplitterTest, BandPlusRestIsTheInput)
{
    CrossoverSplitter splitter;
    splitter.setParameter(3, 2.0f, 0);
    splitter.setParameter(1, 1000.0f, 0);
    splitter.setParameter(2, 0.707f, 0);
    for (float f : {100.0f, 1000.0f, 8000.0f}) {
        // Removes the filter state left by the previous tone, so each frequency starts alike.
        splitter.reset();
        EXPECT_LT(split(splitter, f).maxDeviation, 1e-4) << f;
    }
}

TEST(CrossoverSplitterTest, LowAndHighSplitAtTheCrossover)
{
    CrossoverSplitter splitter;
    splitter.setParameter(3, 1.0f, 0);
    splitter.setParameter(1, 1000.0f, 0);
    const SplitResult low = split(splitter, 100.0f);
    // The tone is a decade below the crossover, and a factor of 100 in energy means at least 20 dB
    // between the paths.
    EXPECT_GT(low.energyA, 100.0 * low.energyB);
    splitter.reset();
    const SplitResult high = split(splitter, 10000.0f);
    EXPECT_GT(high.energyB, 100.0 * high.energyA);
    // The same 10000 Hz tone that went to B must now come out of A.
    splitter.setParameter(4, 1.0f, 0);  // swap
    splitter.reset();
    const SplitResult swapped = split(splitter, 10000.0f);
    EXPECT_GT(swapped.energyA, 100.0 * swapped.energyB);
}

TEST(CrossoverSplitterTest, BalanceSilencesOnePath)
{
    struct Case
    {
        float balance;
        bool aSilent, bSilent;
    };
    for (const Case& c : {Case{0.0f, false, true}, Case{100.0f, true, false}, Case{50.0f, false, false}}) {
        CrossoverSplitter splitter;
        splitter.setParameter(0, c.balance, 0);
        // Silence is compared with exactly 0, so the gain must have reached zero, not just come
        // close, before measuring starts. That is why this run is longer than the default.
        const SplitResult r = split(splitter, 500.0f, 800);  // the last 400 blocks
        EXPECT_EQ(r.energyA == 0.0, c.aSilent) << c.balance;
        EXPECT_EQ(r.energyB == 0.0, c.bSilent) << c.balance;
    }
}

TEST(LevelEnginesTest, HoldLevelsAndPassAudio)
{
    OutputLevelEngine out;
    EXPECT_EQ(out.getMeterValue(0, nullptr, 0), 1.0f);
    // setParameter takes decibels and returns the position in the range: −48 is the bottom and 6
    // the top. The meter gives the linear gain instead, 10^(6/20) = 1.99526.
    EXPECT_NEAR(out.setParameter(0, -48.0f, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(out.setParameter(0, 6.0f, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(out.getMeterValue(0, nullptr, 0), 1.99526f, 1e-4f);
    // Setting by position is ignored by this engine: it returns 0 and leaves the level alone.
    EXPECT_EQ(out.setParameterNormalized(0, 0.5f, 0), 0.0f);
    EXPECT_NEAR(out.getMeterValue(0, nullptr, 0), 1.99526f, 1e-4f);  // unchanged

    SendReturnEngine sendReturn;
    EXPECT_EQ(sendReturn.getMeterValue(2, nullptr, 0), 1.0f);
    sendReturn.setParameter(0, -6.0f, 0);
    // This value is a percentage, unlike the decibels of index 0, so 25 reads back as 0.25.
    sendReturn.setParameter(2, 25.0f, 0);
    EXPECT_NEAR(sendReturn.getMeterValue(0, nullptr, 0), 0.501187f, 1e-5f);
    EXPECT_EQ(sendReturn.getMeterValue(1, nullptr, 0), 1.0f);
    EXPECT_NEAR(sendReturn.getMeterValue(2, nullptr, 0), 0.25f, 1e-6f);
    EXPECT_EQ(sendReturn.getMeterValue(3, nullptr, 0), 0.0f);
    EXPECT_EQ(sendReturn.setParameter(5, 1.0f, 0), -1.0f);

    sendReturn.setSampleRate(44100.0f, 2, 2);
    dsp::SignalBuffer in[2], result[2];
    in[1][3] = 0.5f;
    sendReturn.process(result, in, 0);
    EXPECT_EQ(result[1][3], 0.5f);
    EngineInfo info;
    // Comparing with a std::string checks the text, not the pointers. The call also fills info,
    // which the next line reads.
    EXPECT_EQ(sendReturn.getParamInfo(info)[1].name, std::string("Return Level"));
    EXPECT_EQ(info.group, 6);
}

}  // namespace
