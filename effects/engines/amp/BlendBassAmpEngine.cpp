/*
 * Splits the input into a clean path and a clipped drive path, mixes them, and filters the sum
 * through two cascades before the master gain, limiter and clamp. applyParameter() sets targets;
 * process() then moves the tone knobs block by block, redesigning their sections as it goes, while
 * gain changes run as ramps within the block. Designs, knobs and ramps are shared by both
 * channels; filter, oversampler and limiter memories are kept per channel. A sample rate has to be
 * set before any design, which the constructor does.
 */
#include "effects/engines/amp/BlendBassAmpEngine.h"

#include <cmath>

#include "effects/engines/amp/BassHeadNetworks.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"

namespace {

constexpr float kDriveBoost = 8.25f;   // into the clipper
constexpr float kDriveTrim = 0.225f;   // after it
constexpr float kMasterTrim = 0.485f;


// At a = 0.5 the numerator is the negative of the denominator, so the section only inverts. At a =
// 1 the extra terms c and d vanish and the s terms set the peak: 1797021.5/294901.5, about 6.1 or
// +15.7 dB, for the high mids; a = 0 gives the mirror-image cut.
void midSection(float a, double q, double qc, double bLow, double bHigh, double pole, double* num,
                double* den)
{
    const double b = 1.0 - a;
    const double c = qc * a * b;
    const double d = pole * a * b;
    num[0] = -q - c;
    num[1] = -(bLow * a + bHigh * b) - d;
    num[2] = -2.35e9;
    den[0] = q + c;
    den[1] = bLow * b + bHigh * a + d;
    den[2] = 2.35e9;
}

}  // namespace

void BlendBassAmpEngine::highMidSection(float a, double* numerator, double* denominator)
{
    midSection(a, 94.25052, 100.2665, 1797021.5, 294901.5, 799000, numerator, denominator);
}

// The centre is sqrt(2.35e9/(q + c)) rad/s: about 362 Hz at either end of the knob and 267 Hz in
// the middle, where c is largest.
void BlendBassAmpEngine::lowMidSection(float a, double* numerator, double* denominator)
{
    midSection(a, 454.7779, 1515.9263, 3958575, 645075, 5522500, numerator, denominator);
}

void BlendBassAmpEngine::lowHighNetwork(float low, float high, double* numerator, double* denominator)
{
    // The denominator in b, c, d, e; the numerator is its negative with b and
    // e exchanged and c and d exchanged.
    const auto network = [](double b, double c, double d, double e, double* out) {
        const double f = 3.98e-8 * e * b;
        const double g = 4.624e-17 * d * c;
        const double h = 1.01728e-13 * d * c;
        const double l = 3.120876e-11 * e * b;
        const double m = 3.357024e-21 * d * c;
        const double t = 1.52592e-24 * d * c * e * b;
        const double u = 1.1078179e-28 * d * c;
        out[0] = e + 2200;
        out[1] = (6.8e-9 * c + 6.1116e-4 + 6.8e-9 * d) * e + 4.0716e-4 * b + 1.887952 + f + 1.496e-5 * c
                 + 1.496e-5 * d;
        out[2] = (2.244e-16 * c * e + 4.9368e-13 * c + 6.230242e-8 + 2.768688e-12 * d + 2.7064e-16 * d * e) * b
                 + 6.230242e-8 * e + l + 1.52592e-9 * c + (3.462288e-12 * d + 1.18728e-12 * c + g) * e
                 + 1.1312154e-8 * d + h;
        out[3] = ((3.918024e-20 * c + 2.0559798e-15) * e + 5.035536e-17 * c + 1.8933077e-19 * d * e) * b
                 + 5.035536e-17 * c * e + 3.7330108e-16 * d * (e + b) + m * b + m * e + t;
        out[4] = (1.2318936e-23 * d + 1.6617268e-24 * c + u) * e * b;
    };
    // Each knob splits 50000 into two parts, b with e and c with d, and for positions 0 to 1
    // neither part reaches zero. Low sets the gain at DC, −(b + 2200)/(e + 2200): about −19.1 at
    // low = 1 and −0.10 at low = 0.
    const double b = 2950 + 46550.0 * low;
    const double c = 500 + 46550.0 * high;
    const double d = 50000 - c;
    const double e = 50000 - b;
    network(b, c, d, e, denominator);
    network(e, d, c, b, numerator);
    for (int k = 0; k < 5; ++k)
        numerator[k] = -numerator[k];
}

BlendBassAmpEngine::BlendBassAmpEngine()
{
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 4; ++k) {
            eq_[c].setSectionBypass(k);
            filter_[c].setSectionBypass(k);
        }
    for (int32_t k = 0; k <= kMaster; ++k)
        knobs_[k].settle(positions_[k]);
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
    // setSampleRate has just worked out the targets; starting the ramps on them avoids a fade in
    // the first block.
    clean_ = cleanTarget_;
    drive_ = driveTarget_;
    master_.current = master_.target;
}

int32_t BlendBassAmpEngine::reset()
{
    // A reset engine starts at its settings, not on its way to them.
    played_ = false;
    // Knobs caught mid-glide jump to their targets, and their sections are loaded without a glide
    // to match.
    for (int32_t k : {kLow, kHigh, kLowMid, kHighMid, kShape, kColor})
        if (knobs_[k].moving()) {
            knobs_[k].settle(knobs_[k].target);
            positions_[k] = knobs_[k].current;
            applyTone(k, false);
        }
    for (int c = 0; c < 2; ++c) {
        eq_[c].reset();
        filter_[c].reset();
        oversampler_[c].reset();
    }
    limiter_.reset();
    return 0;
}

void BlendBassAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    if (!(sampleRate > 0.0f))
        return;
    sampleRate_ = sampleRate;
    channels_ = engineChannels(inputChannels);
    for (dsp::Biquad& b : eqDesign_)
        b.sampleRate = sampleRate;
    for (dsp::Biquad& b : filterDesign_)
        b.sampleRate = sampleRate;
    // A second-order Butterworth high-pass at 13.3 Hz.
    filterDesign_[0].setFromAnalog(1.431432e-4f, 0.0f, 0.0f, 1.431432e-4f, 0.01692f, 1.0f);
    publish(filter_, filterDesign_, 0, false);
    // Quadratic knees; harder on negative half-waves.
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 16.4f, -9.6f, 9.0f, -2.5f);
    applyPathGains();
    applyHighMid();
    applyLowMid();
    applyLowHigh();
    applyColor();
    applyShape();
    applyMaster();
    limiter_.setSampleRate(sampleRate);
}

const EngineParamSpec* BlendBassAmpEngine::getParamInfo(EngineInfo& info)
{
    info.latency = latency();
    return describeEngine(info, kBlendBassAmpParams, kBlendBassAmpParamCount);
}

void BlendBassAmpEngine::applyParameter(int32_t index, float, float n)
{
    if (index < 0 || index > kMaster)
        return;
    // Before the first block after a reset the knob jumps; once the engine plays it only gets a
    // target, and process() walks it there.
    knobs_[index].setTarget(n, !played_);
    positions_[index] = knobs_[index].current;
    switch (index) {
    // Gain, blend and master take the new position at once, because the gains derived from them
    // are ramped in process().
    case kGain:
    case kBlend: positions_[index] = n; applyPathGains(); break;
    case kMaster: positions_[index] = n; applyMaster(); break;
    default: applyTone(index, false); break;
    }
}

void BlendBassAmpEngine::idle()
{
    dsp::logAnalogDesignRefusals();
}

void BlendBassAmpEngine::publish(dsp::SimdBiquadCascade* cascades, const dsp::Biquad* designs, int32_t k, bool glide)
{
    for (int c = 0; c < 2; ++c) {
        if (glide)
            cascades[c].setSectionGliding(k, designs[k].coefficients());
        else
            cascades[c].setSection(k, designs[k].coefficients());
    }
}

void BlendBassAmpEngine::applyTone(int32_t index, bool glide)
{
    switch (index) {
    case kLow:
    case kHigh: applyLowHigh(glide); break;
    case kLowMid: applyLowMid(glide); break;
    case kHighMid: applyHighMid(glide); break;
    case kShape: applyShape(glide); break;
    case kColor: applyColor(glide); break;
    default: break;
    }
}

void BlendBassAmpEngine::applyPathGains()
{
    const double g = positions_[kGain];
    const double w = positions_[kBlend];
    const double c = 0.4242424 + 2.969697 * (std::pow(15.0, g) - 1.0);  // 0.4242424 .. 42
    // At g = 0.5, c is about 8.96; with w = 0.5 that gives 1.68 clean and 1.12 drive. At w = 0 the
    // drive gain is exactly 0, and at w = 1 the clean gain is.
    cleanTarget_ = float(c * (1 - w) * 615888 / ((1 - w) * 188000 + 1551000));
    driveTarget_ = float(c * 411700.9 * w / (w * 188000 + 1551000));
}

void BlendBassAmpEngine::applyMaster()
{
    // The gain runs from 0.005 to 0.495, so the lowest setting still lets a little signal through.
    master_.setValue(0.005f + 0.49f * positions_[kMaster]);
}

void BlendBassAmpEngine::applyHighMid(bool glide)
{
    double n[3], d[3];
    highMidSection(positions_[kHighMid], n, d);
    eqDesign_[0].setFromAnalog(float(n[0]), float(n[1]), float(n[2]), float(d[0]), float(d[1]), float(d[2]));
    publish(eq_, eqDesign_, 0, glide);
}

void BlendBassAmpEngine::applyLowMid(bool glide)
{
    double n[3], d[3];
    lowMidSection(positions_[kLowMid], n, d);
    eqDesign_[1].setFromAnalog(float(n[0]), float(n[1]), float(n[2]), float(d[0]), float(d[1]), float(d[2]));
    publish(eq_, eqDesign_, 1, glide);
}

void BlendBassAmpEngine::applyLowHigh(bool glide)
{
    double n[5], d[5];
    lowHighNetwork(positions_[kLow], positions_[kHigh], n, d);
    dsp::AnalogPolynomial num, den, one;
    for (int k = 0; k < 5; ++k) {
        num.coefficients[k] = float(n[k]);
        den.coefficients[k] = float(d[k]);
    }
    num.count = den.count = 5;
    one.coefficients[0] = 1.0f;
    // A refused design returns before either publish, so sections 2 and 3 keep their last matching
    // pair.
    if (!dsp::designBiquadPairFromOrderedFactors(eqDesign_[2], eqDesign_[3], num, one, den, one))
        return;
    publish(eq_, eqDesign_, 2, glide);
    publish(eq_, eqDesign_, 3, glide);
}

void BlendBassAmpEngine::applyColor(bool glide)
{
    amp::designBassColor(filterDesign_[1], positions_[kColor]);
    publish(filter_, filterDesign_, 1, glide);
}

void BlendBassAmpEngine::applyShape(bool glide)
{
    // The loops in setSampleRate do not reach this filter, so the rate is handed over before each
    // design.
    shapeFirstOrder_.sampleRate = sampleRate_;
    amp::designBassShape(filterDesign_[2], shapeFirstOrder_, positions_[kShape]);
    const dsp::FirstOrderCoefficients first{shapeFirstOrder_.b0, shapeFirstOrder_.b1, shapeFirstOrder_.a1};
    for (int c = 0; c < 2; ++c) {
        // The biquad and the first-order section are factors of one third-order response, so both
        // change in the same way, at once or gliding.
        if (glide) {
            filter_[c].setSectionGliding(2, filterDesign_[2].coefficients());
            filter_[c].setSectionFirstOrderGliding(3, first);
        } else {
            filter_[c].setSection(2, filterDesign_[2].coefficients());
            filter_[c].setSectionFirstOrder(3, first);
        }
    }
}

void BlendBassAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const bool finiteIn = dsp::blocksAreFinite(in[0].samples(), channels_);
    played_ = true;
    for (int32_t k : {kLow, kHigh, kLowMid, kHighMid, kShape, kColor})
        if (knobs_[k].step()) {
            positions_[k] = knobs_[k].current;
            applyTone(k, true);
        }
    float clean[dsp::kBlockSize], drive[dsp::kBlockSize];
    // The ramps are computed once, outside the channel loop: run per channel, they would advance
    // twice per block and the two sides would differ.
    followTargetRamp(clean_, cleanTarget_, clean);
    followTargetRamp(drive_, driveTarget_, drive);
    dsp::blockScale(drive, kDriveBoost);
    float master[dsp::kBlockSize];
    master_.ramp(master);
    dsp::blockScale(master, kMasterTrim);
    for (int32_t c = 0; c < channels_; ++c) {
        float* o = out[c].samples();
        const float* x = in[c].samples();
        // The input is copied because o could be the same memory and is written next, while the
        // dry signal is still needed for the blend.
        float dry[dsp::kBlockSize];
        for (int i = 0; i < dsp::kBlockSize; ++i)
            dry[i] = x[i];
        dsp::blockProduct(o, dry, drive);
        // Up to this rate the clipper works on 32 samples, twice the block, to keep its harmonics
        // from folding back; above it there is no resampling delay, so dry stays as it is.
        if (sampleRate_ <= kOversampleUpTo) {
            oversampler_[c].upsample(work_, o);
            clipper_.process(work_, 32);
            oversampler_[c].downsample2x(o, work_);
            // The clean path waits for the oversampled one, so the blend
            // mixes aligned signals instead of a comb.
            oversampler_[c].delayInPlace(dry);
        } else {
            clipper_.process(o, dsp::kBlockSize);
        }
        for (int i = 0; i < dsp::kBlockSize; ++i)
            o[i] = o[i] * kDriveTrim + dry[i] * clean[i];
        eq_[c].processBlock(o);
        filter_[c].processBlock(o);
        dsp::blockMultiply(o, master);
    }
    // The limiter takes each sample's gain from earlier ones, so a sudden peak gets through at the
    // old gain; the clamp comes after it to catch that peak.
    for (int32_t c = 0; c < channels_; ++c) {
        limiter_.process(c, out[c].samples(), dsp::kBlockSize);
        dsp::blockClamp(out[c].samples());
    }
    // The half-band filters would keep a NaN: every memory starts over.
    if (!finiteIn)
        reset();
}

float BlendBassAmpEngine::getMeterValue(int32_t kind, const void* data, int32_t count)
{
    (void)data;
    (void)count;
    // Reading clears the flag, so a second call before the next overshoot returns 0.
    return kind == 0 ? limiter_.takeClipFlag() : 0.0f;
}
