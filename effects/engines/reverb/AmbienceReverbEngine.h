// A small Schroeder ambience, which no id creates: per channel the input is
// high-passed (Color) and low-passed at 3500 Hz, fed to six parallel
// feedback combs whose sum passes two series all-passes, and mixed with the
// dry input at a fixed balance.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/ReverbParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class AmbienceReverbEngine : public TableEngine<kAmbienceReverbParams, kAmbienceReverbParamCount>
{
public:
    static constexpr int32_t kAmbienceGroup = 4;
    static constexpr int32_t kMemoryBytes = 1589248;
    static constexpr int32_t kCombLength = 32768;    // samples
    static constexpr int32_t kAllpassLength = 1024;  // samples
    static constexpr int32_t kCombs = 6;
    static constexpr float kToneLowPassOmega = 10995.574f;  // 3500 π rad/s
    static constexpr float kWetScale = 0.22f;
    enum Row : int32_t { kTime, kSize, kDiffusion, kColor, kRinging };

    AmbienceReverbEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Comb k's length in seconds for ringing (0..1) and size factor S.
    static float combSeconds(int32_t k, float ringing, float sizeFactor);
    int32_t combDelay(int32_t k) const { return combs_[0][k % kCombs].delay(); }
    float combGain(int32_t k) const { return combs_[0][k % kCombs].coefficient; }
    int32_t allpassDelay(int32_t k) const { return allpasses_[0][k & 1].delay(); }
    float allpassGain(int32_t k) const { return allpasses_[0][k & 1].coefficient; }
    const dsp::Biquad& toneLowPass() const { return toneLowPass_[0]; }
    const dsp::OnePoleFilter& colorHighPass() const { return colorHighPass_[0]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateCombs();
    void updateFilters();
    void updateAllpasses();

    dsp::OnePoleFilter colorHighPass_[2];
    dsp::Biquad toneLowPass_[2];
    dsp::DelayLine combs_[2][kCombs] = {
        {dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength),
         dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength)},
        {dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength),
         dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength), dsp::DelayLine(kCombLength)}};
    dsp::DelayLine allpasses_[2][2] = {{dsp::DelayLine(kAllpassLength), dsp::DelayLine(kAllpassLength)},
                                       {dsp::DelayLine(kAllpassLength), dsp::DelayLine(kAllpassLength)}};
    float timeSeconds_ = 2.1f;
    float sizeFactor_ = 1.0f;
    float diffusionGain_ = 0.7f;
    float colorHz_ = 500.0f;
    float ringing_ = 0.5f;
    dsp::SmoothedGain mix_;
    // 44.1 kHz stereo from construction, so that a new engine has its
    // coefficients before the first setSampleRate.
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float sampleRate_ = 44100.0f;
};
