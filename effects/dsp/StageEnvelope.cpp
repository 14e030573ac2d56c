/*
 * Sets value, increment and samplesLeft together at each stage change, and passes on from attack
 * through hold and decay to sustain wherever a length is zero, so one enterAttack call lands in
 * the first stage that has samples.
 */
#include "effects/dsp/StageEnvelope.h"

#include <cmath>

namespace dsp {

float StageEnvelope::enterAttack()
{
    if (attackLength > 0) {
        // The attack multiplies a negative offset towards 0, so it needs a non-zero start; over
        // 1000 samples the factor is about 0.9931.
        value = -0.666f;
        stage = kAttack;
        samplesLeft = attackLength;
        // 60 dB of rise: −0.666 × 10^−3 = −0.000666.
        increment = std::pow(10.0f, -3.0f / static_cast<float>(attackLength));
    } else {
        enterHold();
    }
    return value;
}

void StageEnvelope::enterHold()
{
    if (holdLength > 0) {
        stage = kHold;
        samplesLeft = holdLength;
        value = 0.0f;
        increment = 0.0f;
    } else {
        enterDecay();
    }
}

void StageEnvelope::enterDecay()
{
    if (decayLength > 0) {
        stage = kDecay;
        samplesLeft = decayLength;
        value = 0.0f;
        increment = sustainLevel / static_cast<float>(decayLength);
    } else {
        stage = kSustain;
        samplesLeft = kEndless;
        value = sustainLevel;
        increment = 0.0f;
    }
}

void StageEnvelope::enterSustain()
{
    stage = kSustain;
    value = sustainLevel;
    samplesLeft = kEndless;
    increment = 0.0f;
}

void StageEnvelope::enterRelease()
{
    if (releaseLength >= 1) {
        stage = kRelease;
        samplesLeft = releaseLength;
        // The slope starts at the present value, so a release in mid-decay does not jump: from
        // −0.5 over 100 samples it is −0.005.
        increment = (-1.0f - value) / static_cast<float>(releaseLength);
    } else {
        value = -1.0f;
        samplesLeft = kEndless;
        increment = 0.0f;
    }
}

void StageEnvelope::enterOff()
{
    value = -1.0f;
    samplesLeft = kEndless;
    increment = 0.0f;
}

}  // namespace dsp
