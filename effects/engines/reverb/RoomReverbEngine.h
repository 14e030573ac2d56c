// The room reverb (TA_REVROOM, 126): per channel a band-passed, predelayed
// and diffused input feeds a tapped line read by fixed and slowly wandering
// early taps; the early sums of each side feed one of two cross-coupled long
// lines with a damping low-pass and a Time-derived feedback, read by decaying
// late taps.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/reverb/ReverbFrame.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

class RoomReverbEngine : public TableEngine<kRoomReverbParams, kRoomReverbParamCount>
{
public:
    static constexpr int32_t kEffectId = 126;
    static constexpr int32_t kReverbGroup = 4;
    static constexpr int32_t kDelayMemoryBytes = 3735552;

    enum Row : int32_t {
        kTime, kSize, kDiffusion, kDecay, kHigh, kWet, kPredelay, kDamping, kLow, kSpin, kWander, kDry,
        kPredelaySync, kPredelayBpm, kMixOffset,
    };

    explicit RoomReverbEngine(int32_t mixMode = 1);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Diffuser and line lengths, the feedback tap and fb.
    void updateDelays();
    // The input band-passes and the damping low-passes.
    void updateFilters();
    void updateModulation();
    void updatePredelay();
    void updateMix();

    const ReverbFrame& frame() const { return frame_; }
    float scale() const { return x_; }              // x: samples per unit of tap length
    int32_t feedbackTap() const { return feedbackTap_; }
    float feedbackGain() const { return fb_; }
    float modulationRate() const { return spinHz_; }   // r, Hz
    int32_t modulationDepth() const { return depth_; } // samples
    const dsp::Lfo& lfo(int i) const { return lfo_[i & 1]; }
    // The longest late tap's delay in samples.
    int32_t longestLateTap() const;
    int32_t rebuildCount() const { return rebuilds_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void rebuild();
    void setDiffusion();
    void runNetwork(const float* inLeft, const float* inRight, float* left, float* right);

    ReverbFrame frame_;
    dsp::Biquad bandPass_[2];
    dsp::DelayLine predelayLeft_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine predelayRight_{ReverbFrame::kPredelayCapacity};
    dsp::DelayLine diffuser1_{16384}, diffuser2_{16384}, diffuser3_{16384}, diffuser4_{16384};
    dsp::DelayLine earlyLeft_{65536}, earlyRight_{65536};
    dsp::DelayLine lateLeft_{262144}, lateRight_{262144};
    dsp::OnePoleFilter damping_[2];
    dsp::Lfo lfo_[2];
    int32_t wanderOffsets_[6] = {};  // 1/8192 sample
    dsp::SignalBuffer crossLeft_, crossRight_;  // CL and CR, kept for the next block

    float timeSeconds_ = 1.0f;
    float sizeN_ = 0.5f;
    float diffusionN_ = 0.7f;
    float highHz_ = 8000.0f;
    float lowHz_ = 50.0f;
    float dampingHz_ = 4200.0f;
    float spinN_ = 0.2f;
    float wanderN_ = 0.2f;
    float lateLevelTarget_ = 1.0f;
    float lateLevelSmoothed_ = 1.0f;
    float x_ = 0.0f;
    int32_t feedbackTap_ = 0;
    float fb_ = 0.0f;
    float spinHz_ = 0.0f;
    int32_t depth_ = 0;
    int32_t rebuilds_ = 0;
};
