// Filter sections: their flat thresholds, shapes, processing and the
// four-lane cascades against scalar sections. (Coefficients and responses
// against scipy are in FilterScipyTest.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/BiquadD.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/OnePoleFilterD.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SimdFilter4.h"

namespace {

using dsp::Biquad;
using dsp::OnePoleFilter;
using dsp::SignalBuffer;

// Compares exactly on purpose: a flat design has to store 1 and zeros, not values that merely come
// close. Negative zero also passes, since it equals zero.
bool isWire(const Biquad& b)
{
    return b.b0 == 1.0f && b.b1 == 0.0f && b.b2 == 0.0f && b.a1 == 0.0f && b.a2 == 0.0f;
}

bool isWire(const OnePoleFilter& f)
{
    return f.b0 == 1.0f && f.b1 == 0.0f && f.a1 == 0.0f;
}

// The seed is passed by value and advanced before each sample, so equal seeds give equal signals
// and the caller's number stays as it was. Callers that filter in blocks pick lengths that are
// multiples of 16.
std::vector<float> noiseSignal(size_t length, uint32_t seed)
{
    std::vector<float> x(length);
    for (float& v : x) {
        seed = dsp::lcgStep(seed);
        v = dsp::lcgSample(seed);
    }
    return x;
}

// These gains are linear factors. Deviations of 0.5 % and 0.9 % from 1 still count as flat, while
// 2 % gives a real filter.
TEST(FilterTest, FirstOrderShelvesAndTiltNearUnityAreExactWires)
{
    OnePoleFilter f;
    f.setHighShelf(1000.0f, 1.005f);
    EXPECT_TRUE(isWire(f));
    // Puts non-trivial coefficients back, so the next check cannot pass on the wire left by the
    // previous setter.
    f.setLowPass(100.0f);
    f.setLowShelf(1000.0f, 0.995f);
    EXPECT_TRUE(isWire(f));
    f.setLowPass(100.0f);
    f.setTilt(1000.0f, 1.009f);
    EXPECT_TRUE(isWire(f));
    f.setHighShelf(1000.0f, 1.02f);
    EXPECT_FALSE(isWire(f));
    // Taken literally, (1 s + 0)/(0 s + 1) is s, a pure differentiator whose gain grows with
    // frequency. The section becomes a wire instead.
    f.setFromAnalog(1.0f, 0.0f, 0.0f, 1.0f);  // c = 0
    EXPECT_TRUE(isWire(f));
}

TEST(FilterTest, FirstOrderShapesHaveTheirGains)
{
    OnePoleFilter f;
    f.setLowPass(1000.0f);
    // Equal feedforward coefficients place the zero at Nyquist, where successive samples alternate
    // in sign and cancel.
    EXPECT_EQ(f.b0, f.b1);
    // Feedback is added in these sections, so the gain at DC is (b0 + b1)/(1 - a1); the sum must
    // equal 1 - a1 for unity gain.
    EXPECT_NEAR(f.b0 + f.b1, 1.0f - f.a1, 1e-7f);
    EXPECT_NEAR(f.magnitudeAt(0.0f), 1.0f, 1e-6f);
    f.setHighPass(1000.0f);
    EXPECT_NEAR(f.b0 + f.b1, 0.0f, 1e-7f);
    // The tilt factor is the ratio between the top and the bottom and is split evenly: a factor of
    // 4 gives 1/sqrt(4) = 0.5 at DC, sqrt(4) = 2 near Nyquist and 1 at the pivot.
    f.setTilt(1000.0f, 4.0f);
    EXPECT_NEAR(f.magnitudeAt(0.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(f.magnitudeAt(22000.0f), 2.0f, 0.05f);
    EXPECT_NEAR(f.magnitudeAt(1000.0f), 1.0f, 0.02f);
    f.setHighShelf(2000.0f, 0.25f);
    EXPECT_NEAR(f.magnitudeAt(0.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(f.magnitudeAt(22050.0f), 0.25f, 0.01f);
    f.setLowShelf(200.0f, 3.0f);
    EXPECT_NEAR(f.magnitudeAt(0.0f), 3.0f, 1e-3f);
    EXPECT_NEAR(f.magnitudeAt(22050.0f), 1.0f, 0.01f);
    f.setFromAnalog(1.0f, 0.0f, 0.0f, 1.0f);
    for (float freq : {0.0f, 100.0f, 10000.0f, 22050.0f})
        EXPECT_FLOAT_EQ(f.magnitudeAt(freq), 1.0f);

    // The matched low-pass uses 6.283 rad/s per Hz: its bilinear twin with
    // 6283 rad/s has the same pole.
    OnePoleFilter matched, reference;
    matched.setLowPassMatched(1000.0f);
    const double w = 6283.0;
    // Here 0.13 * 6283 / 138544 is about 0.0059, so k is about 0.994 and the lower limit of 0.35
    // does not come into play.
    const double k = std::max(1.0 - 0.13 * w / (3.1415927 * 44100.0), 0.35);
    // Numerator and denominator are the same, so this section has unity gain. That does not
    // matter, since only the pole in a1 is compared.
    reference.setFromAnalog(1.0f, float(k * w), 1.0f, float(k * w));
    EXPECT_FLOAT_EQ(matched.a1, reference.a1);

    f.setLowPass(500.0f);
    const float before = f.magnitudeAt(300.0f);
    f.applyGainDb(-6.0f);
    // -6 dB is the factor 10^(-6/20) = 0.5011872. Taking the ratio removes the filter's own gain
    // at 300 Hz.
    EXPECT_NEAR(f.magnitudeAt(300.0f) / before, 0.5011872f, 1e-6f);
}

TEST(FilterTest, BiquadFlatThresholdsGiveExactWires)
{
    Biquad b;
    // The limit is 0.01 dB and lies outside the flat range: 0.005 gives a wire, 0.01 already a
    // filter. It applies to the size of the gain, as the negative shelf below shows.
    b.setPeak(0.005f, 1000.0f, 1.0f);
    EXPECT_TRUE(isWire(b));
    b.setPeak(0.01f, 1000.0f, 1.0f);
    EXPECT_FALSE(isWire(b));
    b.setLowShelf(-0.009f, 100.0f, 0.7f, 0.7f);
    EXPECT_TRUE(isWire(b));
    b.setHighShelf(0.009f, 100.0f, 0.7f, 0.7f);
    EXPECT_TRUE(isWire(b));
    b.setTilt(0.0f, 100.0f, 0.7f, 0.7f);
    EXPECT_TRUE(isWire(b));
    // The dual shelf takes linear gains, not dB, and is flat here because both are within 0.5 % of
    // 1, on opposite sides.
    b.setDualShelf(100.0f, 1.005f, 5000.0f, 0.995f);
    EXPECT_TRUE(isWire(b));
    b.setPeakSimple(0.0f, 1000.0f, 1.0f);  // no threshold, but 0 dB is flat anyway
    EXPECT_NEAR(b.magnitudeAt(1000.0f), 1.0f, 1e-6f);
}

TEST(FilterTest, BiquadShapesHaveTheirGains)
{
    Biquad b;
    b.setLowShelf(12.0f, 200.0f, 0.7f, 0.7f);
    // 12 dB is 10^(12/20) = 3.981. The probes at 1 Hz and near Nyquist lie far from the corner,
    // where a shelf has settled to its final gains.
    EXPECT_NEAR(b.magnitudeAt(1.0f), 3.981f, 0.005f);
    EXPECT_NEAR(b.magnitudeAt(21000.0f), 1.0f, 0.01f);
    b.setLowShelf(-12.0f, 200.0f, 0.7f, 0.7f);
    EXPECT_NEAR(b.magnitudeAt(1.0f), 0.2512f, 0.001f);
    b.setHighShelf(12.0f, 2000.0f, 0.7f, 0.7f);
    EXPECT_NEAR(b.magnitudeAt(1.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(b.magnitudeAt(22050.0f), 3.981f, 0.05f);
    // The 6 dB are shared between the two ends: -3 dB (0.708) below the pivot and +3 dB (1.413)
    // above it.
    b.setTilt(6.0f, 1000.0f, 0.7f, 0.7f);
    EXPECT_NEAR(b.magnitudeAt(1.0f), 0.708f, 0.001f);
    EXPECT_NEAR(b.magnitudeAt(22050.0f), 1.41f, 0.02f);
    // The bilinear transform moves an analog 1000 Hz to about 998.3 Hz at a rate of 44100, hence
    // the small tolerance at the pivot.
    EXPECT_NEAR(b.magnitudeAt(1000.0f), 1.0f, 3e-3f);  // no prewarping: close, not exact
    // The second argument is a damping: at the corner the gain is its reciprocal, 1/1.4142 =
    // 0.707.
    b.setLowPass(1000.0f, 1.4142135f);
    EXPECT_NEAR(b.magnitudeAt(10.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(b.magnitudeAt(1000.0f), 0.707f, 0.01f);
    b.setBandPass(1000.0f, 0.5f);
    EXPECT_NEAR(b.magnitudeAt(1000.0f), 1.0f, 0.01f);
    b.setNotch(1000.0f, 0.5f);
    EXPECT_LT(b.magnitudeAt(1000.0f), 0.02f);

    b.setPeak(4.0f, 1000.0f, 0.7f);
    const float before = b.magnitudeAt(300.0f);
    b.applyGainDb(-6.0f);
    EXPECT_NEAR(b.magnitudeAt(300.0f) / before, 0.5011872f, 2e-6f);
}

TEST(FilterTest, PeakBoostAndCutAreMirrorImages)
{
    Biquad boost, cut, simpleCut;
    boost.setPeak(6.0f, 1000.0f, 1.5f);
    cut.setPeak(-6.0f, 1000.0f, 1.5f);
    simpleCut.setPeakSimple(-6.0f, 1000.0f, 1.5f);
    // The cut swaps the boost's numerator and denominator, so the two gains multiply to 1 at any
    // frequency, as in 1.995 * 0.501 at the centre.
    for (float f : {20.0f, 300.0f, 1000.0f, 3000.0f, 18000.0f})
        EXPECT_NEAR(boost.magnitudeAt(f) * cut.magnitudeAt(f), 1.0f, 1e-5f) << f;
    // The simple design's cut is not the mirror: its depth is narrower.
    EXPECT_GT(std::fabs(boost.magnitudeAt(1500.0f) * simpleCut.magnitudeAt(1500.0f) - 1.0f), 0.01f);
}

TEST(FilterTest, DualShelfHasItsTwoGains)
{
    Biquad dual, shelf;
    dual.setDualShelf(100.0f, 2.0f, 8000.0f, 1.0f);  // k = 1: a pure low shelf
    EXPECT_NEAR(dual.magnitudeAt(1.0f), 2.0f, 1e-3f);
    EXPECT_NEAR(dual.magnitudeAt(21000.0f), 1.0f, 0.01f);
    // Low gain 0.5 below 100 Hz and high gain 2 above 3000 Hz, so a design that mixed up its two
    // ends would fail both checks.
    dual.setDualShelf(100.0f, 0.5f, 3000.0f, 2.0f);
    EXPECT_NEAR(dual.magnitudeAt(1.0f), 0.5f, 1e-3f);
    EXPECT_NEAR(dual.magnitudeAt(22050.0f), 2.0f, 0.1f);
}

TEST(FilterTest, FactoredDesignFallsBackForComplexRoots)
{
    // 1/(s² + 0.1·s + 1) moved to 1 kHz: complex poles.
    const float w = 6283.1855f;
    Biquad factored, plain;
    factored.setFromAnalogFactored(0.0f, 0.0f, w * w, 1.0f, 0.1f * w, w * w);
    plain.setFromAnalog(0.0f, 0.0f, w * w, 1.0f, 0.1f * w, w * w);
    // Exact equality is right here: the discriminant is 0.01 - 4 in units of w squared, so the
    // factored setter takes the plain route and must give the same bits.
    EXPECT_EQ(factored.coefficients().b0, plain.coefficients().b0);
    EXPECT_EQ(factored.a1, plain.a1);
    EXPECT_EQ(factored.a2, plain.a2);

    // Real roots: two matched sections, close to the plain transform well
    // below Nyquist.
    factored.setFromAnalogFactored(1.0f, 5.0f * w, 6.0f * w * w, 1.0f, 2.5f * w, w * w);
    plain.setFromAnalog(1.0f, 5.0f * w, 6.0f * w * w, 1.0f, 2.5f * w, w * w);
    // The zeros lie at 2w and 3w and the poles at 0.5w and 2w, which makes the gain at DC 6. The
    // tolerance is 1 % of the gain at each frequency, about 0.06 at the lowest one.
    for (float f : {20.0f, 200.0f, 2000.0f})
        EXPECT_NEAR(factored.magnitudeAt(f), plain.magnitudeAt(f), 0.01f * plain.magnitudeAt(f)) << f;

    // Without s² in the denominator the factoring has nothing to divide by;
    // the plain transform keeps the section finite.
    factored.setFromAnalogFactored(1.0f, 2.0f * w, w * w, 0.0f, 1.0f, w);
    // Mathematically this is (s + w)^2/(s + w), which has no bounded response to compare with, so
    // the check asks for finite coefficients and no more.
    EXPECT_TRUE(std::isfinite(factored.b0) && std::isfinite(factored.a1) && std::isfinite(factored.a2));
}

TEST(FilterTest, ProcessingFollowsTheDifferenceEquation)
{
    Biquad b;
    b.setPeak(9.0f, 700.0f, 0.8f);
    const std::vector<float> x = noiseSignal(64, 4);
    // Reference in double from the stored coefficients.
    std::vector<double> want(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        // The feedback terms are added: a1 and a2 are stored with the sign opposite to the usual
        // textbook denominator. Anyone passing them to other code has to mind that.
        want[n] = b.b0 * double(x[n]) + b.b1 * x1 + b.b2 * x2 + b.a1 * y1 + b.a2 * y2;
        // The older value moves first; the other way round x2 and y2 would end up as copies of the
        // newest sample.
        x2 = x1; x1 = x[n]; y2 = y1; y1 = want[n];
    }
    Biquad inPlace = b, separate = b;
    std::vector<float> block = x;
    std::vector<float> out(x.size());
    // Four blocks of 16, so the last samples of a block must survive as the history of the next
    // one.
    for (size_t at = 0; at < x.size(); at += 16) {
        inPlace.processInPlace(block.data() + at);
        separate.process(out.data() + at, x.data() + at);
    }
    for (size_t n = 0; n < x.size(); ++n) {
        EXPECT_NEAR(block[n], want[n], 1e-5) << n;
        // Both entry points must do the same arithmetic, so they are compared bit for bit, while
        // the double reference needs a tolerance.
        EXPECT_EQ(out[n], block[n]) << n;
    }
    // The history has to hold input samples even though the in-place call has overwritten them
    // with output. Saving x1 and x2 after the loop from the same buffer would fail here.
    EXPECT_EQ(inPlace.x1, x[63]);
    EXPECT_EQ(inPlace.x2, x[62]);
    EXPECT_EQ(inPlace.y1, block[63]);
    EXPECT_EQ(inPlace.y2, block[62]);

    // The band-pass shortcut equals the full section for a band-pass design.
    Biquad bandFull, bandShort;
    // A band-pass has b1 = 0 and b2 = -b0, which is why a shorter loop can stand in for it. On
    // other shapes the two would not agree.
    bandFull.setBandPass(1200.0f, 0.4f);
    bandShort = bandFull;
    std::vector<float> full = x, shortcut = x;
    for (size_t at = 0; at < x.size(); at += 16) {
        bandFull.processInPlace(full.data() + at);
        bandShort.processBandPassInPlace(shortcut.data() + at);
    }
    for (size_t n = 0; n < x.size(); ++n)
        EXPECT_NEAR(shortcut[n], full[n], 1e-6f) << n;

    OnePoleFilter f;
    f.setHighPass(300.0f);
    // Copied before the first block, so both sections start with the same coefficients and an
    // empty history.
    OnePoleFilter g = f;
    std::vector<float> fo = x, go(x.size());
    for (size_t at = 0; at < x.size(); at += 16) {
        f.processInPlace(fo.data() + at);
        g.process(go.data() + at, x.data() + at);
    }
    double fy = 0, fx = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        // The right-hand side still reads the previous output from fy, and fx must keep the
        // previous input until this line is done.
        fy = f.b0 * double(x[n]) + f.b1 * fx + f.a1 * fy;
        fx = x[n];
        EXPECT_NEAR(fo[n], fy, 1e-6) << n;
        EXPECT_EQ(go[n], fo[n]);
    }
}

// The one-sample steps that engines run per sample or once per block:
// bit for bit the float difference equation with its terms added left to
// right (as the engines' own copies of the step added them, so that their
// output stays what it was), close to the block loops, which add in another
// order. Copies of a design take the coefficients and, with copyDesignFrom,
// the sample rate, never the state.
TEST(FilterTest, OneSampleStepsAndDesignCopies)
{
    const std::vector<float> x = noiseSignal(64, 9);
    Biquad b;
    b.sampleRate = 48000.0f;
    b.setPeak(6.0f, 2500.0f, 1.4f);
    // Copies are taken before processing. b itself never runs, so it remains the source of
    // coefficients for the expected values.
    Biquad stepped = b, blocked = b;
    OnePoleFilter f;
    f.sampleRate = 48000.0f;
    f.setLowShelf(400.0f, 2.0f);
    OnePoleFilter fStepped = f, fBlocked = f;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0, fx1 = 0, fy1 = 0;
    std::vector<float> block = x, fBlock = x;
    for (size_t at = 0; at < x.size(); at += 16) {
        blocked.processInPlace(block.data() + at);
        fBlocked.processInPlace(fBlock.data() + at);
    }
    for (size_t n = 0; n < x.size(); ++n) {
        // The order of the terms is part of the check: float addition is not associative, and
        // regrouping this sum could change the last bit that ASSERT_EQ compares below.
        const float y = b.b0 * x[n] + b.b1 * x1 + b.b2 * x2 + b.a1 * y1 + b.a2 * y2;
        x2 = x1; x1 = x[n]; y2 = y1; y1 = y;
        const float fy = f.b0 * x[n] + f.b1 * fx1 + f.a1 * fy1;
        fx1 = x[n]; fy1 = fy;
        ASSERT_EQ(stepped.processSample(x[n]), y) << n;
        ASSERT_EQ(fStepped.processSample(x[n]), fy) << n;
        EXPECT_NEAR(y, block[n], 1e-5f) << n;
        EXPECT_NEAR(fy, fBlock[n], 1e-6f) << n;
    }
    // After 64 samples the history holds x[63] in x1 and x[62] in x2.
    EXPECT_EQ(stepped.x2, x[62]);
    EXPECT_EQ(stepped.y2, y2);
    EXPECT_EQ(fStepped.y1, fy1);

    Biquad coefficientsOnly, design;
    // Plants a value in the history of the targets. It must still be 0.5 after the copy, while the
    // source has x[63] there.
    coefficientsOnly.x1 = design.x1 = 0.5f;
    coefficientsOnly.copyCoefficientsFrom(stepped);
    design.copyDesignFrom(stepped);
    for (const Biquad* copy : {&coefficientsOnly, &design}) {
        EXPECT_EQ(copy->coefficients().b0, b.b0);
        EXPECT_EQ(copy->coefficients().a2, b.a2);
        EXPECT_EQ(copy->x1, 0.5f);
        EXPECT_EQ(copy->y1, 0.0f);
    }
    // 44100 is the default rate of a new section. Copying coefficients alone leaves it, although
    // they were designed for 48000, so the caller must keep the rates in step.
    EXPECT_EQ(coefficientsOnly.sampleRate, 44100.0f);
    EXPECT_EQ(design.sampleRate, 48000.0f);
    OnePoleFilter fCoefficientsOnly, fDesign;
    fCoefficientsOnly.copyCoefficientsFrom(fStepped);
    fDesign.copyDesignFrom(fStepped);
    EXPECT_EQ(fCoefficientsOnly.a1, f.a1);
    EXPECT_EQ(fDesign.b1, f.b1);
    EXPECT_EQ(fCoefficientsOnly.sampleRate, 44100.0f);
    EXPECT_EQ(fDesign.sampleRate, 48000.0f);
    EXPECT_EQ(fDesign.y1, 0.0f);
}

TEST(FilterTest, DoubleTwinsMatchTheFloatSections)
{
    dsp::OnePoleFilterD fd;
    OnePoleFilter ff;
    fd.setFromAnalogMatched(1.0, 2000.0, 1.0, 9000.0);
    ff.setFromAnalogMatched(1.0f, 2000.0f, 1.0f, 9000.0f);
    EXPECT_NEAR(fd.b0, ff.b0, 1e-6);
    EXPECT_NEAR(fd.b1, ff.b1, 1e-6);
    EXPECT_NEAR(fd.a1, ff.a1, 1e-6);
    EXPECT_NEAR(fd.magnitudeAt(5000.0), ff.magnitudeAt(5000.0f), 1e-5);

    dsp::BiquadD bd;
    Biquad bf;
    const double w = 6283.1855;
    // The same shape with real roots as in the fallback test, with zeros at 2w and 3w and poles at
    // 0.5w and 2w, so both versions really factor it.
    bd.setFromAnalogFactored(1.0, 5.0 * w, 6.0 * w * w, 1.0, 2.5 * w, w * w);
    bf.setFromAnalogFactored(1.0f, 5.0f * float(w), 6.0f * float(w * w), 1.0f, 2.5f * float(w), float(w * w));
    EXPECT_NEAR(bd.a1, bf.a1, 1e-6);
    EXPECT_NEAR(bd.magnitudeAt(1000.0), bf.magnitudeAt(1000.0f), 1e-5);
    // Complex roots leave the twin's coefficients as they were.
    const dsp::DigitalSecondOrder kept = bd.coefficients();
    // Unlike the float section, which falls back to the plain transform, the double version makes
    // no change for complex roots. Code using it keeps the earlier filter in that case.
    bd.setFromAnalogFactored(1.0, 0.1 * w, w * w, 1.0, 0.1 * w, w * w);
    EXPECT_EQ(bd.b1, kept.b1);
    EXPECT_EQ(bd.a2, kept.a2);

    // Processing: float in, doubles through, float out.
    bd.setFromAnalog(0.0, 0.0, w * w, 1.0, 1.4 * w, w * w);
    bf.setFromAnalog(0.0f, 0.0f, float(w * w), 1.0f, 1.4f * float(w), float(w * w));
    bf.reset();
    const std::vector<float> x = noiseSignal(16, 8);
    double wide[16];
    float narrow[16];
    float single[16];
    bd.process(wide, x.data());
    dsp::BiquadD copy = bd;
    // The copy was taken after bd had run and brought its history along; it has to start the
    // second pass from silence.
    copy.reset();
    copy.processToFloat(narrow, wide);  // a second pass of the same section
    bf.process(single, x.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(wide[i], single[i], 1e-5) << i;
    double inPlace[16];
    // Works on a copy of the first pass, because processInPlace() overwrites its input. With the
    // same input and a fresh history it must repeat the result of processToFloat().
    for (int i = 0; i < 16; ++i)
        inPlace[i] = wide[i];
    copy.reset();
    copy.processInPlace(inPlace);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inPlace[i], narrow[i], 1e-6) << i;

    dsp::OnePoleFilterD od;
    od.setFromAnalog(0.0, 6283.0, 1.0, 6283.0);
    double ow[16];
    float of[16];
    od.process(ow, x.data());
    // Clears the history left by the first pass, so this second pass starts like the fresh section
    // below.
    od.reset();
    od.processToFloat(of, ow);
    dsp::OnePoleFilterD again;
    again.setFromAnalog(0.0, 6283.0, 1.0, 6283.0);
    // Must come last: it overwrites ow, which processToFloat() above still needed as its input.
    again.processInPlace(ow);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ow[i], of[i], 1e-6) << i;
}

// Lanes 0-3 as Biquads, run in series in the order a sample meets them.
std::vector<float> scalarChain(Biquad sections[4], const std::vector<float>& x)
{
    // The samples are copied but the sections are not: an array parameter is a pointer, so the
    // caller's sections come back with advanced histories and should be fresh for each call.
    std::vector<float> y = x;
    // Each block passes through lanes 3, 2, 1 and 0 before the next begins. The sections keep
    // their own histories, so the result is that of running the whole signal through one section
    // after another.
    for (size_t at = 0; at < y.size(); at += 16)
        for (int lane = 3; lane >= 0; --lane)
            sections[lane].processInPlace(y.data() + at);
    return y;
}

TEST(FilterTest, CascadeEqualsItsSectionsInSeriesThreeSamplesLate)
{
    Biquad sections[4];
    sections[0].setPeak(6.0f, 2000.0f, 1.0f);
    sections[1].setHighShelf(-4.0f, 6000.0f, 0.7f, 0.7f);
    sections[2].setLowPass(9000.0f, 1.2f);
    sections[3].setNotch(300.0f, 0.7f);
    dsp::SimdBiquadCascade cascade;
    // Hands over coefficients alone, so running the scalar sections afterwards does not touch the
    // cascade's state.
    for (int lane = 0; lane < 4; ++lane)
        cascade.setSection(lane, sections[lane].coefficients());
    const std::vector<float> x = noiseSignal(256, 21);
    const std::vector<float> want = scalarChain(sections, x);
    std::vector<float> y = x;
    for (size_t at = 0; at < y.size(); at += 16)
        cascade.processBlock(y.data() + at);
    // Four lanes in series have three hand-overs, each one sample late, so nothing can reach the
    // output before sample 3.
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(y[n], 0.0f);
    // The lanes sum their products in another order than the scalar
    // section; each carries about 2e-5 of float rounding noise against a
    // double reference (the 300 Hz notch), a wrong lane order or delay is off
    // by the signal itself.
    for (size_t n = 3; n < y.size(); ++n)
        ASSERT_NEAR(y[n], want[n - 3], 5e-5f) << n;
}

TEST(FilterTest, BypassedCascadeDelaysByThreeSamples)
{
    dsp::SimdBiquadCascade cascade;
    for (int lane = 0; lane < 4; ++lane)
        cascade.setSectionBypass(lane);
    // Relies on a new SignalBuffer being silent: apart from the two samples set here, the expected
    // output is zero.
    SignalBuffer block;
    block[0] = 1.0f;
    block[9] = -0.5f;
    // Bypass keeps the delay: the sample at 0 comes out at 3 and the one at 9 at 12. Bypassing a
    // lane therefore does not shift the signal in time.
    cascade.processBlock(block.samples());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], i == 3 ? 1.0f : i == 12 ? -0.5f : 0.0f) << i;

    // Lane 2 alone shapes the impulse: that section's response, 3 late.
    Biquad section;
    section.setPeak(10.0f, 3000.0f, 2.0f);
    // Clears what is left in the delay between the lanes. Lanes 0, 1 and 3 have to stay bypassed
    // through it, because just lane 2 is set again.
    cascade.reset();
    cascade.setSection(2, section.coefficients());
    std::vector<float> impulse(64, 0.0f);
    impulse[0] = 1.0f;
    std::vector<float> want = impulse;
    for (size_t at = 0; at < 64; at += 16)
        section.processInPlace(want.data() + at);
    for (size_t at = 0; at < 64; at += 16)
        cascade.processBlock(impulse.data() + at);
    for (size_t n = 3; n < 64; ++n)
        EXPECT_FLOAT_EQ(impulse[n], want[n - 3]) << n;

    // Mute silences, invert turns the polarity.
    cascade.reset();
    // Takes the peak out again, leaving the inversion in lane 1 as the sole change to the signal.
    cascade.setSectionBypass(2);
    cascade.setSectionInvert(1);
    SignalBuffer ones;
    ones.fill(1);
    cascade.processBlock(ones.samples());
    EXPECT_EQ(ones[2], 0.0f);
    EXPECT_EQ(ones[3], -1.0f);
    // Lane 0 is the last one a sample meets, so muting it silences the output from the first
    // sample of the next block, without a reset and although the lanes before it still carry
    // signal.
    cascade.setSectionMute(0);
    cascade.processBlock(ones.samples());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ones[i], 0.0f);
}

TEST(FilterTest, CascadeResetSilencesItsState)
{
    dsp::SimdBiquadCascade cascade;
    dsp::SimdFilter4 filter;
    Biquad resonant;
    resonant.setPeak(15.0f, 100.0f, 8.0f);
    OnePoleFilter low;
    // A 20 Hz low-pass decays with a time constant of about 350 samples, far longer than the 16
    // checked below, so any history that survived the reset would be plain to see.
    low.setLowPass(20.0f);
    for (int lane = 0; lane < 4; ++lane) {
        cascade.setSection(lane, resonant.coefficients());
        filter.setSection(lane, low.coefficients());
    }
    SignalBuffer loud;
    loud.fill(1);
    for (int i = 0; i < 8; ++i) {
        // Fresh copies in each round, since processing is in place and would otherwise feed the
        // filters their own output.
        SignalBuffer a = loud, b = loud;
        cascade.processBlock(a.samples());
        filter.processBlock(b.samples());
    }
    cascade.reset();
    filter.reset();
    // Silent input: whatever comes out could come from leftover state alone, hence the exact
    // comparison with zero.
    SignalBuffer a, b;
    cascade.processBlock(a.samples());
    filter.processBlock(b.samples());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a[i], 0.0f);
        EXPECT_EQ(b[i], 0.0f);
    }
}

TEST(FilterTest, FirstOrderLanesOfTheCascadeEqualSimdFilter4)
{
    OnePoleFilter sections[4];
    sections[0].setLowPass(5000.0f);
    sections[1].setHighPass(80.0f);
    sections[2].setHighShelf(3000.0f, 0.4f);
    sections[3].setTilt(800.0f, 2.5f);
    dsp::SimdBiquadCascade cascade;
    dsp::SimdFilter4 filter;
    for (int lane = 0; lane < 4; ++lane) {
        // The same first-order coefficients go into the biquad lanes and the first-order lanes, so
        // both must describe the same four filters in the same order.
        cascade.setSectionFirstOrder(lane, sections[lane].coefficients());
        filter.setSection(lane, sections[lane].coefficients());
    }
    std::vector<float> a = noiseSignal(128, 77);
    std::vector<float> b = a;
    for (size_t at = 0; at < a.size(); at += 16) {
        cascade.processBlock(a.data() + at);
        filter.processBlock(b.data() + at);
    }
    // Starts at sample 0, because both cascades have the same delay of three samples and need no
    // shift against each other.
    for (size_t n = 0; n < a.size(); ++n)
        ASSERT_FLOAT_EQ(a[n], b[n]) << n;
}

}  // namespace
