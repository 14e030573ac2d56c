// The look-ahead master limiter (effect 287) and its threshold variant (314):
// the gain of a quadratic soft knee on the pre-gained signal, held for the
// look-ahead and released, smoothed, and applied to the input delayed by
// 1 ms; a hard clip at full scale and an output level follow.
#pragma once

#include <cstdint>

#include "DelayLine.h"
#include "EffectEngine.h"
#include "OnePoleFilter.h"
#include "SignalBuffer.h"
#include "SmoothedGain.h"
#include "SoftClipper.h"

// The look-ahead is the engine's latency (reported, so that the rack can
// compensate it). Both channels share one gain: the one that needs the most
// reduction sets it.
class MasterLimiterEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 287;
    static constexpr int32_t kThresholdEffectId = 314;
    static constexpr int32_t kDelayLength = 512;  // samples of look-ahead memory

    MasterLimiterEngine();

    // Turns the engine into the threshold variant (314): row 0 is a threshold
    // T (pre-gain −T dB) and the output level makes up for it (T + Master
    // Level dB). Starts at T = 0 dB.
    void switchToThresholdVariant();
    bool thresholdVariant() const { return thresholdVariant_; }

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The static curve: 120 (input dB, output dB) pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The gain reduction in dB (−1000 below 1e-5).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Kind 3: the gain reduction; other kinds 0.
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index) override;

    int32_t lookAhead() const { return lookAhead_; }
    float gain() const { return gain_; }
    const dsp::OnePoleFilter& gainSmoother() const { return gainSmoother_; }
    const dsp::SmoothedGain& preGain() const { return preGain_; }
    const dsp::SmoothedGain& outputGain() const { return output_; }

private:
    void setAttack(float seconds);
    void setRelease(float seconds);
    void updateKnee();

    dsp::SignalBuffer detector_;
    dsp::SignalBuffer gainBlock_;
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 2;
    dsp::OnePoleFilter gainSmoother_;
    float attack_ = 1e-5f;   // s
    float release_ = 0.1f;   // s
    dsp::DelayLine delay_[2] = {dsp::DelayLine(kDelayLength), dsp::DelayLine(kDelayLength)};
    dsp::SoftClipper knee_;
    dsp::SoftClipper outputClipper_;
    int32_t holdCounter_ = 0;  // samples left before release
    int32_t lookAhead_ = 44;   // samples
    float gain_ = 1.0f;
    // 10^(−2/(attack·0.01·rate)): kept for the record, nothing reads it.
    float attackCoefficient_ = 0.0f;
    float releaseCoefficient_ = 0.0f;  // R = 10^(−2/(release·rate))
    float enhance_ = 1.0f;             // E: the knee's limit, linear
    float softKnee_ = 1.0f;            // K: where the knee starts, as a share of E
    float meter_ = 1.0f;               // first smoothed gain of the last block
    dsp::SmoothedGain preGain_;
    dsp::SmoothedGain output_;
    float thresholdDb_ = 0.0f;
    float masterLevelDb_ = 0.0f;
    bool thresholdVariant_ = false;
};

// createEngine's creators: 287, and 314 switched to the threshold variant.
EffectEngine* createMasterLimiterEngine();
EffectEngine* createMasterLimiterThresholdEngine();
