// The tube, blend and graphic bass amplifier heads (335, 336, 337) and the
// clean/distortion amplifier pair (321, 322): their networks against
// analog responses of an independent transcription (scipy freqs, compared
// at the bilinear transform's warped frequency), the output limiter against
// numpy, and what the heads do to audio.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/DriveAmpReference.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "effects/dsp/SignalBuffer.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/amp/BassOutputLimiter.h"
#include "effects/engines/amp/BlendBassAmpEngine.h"
#include "effects/engines/amp/GraphicBassAmpEngine.h"
#include "effects/engines/amp/LabSeriesAmpEngine.h"
#include "effects/engines/amp/TubeBassAmpEngine.h"

namespace bass_heads_test {

namespace {

using testsupport::referenceNumber;
using dsp::SignalBuffer;

constexpr float kRate = 44100.0f;
constexpr double kPi = 3.14159265358979;

// One request per line: a command, a key of the caller's choosing, then its numbers. The answer to
// "color335 c0 0" is looked up as a.at("c0"), a list of doubles, so keys must differ within one
// string. Tests collect their requests into a single string and start Python once for it.
testsupport::ReferenceAnswers reference(const std::string& requests)
{
    return testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/bass_heads_reference.py", requests);
}

// The digital frequency at which a bilinear design (no prewarping) shows the
// analog response of f.
double warped(double f, double rate = kRate)
{
    // At 44.1 kHz the analog response at 10000 Hz appears at about 8689 Hz, while 30 Hz hardly
    // moves. Comparing a digital section with its analog network at the same unwarped frequency
    // would therefore fail near the top of the band.
    return rate / kPi * std::atan(kPi * f / rate);
}

// Evaluates the section on the unit circle, with z1 standing for one sample of delay. The feedback
// coefficients are stored as they are added to the output, hence the minus signs in the
// denominator. The magnitude drops the sign, so a section that inverts reads the same here;
// polarity needs a test of its own.
double sectionDb(const dsp::BiquadCoefficients& c, double f, double rate = kRate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate);
    const std::complex<double> h = (double(c.b0) + double(c.b1) * z1 + double(c.b2) * z1 * z1)
                                   / (1.0 - double(c.a1) * z1 - double(c.a2) * z1 * z1);
    return 20.0 * std::log10(std::abs(h));
}

// Zeros in the places of b2 and a2 remove the second-order terms, so the biquad formula serves for
// a one-pole section too.
double firstOrderDb(const dsp::OnePoleFilter& s, double f, double rate = kRate)
{
    return sectionDb({s.b0, s.b1, 0.0f, s.a1, 0.0f}, f, rate);
}

// RMS of channel 0 over the last `measure` blocks of a sine.
double sineLevel(EffectEngine& e, float hz, float amplitude, int settle = 800, int measure = 200)
{
    // The sine is generated at kRate, so the engine must have been set to 44.1 kHz before the
    // call. By default 800 blocks, about 0.29 s, pass unmeasured while gains glide and filters
    // settle; the next 200 blocks, 3200 samples, hold about eight periods of 110 Hz.
    SignalBuffer in[2], out[2];
    double sum = 0.0;
    for (int b = 0; b < settle + measure; ++b) {
        in[0] = in[1] = enginetest::sineBlock(hz, amplitude, kRate, b);
        e.process(out, in, 0);
        if (b >= settle)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                sum += double(out[0][n]) * out[0][n];
    }
    return std::sqrt(sum / (measure * dsp::kBlockSize));
}

void set(EffectEngine& e, int32_t row, float value)
{
    e.setParameter(row, value, 0);
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper it would leave the helper and let the test run on.
#define NEED_SCIPY()                                                                  \
    if (!enginetest::haveScipy())                                                     \
    GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy is not available"

// ---- tube bass head (335) --------------------------------------------------

TEST(TubeBassAmp, ColorCornerAndMasterRange)
{
    NEED_SCIPY();
    const auto a = reference("color335 c0 0\ncolor335 c1 1\n");
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_NEAR(a.at("c0")[0], 761.0, 5.0);
    EXPECT_NEAR(a.at("c1")[0], 12200.0, 100.0);
    // The script takes the knob as 0 to 1 and the engine as 0 to 10, so c1 goes with 10. At the
    // corner the response is 1/√2, or -3.0103 dB; the upper corner of about 12200 Hz is looked for
    // near 10044 Hz after warping.
    for (auto [position, key] : {std::pair{0.0f, "c0"}, std::pair{10.0f, "c1"}}) {
        TubeBassAmpEngine e;
        set(e, TubeBassAmpEngine::kColor, position);
        EXPECT_NEAR(sectionDb(e.colorSection().coefficients(), warped(a.at(key)[0])), -3.0103, 0.02) << key;
    }
    // masterFactor takes 0 to 1, unlike the 0 to 10 of the kMaster row. Its lower end is not zero:
    // the range is a factor of 99, about 40 dB, so the head still passes signal with the master
    // fully down.
    EXPECT_FLOAT_EQ(TubeBassAmpEngine::masterFactor(0.0f), 1.14e-4f);
    EXPECT_NEAR(TubeBassAmpEngine::masterFactor(1.0f), 0.011286f, 1e-7f);
}

TEST(TubeBassAmp, ANewEngineIsHeardAndMasterGlides)
{
    // All three heads: the master starts at its default, not at silence.
    TubeBassAmpEngine tube;
    BlendBassAmpEngine blend;
    GraphicBassAmpEngine graphic;
    for (EffectEngine* head : {static_cast<EffectEngine*>(&tube), static_cast<EffectEngine*>(&blend),
                               static_cast<EffectEngine*>(&graphic)}) {
        head->setSampleRate(kRate, 1, 1);
        EXPECT_GT(sineLevel(*head, 110.0f, 0.1f), 1e-4);
    }
    EXPECT_GT(blend.masterTarget(), 0.0f);
    EXPECT_GT(graphic.masterTarget(), 0.0f);
    TubeBassAmpEngine e;
    e.setSampleRate(kRate, 1, 1);
    EXPECT_GT(e.masterTarget(), 0.0f);
    set(e, TubeBassAmpEngine::kMaster, 10.0f);
    const float before = e.masterGain();
    SignalBuffer in[2], out[2];
    e.process(out, in, 0);
    // One block takes the gain 4 % of the remaining way to its target, here masterFactor(1). At
    // that pace 99 % of a change is done after about 113 blocks, or 41 ms at 44.1 kHz.
    EXPECT_NEAR(e.masterGain(), before + (0.011286f - before) * 0.04f, 1e-7f);
}

TEST(TubeBassAmp, TubesRunAtTheRateTheyAreSetUpFor)
{
    struct Case
    {
        float rate;
        int32_t driverSamples;
        float driverRate;
    };
    // The driver doubles its rate at 44.1 and 48 kHz, turning a block of 16 samples into 32, and
    // runs at the host's rate from 88.2 kHz up. Length and rate have to change together, or the
    // stage's time constants would be off by a factor of two.
    for (const Case c : {Case{44100.0f, 32, 88200.0f}, Case{48000.0f, 32, 96000.0f}, Case{88200.0f, 16, 88200.0f},
                         Case{96000.0f, 16, 96000.0f}}) {
        SCOPED_TRACE(c.rate);
        TubeBassAmpEngine e;
        e.setSampleRate(c.rate, 2, 2);
        EXPECT_EQ(e.driverBlockLength(), c.driverSamples);
        EXPECT_EQ(e.driverStage().sampleRate(), c.driverRate);
        // The preamp tube runs on base-rate blocks: its bias falls to one
        // hundredth in 10 ms of them.
        EXPECT_EQ(e.preampStage().sampleRate(), c.rate);
        // The decay is a factor per sample. 10 ms are rate / 100 samples, so it is the (rate /
        // 100)th root of 0.01: at 44.1 kHz, 441 samples and about 0.9896.
        EXPECT_NEAR(e.preampStage().biasDecay(), std::pow(0.01, 100.0 / c.rate), 1e-7);
        EXPECT_EQ(e.latency(), c.rate <= 48000.0f ? 9 : 6);
    }
}

TEST(BassOutputLimiter, MatchesAFloat64ModelAndFlagsTheFirstOvershoot)
{
    NEED_SCIPY();
    EXPECT_NEAR(amp::BassOutputLimiter::gainAt(0.0f), 0.0806, 1e-4);
    EXPECT_NEAR(amp::BassOutputLimiter::gainAt(-6.0), 1.0, 1e-12);  // continuous at −6
    EXPECT_EQ(amp::BassOutputLimiter::gainAt(-8.0), 1.0);

    // Bursts that rise past the threshold and fall back, at 44.1 kHz.
    amp::BassOutputLimiter limiter;
    limiter.setSampleRate(kRate);
    std::vector<float> in(2756 * 16), out;  // a second, whole blocks
    for (size_t i = 0; i < in.size(); ++i) {
        // The envelope repeats every 22050 samples, giving two bursts that peak at 1.6. In the
        // first it passes 0.85 near sample 3931 and drops below it again near 18119, so both the
        // onset and the recovery of the gain reduction are covered.
        const double envelope = 1.6 * std::fabs(std::sin(kPi * double(i) / 22050.0));
        in[i] = float(envelope * std::sin(2.0 * kPi * 90.0 * double(i) / kRate));
    }
    // The limiter works in place, so it gets a copy and the input stays intact for the model to
    // process.
    out = in;
    for (size_t i = 0; i < out.size(); i += 16)
        limiter.process(0, out.data() + i, 16);
    const testsupport::TempDir temp;
    const std::string dir = temp.path();
    ASSERT_TRUE(enginetest::writeFloat32(dir + "/limiter_in.f32", {in}));
    ASSERT_TRUE(enginetest::writeFloat32(dir + "/limiter_out.f32", {out}));
    const auto a = reference("limiter l " + referenceNumber(kRate) + " " + dir + "/limiter_in.f32 " + dir
                             + "/limiter_out.f32\n");
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_LT(a.at("l")[0], 1e-5);

    // A steady signal below 0.85 is untouched and sets no flag; the first
    // sample above does.
    amp::BassOutputLimiter steady;
    steady.setSampleRate(kRate);
    float block[16];
    for (int b = 0; b < 100; ++b) {
        for (float& x : block)
            x = 0.84f;
        steady.process(0, block, 16);
        for (float x : block)
            ASSERT_EQ(x, 0.84f);
    }
    EXPECT_EQ(steady.takeClipFlag(), 0.0f);
    for (float& x : block)
        x = 0.84f;
    // A single sample over the threshold in the middle of a block: it raises the flag but leaves
    // unchanged itself, as do the samples before it, so the gain does not act ahead of the
    // overshoot.
    block[7] = 0.86f;
    steady.process(0, block, 16);
    EXPECT_EQ(block[6], 0.84f);
    EXPECT_EQ(block[7], 0.86f);
    EXPECT_TRUE(steady.clipped());
    // Reading through takeClipFlag() clears the flag, which is why the second call gives 0.
    // clipped() was asked first and left it standing.
    EXPECT_EQ(steady.takeClipFlag(), 1.0f);
    EXPECT_EQ(steady.takeClipFlag(), 0.0f);
}

TEST(TubeBassAmp, TheMeterReportsTheLimiterOnceAndTheCompressorsReduction)
{
    TubeBassAmpEngine e;
    e.setSampleRate(kRate, 1, 1);
    set(e, TubeBassAmpEngine::kMaster, 10.0f);
    set(e, TubeBassAmpEngine::kGain, 10.0f);
    // Run for its effect on the meters; the level it returns is not needed. Full gain and master
    // with a full-scale sine drive the head into its limiter.
    sineLevel(e, 80.0f, 1.0f, 200, 10);
    // Meter 0 is the limiter's flag and is cleared by being read. Meter 1 is the compressor's
    // reduction, a negative number, and is below zero here without the test touching kCompression,
    // so that row's default already compresses.
    EXPECT_EQ(e.getMeterValue(0, nullptr, 0), 1.0f);
    EXPECT_EQ(e.getMeterValue(0, nullptr, 0), 0.0f);
    EXPECT_LT(e.getMeterValue(1, nullptr, 0), 0.0f);
    // Compression 0: no reduction beyond the core's resting attenuation
    // (1e-6 in natural-log units).
    TubeBassAmpEngine flat;
    flat.setSampleRate(kRate, 1, 1);
    set(flat, TubeBassAmpEngine::kCompression, 0.0f);
    sineLevel(flat, 80.0f, 1.0f, 200, 10);
    EXPECT_GT(flat.getMeterValue(1, nullptr, 0), -1e-4f);
}

// ---- blend bass head (336) -------------------------------------------------

TEST(BlendBassAmp, BlendChoosesTheCleanOrTheClippedPath)
{
    BlendBassAmpEngine e;
    e.setSampleRate(kRate, 1, 1);
    set(e, BlendBassAmpEngine::kBlend, 0.0f);
    // The targets follow a parameter at once, with no block processed in between; at either end of
    // the blend one of them is exactly 0.
    EXPECT_EQ(e.driveTarget(), 0.0f);
    EXPECT_GT(e.cleanTarget(), 0.0f);
    set(e, BlendBassAmpEngine::kGain, 0.0f);  // still passes signal
    // Comes to about 0.150: the lowest gain setting attenuates the clean path but does not close
    // it.
    EXPECT_NEAR(e.cleanTarget(), 0.4242424 * 615888.0 / (188000.0 + 1551000.0), 1e-6);
    set(e, BlendBassAmpEngine::kBlend, 10.0f);
    EXPECT_EQ(e.cleanTarget(), 0.0f);
    EXPECT_GT(e.driveTarget(), 0.0f);

    // The clean path is linear: twice the input, twice the output (while the
    // limiter rests); the clipped one is not.
    auto ratio = [](float blend) {
        // Two fresh engines with the same settings, so no filter state or limiter gain carries
        // over from the quieter run to the louder one. The master at 0 keeps the output small
        // enough for the limiter to rest; otherwise its reduction would pull the clean ratio below
        // 2 as well.
        BlendBassAmpEngine a, b;
        for (BlendBassAmpEngine* x : {&a, &b}) {
            x->setSampleRate(kRate, 1, 1);
            set(*x, BlendBassAmpEngine::kBlend, blend);
            set(*x, BlendBassAmpEngine::kGain, 10.0f);
            set(*x, BlendBassAmpEngine::kMaster, 0.0f);
        }
        return sineLevel(b, 100.0f, 1.0f) / sineLevel(a, 100.0f, 0.5f);
    };
    EXPECT_NEAR(ratio(0.0f), 2.0, 1e-3);
    // Once the signal is clipped, doubling the input mostly flattens it further: the level may
    // rise by less than 30 % instead of doubling.
    EXPECT_LT(ratio(10.0f), 1.3);
}

TEST(BlendBassAmp, MidSectionsAreExactInversionsAtTheirCentres)
{
    BlendBassAmpEngine e;
    for (int32_t k : {0, 1}) {
        // With the knobs centred the numerator is -1 + a1·z⁻¹ + a2·z⁻² and the denominator 1 -
        // a1·z⁻¹ - a2·z⁻², so the quotient is -1 at any frequency. This cancels exactly only if
        // the coefficients are bit for bit equal, hence EXPECT_EQ.
        const dsp::BiquadCoefficients c = e.eqSection(k);
        EXPECT_EQ(c.b0, -1.0f) << k;
        EXPECT_EQ(c.b1, c.a1) << k;
        EXPECT_EQ(c.b2, c.a2) << k;
    }
    // Away from the centre they boost around 795 and 362 Hz (±15.7/15.8 dB).
    set(e, BlendBassAmpEngine::kHighMid, 10.0f);
    set(e, BlendBassAmpEngine::kLowMid, 0.0f);
    // One knob goes up and the other down, so a section that followed the wrong knob would show up
    // as a wrong sign.
    EXPECT_NEAR(sectionDb(e.eqSection(0), warped(795.0)), 15.7, 0.3);
    EXPECT_NEAR(sectionDb(e.eqSection(1), warped(362.0)), -15.8, 0.3);
}

TEST(BlendBassAmp, LowHighNetworkAndColorFollowTheirAnalogPrototypes)
{
    NEED_SCIPY();
    const double grid[] = {30, 100, 300, 1000, 3000, 10000};
    // The frequencies appended to the "flat" request are answered in the same order, so index i of
    // the answer belongs to grid[i].
    std::string requests = "lowhigh flat 0.5 0.5";
    for (double f : grid)
        requests += ' ' + referenceNumber(f);
    requests += "\nlowhigh l1 1 0.5 30\nlowhigh l0 0 0.5 30\nlowhigh h1 0.5 1 10000\nlowhigh h0 0.5 0 10000\n"
                "color336 k0 0\ncolor336 k5 0.5\ncolor336 k1 1\n";
    const auto a = reference(requests);
    ASSERT_TRUE(a.ok()) << a.error;
    // Sections 2 and 3 share the low/high network between them. They run in series, so their
    // decibels add; neither matches the network by itself.
    auto pairDb = [](const BlendBassAmpEngine& e, double f) {
        return sectionDb(e.eqSection(2), warped(f)) + sectionDb(e.eqSection(3), warped(f));
    };
    {
        BlendBassAmpEngine e;
        for (size_t i = 0; i < std::size(grid); ++i) {
            // The network is not quite flat with both knobs centred. This bounds its ripple, and
            // the engine is then held to the ripple and not to 0 dB.
            EXPECT_LT(std::fabs(a.at("flat")[i]), 0.8) << grid[i];
            EXPECT_NEAR(pairDb(e, grid[i]), a.at("flat")[i], 0.05) << grid[i];
        }
    }
    struct Case
    {
        const char* key;
        float low, high;
        double f, expected;
    };
    // The expected column checks the script, within 0.5 dB; the engine is then checked against the
    // script ten times more tightly. Knobs run from 0 to 10 here and from 0 to 1 in the requests,
    // so l1, low 10 and high 5, was asked for as "1 0.5".
    for (const Case c : {Case{"l1", 10, 5, 30, 20.0}, Case{"l0", 0, 5, 30, -16.5}, Case{"h1", 5, 10, 10000, 12.5},
                         Case{"h0", 5, 0, 10000, -15.5}}) {
        BlendBassAmpEngine e;
        set(e, BlendBassAmpEngine::kLow, c.low);
        set(e, BlendBassAmpEngine::kHigh, c.high);
        EXPECT_NEAR(a.at(c.key)[0], c.expected, 0.5) << c.key;
        EXPECT_NEAR(pairDb(e, c.f), a.at(c.key)[0], 0.05) << c.key;
    }
    struct ColorCase
    {
        const char* key;
        float position;
        double corner;
    };
    // Turning the knob up lowers the corner, from 15600 Hz to 226 Hz. The script gives the corner
    // and the gain there, 0.7071, which is the -3.0103 dB asked of the engine's section.
    for (const ColorCase c : {ColorCase{"k0", 0, 15600}, ColorCase{"k5", 5, 1358}, ColorCase{"k1", 10, 226}}) {
        BlendBassAmpEngine e;
        set(e, BlendBassAmpEngine::kColor, c.position);
        EXPECT_NEAR(a.at(c.key)[0], c.corner, c.corner * 0.01) << c.key;
        EXPECT_NEAR(a.at(c.key)[1], 0.7071, 1e-3) << c.key;
        EXPECT_NEAR(sectionDb(e.filterSection(1), warped(a.at(c.key)[0])), -3.0103, 0.02) << c.key;
    }
}

TEST(BlendBassAmp, TheWholeChainKeepsThePolarity)
{
    // At 100 Hz the chain's delay is a few degrees: the output follows the
    // input's sign, though four of its sections invert.
    BlendBassAmpEngine e;
    e.setSampleRate(kRate, 1, 1);
    set(e, BlendBassAmpEngine::kMaster, 0.0f);
    SignalBuffer in[2], out[2];
    double correlation = 0.0;
    for (int b = 0; b < 1200; ++b) {
        in[0] = enginetest::sineBlock(100.0f, 0.05f, kRate, b);
        e.process(out, in, 0);
        // The first 1000 blocks, about 0.36 s, are left out while the head settles. The summed
        // product of input and output is positive when both mostly share a sign; one inversion too
        // many or too few would turn it negative.
        if (b >= 1000)
            for (int n = 0; n < dsp::kBlockSize; ++n)
                correlation += double(in[0][n]) * out[0][n];
    }
    EXPECT_GT(correlation, 0.0);
}

// Both paths peak within a sample of the reported figure: the clean path
// waits for the oversampled drive path, so a blend of them is no comb.
TEST(BlendBassAmp, ImpulsePeaksWithinASampleOfTheReportedLatency)
{
    for (auto [rate, blend] : {std::pair{44100.0f, 0.0f}, std::pair{44100.0f, 10.0f}, std::pair{96000.0f, 0.0f},
                               std::pair{96000.0f, 10.0f}}) {
        SCOPED_TRACE(blend);
        BlendBassAmpEngine e;
        e.setSampleRate(rate, 1, 1);
        set(e, BlendBassAmpEngine::kBlend, blend);
        set(e, BlendBassAmpEngine::kGain, 0.0f);  // the clipper stays linear
        set(e, BlendBassAmpEngine::kColor, 0.0f);
        set(e, BlendBassAmpEngine::kShape, 0.0f);
        e.reset();
        EngineInfo info;
        e.getParamInfo(info);
        SignalBuffer in[2], out[2];
        // The impulse enters at the first sample of block 2, sample 32 of the run, so subtracting
        // 32 turns a position into a delay. A peak in block 2 at n = 9 gives 9. The strict
        // comparison below keeps the earliest of equal peaks.
        int peakAt = 0;
        float peak = 0.0f;
        for (int b = 0; b < 20; ++b) {
            in[0].clear();
            if (b == 2)
                in[0][0] = 0.01f;
            e.process(out, in, 0);
            for (int n = 0; n < dsp::kBlockSize; ++n)
                if (std::fabs(out[0][n]) > peak) {
                    peak = std::fabs(out[0][n]);
                    peakAt = b * dsp::kBlockSize + n - 32;
                }
        }
        EXPECT_GE(peakAt, int(info.latency)) << rate;
        EXPECT_LE(peakAt, int(info.latency) + 1) << rate;
    }
}

// ---- graphic bass head (337) -----------------------------------------------

TEST(GraphicBassAmp, CentredBandsDoubleTheCascadeAndABandAtItsCentreFollowsTheNetwork)
{
    NEED_SCIPY();
    const double listed[7] = {35.3, 70.2, 219, 353, 1049, 1976, 3531};
    std::string requests;
    // Two requests per band: u0 to u6 with the slider at the top (1), d0 to d6 with it at the
    // bottom (0).
    for (int j = 0; j < 7; ++j)
        requests += "band u" + std::to_string(j) + ' ' + std::to_string(j) + " 1\nband d" + std::to_string(j)
                    + ' ' + std::to_string(j) + " 0\n";
    const auto a = reference(requests);
    ASSERT_TRUE(a.ok()) << a.error;
    GraphicBassAmpEngine centred;
    for (int j = 0; j < 7; ++j) {
        // A centred band has an all-zero numerator and so adds nothing to the signal, whatever its
        // feedback coefficients hold.
        const dsp::Biquad& b = centred.band(j);
        EXPECT_EQ(b.b0, 0.0f);
        EXPECT_EQ(b.b1, 0.0f);
        EXPECT_EQ(b.b2, 0.0f);
    }
    // Two small sines through the whole head: the band at 1 (or 0) against
    // all bands centred, at the band's peak.
    auto level = [](int band, float slider, double hz) {
        // Sliders are set as kBand0 + band, so the seven rows must stay consecutive and in the
        // order of the bands; -1 leaves all of them at their defaults. The tiny amplitude keeps
        // the head's nonlinear parts out of the measurement. A period at 35.3 Hz is about 1249
        // samples, so 400 blocks hold some five of them where the usual 200 would hold two and a
        // half.
        GraphicBassAmpEngine e;
        e.setSampleRate(kRate, 1, 1);
        set(e, GraphicBassAmpEngine::kMaster, 0.0f);
        if (band >= 0)
            set(e, GraphicBassAmpEngine::kBand0 + band, slider);
        return sineLevel(e, float(hz), 2e-4f, 1600, 400);
    };
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        const auto& up = a.at("u" + std::to_string(j));
        const auto& down = a.at("d" + std::to_string(j));
        EXPECT_NEAR(up[2], listed[j], listed[j] * 0.02);
        EXPECT_GE(up[1], 19.3);
        EXPECT_LE(up[1], 21.3);
        EXPECT_NEAR(down[1], 1.05, 0.02);
        const double f = warped(up[0]);
        // In the network's scale the centred head stands for a gain of 2, hence the factor. A
        // network gain of 20 means the raised band is ten times the centred level, and 1.05 at the
        // bottom means a little over half of it.
        EXPECT_NEAR(2.0 * level(j, 15.0f, f) / level(-1, 0.0f, f), up[1], up[1] * 0.03);
        const double g = warped(down[0]);
        EXPECT_NEAR(2.0 * level(j, -15.0f, g) / level(-1, 0.0f, g), down[1], 0.03);
    }
}

TEST(GraphicBassAmp, MuteRampsTheInputToSilenceAndBack)
{
    GraphicBassAmpEngine e;
    e.setSampleRate(kRate, 1, 1);
    const float open = e.inputTarget();
    set(e, GraphicBassAmpEngine::kMute, 1.0f);
    EXPECT_EQ(e.inputTarget(), 0.0f);
    set(e, GraphicBassAmpEngine::kGain, 8.0f);  // stays muted
    // A gain change during mute is remembered but must not reopen the input; it takes effect at
    // the unmute below.
    EXPECT_EQ(e.inputTarget(), 0.0f);
    SignalBuffer in[2], out[2];
    in[0] = enginetest::constant(0.1f);
    const float before = e.inputGain();
    e.process(out, in, 0);
    EXPECT_NEAR(e.inputGain(), before * 0.96f, 1e-6f);
    for (int b = 0; b < 2000; ++b) {
        in[0] = enginetest::sineBlock(200.0f, 0.1f, kRate, b);
        e.process(out, in, 0);
    }
    // Shrinking by 0.96 per block would leave a factor of about 3e-36 after these 2001 blocks,
    // which a float can still hold. An exact 0 therefore requires the glide to land on its target
    // once it is close.
    EXPECT_EQ(e.inputGain(), 0.0f);
    EXPECT_LT(enginetest::peakOf(out, 1), 1e-12f);  // the filters' tails die away
    set(e, GraphicBassAmpEngine::kMute, 0.0f);
    // The knob at 8 gives the exponent 0.8 and a target of about 9.08, so the value set during the
    // mute is the one that returns, not the earlier default.
    EXPECT_FLOAT_EQ(e.inputTarget(), float(0.16474213 + 1.153195 * (std::pow(15.0, 0.8) - 1.0)));
    EXPECT_NE(e.inputTarget(), open);
}

// ---- clean/distortion pair (321/322) ---------------------------------------

TEST(LabSeriesAmp, MultifilterBandsPeakWhereTheirNetworksDo)
{
    NEED_SCIPY();
    std::string requests;
    for (int k = 0; k < 6; ++k)
        requests += "multi m" + std::to_string(k) + ' ' + std::to_string(k) + '\n';
    const auto a = reference(requests);
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_NEAR(a.at("m0")[0], 1034.0, 5.0);
    EXPECT_NEAR(a.at("m0")[1], 50.8, 0.1);
    EXPECT_NEAR(a.at("m5")[0], 5048.0, 20.0);
    EXPECT_NEAR(a.at("m5")[1], 48.0, 0.1);
    LabSeriesAmpEngine e(LabSeriesAmpEngine::kDistortion);
    for (int k = 0; k < 6; ++k) {
        // m[0] is the frequency of the band's peak and m[1] its height in dB. Checking the engine
        // at that point tests the place and the height of the peak together.
        const auto& m = a.at("m" + std::to_string(k));
        EXPECT_NEAR(sectionDb(e.band(k).coefficients(), warped(m[0])), m[1], 0.1) << k;
    }
}

TEST(LabSeriesAmp, TheCleanVariantIgnoresMultifilterAndMidFreq)
{
    auto render = [](float multifilter, float midFreq) {
        LabSeriesAmpEngine e(LabSeriesAmpEngine::kClean);
        e.setSampleRate(kRate, 1, 1);
        set(e, LabSeriesAmpEngine::kMultifilter, multifilter);
        set(e, LabSeriesAmpEngine::kMidFreq, midFreq);
        std::vector<float> y;
        SignalBuffer in[2], out[2];
        for (int b = 0; b < 300; ++b) {
            in[0] = enginetest::sineBlock(1400.0f, 0.5f, kRate, b);
            e.process(out, in, 0);
            y.insert(y.end(), out[0].samples(), out[0].samples() + dsp::kBlockSize);
        }
        return y;
    };
    const std::vector<float> reference = render(0.0f, 100.0f);
    // The vectors are compared sample for sample without tolerance: in the clean variant neither
    // parameter may reach the signal at all, even as rounding.
    EXPECT_EQ(render(10.0f, 6400.0f), reference);
    EXPECT_EQ(render(5.0f, 800.0f), reference);
    // The distortion variant hears both.
    LabSeriesAmpEngine d(LabSeriesAmpEngine::kDistortion);
    set(d, LabSeriesAmpEngine::kMultifilter, 5.0f);
    EXPECT_FLOAT_EQ(d.multifilterAmount(), 0.3f * 0.0625f);
}

TEST(LabSeriesAmp, ParametricMidBassAndTrebleFollowTheirNetworks)
{
    NEED_SCIPY();
    const auto a = reference("labmid lo 1 0\nlabmid mi 1 0.5\nlabmid hi 1 1\nlabmid cut 0 0.5\n"
                             "labbt flat 0.5 0.5 30 1000 10000\nlabbt up 1 1 30 10000\nlabbt down 0 0 30 10000\n");
    ASSERT_TRUE(a.ok()) << a.error;
    EXPECT_NEAR(a.at("lo")[0], 89.0, 1.5);
    EXPECT_NEAR(a.at("mi")[0], 505.0, 5.0);
    EXPECT_NEAR(a.at("hi")[0], 3561.0, 30.0);
    EXPECT_NEAR(a.at("mi")[1], 20.8, 0.1);
    EXPECT_NEAR(a.at("cut")[1], -20.8, 0.1);
    struct Mid
    {
        const char* key;
        float mid, midFreq;
    };
    // The frequency knob is logarithmic between 100 and 6400: the script's 0.5 corresponds to 100
    // · √64 = 800. Mid 10 is its 1 and mid 0 its 0, so "cut" mirrors "mi" with the opposite sign.
    for (const Mid m : {Mid{"lo", 10, 100}, Mid{"mi", 10, 800}, Mid{"hi", 10, 6400}, Mid{"cut", 0, 800}}) {
        LabSeriesAmpEngine e(LabSeriesAmpEngine::kDistortion);
        set(e, LabSeriesAmpEngine::kMid, m.mid);
        set(e, LabSeriesAmpEngine::kMidFreq, m.midFreq);
        EXPECT_NEAR(sectionDb(e.midSection().coefficients(), warped(a.at(m.key)[0])), a.at(m.key)[1], 0.1) << m.key;
    }
    // Bass and treble share a biquad and a first-order section in series. The lambda does not
    // warp, so callers pass the frequency they mean: at 30 Hz the shift is negligible, at 10 kHz
    // it is over 1300 Hz and must be applied.
    auto toneDb = [](const LabSeriesAmpEngine& e, double f) {
        return sectionDb(e.toneSection().coefficients(), f) + firstOrderDb(e.toneFirstOrder(), f);
    };
    LabSeriesAmpEngine flat(LabSeriesAmpEngine::kDistortion);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.at("flat")[i], 0.0, 1e-6);
    for (double f : {30.0, 1000.0, 10000.0})
        EXPECT_NEAR(toneDb(flat, f), 0.0, 0.05) << f;
    for (auto [key, position] : {std::pair{"up", 10.0f}, std::pair{"down", 0.0f}}) {
        LabSeriesAmpEngine e(LabSeriesAmpEngine::kDistortion);
        set(e, LabSeriesAmpEngine::kBass, position);
        set(e, LabSeriesAmpEngine::kTreble, position);
        // Bass: about ±19.7 dB at 30 Hz; treble about ±28.4 dB at 10 kHz.
        EXPECT_NEAR(std::fabs(a.at(key)[0]), 19.7, 1.0) << key;
        EXPECT_NEAR(std::fabs(a.at(key)[1]), 28.4, 1.0) << key;
        EXPECT_NEAR(toneDb(e, 30.0), a.at(key)[0], 0.1) << key;
        EXPECT_NEAR(toneDb(e, warped(10000.0)), a.at(key)[1], 1.0) << key;
    }
}

TEST(LabSeriesAmp, FadesInOver78MsAfterResetFromExactSilence)
{
    for (int32_t variant : {0, 1}) {
        SCOPED_TRACE(variant);
        LabSeriesAmpEngine e(variant);
        e.setSampleRate(48000.0f, 2, 2);
        set(e, LabSeriesAmpEngine::kComprOnOff, 1.0f);
        SignalBuffer in[2], out[2];
        // Loud signal with the compressor on fills the filters and the gain state. If reset() left
        // some of it behind, the silent input further down would still produce output.
        for (int b = 0; b < 500; ++b) {
            in[0] = in[1] = enginetest::sineBlock(700.0f, 0.9f, 48000.0f, b);
            e.process(out, in, 0);
        }
        e.reset();
        EXPECT_EQ(e.fade(), 0.0f);
        in[0].clear();
        in[1].clear();
        int blocks = 0;
        // The block limit ends the loop if the fade never reaches 1; the duration check after it
        // then fails instead of the test hanging.
        while (e.fade() < 1.0f && blocks < 1000) {
            e.process(out, in, 0);
            ++blocks;
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < dsp::kBlockSize; ++n)
                    ASSERT_EQ(out[c][n], 0.0f) << "block " << blocks;
        }
        // 78 ms at 48 kHz are 3744 samples, exactly 234 blocks. The count moves in whole blocks,
        // so one block of deviation is allowed.
        EXPECT_NEAR(blocks * dsp::kBlockSize / 48000.0, 0.078, 16.0 / 48000.0 + 1e-4);
    }
}

}  // namespace

}  // namespace bass_heads_test
