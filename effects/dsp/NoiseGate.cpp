/*
 * Turns the peak of each 16-sample detector block into a gain that glides towards 1 or towards a
 * closing target. A loud block zeroes the hold counter and a quiet one advances it; the counter
 * then picks the attack or release branch, and moveGain writes the block and carries gain_ into
 * the next one. The setters keep their times in seconds so that a new sample rate can derive the
 * coefficients and hold length again.
 */
#include "effects/dsp/NoiseGate.h"

#include <cmath>
#include <limits>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"

namespace dsp {

namespace {

// A gain that ends a closing block below this becomes exactly 0.
constexpr float kClosedGain = 1e-5f;

constexpr int32_t kCounterCeiling = std::numeric_limits<int32_t>::max() - kBlockSize;

// One-pole approach: each sample covers `coefficient` of the distance left, so a target that
// changes between blocks causes no jump. From 0 towards 1 at 0.099 the first gains are 0.099 and
// 0.188.
void moveGain(float* gains, float& gain, float target, float coefficient)
{
    float g = gain;
    for (int n = 0; n < kBlockSize; ++n) {
        g += (target - g) * coefficient;
        gains[n] = g;
    }
    gain = g;
}

}  // namespace

void countQuietBlock(int32_t& holdCounter)
{
    if (holdCounter < kCounterCeiling)
        holdCounter += kBlockSize;
}

void NoiseGate::setSampleRate(float rate)
{
    // Must be stored first: the three setters read sampleRate_.
    sampleRate_ = rate;
    setAttack(attackTime_);
    setRelease(releaseTime_);
    setHold(holdTime_);
}

void NoiseGate::setAttack(float seconds)
{
    attackTime_ = seconds;
    attackCoef_ = followCoefficient(seconds, sampleRate_);
}

void NoiseGate::setRelease(float seconds)
{
    releaseTime_ = seconds;
    releaseCoef_ = followCoefficient(seconds, sampleRate_);
}

void NoiseGate::setHold(float seconds)
{
    holdTime_ = seconds;
    holdLength_ = static_cast<int32_t>(seconds * sampleRate_);
}

void NoiseGate::reset()
{
    // Copies the length, so reset belongs after setHold: with the counter at 2205 and the length
    // raised to 2400 afterwards, quiet blocks would open the gate until the counter passes 2400.
    holdCounter_ = holdLength_;
    gain_ = 0.0f;
}

void NoiseGate::process(float* gains, const float* detector)
{
    const float p = blockPeak(detector);
    if (p > openThreshold && p > floorThreshold)
        holdCounter_ = 0;
    else
        countQuietBlock(holdCounter_);

    if (holdCounter_ > holdLength_) {
        // With the default settings a peak at the floor, 12 dB under the open threshold, gives
        // 0.251^0.6 ≈ 0.44.
        const float target = p >= floorThreshold ? std::pow(p / openThreshold, exponent) : 0.0f;
        moveGain(gains, gain_, target, releaseCoef_);
        if (gain_ < kClosedGain)
            gain_ = 0.0f;
    } else {
        moveGain(gains, gain_, 1.0f, attackCoef_);
    }
}

float NoiseGate::gainDb() const
{
    // The cut-off also keeps log10 away from a gain of 0.
    return gain_ < kClosedGain ? -1000.0f : 20.0f * std::log10(gain_);
}

void NoiseGate::drawCurve(int32_t skip, float* curve) const
{
    if (skip != 0)
        return;
    const float f = 20.0f * std::log10(floorThreshold);
    const float o = 20.0f * std::log10(openThreshold);
    drawAveragedCurve5(curve, [&](float level) {
        if (level <= f)
            return -120.0f;
        if (level > o)
            return level;
        // In dB, with the defaults: an input of −54 lies 6 below the threshold and is drawn at −48
        // − 6 / 0.6 = −58.
        return o + (level - o) / exponent;
    });
}

void PlainNoiseGate::setSampleRate(float rate)
{
    sampleRate_ = rate;
    setAttack(attackTime_);
    setRelease(releaseTime_);
    setHold(holdTime_);
}

void PlainNoiseGate::setAttack(float seconds)
{
    attackTime_ = seconds;
    attackCoef_ = followCoefficient(seconds, sampleRate_);
}

void PlainNoiseGate::setRelease(float seconds)
{
    releaseTime_ = seconds;
    releaseCoef_ = followCoefficient(seconds, sampleRate_);
}

void PlainNoiseGate::setHold(float seconds)
{
    holdTime_ = seconds;
    holdLength_ = static_cast<int32_t>(seconds * sampleRate_);
}

void PlainNoiseGate::reset()
{
    gain_ = 0.0f;
    holdCounter_ = 0;
}

void PlainNoiseGate::process(float* gains, const float* detector)
{
    const float p = blockPeak(detector);
    if (p > openThreshold)
        holdCounter_ = 0;
    else
        countQuietBlock(holdCounter_);

    // Reaching the length is enough here: at 2400 samples this gate closes on the 150th quiet
    // block, NoiseGate on the 151st.
    if (holdCounter_ >= holdLength_) {
        moveGain(gains, gain_, std::pow(p / openThreshold, exponent), releaseCoef_);
        if (gain_ < kClosedGain)
            gain_ = 0.0f;
    } else {
        moveGain(gains, gain_, 1.0f, attackCoef_);
    }
}

}  // namespace dsp
