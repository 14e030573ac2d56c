// The SLKS feed-forward compressor (effect 333): a linear envelope, a
// power-law gain above a threshold in dB, ratios up to 10 (higher settings
// limit at 1000:1), user attack and release, make-up and automatic make-up.
#pragma once

#include <cstdint>

#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Above the threshold T the static gain is (e/T)^((1 − R)/R) for an envelope
// e, so the output level rises with 1/R. The gain is smoothed again by the
// same attack and release (the attack 5 % longer) and multiplies every
// channel.
class SlksCompressorEngine : public TableEngine<kSlksCompressorParams, kSlksCompressorParamCount>
{
public:
    static constexpr int32_t kEffectId = 333;
    enum Row : int32_t {
        kThreshold = 0,
        kRatio = 1,
        kAttack = 2,
        kRelease = 3,
        kMakeup = 4,
        kAutoMakeup = 5,
    };

    SlksCompressorEngine();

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

    // The automatic make-up for the current threshold T (dB) and ratio R:
    // (1 − R^−1.3)·T/24 − 0.5·(T − T/R) dB.
    void updateAutoMakeup();
    // The static curve of one input level in dB, without make-up.
    float staticCurve(float inputDb) const;

    float autoMakeupGain() const { return autoMakeupGain_; }
    float ratio() const { return ratio_; }
    float thresholdDb() const { return thresholdDb_; }
    float gain() const { return gain_; }
    float envelope() const { return envelope_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateCoefficients();

    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::SignalBuffer detector_;  // detector block, then gain block
    dsp::SmoothedGain makeup_;
    float gain_ = 1.0f;
    float attackCoef_ = 0.0f;   // 1 − 10^(−2/(1.05·attack·rate))
    float releaseCoef_ = 0.0f;  // 1 − 10^(−2/(release·rate))
    float attack_ = 0.001f;     // seconds
    float release_ = 0.3f;      // seconds
    // Before the first Threshold value: the dB value of the linear threshold
    // 0.5, so that the automatic make-up and the curve agree with the gain law.
    float thresholdDb_ = -6.0206f;
    float thresholdLin_ = 0.5f;
    float ratio_ = 2.0f;
    float envelope_ = 0.0f;
    float autoMakeupGain_ = 1.0f;
    bool autoMakeup_ = false;
    float gainMeter_ = 1.0f;
    float peak_ = 0.0f;  // −1: taken by a read
};
