#include "tests/effects/dsp/DspTestSupport.h"
#include "effects/dsp/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using dsptest::kPi;

// The readings of a whole signal, in the stream's time (the detector's delay
// taken off).
std::vector<float> readings(const std::vector<float>& x)
{
    dsp::TruePeakDetector detector;
    std::vector<float> out(x.size() + 32, 0.0f);
    std::vector<float> padded = x;
    padded.resize(out.size(), 0.0f);
    for (size_t at = 0; at + 16 <= padded.size(); at += 16)
        detector.process(out.data() + at, padded.data() + at);
    return std::vector<float>(out.begin() + dsp::TruePeakDetector::kDelay,
                              out.begin() + dsp::TruePeakDetector::kDelay + long(x.size()));
}

// Sines whose samples all miss their crests: the reading is the tone's value
// on a grid four times finer than its samples (what a 4x reading can see: at
// most 0.45 dB under the crest at 0.4 cycles per sample), where the samples
// alone fall short by up to 3 dB near a quarter of the rate.
TEST(TruePeakDetectorTest, FindsATonesCrestBetweenItsSamples)
{
    struct Case
    {
        double cyclesPerSample;
        double phase;
    };
    for (const Case c : {Case{0.25, kPi / 4}, Case{0.2, 0.3}, Case{0.4, 1.1}, Case{0.05, 0.5}}) {
        std::vector<float> x(4096);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = float(0.5 * std::sin(2.0 * kPi * c.cyclesPerSample * double(n) + c.phase));
        const std::vector<float> r = readings(x);
        float samplePeak = 0.0f, reading = 0.0f;
        double grid = 0.0;
        for (size_t n = 1000; n < 3000; ++n) {
            samplePeak = std::max(samplePeak, std::fabs(x[n]));
            reading = std::max(reading, r[n]);
            for (int j = 0; j < 4; ++j)
                grid = std::max(grid, std::fabs(0.5 * std::sin(2.0 * kPi * c.cyclesPerSample * (double(n) + j / 4.0) + c.phase)));
        }
        SCOPED_TRACE(c.cyclesPerSample);
        EXPECT_NEAR(20.0 * std::log10(reading / grid), 0.0, 0.01);
        EXPECT_GT(20.0 * std::log10(reading / 0.5), -0.45);
        EXPECT_GE(reading, samplePeak);
    }
}

// A lone sample reads as itself at its own time and no earlier than the
// interpolation reaches; a constant reads as itself.
TEST(TruePeakDetectorTest, ReadsEachSampleAtItsTime)
{
    std::vector<float> x(256, 0.0f);
    x[100] = -0.75f;
    const std::vector<float> r = readings(x);
    EXPECT_FLOAT_EQ(r[100], 0.75f);
    for (size_t n = 0; n + dsp::TruePeakDetector::kHalfTaps < 100; ++n)
        EXPECT_EQ(r[n], 0.0f) << n;
    const std::vector<float> constant = readings(std::vector<float>(256, 0.25f));
    for (size_t n = 40; n < 200; ++n)
        EXPECT_NEAR(constant[n], 0.25f, 1e-6f) << n;
}

}  // namespace
