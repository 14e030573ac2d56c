// The DBX160 feed-forward compressor (effect 299): a natural-log envelope, a
// soft knee one log unit wide, the threshold in volts, ratios past 20 turning
// into a negative slope, fixed time constants, and a 12 Hz high-pass on each
// output channel.
#pragma once

#include <cstdint>

#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/dynamics/SoftKnee.h"
#include "effects/engines/TableEngine.h"

// The gain is e^(y(c) − c) for the log envelope c and the knee curve y,
// smoothed again at half the rate's coefficients; attack 0.018 s and release
// 0.75 s have no control.
class Dbx160CompressorEngine : public TableEngine<kDbx160CompressorParams, kDbx160CompressorParamCount>
{
public:
    static constexpr int32_t kEffectId = 299;
    enum Row : int32_t {
        kThreshold = 0,
        kRatio = 1,
        kMakeup = 2,
    };

    Dbx160CompressorEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0 only: 120 (input dB, output dB) pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // Kind 0: the gain in dB at the end of the last block. Other kinds: the
    // held input peak in dB, taken by the read; with no peak held, the
    // envelope in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // attackCoef and gainAttackCoef from the attack time and the rate.
    void updateAttackCoefficients();
    // releaseCoef and gainReleaseCoef from the release time and the rate.
    void updateReleaseCoefficients();

    const SoftKnee& knee() const { return knee_; }
    float gain() const { return gain_; }
    float envelope() const { return envelope_; }
    float attackCoefficient() const { return attackCoef_; }
    float releaseCoefficient() const { return releaseCoef_; }
    float gainAttackCoefficient() const { return gainAttackCoef_; }
    float gainReleaseCoefficient() const { return gainReleaseCoef_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::SignalBuffer detector_;  // detector block, then gain block
    dsp::SmoothedGain makeup_;
    float gain_ = 1.0f;
    float attackCoef_ = 0.0f;
    float releaseCoef_ = 0.0f;
    float gainAttackCoef_ = 0.0f;   // at half the rate
    float gainReleaseCoef_ = 0.0f;
    float attackTime_ = 0.018f;     // seconds
    float releaseTime_ = 0.75f;     // seconds
    float envelope_ = 0.0f;         // natural-log units
    float gainMeter_ = 1.0f;
    float peak_ = 0.0f;             // linear; −1: taken by a read
    SoftKnee knee_;
    dsp::OnePoleFilter outputFilter_[2];  // 12 Hz high-pass per channel
};

// Allocates and initialises the engine; null when allocation fails.
EffectEngine* createDbx160CompressorEngine();
