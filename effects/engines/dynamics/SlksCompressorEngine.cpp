/*
 * Follows the level of a detector signal, turns it into a gain by a power law above the threshold
 * and multiplies each channel by that one gain. The parameter rows keep derived values ready
 * (linear threshold, follow coefficients, automatic make-up), so process does no unit conversion.
 * One buffer holds first the detector, then the envelope, then the gain, which makes the order of
 * the loops in process essential. Envelope, smoothed gain and held peak carry over from block to
 * block.
 */
#include "effects/engines/dynamics/SlksCompressorEngine.h"

#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/dynamics/FeedForwardDetector.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"

namespace {

// Ratio settings above 10 limit.
constexpr float kHighestRatio = 10.0f;
constexpr float kLimitingRatio = 1000.0f;

// The gain's attack is this much longer than the envelope's.
constexpr float kAttackStretch = 1.05f;

// A held peak below this is dropped at the end of a block.
constexpr float kSlksPeakFloor = 1e-5f;

}  // namespace

SlksCompressorEngine::SlksCompressorEngine()
{
    updateCoefficients();
}

void SlksCompressorEngine::updateCoefficients()
{
    attackCoef_ = dsp::followCoefficient(kAttackStretch * attack_, sampleRate_);
    releaseCoef_ = dsp::followCoefficient(release_, sampleRate_);
}

void SlksCompressorEngine::updateAutoMakeup()
{
    const float t = thresholdDb_;
    const float r = ratio_;
    // The second term is half the reduction at 0 dB input. For T = −20 and R = 4 the terms are
    // about −0.70 and +7.5, giving 6.8 dB or a gain of 2.19.
    const float db = (1.0f - std::pow(r, -1.3f)) * t / 24.0f - 0.5f * (t - t / r);
    autoMakeupGain_ = std::pow(10.0f, db / 20.0f);
}

int32_t SlksCompressorEngine::reset()
{
    gain_ = 1.0f;
    envelope_ = 0.0f;
    return 0;
}

void SlksCompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    // An unchanged rate leaves the coefficients as they are; the channel count has already been
    // taken over.
    if (sampleRate != sampleRate_) {
        sampleRate_ = sampleRate;
        updateCoefficients();
    }
}

void SlksCompressorEngine::applyParameter(int32_t index, float value, float position)
{
    switch (index) {
    case kThreshold:
        thresholdDb_ = value;
        thresholdLin_ = std::pow(10.0f, value / 20.0f);
        updateAutoMakeup();
        break;
    case kRatio:
        // A setting of 12 is stored as 1000, which makes the exponent in process −0.999 and the
        // output almost flat above the threshold.
        ratio_ = value > kHighestRatio ? kLimitingRatio : value;
        updateAutoMakeup();
        break;
    case kAttack:
        attack_ = value;
        updateCoefficients();
        break;
    case kRelease:
        release_ = value;
        updateCoefficients();
        break;
    case kMakeup:
        makeup_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    case kAutoMakeup:
        autoMakeup_ = position >= 0.5f;
        break;
    default:
        break;
    }
}

void SlksCompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                   int32_t sidechainChannels)
{
    feedForwardDetector(detector_, in, channels_, sidechainChannels);
    float* d = detector_.samples();

    float e = envelope_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float x = d[n];
        // A rising level uses the attack coefficient and a falling one the release.
        e += (x - e) * (x > e ? attackCoef_ : releaseCoef_);
        d[n] = e;
    }
    envelope_ = e;

    alignas(16) float m[dsp::kBlockSize];
    makeup_.ramp(m);
    if (autoMakeup_)
        dsp::blockScale(m, autoMakeupGain_);

    // R = 4 gives −0.75: an envelope at 4 times the threshold (12 dB over) gets a gain of 0.354
    // (−9 dB) and comes out 3 dB over.
    const float exponent = (1.0f - ratio_) / ratio_;
    float peak = peak_;
    float gain = gain_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float level = d[n];
        // The peak jumps up at once and falls at the release rate. Any level from zero up also
        // replaces the −1 left by a meter read.
        peak = level > peak ? level : peak + (level - peak) * releaseCoef_;
        const float g = level > thresholdLin_ ? std::pow(level / thresholdLin_, exponent) : 1.0f;
        // The directions are reversed here: a gain that has to fall uses the attack.
        gain += (g - gain) * (gain > g ? attackCoef_ : releaseCoef_);
        // Make-up is applied only to the stored product, so gain and its meter show the reduction
        // alone.
        d[n] = gain * m[n];
    }
    gain_ = gain;
    gainMeter_ = gain;
    peak_ = peak < kSlksPeakFloor ? 0.0f : peak;

    for (int32_t c = 0; c < channels_; ++c)
        dsp::blockProduct(out[c].samples(), in[c].samples(), d);
}

float SlksCompressorEngine::staticCurve(float inputDb) const
{
    return inputDb >= thresholdDb_ ? thresholdDb_ + (inputDb - thresholdDb_) / ratio_ : inputDb;
}

void SlksCompressorEngine::getDisplayData(int32_t, int32_t kind, void* out)
{
    if (kind != 0 || out == nullptr)
        return;
    // The curve uses the make-up's target, so it shows the final setting while the gain is still
    // gliding.
    const float gainDb = 20.0f * std::log10(makeup_.target)
                         + (autoMakeup_ ? 20.0f * std::log10(autoMakeupGain_) : 0.0f);
    dsp::drawAveragedCurve3(static_cast<float*>(out),
                            [&](float level) { return staticCurve(level) + gainDb; });
}

float SlksCompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    if (kind == 0)
        return 20.0f * std::log10(gainMeter_);
    if (peak_ > 0.0f) {
        const float db = 20.0f * std::log10(peak_);
        // Marks the peak as taken, so a second read before the next block falls through to the
        // envelope.
        peak_ = -1.0f;
        return db;
    }
    // A silent envelope reads −1000 dB, as the other engines' silent meters
    // do, instead of minus infinity.
    return envelope_ > 0.0f ? 20.0f * std::log10(envelope_) : -1000.0f;
}
