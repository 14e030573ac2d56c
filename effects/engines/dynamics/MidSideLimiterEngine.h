// The mid/side limiter (effect 312): two channel limiters on the mid and side
// signals with a shared ceiling clipper and output level.
#pragma once

#include <cstdint>

#include "effects/engines/dynamics/ChannelLimiterEngine.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// Rows 1–3 and 4–6 reach the mid and side branch as their rows 1–3
// (Threshold, Release, AutoEQ). The twin's clipper is a hard clip at ±1 until
// the Ceiling row first sets its knee.
class MidSideLimiterEngine : public TableEngine<kMidSideLimiterParams, kMidSideLimiterParamCount>
{
public:
    static constexpr int32_t kEffectId = 312;
    enum Row : int32_t {
        kCeiling = 0,
        kFirstMidRow = 1,
        kFirstSideRow = 4,
        kLevel = 7,
    };

    MidSideLimiterEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0: the mid branch's curve; kind 1: the side branch's.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // Kind 3: gain reduction of branch index; kind 4: held peak of meter
    // index in dB, cleared by the read; anything else −1.
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index) override;

    const ChannelLimiterEngine& branch(int32_t index) const { return index == 0 ? mid_ : side_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    ChannelLimiterEngine mid_{true};
    ChannelLimiterEngine side_{true};
    dsp::SmoothedGain output_;
    float peak_[2] = {0.0f, 0.0f};
    dsp::SoftClipper clipper_;  // default: hard clip at ±1
    int32_t channelCount_ = 2;
};
