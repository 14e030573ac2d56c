// The inverse reverb (TA_REVINVERSE, 128): a finite swell without feedback.
// Each predelayed and diffused input feeds a tapped line read by fixed and
// wandering taps into a left and a right sum; each sum, band-limited, feeds a
// long line whose taps rise in gain toward a final peak and then stop. Time
// (or a synced note) sets the lengths, through the faded rebuild.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/engines/reverb/ReverbFrame.h"
#include "effects/engines/TableEngine.h"

namespace dsp {
class SignalBuffer;
}

class InverseReverbEngine : public TableEngine<kInverseReverbParams, kInverseReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 128;
    static constexpr int32_t kReverbGroup = 4;
    static constexpr int32_t kDelayMemoryBytes = 2686976;

    enum Row : int32_t {
        kTime, kDiffusion, kHigh, kWet, kPredelay, kLow, kSpin, kWander, kDry, kPredelaySync, kPredelayBpm,
        kMixOffset, kTimeSync, kTimeBpm,
    };

    explicit InverseReverbEngine(int32_t mixMode = 1);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The effective time position tn from Time or the synced note (folded
    // into 0.1 … 1.5 s); a new value sets the delays at once before the first
    // block, else through the faded rebuild.
    void updateTime();
    void updateDelays();
    void updateFilters();
    void updateModulation();
    void updatePredelay();
    void updateMix();

    const ReverbFrame& frame() const { return frame_; }
    float timePosition() const { return tn_; }   // tn, 0..1
    float scale() const { return x_; }           // x
    int32_t longestEarlyTap() const;
    int32_t longestSwellTap() const;
    int32_t modulationDepth() const { return depth_; }
    int32_t rebuildCount() const { return rebuilds_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void rebuild();
    void setDiffusion();
    void runNetwork(const float* inLeft, const float* inRight, float* left, float* right);

    ReverbFrame frame_;
    dsp::DelayLine predelayLeft_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine predelayRight_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine diffuser1_{4096}, diffuser2_{4096}, diffuser3_{4096}, diffuser4_{4096};
    dsp::DelayLine earlyLeft_{65536}, earlyRight_{65536};
    dsp::DelayLine swellLeft_{131072}, swellRight_{131072};
    dsp::Biquad bandPass_[2];
    dsp::Lfo lfo_[2];
    int32_t wanderOffsets_[6] = {};  // 1/8192 sample

    float timeN_ = 0.5f;
    float tn_ = 0.5f;
    bool timeSync_ = false;
    float note_ = 0.5f;  // whole notes
    float diffusionN_ = 0.7f;
    float highHz_ = 8000.0f;
    float lowHz_ = 50.0f;
    float spinN_ = 0.2f;
    float wander_ = 0.2f;  // W = 0.15 + 0.85·Wander
    float x_ = 0.0f;
    int32_t depth_ = 0;
    int32_t rebuilds_ = 0;
};
