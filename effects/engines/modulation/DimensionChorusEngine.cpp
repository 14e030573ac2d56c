#include "effects/engines/modulation/DimensionChorusEngine.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/Prewarp.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/modulation/SyncedLfo.h"

namespace {

struct SweepMode
{
    float rateHz;
    float baseDelay;  // seconds
    float sweep;      // seconds
};

constexpr SweepMode kWideMode = {0.515f, 0.0041f, 0.00298f};  // switch 3 or 4, or none
constexpr SweepMode kMode2 = {0.268f, 0.003265f, 0.004807f};
constexpr SweepMode kMode1 = {0.238f, 0.006576f, 0.003356f};

constexpr float kDimensionHighPassHz = 110.0f;
constexpr float kDimensionHighPassDamping = 3.3f;
constexpr float kLowPassDamping = 1.25f;
// 8000 π and 8300 π rad/s: the two low-passes' corners before prewarping.
constexpr float kDimensionLowPass1Omega = 25132.742f;
constexpr float kDimensionLowPass2Omega = 26075.22f;

}  // namespace

DimensionChorusEngine::DimensionChorusEngine()
{
    modulation::startLfo(lfo_, dsp::Lfo::kTriangle);
    updateMode();
    designFilters();
    for (dsp::DelayLine& d : delay_) {
        d.coefficient = 0.0f;
        d.combDelay = kResetDelay;
        d.clear();
    }
}

void DimensionChorusEngine::updateMode()
{
    const SweepMode& m = (switches_[3] != 0 || switches_[2] != 0) ? kWideMode
                    : switches_[1] != 0                      ? kMode2
                    : switches_[0] != 0                      ? kMode1
                                                             : kWideMode;
    lfo_.setRate(m.rateHz);
    baseDelay_ = m.baseDelay;
    sweep_ = m.sweep;
    crossFeed_ = switches_[3] != 0 ? -0.56f : -0.2f;
}

void DimensionChorusEngine::designFilters()
{
    dsp::Biquad* path = filters_[0];
    for (int k = 0; k < 3; ++k)
        path[k].sampleRate = sampleRate_;
    path[0].setHighPass(kDimensionHighPassHz, kDimensionHighPassDamping);
    path[1].setLowPass(dsp::prewarpedPiHz(kDimensionLowPass1Omega, sampleRate_), kLowPassDamping);
    path[2].setLowPass(dsp::prewarpedPiHz(kDimensionLowPass2Omega, sampleRate_), kLowPassDamping);
    for (int k = 0; k < 3; ++k)
        filters_[1][k].copyDesignFrom(path[k]);
}

int32_t DimensionChorusEngine::reset()
{
    lfo_.phaseOffset = 0.0f;
    lfo_.phase = modulation::kCycleStart;
    lfo_.tick();
    for (dsp::DelayLine& d : delay_) {
        d.combDelay = kResetDelay;
        d.clear();
    }
    for (auto& path : filters_)
        for (dsp::Biquad& f : path)
            f.reset();
    return 0;
}

void DimensionChorusEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels)
{
    inputChannels_ = engineChannels(inputChannels);
    outputChannels_ = engineChannels(outputChannels);
    if (sampleRate > 0.0f)
        sampleRate_ = sampleRate;
    updateMode();
    designFilters();
    lfo_.setSampleRate(sampleRate_);
}

const EngineParamSpec* DimensionChorusEngine::getParamInfo(EngineInfo& info)
{
    info.latency = 0;
    return describeEngine(info, kDimensionChorusParams, kDimensionChorusParamCount, kDimensionGroup);
}

void DimensionChorusEngine::applyParameter(int32_t index, float, float n)
{
    switches_[index] = n > 0.5f ? 1 : 0;
    updateMode();
}

void DimensionChorusEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    const float a = (lfo_.tick() + 1.0f) * 0.5f;
    const float* x0 = in[0].samples();
    const float* x1 = in[inputChannels_ >= 2 ? 1 : 0].samples();
    alignas(16) float w[2][dsp::kBlockSize];
    lastDelay_[0] = (a * sweep_ + baseDelay_) * sampleRate_;
    lastDelay_[1] = ((1.0f - a) * sweep_ + baseDelay_) * sampleRate_;
    const float colour[2] = {0.5f, 0.35f};  // square-law share of each path
    const float* sources[2] = {x0, x1};
    for (int p = 0; p < 2; ++p) {
        delay_[p].processModulatedComb(w[p], sources[p], lastDelay_[p]);
        for (int n = 0; n < dsp::kBlockSize; ++n)
            w[p][n] += colour[p] * w[p][n] * w[p][n];
        for (dsp::Biquad& f : filters_[p])
            f.processInPlace(w[p]);
        if (!dsp::blockIsFinite(w[p])) {
            for (dsp::Biquad& f : filters_[p])
                f.reset();
            delay_[p].clear();
            std::fill(w[p], w[p] + dsp::kBlockSize, 0.0f);
        }
    }
    const float c = crossFeed_;
    if (outputChannels_ >= 2) {
        float* y1 = out[1].samples();
        float* y0 = out[0].samples();
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            const float d0 = x0[n];
            const float d1 = x1[n];
            y0[n] = (d0 + c * w[0][n] + 0.75f * w[1][n]) * kOutputScale;
            y1[n] = (d1 + c * w[1][n] + 0.75f * w[0][n]) * kOutputScale;
        }
        return;
    }
    float* y0 = out[0].samples();
    for (int n = 0; n < dsp::kBlockSize; ++n)
        y0[n] = (x0[n] + c * w[0][n] + 0.75f * w[1][n]) * kOutputScale;
}
