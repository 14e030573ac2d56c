/*
 * Splits each channel into a driven, clipped path and a clean path, sums them, and shapes the sum
 * with a treble network and a tone section before the level gain. Knob changes redesign the
 * digital filters from analog polynomials: the design functions work on channel 0 or on scratch
 * filters, then copy the coefficients to channel 1, so both channels sound alike but keep their
 * own history. A sample rate change must reach every filter before any design runs, and it also
 * measures the latency again. The treble-tone variant shares all of this and differs only in what
 * the fixed network and the tone section hold.
 */
#include "effects/engines/drive/BlendOverdriveEngine.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FactoredAnalogDesign.h"
#include "effects/engines/ImpulseDelay.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// Coefficients run from the constant term upwards, so {0, 1} is s. They are written as doubles and
// narrowed to float only here, after the pot arithmetic.
dsp::AnalogPolynomial overdrivePolynomial(std::initializer_list<double> ascending)
{
    dsp::AnalogPolynomial p;
    p.count = 0;
    for (double c : ascending)
        p.coefficients[p.count++] = float(c);
    p.trimOrder();
    return p;
}

// Fills the unused factor slot where a polynomial is passed whole.
const dsp::AnalogPolynomial kOne = overdrivePolynomial({1.0});

}  // namespace

// Clears the filters' history but keeps their designs; measureLatency() relies on that when it
// resets a copy and then runs it.
void BlendOverdriveEngine::Channel::reset()
{
    a.reset();
    b.reset();
    m1.reset();
    m2.reset();
    f.reset();
    t.reset();
}

BlendOverdriveEngine::BlendOverdriveEngine() : BlendOverdriveEngine(false)
{
}

BlendOverdriveEngine::BlendOverdriveEngine(bool trebleTone) : trebleTone_(trebleTone)
{
    // Both gains start silent and glide to their targets.
    drive_.settle(0.0f);
    level_.settle(0.0f);
    // A rate of 0 differs from any valid one, so the call below cannot take its early return and
    // all the filters get designed.
    sampleRate_ = 0.0f;
    setSampleRate(44100.0f, 1, 1);
}

// The denominator stays near 1.8e9 over the whole travel, so the gain is almost linear in the pot:
// about 0.002 at v = 0, 0.097 at 0.5 and 0.195 at 1. It never reaches zero, because the pot keeps
// 100 ohms.
float BlendOverdriveEngine::levelLaw(float v)
{
    const float V = 9800.0f * v + 100.0f;  // ohms
    return 35000.0f * V / ((10000.0f - V) * (V + 168000.0f) + 9.408e7f + 168560.0f * V);
}

// Recomputes everything that depends on the drive pot: the stages before and after the clipper,
// the clean path and its share. Half travel gives R = 50000, U = 52000 and L = 50000.
void BlendOverdriveEngine::designDrive()
{
    // The 1 kΩ left at each end keeps R and L above zero, so no coefficient that scales with them
    // vanishes.
    const double R = 98000.0 * double(drive_n_) + 1000.0;  // drive pot, ohms
    const double U = 102000.0 - R;
    const double L = 100000.0 - R;
    // H1: the gain stage, third order.
    dsp::designCascadeFromFactors(a0_, a1_, overdrivePolynomial({0.0, 1.0}), overdrivePolynomial({1e-7 * R, 2.18e-10 * R, 1.02e-13 * R}),
                                  overdrivePolynomial({1.0, 1.1e-6 * R + 0.01318, 8.98e-10 * R + 2.52e-6, 1.02e-13 * R}), kOne,
                                  false);
    // The target is the same at every knob position; the drive acts through the filters, and this
    // gain only glides up from its silent start.
    drive_.setValue(kDriveGain);
    // Unity at high frequencies, where the s² terms match, and a low-frequency gain of (U +
    // 437000) / (U + 15000): about 4.6 at Drive 0, 7.3 at half and 24.4 at full.
    a2_.setFromAnalog(float(2.024334e-7 * U), float(0.00139458 * U + 521.5287), float(U + 437000.0),
                      float(2.024334e-7 * U), float(0.00139458 * U + 2.4687), float(U + 15000.0));
    // H2: after the clipper, fourth order.
    const dsp::AnalogPolynomial c = overdrivePolynomial({
        -8.09676e22 - 7.28532e19 * L - 6.98544e19 * R - 2.5872e15 * R * L,
        -3.0183912e19 - 3.537065e16 * L - 3.1578397e16 * R - 3.4768353e12 * R * L,
        -1.281461e15 - 3.708376e12 * L - 3.1698395e12 * R - 7.239715e8 * R * L,
        -4.9518358e8 - 8.82712e7 * L - 8.806174e7 * R - 37010.65 * R * L,
        -33.672485 * L - 33.672485 * R - 0.01424278 * R * L,
    });
    const dsp::AnalogPolynomial d = overdrivePolynomial({
        (3.171102e14 * R + 8.9295347e18) * L + 9.924107e21 + 8.5619757e18 * R,
        (3.9404503e11 * R + 4.316552e15) * L + 3.7209653e18 + 3.8889544e15 * R,
        (52370332 * R + 4.2276776e11) * L + 1.639953e14 + 3.9596147e11 * R,
        (1842.1807 * R + 11280155) * L + 6.33928e7 + 11269766 * R,
        0.00070648175 * R * L + 4.3107104 * (L + R),
    });
    dsp::designBiquadPairFromOrderedFactors(channels_[0].m1, channels_[0].m2, c, kOne, d, kOne);
    cleanBlend_ = float(L * 1e-5);  // 0.99 at Drive 0, 0.01 at Drive 10
    // H3: the clean path, fourth order.
    const dsp::AnalogPolynomial e = overdrivePolynomial({
        (6600 * R + 1.8585e8) * L + 2.0655e11 + 1.782e8 * R,
        (8.869477 * R + 108657.125) * L + 9.835705e7 + 98983.016 * R,
        (0.0018468661 * R + 16.897938) * L + 10197.118 + 15.52412 * R,
        (9.4414915e-8 * R + 0.0007013184) * L + 0.003961928 + 0.0007007841 * R,
        3.6333624e-14 * R * L + 2.694111e-10 * (L + R),
    });
    dsp::designBiquadPairFromOrderedFactors(b0_, b1_, overdrivePolynomial({-5.88e13, -9.474973e10, -3.634686e7, -3666.1558,
                                                                  -0.001424278}),
                                            kOne, e, kOne);
    // Unity at low frequencies, falling to 6/8 = 0.75 at high ones.
    b2_.setFromAnalog(6e-5f, 1.0f, 8e-5f, 1.0f);
    // The cascades hold their own copies of the coefficients, so new designs take effect only once
    // they are loaded here. The section order must match copyToSecondChannel().
    Channel& first = channels_[0];
    first.a.setSection(0, a0_.coefficients());
    first.a.setSectionFirstOrder(1, a1_.coefficients());
    first.a.setSection(2, a2_.coefficients());
    first.b.setSection(0, b0_.coefficients());
    first.b.setSection(1, b1_.coefficients());
    first.b.setSectionFirstOrder(2, b2_.coefficients());
    copyToSecondChannel();
}

void BlendOverdriveEngine::designTone()
{
    if (trebleTone_) {
        designTrebleTone();
        return;
    }
    const double t = tone_n_;
    // At t = 0.5, P is 25000 and the numerator equals the denominator term by term, so the centred
    // knob is flat. The shared constant term keeps low frequencies at unity throughout. The ratio
    // of the s terms goes from 0.2 at t = 0 to 5 at t = 1, so the knob cuts treble below centre
    // and boosts it above.
    const double P = 45000.0 - 40000.0 * t;
    const double c = 2.068e-6 * P * t;
    const double d = 206.79999 * t + 25.849998;
    const double e = 5000.0 * P + 2e8 * t + 2.5e7;
    channels_[0].t.setFromAnalog(float(8.0135e-6 * P + c + 0.450824 * t + 0.056353),
                                 float(0.36517 * P + 2 * P * t + 140400 * t + 17550 + d), float(e),
                                 float(1.15290995e-5 * P + c + 0.31019998 * t + 0.038774997),
                                 float(3.76517 * P + 2 * P * t + 4400 * t + 550 + d), float(e));
    channels_[1].t.copyDesignFrom(channels_[0].t);
}

void BlendOverdriveEngine::designFixed()
{
    // Both cascades use three sections, so the fourth must pass the signal through.
    for (Channel& ch : channels_) {
        ch.a.setSectionBypass(3);
        ch.b.setSectionBypass(3);
    }
    clipper_.setShape(dsp::SoftClipper::kSineKnee, 0.6f, -0.6f, 0.3f, -0.3f);
    // The fixed treble network: 3110 rad/s low-pass times a shelf. The
    // treble-tone variant moves that shelf with its Tone knob in T instead.
    if (trebleTone_)
        channels_[0].f.setPassThrough();
    else
        channels_[0].f.setFromFirstOrderAnalogPair(0.0f, 3110.085f, 1.0f, 3110.085f, 404024.4f, 1.65e9f, 290924.4f,
                                                   1.65e9f);
    channels_[1].f.copyDesignFrom(channels_[0].f);
}

// D comes to 1.65e9 at every t, because the falling pot leg cancels the rising term, and low
// frequencies stay at unity. The high-frequency gain E/G goes from about 0.44 at t = 0 through
// 1.39 at 0.5 to 6.8 at 1.
BlendOverdriveEngine::TrebleShelf BlendOverdriveEngine::trebleShelf(float t)
{
    const float b = 9900.0f - 9800.0f * t;  // tone pot leg, ohms
    const float c = 3.822f * b * t;
    TrebleShelf shelf;
    shelf.d = 9.8e8f * t + 6.6e8f + 100000.0f * b;
    shelf.e = 1.872f * b + c + 389079.6f * t + 190569.61f;
    shelf.g = 40.872f * b + c + 6879.6006f * t + 73569.6f;
    return shelf;
}

void BlendOverdriveEngine::designTrebleTone()
{
    const TrebleShelf shelf = trebleShelf(tone_n_);
    // The 3110 rad/s low-pass moves in here together with the shelf, since designFixed() leaves F
    // as a pass-through for this variant.
    channels_[0].t.setFromFirstOrderAnalogPair(0.0f, 3110.085f, 1.0f, 3110.085f, shelf.e, shelf.d, shelf.g, shelf.d);
    channels_[1].t.copyDesignFrom(channels_[0].t);
}

TrebleToneOverdriveEngine::TrebleToneOverdriveEngine() : BlendOverdriveEngine(true)
{
}

EffectEngine* createTrebleToneOverdriveEngine()
{
    return new (std::nothrow) TrebleToneOverdriveEngine();
}

// Covers only what designDrive() changes; F and T are copied by the functions that design them.
void BlendOverdriveEngine::copyToSecondChannel()
{
    Channel& second = channels_[1];
    second.a.setSection(0, a0_.coefficients());
    second.a.setSectionFirstOrder(1, a1_.coefficients());
    second.a.setSection(2, a2_.coefficients());
    second.b.setSection(0, b0_.coefficients());
    second.b.setSection(1, b1_.coefficients());
    second.b.setSectionFirstOrder(2, b2_.coefficients());
    second.m1.copyDesignFrom(channels_[0].m1);
    second.m2.copyDesignFrom(channels_[0].m2);
}

void BlendOverdriveEngine::measureLatency()
{
    // A small impulse (inside the clipper's linear part) through copies of
    // channel 0 at the centred knobs.
    const float knobs[3] = {drive_n_, tone_n_, level_n_};
    // The delay is measured at fixed knob positions so that the reported latency does not change
    // as the knobs turn. The real positions are put back afterwards and designed again, which also
    // makes this the call that designs the drive and tone filters after a rate change.
    drive_n_ = tone_n_ = level_n_ = 0.5f;
    designDrive();
    designTone();
    // The copy takes F and the bypassed sections too, so designFixed() must have run before.
    // Resetting it drops any audio history that came along.
    Channel probe = channels_[0];
    probe.reset();
    const float blend = cleanBlend_;
    latency_ = impulsePeak(
        [&](float* x) {
            alignas(16) float clean[dsp::kBlockSize];
            // The clean copy has to be taken before x is scaled in place. The path then follows
            // process() step by step, without the level gain, which does not move the peak.
            dsp::blockCopyScaled(clean, x, 0.01f * blend);
            dsp::blockScale(x, 0.01f * kDriveGain);
            probe.a.processBlock(x);
            clipper_.process(x, dsp::kBlockSize);
            probe.m1.processInPlace(x);
            probe.m2.processInPlace(x);
            probe.b.processBlock(clean);
            dsp::blockAdd(x, clean);
            probe.f.processInPlace(x);
            probe.t.processInPlace(x);
        },
        64);
    drive_n_ = knobs[0];
    tone_n_ = knobs[1];
    level_n_ = knobs[2];
    designDrive();
    designTone();
}

dsp::BiquadCoefficients BlendOverdriveEngine::section(int32_t which) const
{
    // Widens a first-order section to the biquad layout, with zeros for the second-order terms.
    const auto firstOrder = [](const dsp::OnePoleFilter& f) { return dsp::BiquadCoefficients {f.b0, f.b1, 0.0f, f.a1, 0.0f}; };
    switch (which) {
    case kA0: return a0_.coefficients();
    case kA1: return firstOrder(a1_);
    case kA2: return a2_.coefficients();
    case kM1: return channels_[0].m1.coefficients();
    case kM2: return channels_[0].m2.coefficients();
    case kB0: return b0_.coefficients();
    case kB1: return b1_.coefficients();
    case kB2: return firstOrder(b2_);
    case kF: return channels_[0].f.coefficients();
    default: return channels_[0].t.coefficients();
    }
}

int32_t BlendOverdriveEngine::reset()
{
    for (Channel& ch : channels_)
        ch.reset();
    return 0;
}

void BlendOverdriveEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    // Taken before the early return, so a new channel count counts even when the rate stays the
    // same. A NaN rate fails the test below and is ignored.
    channelCount_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    // The analog designs are converted for a given rate, so each filter needs the new one before
    // designFixed() and measureLatency() run.
    for (dsp::Biquad* f : {&a0_, &a2_, &b0_, &b1_})
        f->sampleRate = sampleRate;
    a1_.sampleRate = b2_.sampleRate = sampleRate;
    for (Channel& ch : channels_)
        ch.m1.sampleRate = ch.m2.sampleRate = ch.f.sampleRate = ch.t.sampleRate = sampleRate;
    designFixed();
    measureLatency();
    level_.setValue(levelLaw(level_n_));
}

const EngineParamSpec* BlendOverdriveEngine::getParamInfo(EngineInfo& info)
{
    info.latency = latency_;
    return describeEngine(info, kBlendOverdriveParams, kBlendOverdriveParamCount, kDriveGroup);
}

// Works from the knob position n, not the displayed value, and redesigns only what that knob
// affects. Level needs no filter work, just a new target to glide to.
void BlendOverdriveEngine::applyParameter(int32_t index, float, float n)
{
    switch (index) {
    case kDrive:
        drive_n_ = n;
        designDrive();
        break;
    case kTone:
        tone_n_ = n;
        designTone();
        break;
    case kLevel:
        level_n_ = n;
        level_.setValue(levelLaw(n));
        break;
    default:
        break;
    }
}

void BlendOverdriveEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float drive[dsp::kBlockSize], level[dsp::kBlockSize];
    // Each ramp is computed once per block, ahead of the channel loop, so both channels get the
    // same gains and the glide does not advance twice.
    drive_.ramp(drive);
    level_.ramp(level);
    for (int32_t c = 0; c < channelCount_; ++c) {
        Channel& ch = channels_[c];
        const float* x = in[c].samples();
        alignas(16) float clean[dsp::kBlockSize];
        // Copied before y is written, so the output may be the input buffer. The share changes in
        // a step when Drive moves; it has no ramp.
        dsp::blockCopyScaled(clean, x, cleanBlend_);
        float* y = out[c].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n)
            y[n] = x[n] * drive[n];
        ch.a.processBlock(y);
        clipper_.process(y, dsp::kBlockSize);
        ch.m1.processInPlace(y);
        ch.m2.processInPlace(y);
        ch.b.processBlock(clean);
        dsp::blockAdd(y, clean);
        ch.f.processInPlace(y);
        ch.t.processInPlace(y);
        // A NaN or infinity would circulate in the recursive filters indefinitely, so this
        // channel's history is cleared and the block is silenced; the other channel plays on.
        if (!dsp::blockIsFinite(y)) {
            ch.reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
        dsp::blockMultiply(y, level);
    }
}
