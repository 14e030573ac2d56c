#include "effects/engines/dynamics/Dbx160CompressorEngine.h"

#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/dynamics/FeedForwardDetector.h"
#include "effects/dsp/FiniteState.h"
#include "effects/dsp/TimeConstants.h"
#include "effects/dsp/TransferCurve.h"

namespace {

// Keeps the log of a silent detector finite: a silent envelope rests at
// ln 0.0002.
constexpr float kDetectorFloor = 0.0002f;

// dB per natural-log unit, and the reverse.
constexpr float kDbPerNeper = 8.685833f;
constexpr float kNeperPerDb = 0.11513f;

// The Threshold row is in volts; the knee sits 7 dB below the volts' level.
constexpr float kVoltsToKneeDb = -7.0f;

// Ratios from here on bend the slope below 0.
constexpr float kNegativeSlopeRatio = 20.0f;
constexpr float kNegativeSlopePerRatio = -0.03f;

constexpr float kOutputHighPassHz = 12.0f;
constexpr float kDbx160PeakFloor = 1e-5f;

}  // namespace

Dbx160CompressorEngine::Dbx160CompressorEngine()
{
    updateAttackCoefficients();
    updateReleaseCoefficients();
    outputFilter_[0].setHighPass(kOutputHighPassHz);
    outputFilter_[1] = outputFilter_[0];
    envelope_ = std::log(kDetectorFloor);
}

void Dbx160CompressorEngine::updateAttackCoefficients()
{
    attackCoef_ = dsp::followCoefficient(attackTime_, sampleRate_);
    gainAttackCoef_ = dsp::followCoefficient(attackTime_, sampleRate_ * 0.5f);
}

void Dbx160CompressorEngine::updateReleaseCoefficients()
{
    releaseCoef_ = dsp::followCoefficient(releaseTime_, sampleRate_);
    gainReleaseCoef_ = dsp::followCoefficient(releaseTime_, sampleRate_ * 0.5f);
}

int32_t Dbx160CompressorEngine::reset()
{
    gain_ = 1.0f;
    envelope_ = std::log(kDetectorFloor);
    outputFilter_[0].reset();
    outputFilter_[1].reset();
    return 0;
}

void Dbx160CompressorEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    if (sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    updateAttackCoefficients();
    updateReleaseCoefficients();
    outputFilter_[0].sampleRate = sampleRate;
    outputFilter_[0].setHighPass(kOutputHighPassHz);
    outputFilter_[1].sampleRate = sampleRate;
    outputFilter_[1].b0 = outputFilter_[0].b0;
    outputFilter_[1].b1 = outputFilter_[0].b1;
    outputFilter_[1].a1 = outputFilter_[0].a1;
}

void Dbx160CompressorEngine::applyParameter(int32_t index, float value, float)
{
    switch (index) {
    case kThreshold:
        knee_.setThreshold(20.0f * std::log10(value) + kVoltsToKneeDb);
        break;
    case kRatio:
        knee_.setSlope(value < kNegativeSlopeRatio
                           ? 1.0f / value
                           : kNegativeSlopePerRatio * (value - kNegativeSlopeRatio));
        break;
    case kMakeup:
        makeup_.setValue(std::pow(10.0f, value / 20.0f));
        break;
    default:
        break;
    }
}

void Dbx160CompressorEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                                     int32_t sidechainChannels)
{
    feedForwardDetector(detector_, in, channels_, sidechainChannels);
    float* d = detector_.samples();

    float peak = peak_;
    float e = envelope_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float level = d[n];
        peak = level > peak ? level : peak + (level - peak) * releaseCoef_;
        const float x = std::log(level + kDetectorFloor);
        e += (x - e) * (x > e ? attackCoef_ : releaseCoef_);
        d[n] = e;
    }
    envelope_ = e;

    alignas(16) float m[dsp::kBlockSize];
    makeup_.ramp(m);
    float gain = gain_;
    for (int n = 0; n < dsp::kBlockSize; ++n) {
        const float c = d[n];
        const float g = std::exp(knee_.curve(c) - c);
        gain += (g - gain) * (gain > g ? gainAttackCoef_ : gainReleaseCoef_);
        d[n] = gain * m[n];
    }
    gain_ = gain;
    gainMeter_ = gain;
    peak_ = peak < kDbx160PeakFloor ? 0.0f : peak;
    if (!dsp::allFinite(envelope_, gain_, peak_)) {
        // A NaN or an infinity reached the detector: it starts again from rest.
        envelope_ = std::log(kDetectorFloor);
        gain_ = gainMeter_ = 1.0f;
        peak_ = 0.0f;
    }

    for (int32_t c = 0; c < channels_; ++c) {
        dsp::blockProduct(out[c].samples(), in[c].samples(), d);
        outputFilter_[c].processInPlace(out[c].samples());
    }
}

void Dbx160CompressorEngine::getDisplayData(int32_t, int32_t kind, void* out)
{
    if (kind != 0 || out == nullptr)
        return;
    const float makeupDb = 20.0f * std::log10(makeup_.target);
    dsp::drawAveragedCurve3(static_cast<float*>(out), [&](float level) {
        return knee_.curve(kNeperPerDb * level) * kDbPerNeper + makeupDb;
    });
}

float Dbx160CompressorEngine::getMeterValue(int32_t kind, const void*, int32_t)
{
    if (kind == 0)
        return 20.0f * std::log10(gainMeter_);
    if (peak_ > 0.0f) {
        const float db = 20.0f * std::log10(peak_);
        peak_ = -1.0f;
        return db;
    }
    return envelope_ * kDbPerNeper;
}

EffectEngine* createDbx160CompressorEngine()
{
    return new (std::nothrow) Dbx160CompressorEngine;
}
