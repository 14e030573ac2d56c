/*
 * Turns blocks of samples into one displayed level per block. Sample magnitudes, scaled by the
 * gain of the current mode, drive a peak follower; at the end of the block its peak passes through
 * a first-order low-pass whose output becomes the value. The setters turn times, rates and modes
 * into the coefficients of both stages, and the low-pass coefficients depend on blockRate, so that
 * has to be current before they are computed.
 */
#include "effects/dsp/LevelMeter.h"

#include <cmath>

namespace dsp {

namespace {

// 0.8·π as a float: the smoothing cutoff is 0.8·π / integration time (rad/s).
constexpr float kSmoothingOmegaTimesTime = 2.5132742f;
// The cutoffs of the two fixed modes: 2.5132742/0.023 and 2.5132742/0.0014.
constexpr double kVuSmoothingOmega = 109.27279077935583;
constexpr double kPpmSmoothingOmega = 1795.1959160173185;
constexpr float kVuIntegrationTime = 0.023f;   // s
constexpr float kPpmIntegrationTime = 0.0014f; // s
constexpr float kDefaultReleaseTime = 0.67f;   // s
constexpr float kPeakFloor = 1e-6f;
constexpr float kFloorDb = -10000.0f;

bool usable(float x)
{
    return std::isfinite(x) && x > 0.0f;
}

// 1 − E^(−1/(seconds·rate))
float ballisticCoefficient(float seconds, float rate)
{
    return 1.0f - std::pow(kMeterE, -1.0f / (seconds * rate));
}

// 1 − E^(−perSecond/rate), for the fixed modes' constants.
float modeCoefficient(float perSecond, float rate)
{
    return 1.0f - std::pow(kMeterE, -perSecond / rate);
}

}  // namespace

LevelMeter::LevelMeter()
{
    attackCoefficient = ballisticCoefficient(integrationTime, sampleRate);
    releaseCoefficient = ballisticCoefficient(releaseTime, sampleRate);
    setSmoothing(kSmoothingOmegaTimesTime / integrationTime);
}

// Bilinear transform of a one-pole low-pass. A steady input passes at unity gain because b0 + b1 =
// 1 − a1. In VU mode at 44100 Hz twoFb is 5512.5, so b0 = 109.27/5621.77 ≈ 0.0194 and a1 ≈ 0.9611.
void LevelMeter::setSmoothing(double omega)
{
    const double twoFb = 2.0 * double(blockRate);
    b0 = b1 = float(omega / (omega + twoFb));
    a1 = float((twoFb - omega) / (twoFb + omega));
}

void LevelMeter::setSampleRate(float rate)
{
    if (!usable(rate) || std::fabs(sampleRate - rate) <= 1.0f)
        return;
    sampleRate = rate;
    blockRate = rate * 0.0625f;
    // Has to follow the blockRate update, since it recomputes the smoothing as well as the attack.
    setIntegrationTime(integrationTime);
    releaseCoefficient = ballisticCoefficient(releaseTime, sampleRate);
}

void LevelMeter::setIntegrationTime(float seconds)
{
    if (!usable(seconds))
        return;
    integrationTime = seconds;
    attackCoefficient = ballisticCoefficient(seconds, sampleRate);
    setSmoothing(kSmoothingOmegaTimesTime / seconds);
}

void LevelMeter::setPpmMode(int32_t ppmMode)
{
    mode = ppmMode;
    if (ppmMode == 0) {
        // Stored although the coefficient comes from a constant: a later setSampleRate rebuilds
        // attack and smoothing from this time.
        integrationTime = kVuIntegrationTime;
        attackCoefficient = modeCoefficient(43.47826f, sampleRate);
        setSmoothing(kVuSmoothingOmega);
    } else {
        integrationTime = kPpmIntegrationTime;
        attackCoefficient = modeCoefficient(714.2857f, sampleRate);
        setSmoothing(kPpmSmoothingOmega);
    }
    // Replaces a time set earlier by setReleaseTime, so a custom release has to be set after the
    // mode.
    releaseTime = kDefaultReleaseTime;
    releaseCoefficient = modeCoefficient(1.4925373f, sampleRate);
}

void LevelMeter::setReleaseTime(float seconds)
{
    if (!usable(seconds))
        return;
    releaseTime = seconds;
    releaseCoefficient = ballisticCoefficient(seconds, sampleRate);
}

void LevelMeter::setCalibration(float dB)
{
    // A dB of −20 gives 4.05·10^0.3 ≈ 8.08; the PPM gain stays as it is.
    vuReferenceGain = 4.05f * std::pow(10.0f, (-14.0f - dB) * 0.05f);
}

void LevelMeter::setCeilingDb(float dB)
{
    ceiling = std::pow(10.0f, dB * 0.05f);
}

void LevelMeter::reset()
{
    peak = 0.0f;
    smoothingInput = 0.0f;
    smoothingOutput = 0.0f;
    value = kPeakFloor;
}

// A NaN sample fails the comparison and counts as release. The ceiling is tested on the rising
// branch alone, so a peak above a newly lowered ceiling decays until a louder sample arrives.
inline void LevelMeter::follow(float x)
{
    if (x > peak) {
        peak += (x - peak) * attackCoefficient;
        if (peak > ceiling)
            peak = ceiling;
    } else {
        peak *= 1.0f - releaseCoefficient;
    }
}

float LevelMeter::finishBlock()
{
    if (!(peak >= kPeakFloor))  // NaN too
        peak = kPeakFloor;
    value = b0 * peak + b1 * smoothingInput + a1 * smoothingOutput;
    smoothingInput = peak;
    smoothingOutput = value;
    return value;
}

float LevelMeter::processBlock(const float* samples)
{
    const float g = referenceGain();
    for (int i = 0; i < kBlockSize; ++i)
        follow(std::fabs(samples[i]) * g);
    return finishBlock();
}

float LevelMeter::processStereoBlock(const SignalBuffer* pair)
{
    const float g = referenceGain();
    const float* left = pair[0].samples();
    const float* right = pair[1].samples();
    for (int i = 0; i < kBlockSize; ++i)
        follow((std::fabs(left[i]) + std::fabs(right[i])) * 0.5f * g);
    return finishBlock();
}

float LevelMeter::decayOneBlock()
{
    const float keep = 1.0f - releaseCoefficient;
    for (int i = 0; i < kBlockSize; ++i)
        peak *= keep;
    return finishBlock();
}

void LevelMeter::decayMs(int32_t ms)
{
    peak *= std::exp(-0.001f * float(ms) / releaseTime);
    if (!(peak >= kPeakFloor))
        peak = kPeakFloor;
    // With unity gain at rest, equal filter states make the next block continue from this level
    // instead of gliding down from the old one.
    smoothingInput = smoothingOutput = value = peak;
}

float LevelMeter::valueDb() const
{
    // 1e-4 is −80 dB; below it the reading drops straight to the floor.
    return value >= 1e-4f ? 20.0f * std::log10(value) : kFloorDb;
}

}  // namespace dsp
