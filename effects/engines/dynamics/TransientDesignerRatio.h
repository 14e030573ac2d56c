// Ratio detection of the transient designer (mode 0): onsets from the ratio
// of a fast envelope to a slower follower of it, tails from the ratio of a
// slow-release envelope to a fast-release one.
#pragma once

#include <cstdint>

#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/EnvelopeFollower.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

// Followers (attack / release in seconds): F1 0.002/0.05 and F3 0.01/0.1 and
// F4 0.01/1.5 on the detector (the side chain when present, else the main
// channels), F2 0.013/0 on F1's output.
class TransientDesignerRatio : public TableEngine<kTransientDesignerParams, kTransientDesignerParamCount>
{
public:
    TransientDesignerRatio();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 20·log10(meter) − 12, or −12 below 1e-4; the meter is the first
    // attack gain times the first sustain gain of the last block.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    float attackAmount() const { return attackAmount_; }
    float sustainAmount() const { return sustainAmount_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 2;
    dsp::EnvelopeFollower follower_[4];  // F1 … F4
    dsp::SignalBuffer scratchA_;
    dsp::SignalBuffer scratchB_;
    float attackAmount_ = 0.0f;
    float sustainAmount_ = 0.0f;
    float meter_ = 1.0f;
};
