#include "NoiseGate.h"

#include <cmath>

#include "BlockMath.h"

namespace dsp {

namespace {

// The per-sample step that covers 99 % of the way in `seconds`.
float gateCoefficient(float seconds, float rate)
{
    const double samples = static_cast<double>(seconds) * rate;
    if (!(samples > 0.0))
        return 1.0f;  // a zero time jumps at once
    return static_cast<float>(1.0 - std::pow(10.0, -2.0 / samples));
}

int32_t holdSamples(float seconds, float rate)
{
    const double samples = static_cast<double>(seconds) * rate;
    if (!(samples > 0.0))
        return 0;
    return samples >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(samples);
}

}  // namespace

NoiseGate::NoiseGate()
{
    setSampleRate(sampleRate);
}

void NoiseGate::setSampleRate(float rate)
{
    sampleRate = rate;
    attackCoefficient = gateCoefficient(attackTime, rate);
    releaseCoefficient = gateCoefficient(releaseTime, rate);
    holdLength = holdSamples(holdTime, rate);
}

void NoiseGate::setAttack(float seconds)
{
    attackTime = seconds;
    attackCoefficient = gateCoefficient(seconds, sampleRate);
}

void NoiseGate::setRelease(float seconds)
{
    releaseTime = seconds;
    releaseCoefficient = gateCoefficient(seconds, sampleRate);
}

void NoiseGate::setHold(float seconds)
{
    holdTime = seconds;
    holdLength = holdSamples(seconds, sampleRate);
}

void NoiseGate::reset()
{
    holdCounter = holdLength;
    gain = 0.0f;
}

void NoiseGate::process(float* gains, const float* detector)
{
    const float peak = blockPeak(detector);
    if (peak > openThreshold && peak > floorThreshold) {
        holdCounter = 0;
    } else if (holdCounter <= holdLength) {
        // Once past the hold length the count has done its job; stopping there
        // keeps a gate that stays closed for hours from overflowing it.
        holdCounter += kBlockSize;
    }

    if (holdCounter > holdLength) {
        const float target =
            peak >= floorThreshold ? std::pow(peak / openThreshold, exponent) : 0.0f;
        for (int i = 0; i < kBlockSize; ++i) {
            gain += (target - gain) * releaseCoefficient;
            gains[i] = gain;
        }
        if (gain < kClosedGain)
            gain = 0.0f;
    } else {
        for (int i = 0; i < kBlockSize; ++i) {
            gain += (1.0f - gain) * attackCoefficient;
            gains[i] = gain;
        }
    }
}

float NoiseGate::gainDb() const
{
    return gain < kClosedGain ? -1000.0f : 20.0f * std::log10(gain);
}

void NoiseGate::drawCurve(int32_t skip, float* curve) const
{
    if (skip != 0)
        return;
    const float floorDb = 20.0f * std::log10(floorThreshold);
    const float openDb = 20.0f * std::log10(openThreshold);
    // Points for −98 .. 25 dB; the average of five gives −96 .. 23 dB.
    constexpr int kPoints = 124;
    float y[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const float level = static_cast<float>(i - 98);
        if (level <= floorDb)
            y[i] = -120.0f;
        else if (level > openDb)
            y[i] = level;
        else
            y[i] = openDb + (level - openDb) / exponent;
    }
    for (int j = 0; j < 120; ++j) {
        curve[2 * j] = static_cast<float>(-96 + j);
        curve[2 * j + 1] = 0.2f * (y[j] + y[j + 1] + y[j + 2] + y[j + 3] + y[j + 4]);
    }
}

}  // namespace dsp
