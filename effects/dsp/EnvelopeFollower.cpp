/*
 * Turns signal magnitude into an envelope that rises at the attack rate and falls at the release
 * rate. The setters derive coefficients for two rates, per sample and per block of 16, which
 * process and processBlockPeak use on separate envelope states. Both carry their state from block
 * to block until reset.
 */
#include "effects/dsp/EnvelopeFollower.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/TimeConstants.h"

namespace dsp {

namespace {

// The smoothing corner in rad/s is this over the attack time: 0.8·π, in
// single precision.
constexpr float kSmoothingCornerTimesAttack = 2.5132742f;

struct LowPass
{
    float b0, b1, a1;
};

// ω/(s + ω) by the bilinear transform at `rate`, ω = 0.8·π/attack; an attack
// of 0 gives a wire.
LowPass smoothingLowPass(float attack, float rate)
{
    // Written as a negation so that a negative or NaN attack also gives the wire.
    if (!(attack > 0.0f))
        return {1.0f, 0.0f, 0.0f};
    const double w = double(kSmoothingCornerTimesAttack / attack);
    const double k = 2.0 * double(rate);
    // b0 equals b1 and a1 is 1 − 2·b0, so a constant input passes at gain 1. With 0.001 s at 44100
    // Hz, b0 is about 0.0277 and a1 about 0.9446.
    return {float(w / (w + k)), float(w / (w + k)), float((k - w) / (w + k))};
}

}  // namespace

EnvelopeFollower::EnvelopeFollower()
{
    setSampleRate(44100.0f, 1);
}

void EnvelopeFollower::setSampleRate(float rate, int32_t channels)
{
    sampleRate_ = rate;
    channels_ = channels;
    smoothRate_ = rate;
    // The rates must be stored before the updates below, which read them.
    blockRate_ = rate * 0.0625f;
    updateAttack();
    updateRelease();
    setHold(hold_);
}

void EnvelopeFollower::setAttack(float seconds)
{
    attack_ = seconds;
    updateAttack();
}

void EnvelopeFollower::setRelease(float seconds)
{
    release_ = seconds;
    updateRelease();
}

void EnvelopeFollower::setHold(float seconds)
{
    hold_ = seconds;
    // Truncates: 0.125 s at 44100 Hz is 5512.5, held as 5512.
    holdSamples_ = static_cast<int32_t>(sampleRate_ * seconds);
}

void EnvelopeFollower::updateAttack()
{
    attackCoef_ = meterCoefficient(attack_, sampleRate_);
    attackCoefBlock_ = meterCoefficient(attack_, blockRate_);
    const LowPass perSample = smoothingLowPass(attack_, smoothRate_);
    smoothB0_ = perSample.b0;
    smoothB1_ = perSample.b1;
    smoothA1_ = perSample.a1;
    const LowPass perBlock = smoothingLowPass(attack_, blockRate_);
    blockB0_ = perBlock.b0;
    blockB1_ = perBlock.b1;
    blockA1_ = perBlock.a1;
}

void EnvelopeFollower::updateRelease()
{
    releaseCoef_ = meterCoefficient(release_, sampleRate_);
    releaseCoefBlock_ = meterCoefficient(release_, blockRate_);
}

void EnvelopeFollower::reset()
{
    envelope_ = 0.0f;
    blockEnvelope_ = 0.0f;
    smoothIn_ = smoothOut_ = 0.0f;
    blockIn_ = blockOut_ = 0.0f;
}

void EnvelopeFollower::process(float* out, const SignalBuffer* in)
{
    const float attack = attackCoef_;
    const float release = releaseCoef_;
    float e = envelope_;
    if (channels_ == 2) {
        const float* left = in[0].samples();
        const float* right = in[1].samples();
        for (int k = 0; k < kBlockSize; ++k) {
            // The inputs at k are read before out[k] is written, which permits in-place use.
            const float x = (std::fabs(left[k]) + std::fabs(right[k])) * 0.5f;
            e += (x - e) * (e < x ? attack : release);
            out[k] = e;
        }
    } else {
        const float* mono = in[0].samples();
        for (int k = 0; k < kBlockSize; ++k) {
            const float x = std::fabs(mono[k]);
            e += (x - e) * (e < x ? attack : release);
            out[k] = e;
        }
    }
    // A NaN or infinity would feed back into every later block, so the carried state restarts from
    // 0.
    envelope_ = allFinite(e) ? e : 0.0f;
}

void EnvelopeFollower::processBlockPeak(const SignalBuffer* in)
{
    float p = blockPeak(in[0].samples());
    // Averages the two channel peaks, which may fall on different samples, so the result can
    // exceed the peak of the per-sample mean.
    if (channels_ == 2)
        p = (p + blockPeak(in[1].samples())) * 0.5f;
    blockEnvelope_ += (p - blockEnvelope_) * (p > blockEnvelope_ ? attackCoefBlock_ : releaseCoefBlock_);
    const float y = blockB0_ * blockEnvelope_ + blockB1_ * blockIn_ + blockA1_ * blockOut_;
    // The histories change only after y is computed, as the filter needs the previous block's
    // values.
    blockIn_ = blockEnvelope_;
    blockOut_ = y;
    if (!allFinite(blockEnvelope_, blockOut_))
        blockEnvelope_ = blockIn_ = blockOut_ = 0.0f;
}

}  // namespace dsp
