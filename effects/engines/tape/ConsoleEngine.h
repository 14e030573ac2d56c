// The console emulation (effect 402): a level-dependent low-frequency sag,
// a sine-knee saturator between a treble pre- and de-emphasis, a presence
// curve, a hard ceiling, a fourth-order low cut and crosstalk between the
// channels, for three console models, with component tolerances that differ
// per channel and per instance, and two VU/PPM meters.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/TapeConsoleParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

namespace dsp {
class SignalBuffer;
}

// The engine group the console and its tape strip report.
inline constexpr int32_t kConsoleEngineGroup = 1;

class ConsoleEngine : public TableEngine<kConsoleParams, kConsoleParamCount, kConsoleEngineGroup>
{
public:
    static constexpr int32_t kEffectId = 402;
    static constexpr int32_t kConsoleGroup = kConsoleEngineGroup;
    static constexpr int32_t kInstances = 16;
    static constexpr int32_t kCrosstalkLineLength = 1024;  // samples

    enum Row : int32_t {
        kModel, kInputTrim, kMixLevel, kTolerance, kVuPpm, kInstance, kPower, kChannelBus,
        kMeterCalibration, kMeterFullScale,
    };

    // Component factors q0..q3 of one channel: instance n gives channel 0
    // row n and channel 1 row n + 1.
    struct Tolerance
    {
        float q[4];
    };
    static const Tolerance kToleranceRows[kInstances + 1];

    // Model 0, channel mode, tolerance on, instance 0, at 44100 Hz for two
    // channels (the rack's rate replaces it before the first block).
    ConsoleEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: channel 0's meter in dB, kind 1 channel 1's (channel 0's when
    // mono); −10000 below 1e-4; other kinds 0.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    void decayMeters(int32_t elapsedMs) override;

    // Every coefficient that the model, the mix level, the tolerances and the
    // channel/bus switch decide.
    void updateModel(int32_t model);

    int32_t model() const { return model_; }
    int32_t power() const { return power_; }
    float sagFactor() const { return sagFactor_; }
    float crosstalkLevel() const { return crosstalk_; }
    const Tolerance& toleranceOf(int32_t channel) const { return tolerance_[channel & 1]; }
    float saturatorLimit() const { return saturatorLimit_; }
    const dsp::SoftClipper& saturator() const { return saturator_; }
    const dsp::OnePoleFilter& preEmphasis(int32_t c) const { return ch_[c & 1].preEmphasis; }
    const dsp::OnePoleFilter& deEmphasis(int32_t c) const { return ch_[c & 1].deEmphasis; }
    const dsp::Biquad& toleranceShelf(int32_t c) const { return ch_[c & 1].toleranceShelf; }
    const dsp::Biquad& presence(int32_t c) const { return ch_[c & 1].presence; }
    const dsp::Biquad& highPass(int32_t c) const { return ch_[c & 1].highPass1; }
    const dsp::OnePoleFilter& crosstalkHighPass(int32_t c) const { return ch_[c & 1].crosstalkHighPass; }
    const dsp::LevelMeter& meter(int32_t c) const { return meters_[c & 1]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::Biquad sagLowPass;
        dsp::OnePoleFilter preEmphasis;
        dsp::OnePoleFilter deEmphasis;
        dsp::Biquad presence;
        dsp::Biquad toleranceShelf;
        dsp::Biquad highPass1;
        dsp::Biquad highPass2;
        dsp::OnePoleFilter crosstalkHighPass;
        dsp::SoftClipper ceiling;
    };

    void setRates();

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    int32_t model_ = -1;  // none before the first update
    float trimDb_ = 0.0f;
    float mixDb_ = 0.0f;
    bool toleranceOn_ = true;
    int32_t instance_ = 0;
    int32_t power_ = 1;
    int32_t channelBus_ = 0;
    dsp::SmoothedGain inputGain_;
    dsp::SmoothedGain mixGain_;
    float sagFactor_ = 4.0f;
    float crosstalk_ = 0.0f;
    float saturatorLimit_ = 1.0f;
    Tolerance tolerance_[2] = {};
    Channel ch_[2];
    dsp::SoftClipper sagClip_;
    dsp::SoftClipper saturator_;
    dsp::DelayLine crosstalkLines_[2] = {dsp::DelayLine(kCrosstalkLineLength), dsp::DelayLine(kCrosstalkLineLength)};
    dsp::LevelMeter meters_[2];
};

// createEngine's creator for 402.
EffectEngine* createConsoleEngine();
