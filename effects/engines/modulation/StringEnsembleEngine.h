// The string ensemble (TA_SOLINA_MOD, 328): two square-wave oscillators
// (6.347 Hz and 0.685 Hz), shaped at the block rate by fixed analog filter
// networks into three modulation signals, clock three bucket-brigade voices
// of 185 stages per channel; each channel's three voices are summed,
// filtered and mixed with the dry signal.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/StereoEffectParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/amp/BbdDelay.h"
#include "effects/engines/TableEngine.h"

class StringEnsembleEngine : public TableEngine<kStringEnsembleParams, kStringEnsembleParamCount>
{
public:
    static constexpr int32_t kEffectId = 328;
    static constexpr int32_t kEnsembleGroup = 6;
    static constexpr int32_t kStages = 185;
    static constexpr float kFastLfoHz = 6.347f;
    static constexpr float kSlowLfoHz = 0.685f;
    enum Row : int32_t { kModDepth, kMix, kLevel };

    StringEnsembleEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Clock frequencies (Hz) of groups 1–3 for modulation signals m1, m2, m3
    // at Mod Depth d (0..1).
    static void clocks(float d, float m1, float m2, float m3, float* hz);

    const amp::BbdDelay& voice(int channel, int group) const { return voices_[channel & 1][group % 3]; }
    const dsp::Biquad& outputFilter(int channel, int k) const { return outputFilters_[channel & 1][k % 3]; }
    // The clocks of the last block, Hz.
    float lastClock(int group) const { return lastClock_[group % 3]; }
    float mixTarget() const { return mix_.target; }
    float levelTarget() const { return level_.target; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void configureLfos();
    void designModulation();
    void designOutputFilters();

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    dsp::Lfo fastLfo_;
    dsp::Lfo slowLfo_;
    dsp::Biquad sectionBiquad_[3];       // A, B, C at the block rate
    dsp::OnePoleFilter sectionFirst_[3];
    dsp::OnePoleFilter shapers_[3];      // P, Q, R at the block rate
    dsp::Biquad outputFilters_[2][3];    // two low-passes and a bass peak per channel
    amp::BbdDelay voices_[2][3];
    float modDepth_ = 1.0f;
    dsp::SmoothedGain mix_;
    dsp::SmoothedGain level_;
    float lastClock_[3] = {};
};
