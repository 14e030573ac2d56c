// The one-knob mastering engine (183): its shelves against scipy's freqz of
// their coefficients, the limiter drive, side-chain detection and the curve.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "effects/engines/master/OneKnobMasteringEngine.h"

namespace one_knob_mastering_test {

namespace {

constexpr float kRate = 44100.0f;

}  // namespace

TEST(OneKnobMastering, AmountSetsShelvesAndLimiterDrive)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    struct Case { float amount; double lowDb, highDb, driveDb; };
    const Case cases[] = {{0.0f, 0.0, 0.0, 0.0}, {50.0f, 1.5, 0.25, 6.0}, {100.0f, 3.0, 0.5, 12.0}};
    std::string requests;
    for (const Case& c : cases) {
        OneKnobMasteringEngine e;
        enginetest::prepare(e, kRate, 2);
        e.setParameter(0, c.amount, 0);
        const std::string k = std::to_string(int(c.amount));
        requests += enginetest::sosRequest("low" + k, kRate, {e.lowShelf(1).coefficients()}, {100.0, 10.0});
        requests += enginetest::sosRequest("high" + k, kRate, {e.highShelf(1).coefficients()}, {8000.0, 20000.0});
        // The analog low shelf (s² + A·w/q·s + A²w²)/(s² + w/q·s + w²), A² the
        // linear gain (ascending powers of s below).
        for (int shelf = 0; shelf < 2; ++shelf) {
            const double gainDb = shelf == 0 ? 3.0 * c.amount / 100.0 : 0.5 * c.amount / 100.0;
            const double w = 2.0 * M_PI * (shelf == 0 ? 100.0 : 8000.0);
            const double q = shelf == 0 ? 1.8 : 1.42;
            const double a = std::pow(10.0, gainDb / 40.0);
            const std::vector<double> num = shelf == 0 ? std::vector<double>{a * a * w * w, a * w / q, 1.0}
                                                       : std::vector<double>{w * w, a * w / q, a * a};
            requests += enginetest::functionRequest("bilinear", (shelf == 0 ? "alow" : "ahigh") + k, kRate, num,
                                                    {w * w, w / q, 1.0}, {shelf == 0 ? 100.0 : 8000.0});
        }
        EXPECT_NEAR(20.0 * std::log10(e.limiter().drive()), c.driveDb, 1e-4) << c.amount;
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::string k = std::to_string(int(c.amount));
        // The corners follow the analog shelves by the bilinear transform;
        // the far ends carry exactly
        // the shelf gain (+3 dB and +0.5 dB at full amount).
        EXPECT_NEAR(a.at("low" + k)[0], a.at("alow" + k)[0], 0.05);
        EXPECT_NEAR(a.at("low" + k)[1], c.lowDb, 0.05);
        EXPECT_NEAR(a.at("high" + k)[0], a.at("ahigh" + k)[0], 0.05);
        EXPECT_NEAR(a.at("high" + k)[1], c.highDb, 0.05);
    }
    // Amount 0: exact wires.
    OneKnobMasteringEngine e;
    enginetest::prepare(e, kRate, 2);
    e.setParameter(0, 0.0f, 0);
    for (const dsp::Biquad* f : {&e.lowShelf(0), &e.highShelf(1)}) {
        EXPECT_EQ(f->b0, 1.0f);
        EXPECT_EQ(f->b1, 0.0f);
        EXPECT_EQ(f->a1, 0.0f);
    }
}

TEST(OneKnobMastering, FullAmountRaisesAMidToneByTheDriveLessTheLimitersTakeBack)
{
    OneKnobMasteringEngine quiet, loud;
    for (OneKnobMasteringEngine* e : {&quiet, &loud})
        enginetest::prepare(*e, kRate, 2);
    quiet.setParameter(0, 0.0f, 0);
    loud.setParameter(0, 100.0f, 0);
    float peakQuiet = 0.0f, peakLoud = 0.0f;
    // 1 kHz sits between the shelves: the difference is the drive.
    for (int64_t b = 0; b < 3000; ++b) {
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(1000.0f, 0.05f, kRate, b),
                                   enginetest::sineBlock(1000.0f, 0.05f, kRate, b)};
        dsp::SignalBuffer a[2], c[2];
        quiet.process(a, in, 0);
        loud.process(c, in, 0);
        if (b > 2000) {
            peakQuiet = std::max(peakQuiet, enginetest::peakOf(a, 2));
            peakLoud = std::max(peakLoud, enginetest::peakOf(c, 2));
        }
    }
    // The limiter's output gain takes back drive^0.22 of the 12 dB.
    EXPECT_NEAR(20.0f * std::log10(peakLoud / peakQuiet), 12.0f * 0.78f, 0.5f);
}

TEST(OneKnobMastering, SideChainDrivesTheDetectorAndTheCurveIsDrawn)
{
    OneKnobMasteringEngine e;
    enginetest::prepare(e, kRate, 1);
    e.setParameter(0, 100.0f, 0);
    for (int64_t b = 0; b < 2000; ++b) {
        dsp::SignalBuffer in[2] = {enginetest::sineBlock(1000.0f, 0.01f, kRate, b),
                                   enginetest::sineBlock(1000.0f, 1.0f, kRate, b)};
        dsp::SignalBuffer out[2];
        e.process(out, in, 1);
    }
    EXPECT_LT(e.limiter().gainReductionDb(), -6.0f);  // the loud key, not the quiet signal
    float curve[240];
    std::fill(std::begin(curve), std::end(curve), -1000.0f);
    e.getDisplayData(0, 0, curve);
    for (float v : curve)
        EXPECT_GT(v, -1000.0f);
    EXPECT_LT(curve[1], curve[239]);  // output rises with input
}

}  // namespace one_knob_mastering_test
