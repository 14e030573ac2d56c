// The auto-wah (TA_AUTOWAH, 100): a resonant second-order low-, band- or
// high-pass swept from the Filter position, a triangle LFO (free or locked to
// the host tempo) and an envelope follower on input channel 0.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class AutoWahEngine : public TableEngine<kAutoWahParams, kAutoWahParamCount>
{
public:
    static constexpr int32_t kEffectId = 100;
    static constexpr int32_t kWahGroup = 5;
    static constexpr float kDetectorHighPassHz = 400.0f;
    enum Row : int32_t {
        kFilter, kSpeed, kDepth, kSensitivity, kRelease, kMode, kPolarity, kOutLevel, kSyncNote, kSyncEnable
    };
    enum Mode : int32_t { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

    AutoWahEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setSongPosition(double beats) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The analog prototype for a sweep position x (0..1) in `mode`:
    // (n2·s² + n1·s + n0)/(s² + d1·s + d0), as {n2, n1, n0, d1, d0}.
    struct Prototype
    {
        double n2, n1, n0, d1, d0;
    };
    static Prototype prototype(int32_t mode, float x);

    const dsp::Biquad& filter(int c) const { return filters_[c & 1]; }
    float lastPosition() const { return lastPosition_; }
    float envelope() const { return envelope_; }
    float releaseCoef() const { return releaseCoef_; }
    float polarity() const { return polarity_; }
    const dsp::Lfo& lfo() const { return lfo_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::Biquad filters_[2];
    dsp::SmoothedGain position_;
    dsp::SmoothedGain outLevel_;
    int32_t mode_ = kLowPass;
    dsp::SmoothedGain sensitivity_;
    dsp::OnePoleFilter detector_;
    dsp::Lfo lfo_;
    float depth_ = 0.0f;
    float envelope_ = 0.0f;
    float release_ = 0.4f;  // seconds
    float releaseCoef_ = 0.0f;
    float polarity_ = 1.0f;
    float lastPosition_ = 0.0f;
};
