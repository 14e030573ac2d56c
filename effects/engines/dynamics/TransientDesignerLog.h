// Logarithmic detection of the transient designer (mode 1): onsets from the
// difference of two followers of a held log level, tails from the difference
// of a slow- and a fast-release follower of the log level.
#pragma once

#include <cstdint>

#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/EnvelopeFollower.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// The log level is log10(|x| + 0.001) + 3 (0 for silence, 3 at full scale).
// The held level falls by 70 per second after each peak (1400 dB/s). The gain
// is 10^t with t the clipped attack term plus the sustain term. Followers
// (attack / release in seconds): G1 0.0004/0.03 and G2 0.01/0.03 on the held
// level, G3 0/0.18 and G4 0/1.5 on the log level. A side chain is ignored.
class TransientDesignerLog : public TableEngine<kTransientDesignerParams, kTransientDesignerParamCount>
{
public:
    TransientDesignerLog();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 20·log10(meter) − 12, or −12 below 1e-4; the meter is the first gain of
    // the last block.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    float heldLevel() const { return held_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 2;
    dsp::EnvelopeFollower follower_[4];  // G1 … G4
    dsp::SignalBuffer scratchA_;
    dsp::SignalBuffer scratchB_;
    dsp::SignalBuffer level_;   // log level per sample
    dsp::SignalBuffer heldBlock_;
    float held_ = 0.0f;         // h
    dsp::SoftClipper clipper_;  // on the attack term; shaped by the Attack row
    float attackScale_ = 1.0f;
    float attackSign_ = 1.0f;
    float sustainScale_ = 1.0f;
    float sustainSign_ = 1.0f;
    float meter_ = 1.0f;
};
