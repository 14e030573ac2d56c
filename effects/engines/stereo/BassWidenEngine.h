// The bass enhancer and widener (TA_SRSWOW, 315): the low end of the mono
// sum, isolated by a low-pass and three resonators tuned to one of two
// speaker sizes, is multiplied by a slow follower of itself for harmonics and
// added to both channels; the widener mixes the mid and a filtered side back
// into both.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class BassWidenEngine : public TableEngine<kBassWidenParams, kBassWidenParamCount>
{
public:
    static constexpr int32_t kEffectId = 315;
    static constexpr int32_t kWidenGroup = 6;
    enum Row : int32_t { kBassMode, kTruBass, kWow, kVolume };

    BassWidenEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Resonator k/(s² + a1·s + a0) of a mode: {k, a1, a0}.
    static const float* resonatorPrototype(int32_t mode, int32_t index);

    const dsp::Biquad& resonator(int i) const { return resonators_[i % 3]; }
    const dsp::Biquad& sideSection() const { return sideSection_; }
    const dsp::OnePoleFilter& sideFirstOrder() const { return sideFirstOrder_; }
    float riseCoef() const { return riseCoef_; }
    float fallCoef() const { return fallCoef_; }
    float follower() const { return follower_; }
    int32_t bassMode() const { return bassMode_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void designFilters();
    void designResonators();

    int32_t channels_ = 2;
    dsp::SmoothedGain truBass_;
    dsp::SmoothedGain wow_;
    dsp::SmoothedGain volume_;
    dsp::Biquad sideSection_;
    dsp::OnePoleFilter sideFirstOrder_;
    float sampleRate_ = 44100.0f;
    dsp::Biquad bassLowPass_;
    dsp::Biquad resonators_[3];
    float follower_ = 0.0f;
    float riseCoef_ = 0.0f;
    float fallCoef_ = 0.0f;
    int32_t bassMode_ = 0;
};
