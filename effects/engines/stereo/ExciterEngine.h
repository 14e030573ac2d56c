// The exciter (TA_BWEXCITER, 288): each channel's treble band (a resonant
// high-pass at Tune) drives a biased diode into a capacitor; the diode's
// conduction current comes back as harmonics, and the band, scaled by Mix and
// high-passed at 200 Hz, is added to the dry signal.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class ExciterEngine : public TableEngine<kExciterParams, kExciterParamCount>
{
public:
    static constexpr int32_t kEffectId = 288;
    static constexpr int32_t kExciterGroup = 0;
    static constexpr float kBandDamping = 1.42f;
    static constexpr float kOutputHighPassHz = 200.0f;
    // Per-sample step of the bias toward the threshold (about 150 ms to 1/e
    // at 44.1 kHz).
    static constexpr float kBiasStep = 1.5e-4f;
    enum Row : int32_t { kTune, kHarmonics, kThreshold, kMix };

    ExciterEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    float bias() const { return bias_; }
    float threshold() const { return threshold_; }
    float mixTarget() const { return mix_.target; }
    float capacitor(int c) const { return capacitor_[c & 1]; }
    int32_t channels() const { return channels_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void designBands();

    dsp::Biquad bands_[2];
    dsp::OnePoleFilter outputHighPass_[2];
    int32_t channels_ = 1;
    float sampleRate_ = 44100.0f;
    float capacitor_[2] = {0.0f, 0.0f};  // volts
    float tune_ = 2000.0f;               // Hz
    float harmonics_ = 1.0f;
    float bias_ = 0.5f;
    float threshold_ = 0.5f;
    dsp::SmoothedGain mix_;
};
