/*
 * Plays an amplifier in one of two variants fixed at construction, clean or distortion. Each block
 * is filtered and amplified, shaped by tone filters around a clipper, and sent through two stages,
 * an optional limiter and the master gain. The distortion variant also clips six resonant bands in
 * parallel and mixes their sum in between the two stages. Filters are designed on channel 0 and
 * their coefficients copied to channel 1, whose memories stay its own. Parameter changes store a
 * knob position first, and the design methods then read the stored positions.
 */
#include "effects/engines/amp/LabSeriesAmpEngine.h"

#include <cmath>
#include <new>

#include "effects/engines/BlockFollow.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/dynamics/Limiter143Engine.h"

namespace {

// The resonant Multifilter bands (a·s² + b·s + 1)/(a·s² + d·s + 1).
struct Band
{
    // Both polynomials share a and the constant 1, so the gain is 1 far from resonance and b/d at
    // 1/sqrt(a) rad/s. For the first band, 0.0040617 / 1.17e-5 = 347, which is 50.8 dB.
    double a, b, d;
};
constexpr Band kBands[LabSeriesAmpEngine::kBandCount] = {
    {2.36925e-8, 0.0040617, 1.17e-5},        // 1034 Hz, +50.8 dB
    {1.29e-8, 0.0030086, 8.6e-6},            // 1401 Hz, +50.9 dB
    {6.293664e-9, 0.001974396, 6.396e-6},    // 2006 Hz, +49.8 dB
    {3.71112e-9, 0.001415264, 5.264e-6},     // 2613 Hz, +48.6 dB
    {1.895322e-9, 0.001037666, 3.666e-6},    // 3656 Hz, +49.0 dB
    {9.9405e-10, 7.0782e-4, 2.82e-6},        // 5048 Hz, +48.0 dB
};
constexpr float kBandTrim = 0.041666668f;  // 1/24 before each band's clipper

// The limiter engine's rows.
enum LimiterRow : int32_t { kSensitivity = 0, kAttack, kRelease, kLevel };
constexpr float kLimiterAttack = 0.3f;
constexpr float kLimiterRelease = 0.5f;
constexpr float kLimiterLevel = 1.0f;  // 0 dB


// Takes over a design while the receiving filter keeps its own rate and its last input and output.
// Copying those too would put channel 0's signal history into channel 1 and make it jump.
template <class Filter>
void copyFilterDesign(Filter& to, const Filter& from)
{
    const float rate = to.sampleRate;
    const float x1 = to.x1, y1 = to.y1;
    to = from;
    to.sampleRate = rate;
    to.x1 = x1;
    to.y1 = y1;
}

}  // namespace

// A peaking section in the order s², s, 1. Numerator and denominator share their outer terms and
// differ in the middle one, where C and E trade places: mid 0.5 makes both 12500 and the response
// flat, and mirrored settings boost and cut by the same amount.
void LabSeriesAmpEngine::parametricMid(float mid, float midFreq, double* num, double* den)
{
    // K falls from 29 at midFreq 0 to 0 at midFreq 1. With mid at 0.5 the centre, sqrt(m5/m1),
    // moves from about 89 Hz to about 3.56 kHz.
    const double k = std::pow(30.0, 1.0 - double(midFreq)) - 1.0;
    const double c = 250 + 24500.0 * mid;
    const double e = 25000 - c;
    const double m1 = ((31928.002 * k + 47240.41) * k + 17474.13) * e * c
                      + ((1.149408e9 * k + 1.7006546e9) * k + 6.290687e8) * (e + c);
    const double m2 = 1.1855627e14 * k + 8.770744e13;
    const double m3 = 1.000385e13 * k + 7.4008075e12;
    const double m4 = (1.7323453e9 * k + 1.2815821e9) * e * c;
    const double m5 = 8.748e12 * e * c + 3.14928e17 * (e + c);
    num[0] = m1;
    num[1] = m2 * c + m3 * e - m4;
    num[2] = m5;
    den[0] = m1;
    den[1] = m2 * e + m3 * c - m4;
    den[2] = m5;
}

// Third order with ascending powers: element 0 is the constant term and element 3 the s³ term, the
// reverse of the other two networks here. With both knobs at 0.5, numerator and denominator are
// equal and the response is flat.
void LabSeriesAmpEngine::bassTrebleNetwork(float bass, float treble, double* num, double* den)
{
    const double o = 250 + 24500.0 * bass;
    const double u = 25000 - o;
    const double r = 250 + 24500.0 * treble;
    const double t = 25000 - r;
    const double v = 7.02e-8 * u * o;
    const double w = 6.8e-8 * u * o;
    const double q1 = 6.654806e-8 * o;
    const double q2 = 3.2912e-13 * o * t;
    const double q3 = 6.654806e-8 * u;
    const double q4 = 3.2912e-13 * u * t;
    const double q5 = 4.075104e-11 * u * o;
    const double q6 = 1.496e-16 * u * o * t;
    const double q7 = 1.01728e-11 * u * o;
    const double q8 = 4.5252684e-15 * u * o;
    const double q9 = 2.238016e-20 * u * o * t;
    // The gain at DC is (O + 2200)/(U + 2200), whatever the treble setting: 26950/2450 = 11 at
    // full bass, 1 at the centre and 1/11 at zero.
    num[0] = (o + 2200) * (t + r);
    num[1] = (2.2e-9 * o * t + 4.84e-6 * t + 0.978648 + 3.7444e-4 * o + 3.7444e-4 * u + v) * r
             + (1.496e-4 * (u + o) + w) * t;
    num[2] = (q1 + q2 + q3 + q4 + q5 + q6) * r + q7 * t;
    num[3] = (q8 + q9) * r;
    den[0] = (u + 2200) * (t + r);
    den[1] = (1.496e-4 * (u + o) + 4.84e-6 * t + 2.2e-9 * u * t + w) * r
             + (3.7444e-4 * o + 0.978648 + 3.7444e-4 * u + v) * t;
    den[2] = (q6 + q7 + q4 + q2) * r + (q3 + q1 + q5) * t;
    den[3] = q8 * t + q9 * r;
}

// The whole clean tone control as one section in the order s², s, 1. Its gain at DC stays below 1,
// since the denominator's constant holds 243000 · H against the numerator's 220000 · H.
void LabSeriesAmpEngine::cleanToneStack(float bass, float mid, float treble, double* num, double* den)
{
    // Exponential tapers stand for the pots. Treble and bass run from 500 to 49500 and mid from 25
    // to 2475; at 0.5 treble has reached only about 10555, far below half.
    const double tb = 500 + 3500 * (std::pow(15.0, double(treble)) - 1.0);
    const double te = 50000 - tb;
    const double bp = 500 + 1689.6552 * (std::pow(30.0, double(bass)) - 1.0);
    const double mp = 25 + 175 * (std::pow(15.0, double(mid)) - 1.0);
    const double h = mp + bp;
    num[0] = 5.808e-11 * bp * mp * (te + tb) + 1.27776e-6 * (mp + tb) * bp;
    num[1] = 2.64e-4 * h * (te + tb) + 5.808 * (mp + tb + bp) + 0.0484 * bp * mp;
    num[2] = 220000 * h;
    den[0] = ((2.64e-16 * bp * mp + 6.072e-12 * bp) * tb + 1.33584e-6 * bp + 6.4152e-11 * bp * mp) * te
             + 0.00127776 * bp + (5.8344e-11 * bp * mp + 1.341648e-6 * bp) * tb + 1.283568e-6 * bp * mp;
    den[1] = ((1.2e-9 * mp + 2.76e-5 + 1.2e-9 * bp) * tb + 6.072 + 2.916e-4 * h) * te + 5808
             + ((2.2e-7 * bp + 2.652e-4) * mp + 0.0053252 * bp + 6.0984) * tb + (0.05346 * bp + 5.8344) * mp
             + 1119.0344 * bp;
    den[2] = h * (tb + 243000) + 23000 * tb + 5.06e9;
}

// Any variant other than kDistortion becomes clean. The limiter may be null, and the engine then
// plays without it.
LabSeriesAmpEngine::LabSeriesAmpEngine(int32_t variant)
    : variant_(variant == kDistortion ? kDistortion : kClean), limiter_(createLimiter143Engine())
{
    // Symmetric quadratic knees from ±10 to the limits ±13.
    clipper_.setShape(dsp::SoftClipper::kQuadraticKnee, 13.0f, -13.0f, 10.0f, -10.0f);
    // The same laws stand in applyParameter() for kMultifilter and kMaster; keep them equal, or a
    // default would sound different from the same position set by hand.
    multifilter_ = 0.3f * std::pow(positions_[kMultifilter], 4.0f);
    targets_[kGainB] = gains_[kGainB] = variant_ == kDistortion ? 0.25703955f : 1.4621772f;
    master_.setValue(float(0.01 + 0.033793103 * (std::pow(30.0, double(positions_[kMaster])) - 1.0)));
    master_.current = master_.target;
    if (limiter_)
        limiter_->setSampleRate(44100.0f, 1, 1);
    setSampleRate(44100.0f, 1, 1);
    // Gain A's target comes from applyInputStage(), reached through setSampleRate(), so this copy
    // has to follow that call. It spares the first blocks a glide.
    gains_[kGainA] = targets_[kGainA];
}

LabSeriesAmpEngine::~LabSeriesAmpEngine() = default;

int32_t LabSeriesAmpEngine::reset()
{
    if (limiter_)
        limiter_->reset();
    setRates();
    // Every filter memory too: an engine switched on never resumes with a
    // stale tail.
    for (Channel& ch : channel_) {
        ch.highPass.reset();
        ch.lowPass.reset();
        ch.volume.reset();
        ch.toneFirst.reset();
        ch.tone.reset();
        ch.mid.reset();
        for (dsp::Biquad& b : ch.bands)
            b.reset();
    }
    for (dsp::SignalBuffer& a : accumulator_)
        a.clear();
    stage1_.reset();
    stage2_.reset();
    // Output starts again from silence and rises in process().
    fade_ = 0.0f;
    return 0;
}

void LabSeriesAmpEngine::setRates()
{
    // Both channels are set whatever the channel count. This stores the rate without redesigning
    // anything, so after a rate change it has to run before the designs.
    for (Channel& ch : channel_) {
        ch.highPass.sampleRate = ch.lowPass.sampleRate = ch.volume.sampleRate = sampleRate_;
        ch.toneFirst.sampleRate = ch.tone.sampleRate = ch.mid.sampleRate = sampleRate_;
        for (dsp::Biquad& b : ch.bands)
            b.sampleRate = sampleRate_;
    }
}

void LabSeriesAmpEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    (void)outputChannels;
    const int32_t channels = engineChannels(inputChannels);
    // Repeating the current rate and channel count does nothing: designs are kept and no memory is
    // cleared, which is left to reset(). NaN fails the first test.
    if (!(sampleRate > 0.0f) || (sampleRate == sampleRate_ && channels == channels_))
        return;
    sampleRate_ = sampleRate;
    channels_ = channels;
    if (limiter_) {
        limiter_->setSampleRate(sampleRate, channels, channels);
        applyCompressorTimes();
    }
    setRates();
    stage1_.setSampleRate(sampleRate, channels);
    stage2_.setSampleRate(sampleRate, channels);
    designBands();
    stage1_.setOperatingPoint(-13.5f, 0.0f, 13.5f);
    stage2_.setOperatingPoint(-1.5f, 0.0f, 1.5f);
    stage1_.setNetwork(220000.0f, 1.0f, 2.2e-7f, 100000.0f);
    stage2_.setNetwork(220000.0f, 1.0f, 2.2e-7f, 100000.0f);
    applyInputStage();
    applyTone();
    applyCompressor();
}

const EngineParamSpec* LabSeriesAmpEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kLabSeriesAmpParams, kLabSeriesAmpParamCount, 0);
}

void LabSeriesAmpEngine::applyParameter(int32_t index, float value, float position)
{
    // Stored before the switch because applyTone(), applyInputStage() and applyCompressor() read
    // positions_, not their caller's arguments. Switch rows use the plain value instead.
    positions_[index] = position;
    switch (index) {
    case kBass:
    case kMid:
    case kMidFreq:
    case kTreble:
        applyTone();
        break;
    case kVolume:
        applyInputStage();
        break;
    case kMultifilter:
        // The fourth power keeps the lower half of the knob subtle: 0.5 gives 0.019 and 1 gives
        // 0.3.
        multifilter_ = 0.3f * std::pow(position, 4.0f);
        break;
    case kLoHi:
        loHi_ = int32_t(value);
        applyInputStage();
        break;
    case kBright:
        bright_ = int32_t(value);
        applyInputStage();
        break;
    case kComprOnOff:
        compressorOn_ = int32_t(value);
        applyCompressor();
        break;
    case kCompressor:
        applyCompressor();
        break;
    case kMaster:
        // Runs from 0.01 to 0.99 with about 0.16 at the middle, so the lowest setting is quiet but
        // not silent.
        master_.setValue(float(0.01 + 0.033793103 * (std::pow(30.0, double(position)) - 1.0)));
        break;
    default:
        break;
    }
}

void LabSeriesAmpEngine::idle()
{
    dsp::logAnalogDesignRefusals();
    if (limiter_)
        limiter_->idle();
}

void LabSeriesAmpEngine::designBands()
{
    for (int32_t k = 0; k < kBandCount; ++k) {
        const Band& b = kBands[k];
        // The band shapes depend on no knob, so they are redesigned on a change of rate or channel
        // count and not by applyParameter().
        channel_[0].bands[k].setFromAnalog(float(b.a), float(b.b), 1.0f, float(b.a), float(b.d), 1.0f);
        channel_[1].bands[k].copyCoefficientsFrom(channel_[0].bands[k]);
    }
}

void LabSeriesAmpEngine::applyInputStage()
{
    Channel& ch = channel_[0];
    ch.highPass.setHighPass(loHi_ != 0 ? 89.0f : 20.0f);
    ch.lowPass.setLowPassMatched(15900.0f);
    const double v = positions_[kVolume];
    double f, e, c;
    if (variant_ == kClean) {
        // F is the part of the pot below the wiper and E the whole: 25 to 2475 of 2500 here, 250
        // to 24750 of 25000 in the other variant. Both therefore span gains from 0.01 to 0.99.
        f = 25 + 175 * (std::pow(15.0, v) - 1.0);
        e = 2500;
        c = 4.7e-8;
    } else {
        f = 250 + 844.8276 * (std::pow(30.0, v) - 1.0);
        e = 25000;
        c = 4.7e-9;
    }
    // The bright capacitor across the pot's upper part; a tenth of it when off.
    const double g = (bright_ != 0 ? 1.0 : 0.1) * c * (e - f) * f;
    // The response is (G·s + F)/(G·s + E): F/E at low frequencies, rising to 1 at high ones. A
    // smaller G moves that rise up in frequency, so Bright off pushes it ten times higher.
    ch.volume.setFromAnalogMatched(float(g), float(f), float(g), float(e));
    copyFilterDesign(channel_[1].highPass, ch.highPass);
    copyFilterDesign(channel_[1].lowPass, ch.lowPass);
    copyFilterDesign(channel_[1].volume, ch.volume);
    // Hi is about 4.55 times Lo (13 dB) in both variants. Only the target changes here; process()
    // glides to it.
    if (variant_ == kClean)
        targets_[kGainA] = loHi_ != 0 ? 59.92f : 13.16f;
    else
        targets_[kGainA] = loHi_ != 0 ? 164.78f : 36.19f;
}

void LabSeriesAmpEngine::applyTone()
{
    Channel& ch = channel_[0];
    double n[4], d[4];
    if (variant_ == kClean) {
        cleanToneStack(positions_[kBass], positions_[kMid], positions_[kTreble], n, d);
        ch.mid.setFromAnalog(float(n[0]), float(n[1]), float(n[2]), float(d[0]), float(d[1]), float(d[2]));
        // The clean stack fits in the mid filter alone. The other two pass the signal through, so
        // process() can run the same chain for both variants.
        ch.tone.setPassThrough();
        ch.toneFirst.setPassThrough();
    } else {
        parametricMid(positions_[kMid], positions_[kMidFreq], n, d);
        ch.mid.setFromAnalog(float(n[0]), float(n[1]), float(n[2]), float(d[0]), float(d[1]), float(d[2]));
        bassTrebleNetwork(positions_[kBass], positions_[kTreble], n, d);
        // The cubic network becomes a biquad and a first-order filter run in series. The constant
        // polynomial 1 fills the second factor of numerator and denominator, as there is nothing
        // else to multiply in.
        dsp::AnalogPolynomial num, den, one;
        for (int k = 0; k < 4; ++k) {
            num.coefficients[k] = float(n[k]);
            den.coefficients[k] = float(d[k]);
        }
        num.count = den.count = 4;
        one.coefficients[0] = 1.0f;
        dsp::designCascadeFromFactors(ch.tone, ch.toneFirst, num, one, den, one, false);
    }
    channel_[1].mid.copyCoefficientsFrom(ch.mid);
    channel_[1].tone.copyCoefficientsFrom(ch.tone);
    // Coefficients are copied one by one so that channel 1's rate and memory stay as they are.
    channel_[1].toneFirst.b0 = ch.toneFirst.b0;
    channel_[1].toneFirst.b1 = ch.toneFirst.b1;
    channel_[1].toneFirst.a1 = ch.toneFirst.a1;
}

// Uses the limiter without a null test; the caller must have made sure there is one, as
// setSampleRate() does.
void LabSeriesAmpEngine::applyCompressorTimes()
{
    limiter_->setParameterNormalized(kAttack, kLimiterAttack, 0);
    limiter_->setParameterNormalized(kRelease, kLimiterRelease, 0);
}

void LabSeriesAmpEngine::applyCompressor()
{
    if (!limiter_)
        return;
    limiter_->setParameterNormalized(kSensitivity, positions_[kCompressor], 0);
    limiter_->setParameterNormalized(kLevel, kLimiterLevel, 0);
}

void LabSeriesAmpEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels)
{
    (void)sidechainChannels;
    const int32_t channels = channels_;
    // Gains move once per block, before the channel loops, so both channels get the same value.
    for (int32_t g = kGainA; g <= kGainB; ++g)
        followTarget(gains_[g], targets_[g], kGainGlide);
    for (int32_t c = 0; c < channels; ++c) {
        Channel& ch = channel_[c];
        float* o = out[c].samples();
        out[c].copyFrom(in[c]);
        ch.highPass.processInPlace(o);
        ch.lowPass.processInPlace(o);
        ch.volume.processInPlace(o);
        dsp::blockScale(o, gains_[kGainA]);
        // Cleared every block because the bands add into it and the limiter later uses it as its
        // output. In the clean variant it stays silent, so the Multifilter knob adds nothing
        // there.
        accumulator_[c].clear();
    }
    if (variant_ == kDistortion) {
        for (int32_t c = 0; c < channels; ++c) {
            float* acc = accumulator_[c].samples();
            for (dsp::Biquad& band : channel_[c].bands) {
                // Each band reads the amplified signal and leaves it untouched for the tone path.
                // At its centre the first band gives 347/24 = 14.5 times its input, so a level of
                // 1 there already passes the clipper's limit of 13.
                band.process(temporary_.samples(), out[c].samples());
                dsp::blockScale(temporary_.samples(), kBandTrim);
                clipper_.process(temporary_.samples(), dsp::kBlockSize);
                dsp::blockAdd(acc, temporary_.samples());
            }
            // Six clipped bands could add up to 6 · 13 = 78, so the sum is clipped to ±13 again.
            clipper_.process(acc, dsp::kBlockSize);
        }
    }
    for (int32_t c = 0; c < channels; ++c) {
        Channel& ch = channel_[c];
        float* o = out[c].samples();
        ch.toneFirst.processInPlace(o);
        ch.tone.processInPlace(o);
        // The clipper sits between the bass and treble filters and the mid filter, so bass and
        // treble change how hard it is driven while mid shapes the clipped result.
        clipper_.process(o, dsp::kBlockSize);
        ch.mid.processInPlace(o);
    }
    // The stage takes two channels at once; with one channel playing, the scratch buffer takes the
    // second place and out[1] is not touched.
    stage1_.process(out[0].samples(), channels > 1 ? out[1].samples() : temporary_.samples(), dsp::kBlockSize);
    for (int32_t c = 0; c < channels; ++c) {
        float* o = out[c].samples();
        dsp::blockScale(o, gains_[kGainB]);
        // The band sum joins after the first stage, so it skips the tone filters and that stage
        // but still goes through the second.
        dsp::blockAddScaled(o, accumulator_[c].samples(), multifilter_);
    }
    stage2_.process(out[0].samples(), channels > 1 ? out[1].samples() : temporary_.samples(), dsp::kBlockSize);
    if (compressorOn_ != 0 && limiter_) {
        // The band sum has been mixed in by now, which frees accumulator_ to receive the limiter's
        // output. Moving this above the mix would overwrite the bands.
        limiter_->process(accumulator_, out, 0);
        for (int32_t c = 0; c < channels; ++c)
            out[c].copyFrom(accumulator_[c]);
    }
    // The fade moves one step per block and is held at 1 once there; it multiplies the whole block
    // together with gain D and the master ramp.
    if (fade_ < 1.0f)
        fade_ = std::fmin(fade_ + kFadePerSecond / sampleRate_, 1.0f);
    followTarget(gains_[kGainD], targets_[kGainD], kGainGlide);
    float applied[dsp::kBlockSize];
    master_.ramp(applied);
    dsp::blockScale(applied, gains_[kGainD] * fade_);
    for (int32_t c = 0; c < channels; ++c)
        dsp::blockMultiply(out[c].samples(), applied);
}

// Any id other than kDistortionId gives the clean variant. Returns null when the engine's memory
// cannot be allocated; otherwise the caller owns the engine.
EffectEngine* createLabSeriesAmpEngine(int32_t effectId)
{
    const int32_t variant = effectId == LabSeriesAmpEngine::kDistortionId ? LabSeriesAmpEngine::kDistortion
                                                                         : LabSeriesAmpEngine::kClean;
    return new (std::nothrow) LabSeriesAmpEngine(variant);
}
