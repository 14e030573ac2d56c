#include "effects/engines/modulation/AutoWahEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/modulation/ModulatedDelayCore.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

constexpr double kLowestOmega = 1884.9;        // rad/s: 300 Hz at the bottom of the sweep
constexpr double kWahOmegaSquaredScale = 3552848;  // 1884.9², the denominator's constant per l²
constexpr double kWahSweepOctaves = 2.3;           // about 1477 Hz at the top

float wahReleaseCoefficient(float seconds, float rate)
{
    return std::pow(0.01f, 16.0f / (seconds * rate));  // −40 dB after `seconds`
}

}  // namespace

AutoWahEngine::AutoWahEngine()
{
    position_.settle(0.0f);
    outLevel_.settle(1.0f);
    sensitivity_.settle(0.0f);
    modulation::startLfo(lfo_, dsp::Lfo::kTriangle);
    lfo_.configure(dsp::Lfo::kTriangle, 1.0f, 0.5f);
    for (dsp::Biquad& f : filters_)
        f.sampleRate = sampleRate_;
    detector_.sampleRate = sampleRate_;
    detector_.setHighPass(kDetectorHighPassHz);
    releaseCoef_ = wahReleaseCoefficient(release_, sampleRate_);
    const Prototype p = prototype(mode_, 0.0f);
    filters_[0].setFromAnalog(float(p.n2), float(p.n1), float(p.n0), 1.0f, float(p.d1), float(p.d0));
    filters_[1].copyDesignFrom(filters_[0]);
}

AutoWahEngine::Prototype AutoWahEngine::prototype(int32_t mode, float x)
{
    const double l = std::pow(2.0, kWahSweepOctaves * double(x));
    const double w = kLowestOmega * l;
    const double r = 1.0 / (2.5 * double(x) + 4.0);  // 1/Q
    const double d0 = kWahOmegaSquaredScale * l * l;
    switch (mode) {
    case kBandPass:
        return {0.0, (2.1 * double(x) + 2.975) * r * w, 0.0, 1.4 * r * w, d0};
    case kHighPass:
        return {0.75 * double(x) + 0.5, 0.0, 0.0, r * w, d0};
    default:
        return {0.0, 0.0, 0.7 * w * w, r * w, d0};
    }
}

int32_t AutoWahEngine::reset()
{
    for (dsp::Biquad& f : filters_)
        f.reset();
    envelope_ = 0.0f;
    detector_.reset();
    lfo_.phaseOffset = 0.0f;
    lfo_.phase = modulation::kCycleStart;
    lfo_.tick();
    return 0;
}

void AutoWahEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = engineChannels(inputChannels);
    if (!(sampleRate > 0.0f) || sampleRate == sampleRate_)
        return;
    sampleRate_ = sampleRate;
    for (dsp::Biquad& f : filters_)
        f.sampleRate = sampleRate;
    detector_.sampleRate = sampleRate;
    lfo_.setSampleRate(sampleRate);
    releaseCoef_ = wahReleaseCoefficient(release_, sampleRate_);
    detector_.setHighPass(kDetectorHighPassHz);
}

const EngineParamSpec* AutoWahEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kAutoWahParams, kAutoWahParamCount, kWahGroup);
}

void AutoWahEngine::applyParameter(int32_t index, float value, float n)
{
    switch (index) {
    case kFilter:
        position_.setValue(n);
        break;
    case kSpeed:
        lfo_.configure(dsp::Lfo::kTriangle, value, 0.5f);
        break;
    case kDepth:
        depth_ = n;
        break;
    case kSensitivity:
        sensitivity_.setValue(n);
        break;
    case kRelease:
        release_ = value;
        releaseCoef_ = wahReleaseCoefficient(release_, sampleRate_);
        break;
    case kMode:
        mode_ = std::clamp(int32_t(value), 0, 2);
        break;
    case kPolarity:
        polarity_ = value >= 0.5f ? -1.0f : 1.0f;
        break;
    case kOutLevel:
        outLevel_.setValue(std::pow(10.0f, value / 20.0f));  // −1000 (off) gives 0
        break;
    case kSyncNote:
        lfo_.setNoteLength(kSyncNotes19[std::clamp(int32_t(value), 0, kSyncNotes19Count - 1)]);
        break;
    case kSyncEnable:
        lfo_.setSync(value > 0.5f);
        break;
    default:
        break;
    }
}

void AutoWahEngine::setSongPosition(double beats)
{
    modulation::syncToSongPosition(lfo_, beats);
}

void AutoWahEngine::setTempo(float beatsPerMinute)
{
    if (!(beatsPerMinute > 0.0f))
        return;
    lfo_.tempo = beatsPerMinute;
    lfo_.increment = lfo_.computeIncrement();
}

void AutoWahEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float a = position_.step();
    alignas(16) float scratch[dsp::kBlockSize];
    detector_.process(scratch, in[0].samples());
    const float energy = dsp::blockSumOfSquares(scratch);
    if (std::isfinite(energy))
        envelope_ = std::sqrt(energy / 16.0f) * (1.0f - releaseCoef_) + releaseCoef_ * envelope_;
    else
        detector_.reset();
    const float d = sensitivity_.step();
    const float e = polarity_ * envelope_ * d;
    const float x = std::clamp((lfo_.tick() + 1.0f) * depth_ * 0.5f + 50.0f * e + a, 0.0f, 1.0f);
    lastPosition_ = x;
    const Prototype p = prototype(mode_, x);
    filters_[0].setFromAnalog(float(p.n2), float(p.n1), float(p.n0), 1.0f, float(p.d1), float(p.d0));
    filters_[1].copyDesignFrom(filters_[0]);

    alignas(16) float w[dsp::kBlockSize];
    outLevel_.ramp(w);
    for (int32_t c = 0; c < channels_; ++c) {
        float* y = out[c].samples();
        filters_[c].process(y, in[c].samples());
        if (!dsp::blockIsFinite(y)) {
            filters_[c].reset();
            std::fill(y, y + dsp::kBlockSize, 0.0f);
        }
        dsp::blockMultiply(y, w);
    }
}
