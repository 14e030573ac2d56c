// The tape simulation engine (189): emphasis pair against scipy's freqz,
// drive, hiss and the wow swing of the de-emphasis corner at two rates.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "tests/support/PythonReference.h"
#include "effects/engines/tape/TapeSimulationEngine.h"

namespace tape_simulation_test {

namespace {

// Parameter indices for setParameter; the enum is unscoped so that they convert to an integer
// argument without a cast.
enum Row : int32_t { kDrive = 0, kBias = 1, kSpeed = 2, kNoise = 3, kWow = 4, kLevel = 5 };

std::unique_ptr<TapeSimulationEngine> tape(float rate, int32_t channels = 1)
{
    auto e = std::make_unique<TapeSimulationEngine>();
    enginetest::prepare(*e, rate, channels);
    return e;
}

// Pads a first-order section with b2 = a2 = 0, so that both emphases fit the second-order request
// sosRequest builds.
dsp::BiquadCoefficients firstOrder(const dsp::OnePoleFilter& f)
{
    return {f.b0, f.b1, 0.0f, f.a1, 0.0f};
}

}  // namespace

TEST(TapeSimulation, AtFullSpeedTheDeEmphasisInvertsThePreEmphasis)
{
    ASSERT_TRUE(enginetest::havePeriphery());
    // With flat set, the whole band is held to 0 dB; otherwise just the top frequency is judged.
    struct Case { float bias, speed; bool flat; };
    const Case cases[] = {{50.0f, 30.0f, true}, {100.0f, 30.0f, true}, {100.0f, 3.75f, false}};
    std::string requests;
    int k = 0;
    for (const Case& c : cases) {
        auto e = tape(44100.0f);
        e->setParameter(kBias, c.bias, 0);
        e->setParameter(kSpeed, c.speed, 0);
        dsp::SignalBuffer in, out;
        e->process(&out, &in, 0);  // designs the de-emphasis
        // Both sections go into one cascade, so the answer is the sum of pre-emphasis and
        // de-emphasis in dB. The keys p0, p1, p2 follow the order of the cases, which the checking
        // loop relies on.
        requests += enginetest::sosRequest("p" + std::to_string(k++), 44100.0,
                                           {firstOrder(e->preEmphasis()), firstOrder(e->deEmphasis())},
                                           enginetest::audioBand());
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& db = a.at("p" + std::to_string(i));
        double worst = 0.0;
        for (double v : db)
            worst = std::max(worst, std::fabs(v));
        // The analog pair is an exact inverse; the matched digital designs
        // keep it within a few hundredths of a dB up to 20 kHz.
        if (cases[i].flat)
            EXPECT_LT(worst, 0.05);
        else
            EXPECT_NEAR(db.back(), 20.0 * std::log10(0.5), 0.3);  // half speed: the top at S
    }
}

TEST(TapeSimulation, DriveOfEighteenDbScalesTheInputBySevenPointNineFour)
{
    // Bias 0 and full speed make both emphases wires; the quiet tone stays
    // below the clipper's knee.
    auto e = tape(44100.0f);
    e->setParameter(kBias, 0.0f, 0);
    e->setParameter(kSpeed, 30.0f, 0);
    e->setParameter(kNoise, -1000.0f, 0);
    e->setParameter(kDrive, 18.0f, 0);
    // 10^(18/20) = 7.943, so the 0.02 tone should come out at about 0.159.
    EXPECT_NEAR(e->driveTarget(), 7.943f, 0.001f);
    float peak = 0.0f;
    for (int64_t b = 0; b < 1500; ++b) {
        const dsp::SignalBuffer in = enginetest::sineBlock(1000.0f, 0.02f, 44100.0f, b);
        dsp::SignalBuffer out;
        e->process(&out, &in, 0);
        // The first blocks are left out because the drive is still moving to its target. Blocks
        // 1001 to 1499 hold about 180 cycles of the tone, enough for a sample to land close to the
        // crest.
        if (b > 1000)
            peak = std::max(peak, enginetest::peakOf(&out, 1));
    }
    EXPECT_NEAR(peak / 0.02f, 7.943f, 0.05f);
}

TEST(TapeSimulation, NoiseOffIsSilentAndItsFloorIsMinusSeventyTwoDbBeforeTheSpeedFactor)
{
    // The target follows the noise setting alone; the amount also carries the speed factor, 0.25
    // at speed 30 and 1 at 3.75.
    struct Case { float noiseDb, speed; float wantTarget, wantAmount; };
    const Case cases[] = {
        {-1000.0f, 3.75f, 0.0f, 0.0f},
        {-72.0f, 30.0f, std::pow(10.0f, -3.6f), 0.25f * std::pow(10.0f, -3.6f)},
        {-72.0f, 3.75f, std::pow(10.0f, -3.6f), std::pow(10.0f, -3.6f)},
    };
    for (const Case& c : cases) {
        // The sum is just a label: −996.25, −42 and −68.25 tell the three cases apart.
        SCOPED_TRACE(c.noiseDb + c.speed);
        auto e = tape(44100.0f);
        e->setParameter(kNoise, c.noiseDb, 0);
        e->setParameter(kSpeed, c.speed, 0);
        EXPECT_FLOAT_EQ(e->hissTarget(), c.wantTarget);
        dsp::SignalBuffer in, out;
        float peak = 0.0f;
        for (int b = 0; b < 2000; ++b) {
            e->process(&out, &in, 0);
            // The input is silent, so whatever comes out is hiss. The peak is taken from the first
            // block on, so the off case may not leak even while settling.
            peak = std::max(peak, enginetest::peakOf(&out, 1));
        }
        // The tolerance is relative; with a wanted amount of 0 it is 0 too, and the hiss must be
        // exactly off.
        EXPECT_NEAR(e->hissAmount(), c.wantAmount, 1e-3f * c.wantAmount);
        if (c.wantAmount == 0.0f)
            EXPECT_EQ(peak, 0.0f);
        else
            EXPECT_GT(peak, 0.0f);
    }
}

TEST(TapeSimulation, FullWowSwingsTheCornerByAThousandHertzAtTwelveHertzAtAnyRate)
{
    for (float rate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        auto e = tape(rate);
        e->setParameter(kSpeed, 30.0f, 0);
        e->setParameter(kWow, 100.0f, 0);
        dsp::SignalBuffer in, out;
        // Two seconds in blocks of 16 samples: 5512 blocks at 44.1 kHz, 12000 at 96 kHz.
        const int blocks = int(2.0f * rate / 16.0f);
        float low = 1e9f, high = -1e9f;
        int rises = 0;
        float previous = e->deEmphasisHz();
        for (int b = 0; b < blocks; ++b) {
            e->process(&out, &in, 0);
            const float hz = e->deEmphasisHz();
            low = std::min(low, hz);
            high = std::max(high, hz);
            // Counts upward crossings of the resting corner. The strict test on one side and the
            // inclusive one on the other count a value of exactly 2700 once.
            if (previous < 2700.0f && hz >= 2700.0f)
                ++rises;
            previous = hz;
        }
        // The swing is 2700 ± 1000 Hz, since speed 30 leaves the corner unscaled.
        EXPECT_NEAR(high, 3700.0f, 5.0f);
        EXPECT_NEAR(low, 1700.0f, 5.0f);
        EXPECT_NEAR(rises, 24, 1);  // two seconds at 12 Hz
    }
    // Wow 0 holds the corner.
    auto e = tape(44100.0f);
    e->setParameter(kWow, 0.0f, 0);
    dsp::SignalBuffer in, out;
    for (int b = 0; b < 500; ++b) {
        e->process(&out, &in, 0);
        // The speed is left at its default here, hence the factor. The comparison is exact, and
        // the assertion stops at the first block that moves.
        ASSERT_EQ(e->deEmphasisHz(), e->speedFactor() * 2700.0f);
    }
}

}  // namespace tape_simulation_test
