// The stereo spacer, the exciter and the bass widener: their matrices and
// laws on real signals, the exciter's harmonics against a numpy simulation of
// its diode network, and the widener's resonators against scipy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/effects/engines/PeripheryReference.h"
#include "effects/engines/stereo/BassWidenEngine.h"
#include "effects/engines/stereo/ExciterEngine.h"
#include "effects/engines/stereo/StereoSpacerEngine.h"

namespace stereo_engines_test {

namespace {

using enginetest::noiseBlock;
using enginetest::prepare;

// Runs three stereo effect engines block by block on noise or sine input and compares the last or
// settled blocks with closed formulas. Settings are given through setParameter after prepare, then
// many blocks are run and discarded before anything is measured, because gains and filters need
// time to settle. Harmonic levels and filter curves are written out as request lines to a Python
// script, whose answers come back as named lists of numbers. Those comparisons are skipped when
// numpy or scipy is absent.
constexpr float kRate = 44100.0f;

// --- stereo spacer

TEST(StereoSpacer, MatrixSettingsGiveTheirStereoImages)
{
    struct Case
    {
        const char* what;
        float width, gainDb, asymmetry, rotation;
        float ll, lr, rl, rr;  // L = ll·l + lr·r, R = rl·l + rr·r
    };
    // The rows follow from mid and side: with l + r and l - r each weighted by 0.5, width scales
    // the side term. Width 200 gives L = 0.5(l + r) + (l - r) = 1.5l - 0.5r, width 0 leaves 0.5l +
    // 0.5r in both outputs, and width -100 flips the side, which swaps the channels. 6.0206 dB is
    // a factor of 2.
    const Case cases[] = {
        {"neutral", 100, 0, 0, 0, 1, 0, 0, 1},
        {"mono", 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
        {"swap", -100, 0, 0, 0, 0, 1, 1, 0},
        {"double side", 200, 0, 0, 0, 1.5f, -0.5f, -0.5f, 1.5f},
        {"rotate left", 100, 0, 0, 100, 0.5f, -0.5f, 0, 1},
        {"rotate right", 100, 0, 0, -100, 1, 0, -0.5f, 0.5f},
        {"+6 dB", 100, 6.0206f, 0, 0, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StereoSpacerEngine engine;
        prepare(engine, kRate, 2);
        engine.setParameter(StereoSpacerEngine::kWidth, c.width, 0);
        engine.setParameter(StereoSpacerEngine::kGain, c.gainDb, 0);
        engine.setParameter(StereoSpacerEngine::kAsymmetry, c.asymmetry, 0);
        engine.setParameter(StereoSpacerEngine::kRotation, c.rotation, 0);
        std::mt19937 random(1);
        dsp::SignalBuffer in[2], out[2];
        // 800 blocks of 16 samples, about 0.29 s, let the matrix settle on the new settings. The
        // buffers are refilled each time, so after the loop in and out hold the same last block
        // and can be compared sample by sample.
        for (int b = 0; b < 800; ++b) {
            in[0] = noiseBlock(random, 0.5f);
            in[1] = noiseBlock(random, 0.5f);
            engine.process(out, in, 0);
        }
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            EXPECT_NEAR(out[0][n], c.ll * in[0][n] + c.lr * in[1][n], 1e-5f);
            EXPECT_NEAR(out[1][n], c.rl * in[0][n] + c.rr * in[1][n], 1e-5f);
        }
    }
}

TEST(StereoSpacer, ANewEnginePassesItsInput)
{
    StereoSpacerEngine engine;
    // The four targets are 0.5, 0.5, 0.5, -0.5. They decode a sum and a difference: 0.5(l + r) +
    // 0.5(l - r) = l and 0.5(l + r) - 0.5(l - r) = r, so these values stand for a pass-through.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(engine.matrixTarget(i), i == 0 || i == 2 ? 0.5f : (i == 1 ? 0.5f : -0.5f));
    prepare(engine, kRate, 2);
    std::mt19937 random(2);
    dsp::SignalBuffer in[2] = {noiseBlock(random, 0.5f), noiseBlock(random, 0.5f)}, out[2];
    // A single block is enough here: a matrix that faded in from zero would fail at the first
    // samples.
    engine.process(out, in, 0);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < dsp::kBlockSize; ++n)
            EXPECT_NEAR(out[c][n], in[c][n], 1e-6f);
    // A mono output passes input channel 0 whatever the settings.
    engine.setSampleRate(kRate, 2, 1);
    engine.setParameter(StereoSpacerEngine::kWidth, -200.0f, 0);
    engine.process(out, in, 0);
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_EQ(out[0][n], in[0][n]);
}

TEST(StereoSpacer, ShuffleLiftsTheSideBelowSevenHundredHertz)
{
    // Measures the gain of the side path in dB. Opposite channels cancel in the mid, so whatever
    // comes out is side signal and its peak over 0.1 is the shelf's gain.
    const auto sideGain = [](float shuffle, float hz) {
        StereoSpacerEngine engine;
        prepare(engine, kRate, 2);
        engine.setParameter(StereoSpacerEngine::kShuffle, shuffle, 0);
        dsp::SignalBuffer in[2], out[2];
        float peak = 0.0f;
        for (int b = 0; b < 1000; ++b) {
            in[0] = enginetest::sineBlock(hz, 0.1f, kRate, b);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                in[1][n] = -in[0][n];  // side only
            engine.process(out, in, 0);
            // The first 501 blocks are left out as settling time. The remaining 499 cover about
            // 0.18 s, some seven cycles at 40 Hz, enough to catch a true peak.
            if (b > 500)
                peak = std::max(peak, enginetest::peakOf(out, 1));
        }
        return 20.0f * std::log10(peak / 0.1f);
    };
    // The lift is proportional to the setting in dB: 100 gives 12 dB and 50 gives 6 dB.
    EXPECT_NEAR(sideGain(100.0f, 40.0f), 12.0f, 0.1f);
    EXPECT_NEAR(sideGain(100.0f, 15000.0f), 0.0f, 0.2f);  // a first-order shelf: +0.1 dB left up there
    EXPECT_NEAR(sideGain(50.0f, 40.0f), 6.0f, 0.1f);
    // On that same law 0.05 would give 0.006 dB, so the 1e-4 tolerance tells a bypassed shelf from
    // a very small lift.
    EXPECT_NEAR(sideGain(0.05f, 40.0f), 0.0f, 1e-4f);  // below 0.1 %: a wire
    StereoSpacerEngine engine;
    engine.setParameter(StereoSpacerEngine::kShuffle, 0.05f, 0);
    // Exactly 1 and 0, not nearly: below the limit the coefficients are set to identity values
    // instead of being computed.
    EXPECT_EQ(engine.shuffleShelf().b0, 1.0f);
    EXPECT_EQ(engine.shuffleShelf().a1, 0.0f);
}

// --- exciter

TEST(Exciter, WithoutHarmonicsItIsATrebleBoostAtTheMixGain)
{
    // The expected gain is 1.5 × 10^(mixDb / 20), so -30 dB gives 1.5 × 0.0316228 = 0.0474342.
    struct Case { float mixDb; float gain; };
    float diffPeak[2];
    int i = 0;
    for (Case c : {Case{0.0f, 1.5f}, Case{-30.0f, 0.0474342f}}) {
        ExciterEngine engine;
        prepare(engine, kRate, 1);
        engine.setParameter(ExciterEngine::kHarmonics, 0.0f, 0);
        engine.setParameter(ExciterEngine::kMix, c.mixDb, 0);
        // The target is readable as soon as the parameter is set, before any block has been
        // processed.
        EXPECT_NEAR(engine.mixTarget(), c.gain, 1e-6f);
        dsp::SignalBuffer in[1], out[1];
        float peak = 0.0f;
        for (int b = 0; b < 1000; ++b) {
            in[0] = enginetest::sineBlock(8000.0f, 0.4f, kRate, b);
            engine.process(out, in, 0);
            // The dry signal passes at unity, so subtracting the input leaves just the added
            // treble band, taken after 601 blocks of settling.
            if (b > 600)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    peak = std::max(peak, std::fabs(out[0][n] - in[0][n]));
        }
        diffPeak[i++] = peak;
    }
    // Linear in the mix, and at 8 kHz (far above Tune and 200 Hz) the band
    // passes almost whole: about 1.5 × 0.4.
    EXPECT_NEAR(diffPeak[1] / diffPeak[0], 0.0474342f / 1.5f, 1e-4f);
    // The 10 % margin covers what the band's filters still change in level and phase at 8 kHz. The
    // ratio above needs no such margin, since the same filters act on both runs and cancel.
    EXPECT_NEAR(diffPeak[0], 0.6f, 0.06f);
}

TEST(Exciter, HarmonicsFollowANumpySimulationOfTheDiodeNetwork)
{
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    ExciterEngine engine;
    prepare(engine, kRate, 1);
    engine.setParameter(ExciterEngine::kHarmonics, 100.0f, 0);
    engine.setParameter(ExciterEngine::kThreshold, -15.0f, 0);
    engine.setParameter(ExciterEngine::kMix, 0.0f, 0);
    // Without this the bias would still be gliding from its old threshold during the run, at
    // 1.5e-4 of the distance per sample, and the harmonics would drift with it.
    engine.reset();  // the bias settled at the threshold
    std::vector<float> x, y;
    dsp::SignalBuffer in[1], out[1];
    for (int b = 0; b < 4096; ++b) {
        in[0] = enginetest::sineBlock(3000.0f, 0.5f, kRate, b);
        engine.process(out, in, 0);
        x.insert(x.end(), in[0].samples(), in[0].samples() + 16);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    testsupport::TempDir dir;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("x.f32"), {x}));
    // Of the 65536 output samples the second half is analysed, which keeps the start-up transient
    // out of the harmonic levels.
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("y.f32"), {std::vector<float>(y.begin() + long(y.size() / 2), y.end())}));
    // The reference takes the threshold as a linear amplitude: -15 dB is about 0.178.
    const std::string threshold = testsupport::referenceNumber(std::pow(10.0, -15.0 / 20.0));
    // Both requests ask for three levels on a 3 kHz fundamental, so index 0 is 3 kHz, 1 is 6 kHz
    // and 2 is 9 kHz. One measures the engine's output, the other simulates the network on the
    // same input.
    const auto a = testsupport::runPythonReference(
        enginetest::peripheryScript(), "harmonics got " + dir.file("y.f32") + " 44100 3000 3\nexciter want " +
                                           dir.file("x.f32") + " 44100 2000 1 " + threshold + " " + threshold + " 3\n");
    ASSERT_TRUE(a.ok()) << a.error;
    // The output adds 1.5 × the model's band; its 200 Hz high-pass is flat
    // at 6 and 9 kHz.
    for (int h : {1, 2}) {
        // The fundamental is left out because the output also carries the dry sine there, which
        // the simulated band does not contain.
        SCOPED_TRACE(h + 1);
        EXPECT_GT(a.at("want")[size_t(h)], -60.0);  // the diode really conducts
        // The factor 1.5 is the mix gain at 0 dB and adds 3.52 dB to the simulated level.
        EXPECT_NEAR(a.at("got")[size_t(h)], a.at("want")[size_t(h)] + 20.0 * std::log10(1.5), 0.5);
    }
}

TEST(Exciter, BiasGlidesToANewThreshold)
{
    ExciterEngine engine;
    prepare(engine, kRate, 1);
    // Preparation starts the bias on the threshold, so a fresh engine has no glide to wait for.
    EXPECT_EQ(engine.bias(), engine.threshold());
    const float start = engine.bias();
    engine.setParameter(ExciterEngine::kThreshold, -20.0f, 0);
    dsp::SignalBuffer in[1], out[1];
    for (int b = 0; b < 100; ++b)
        engine.process(out, in, 0);
    // A one-pole glide covers 1.5e-4 of the remaining distance per sample. 100 blocks of 16
    // samples make 1600 steps, which leave about 79 % of the way to the new threshold of 0.1 (-20
    // dB).
    const double remaining = std::pow(1.0 - 1.5e-4, 1600.0);
    EXPECT_NEAR(engine.bias(), 0.1 + (start - 0.1) * remaining, 1e-4);
    EXPECT_EQ(engine.channels(), 1);
}

// --- bass enhancer and widener

TEST(BassWiden, NeutralSettingsPassTheInputAndMonoNeverWidens)
{
    for (int32_t channels : {1, 2}) {
        BassWidenEngine engine;
        prepare(engine, kRate, channels);
        engine.setParameter(BassWidenEngine::kTruBass, 0.0f, 0);
        // The mono run asks for full widening on purpose: with one channel there is no side, so
        // the result must still equal the input bit for bit.
        engine.setParameter(BassWidenEngine::kWow, channels == 1 ? 100.0f : 0.0f, 0);
        engine.setParameter(BassWidenEngine::kVolume, 0.0f, 0);
        std::mt19937 random(4);
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < 800; ++b) {
            in[0] = noiseBlock(random, 0.5f);
            in[1] = noiseBlock(random, 0.5f);
            engine.process(out, in, 0);
        }
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                EXPECT_EQ(out[c][n], in[c][n]) << channels;
    }
    // Wow 100 with no side: each channel × 0.7 plus 0.5376 × the mid sum.
    BassWidenEngine engine;
    prepare(engine, kRate, 2);
    engine.setParameter(BassWidenEngine::kTruBass, 0.0f, 0);
    engine.setParameter(BassWidenEngine::kWow, 100.0f, 0);
    engine.setParameter(BassWidenEngine::kVolume, 0.0f, 0);
    dsp::SignalBuffer in[2], out[2];
    std::mt19937 random(6);
    for (int b = 0; b < 800; ++b) {
        // Equal channels make the side zero and the sum twice the input, so the expected gain is
        // 0.7 + 2 × 0.5376 = 1.7752.
        in[0] = in[1] = noiseBlock(random, 0.5f);
        engine.process(out, in, 0);
    }
    for (int n = 0; n < dsp::kBlockSize; ++n)
        EXPECT_NEAR(out[0][n], (0.7f + 2.0f * 0.5376f) * in[0][n], 1e-5f);
}

TEST(BassWiden, ResonatorsAndFollowerAsDescribed)
{
    BassWidenEngine engine;
    // 1 - 0.9977324 is about 1/441 and 1 - 0.99977326 about 1/4410, which at 44.1 kHz are time
    // constants of 10 ms and 100 ms. The follower therefore rises ten times faster than it falls.
    EXPECT_NEAR(engine.riseCoef(), 0.9977324f, 1e-7f);
    EXPECT_NEAR(engine.fallCoef(), 0.99977326f, 1e-7f);
    EXPECT_NEAR((1.0f - engine.riseCoef()) / (1.0f - engine.fallCoef()), 10.0f, 2e-3f);
    if (!enginetest::havePeriphery())
        GTEST_SKIP() << "numpy or scipy missing";
    // The 0.1 Hz grid is finer than the 0.15 Hz tolerance on the centre frequencies, so picking
    // its highest point is accurate enough.
    std::vector<double> fine;
    for (double hz = 20.0; hz <= 200.0; hz += 0.1)
        fine.push_back(hz);
    const std::vector<double> band = enginetest::audioBand();
    std::string requests;
    // Each resonator is asked for three ways: the analog prototype on the fine grid for its peak,
    // the prototype's bilinear transform over the audio band, and the engine's own coefficients
    // over that same band.
    for (int r = 0; r < 3; ++r) {
        const float* p = BassWidenEngine::resonatorPrototype(0, r);
        requests += enginetest::functionRequest("analog", "shape" + std::to_string(r), 0, {0.0, p[0]}, {p[2], p[1], 1.0}, fine);
        requests += enginetest::functionRequest("bilinear", "want" + std::to_string(r), kRate, {0.0, p[0]},
                                                {p[2], p[1], 1.0}, band);
        requests += enginetest::sosRequest("got" + std::to_string(r), kRate, {engine.resonator(r).coefficients()}, band);
    }
    const auto a = testsupport::runPythonReference(enginetest::peripheryScript(), requests);
    ASSERT_TRUE(a.ok()) << a.error;
    const double centre[3] = {38.7, 58.1, 96.8};
    // Linear peak gains; 1.43 is 3.1 dB and 1.0 is 0 dB, since the curves come back in dB.
    const double gain[3] = {1.43, 1.43, 1.0};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const auto& shape = a.at("shape" + std::to_string(r));
        const size_t top = size_t(std::max_element(shape.begin(), shape.end()) - shape.begin());
        EXPECT_NEAR(fine[top], centre[r], 0.15);
        EXPECT_NEAR(shape[top], 20.0 * std::log10(gain[r]), 0.05);
        for (size_t i = 0; i < band.size(); ++i)
            EXPECT_NEAR(a.at("got" + std::to_string(r))[i], a.at("want" + std::to_string(r))[i], 0.01) << band[i];
    }
}

}  // namespace

}  // namespace stereo_engines_test
