// The phaser (TA_PHASE90, 53): per channel a swept second-order phase network
// with feedback, two first-order all-passes, a weak square-law term and a
// 35 Hz high-pass, then a 7 kHz low-pass; two LFOs 0.35 cycle apart sweep the
// channels and can follow the host's tempo and position.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ModulationParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// One channel's swept network.
class PhaserStage
{
public:
    static constexpr float kTimeScale = 6.631651e-05f;  // seconds: τ at the bottom of the sweep
    static constexpr float kNonlinearity = 0.02f;
    static constexpr float kHighPassHz = 35.0f;

    void setSampleRate(float rate);
    void reset();
    // The time constant (seconds) for a sweep position x in −1..1.
    static float timeConstant(float x);
    // Designs the network for x (−1..1) and runs one block from in to out.
    void process(float* out, const float* in, float x);

    float feedback = 0.2f;  // what Resonance 0 gives, until it is set
    const dsp::Biquad& network() const { return network_; }
    float allpassCoefficient() const { return k_; }

private:
    float sampleRate_ = 44100.0f;
    float x1a_ = 0.0f, y1a_ = 0.0f, x1b_ = 0.0f, y1b_ = 0.0f;  // the two all-passes
    float k_ = 0.0f;
    dsp::OnePoleFilter highPass_;
    dsp::Biquad network_;
    float lastOutput_ = 0.0f;
};

class PhaserEngine : public TableEngine<kPhaserParams, kPhaserParamCount>
{
public:
    static constexpr int32_t kEffectId = 53;
    static constexpr int32_t kModulationGroup = 2;
    static constexpr float kToneHz = 7000.0f;
    enum Row : int32_t { kSpeed, kResonance, kLevel, kSyncNote, kSync };

    PhaserEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setSongPosition(double beats) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const PhaserStage& stage(int i) const { return stages_[i & 1]; }
    const dsp::Lfo& lfo(int i) const { return lfo_[i & 1]; }
    float dryReduction() const { return dryReduction_; }
    float wetTarget() const { return wet_.target; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    dsp::Lfo lfo_[2];
    PhaserStage stages_[2];
    dsp::OnePoleFilter tone_[2];
    dsp::SmoothedGain depth_;
    dsp::SmoothedGain wet_;
    dsp::SmoothedGain output_;
    float sampleRate_ = 0.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float speed_ = 1.0f;  // Hz
    float stereoOffset_ = 0.35f;
    // The dry gain is 1 − dryReduction × wet; Level sets 0.15, which it is
    // from the start.
    float dryReduction_ = 0.15f;
};
