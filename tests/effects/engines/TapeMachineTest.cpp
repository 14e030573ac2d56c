// The tape machine (403): the playback band limits and dip per speed, hiss
// and hum, the record level's lift of the playback gain, wow and flutter, and
// the 4x latency.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/tape/TapeMachineEngine.h"

namespace tape_machine_test {

namespace {

using Row = TapeMachineEngine::Row;
// Drives the tape machine with impulses, silence and sines and checks what comes out against its
// own filter sections and closed formulas. Frequency responses and hum levels are measured by a
// Python script from float files the tests write, and then compared with the product of the
// sections' magnitudes. Settings glide, so most measurements first run the engine for many blocks.
// Checks that need no Python are placed before the skip where a test has both.
constexpr float kRate = 44100.0f;

// The same script answers the response and the hum requests.
std::string script()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/tape_console_reference.py";
}

// Gives a fresh, prepared engine with default settings, so filter state and gains from one case
// cannot leak into the next. The caller owns it.
std::unique_ptr<TapeMachineEngine> makeTape(int32_t channels)
{
    auto engine = std::make_unique<TapeMachineEngine>();
    enginetest::prepare(*engine, kRate, channels);
    return engine;
}

// Resets the engine, feeds one impulse and returns the first output channel divided by the
// amplitude, so the result is a response of unit scale at whatever level the tape was driven. The
// length rounds up to whole blocks: 16 samples run one block, 256 run sixteen. Parameters set
// beforehand must survive the reset.
std::vector<float> impulseResponse(TapeMachineEngine& engine, float amplitude, int32_t samples)
{
    engine.reset();
    std::vector<float> y;
    dsp::SignalBuffer in[2], out[2];
    for (int32_t b = 0; b * dsp::kBlockSize < samples; ++b) {
        // Cleared for each block, or the impulse of the first one would repeat every 16 samples.
        in[0].clear();
        if (b == 0)
            in[0][0] = amplitude;
        engine.process(out, in, 0);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y.push_back(out[0][n] / amplitude);
    }
    return y;
}

}  // namespace

TEST(TapeMachine, SmallSignalsShowTheSpeedsBandLimitsAndTheLowMidDip)
{
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    struct Case
    {
        int32_t speed;
        float lowPassHz, highPassHz;
    };
    // Per speed, the -3 dB corners of the playback low-pass and high-pass.
    const Case cases[] = {{0, 17500.0f, 24.0f}, {1, 9500.0f, 19.0f}, {2, 22000.0f, 36.0f}};
    testsupport::TempDir dir;
    std::string requests;
    for (const Case& c : cases) {
        auto engine = makeTape(1);
        engine->setParameter(Row::kTapeSpeed, float(c.speed), 0);
        for (int b = 0; b < 1000; ++b)
            impulseResponse(*engine, 1e-4f, 16);  // the gains arrive
        const std::string file = dir.file("h" + std::to_string(c.speed) + ".f32");
        // The level of 1e-4 keeps the saturation linear. 131072 samples are about 3 s, long enough
        // for the 19 Hz high-pass to ring out and for a spacing of 0.34 Hz between frequency bins.
        ASSERT_TRUE(enginetest::writeFloat32(file, {impulseResponse(*engine, 1e-4f, 1 << 17)}));
        // The answers come back in the order asked: 1000 Hz, the high-pass corner, the low-pass
        // corner, 340 Hz, 5000 Hz. The loop below relies on that order.
        requests += "response h" + std::to_string(c.speed) + " " + file + " 44100 1000 " +
                    testsupport::referenceNumber(c.highPassHz) + " " + testsupport::referenceNumber(c.lowPassHz) +
                    " 340 5000\n";
    }
    const auto answers = testsupport::runPythonReference(script(), requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    // Record 0 dB: e = 1.162 drives the playback gain up by 7 % of 0.162.
    const double gainDb = 20.0 * std::log10(1.162 * (1.0 + 0.07 * 0.162));
    // Slots 1 and 2 are zero because the corners differ per speed and are filled in from the case.
    const float freqs[5] = {1000.0f, 0.0f, 0.0f, 340.0f, 5000.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        const auto& h = answers.at("h" + std::to_string(c.speed));
        ASSERT_EQ(h.size(), 5u);
        // No block is processed on this engine: setting the speed already updates the section
        // coefficients that magnitudeAt reads.
        auto engine = makeTape(1);
        engine->setParameter(Row::kTapeSpeed, float(c.speed), 0);
        // The measured response is the playback sections' alone: the emphasis
        // pair cancels and the saturation is linear for small signals.
        for (int i = 0; i < 5; ++i) {
            const float f = i == 1 ? c.highPassHz : i == 2 ? c.lowPassHz : freqs[i];
            const double sections = 20.0 * std::log10(engine->playbackLowPass(0).magnitudeAt(f) *
                                                       engine->playbackHighPass(0).magnitudeAt(f) *
                                                       engine->lowMidDip(0).magnitudeAt(f));
            EXPECT_NEAR(h[size_t(i)] - gainDb, sections, 0.02) << f;
        }
        EXPECT_NEAR(20.0 * std::log10(engine->playbackHighPass(0).magnitudeAt(c.highPassHz)), -3.01, 0.02);
        // At speed 2 the corner of 22 kHz lies just 50 Hz below half the sample rate, where a
        // digital low-pass can hardly follow the analog curve, hence the wider tolerance.
        EXPECT_NEAR(20.0 * std::log10(engine->playbackLowPass(0).magnitudeAt(c.lowPassHz)), -3.01,
                    c.lowPassHz > 20000.0f ? 1.5 : 0.5);  // the matched design near its corner
        EXPECT_NEAR(20.0 * std::log10(engine->lowMidDip(0).magnitudeAt(340.0f)), -1.4, 0.01);
    }
}

TEST(TapeMachine, NoiseLevelBringsHissAndAHumOfOppositePolarity)
{
    // At or below 0.01 nothing is added: silence stays exact.
    auto quiet = makeTape(2);
    // Tests the limit value itself, which still counts as off.
    quiet->setParameter(Row::kNoiseLevel, 0.01f, 0);
    EXPECT_FALSE(quiet->noiseOn());
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 500; ++b) {
        quiet->process(out, in, 0);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                ASSERT_EQ(out[c][n], 0.0f);
    }
    if (!testsupport::havePythonModules("numpy scipy.signal"))
        GTEST_SKIP() << "numpy or scipy missing";
    auto engine = makeTape(2);
    engine->setParameter(Row::kNoiseLevel, 10.0f, 0);
    std::vector<float> left, right;
    // The input stays silent, so the output is noise alone. The first 2000 blocks, 0.73 s, are
    // dropped and about 21 s are kept; such a long stretch is needed to lift hum lines this weak
    // out of the hiss.
    for (int b = 0; b < 60000; ++b) {
        engine->process(out, in, 0);
        if (b >= 2000) {
            left.insert(left.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
            right.insert(right.end(), out[1].samples(), out[1].samples() + dsp::kBlockSize);
        }
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("l.f32"), {left}));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("r.f32"), {right}));
    const auto answers = testsupport::runPythonReference(
        script(), "hum h " + dir.file("l.f32") + " " + dir.file("r.f32") + " 44100 59.998\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& h = answers.at("h");
    // Four hum harmonics, then the hum left in left + right, then the correlation of the two
    // channels' hiss.
    ASSERT_EQ(h.size(), 6u);
    // Each harmonic's amplitude over what the noise shaping and the playback
    // filters do to it: the hum's own amplitudes times the noise gain.
    double ratios[4];
    for (int k = 0; k < 4; ++k) {
        const float f = 59.998f * float(k + 1);
        const double filters = engine->noiseShaping(0).magnitudeAt(f) * engine->lowMidDip(0).magnitudeAt(f) *
                               engine->playbackHighPass(0).magnitudeAt(f) *
                               engine->playbackLowPass(0).magnitudeAt(f);
        // Dividing by the filters and by the noise gain of 0.0005 recovers the hum's own
        // amplitudes. The fundamental of 0.3 is thus a tone of 1.5e-4 before filtering.
        ratios[k] = h[size_t(k)] / filters / 0.0005;
    }
    const double want[4] = {0.3, 0.0525, 0.021, 0.015};
    EXPECT_NEAR(ratios[0], want[0], 0.03 * want[0]);
    // The weaker harmonics lie closer to the hiss under them.
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(ratios[k], want[k], (k == 1 ? 0.1 : 0.2) * want[k]) << "harmonic " << k + 1;
    EXPECT_LT(h[4], 0.02);              // left + right: the hum cancels
    EXPECT_LT(std::fabs(h[5]), 0.05);   // the hiss of the two channels is independent
}

TEST(TapeMachine, HotRecordLevelsLiftThePlaybackGain)
{
    struct Case
    {
        float recDb;
        double playback;
    };
    // The lift is 7 % of the amount by which the record gain exceeds 1. At +6 dB the gain is 1.162
    // × 1.995 = 2.318, so playback rises to 1.092.
    const double g1 = 1.162 * std::pow(10.0, 6.0 / 20.0);
    // At -1.4 dB the record gain is 1.162 × 0.851 = 0.989, just under 1, so this row pins the
    // point below which nothing is lifted.
    const Case cases[] = {{-6.0f, 1.0}, {-1.4f, 1.0}, {0.0f, 1.0 + 0.07 * 0.162}, {6.0f, 1.0 + 0.07 * (g1 - 1.0)}};
    for (const Case& c : cases) {
        auto engine = makeTape(1);
        engine->setParameter(Row::kRecLevel, c.recDb, 0);
        dsp::SignalBuffer in[2], out[2];
        // Silence goes in: the lift depends on the setting, not on the signal, and the blocks just
        // let the gain arrive.
        for (int b = 0; b < 1000; ++b)
            engine->process(out, in, 0);
        EXPECT_NEAR(engine->playbackGain(), c.playback, 1e-4) << c.recDb;
    }
}

TEST(TapeMachine, WowDelayStaysAtLeastOneSampleAndOversamplingReportsItsLatency)
{
    auto engine = makeTape(2);
    engine->setParameter(Row::kWowFlutter, 1.0f, 0);  // 1 %: a depth of 1e-4
    dsp::SignalBuffer in[2], out[2];
    float lowest = 1e9f, highest = 0.0f;
    for (int b = 0; b < 5000; ++b) {
        in[0] = in[1] = enginetest::sineBlock(300.0f, 0.3f, kRate, b);
        engine->process(out, in, 0);
        lowest = std::min(lowest, engine->wowDelay());
    }
    // One sample is the shortest delay allowed; 0.999 leaves room for float rounding.
    EXPECT_GE(lowest, 0.999f);
    engine->setParameter(Row::kWowFlutter, 100.0f, 0);
    // Around 7.3 s, so the slow modulation has time to swing through much of its range.
    for (int b = 0; b < 20000; ++b) {
        engine->process(out, in, 0);
        highest = std::max(highest, engine->wowDelay());
        lowest = std::min(lowest, engine->wowDelay());
    }
    // (B + 1.05)·0.0004 + (A + 1.02)·0.007 of a second at full depth.
    EXPECT_GE(lowest, 0.999f);
    // With A and B at 1 the formula gives 0.00082 + 0.01414 = 0.01496 s, about 660 samples, just
    // under this limit of 661.5. The lower bound of 397 samples shows that the sweep really goes
    // deep.
    EXPECT_LT(highest, 0.0150f * kRate);
    EXPECT_GT(highest, 0.0090f * kRate);

    // The 4x saturation delays by the oversampler's latency, and says so.
    auto tape = makeTape(1);
    EngineInfo info;
    tape->getParamInfo(info);
    EXPECT_EQ(info.latency, 0);
    // Index of the sample with the largest magnitude; the sign is ignored because a filter may
    // turn the peak negative.
    auto peakAt = [](const std::vector<float>& y) {
        return int(std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                   y.begin());
    };
    // Taken first as a baseline: the filters and the delay line shift the peak as well, and
    // subtracting this position leaves the oversampler's share.
    const int plain = peakAt(impulseResponse(*tape, 0.01f, 256));
    tape->setParameter(Row::kOversampling, 1.0f, 0);
    EngineInfo on;
    tape->getParamInfo(on);
    EXPECT_EQ(on.latency, 4);
    // Ties the reported latency to the measured one: the peak must move by exactly 4 samples.
    EXPECT_EQ(peakAt(impulseResponse(*tape, 0.01f, 256)) - plain, on.latency);
}

}  // namespace tape_machine_test
