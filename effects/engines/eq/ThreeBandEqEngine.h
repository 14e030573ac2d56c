// The three-band equaliser (effect 181): low, mid and high band with an
// output level; every change redesigns the filters at once, without glides.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ThreeBandEqParams.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// The parametric equaliser's band designs in one four-lane cascade per
// channel (low, mid, high, a wire), 3 samples of latency; both shelves use
// half the band's gain.
class ThreeBandEqEngine : public TableEngine<kThreeBandEqParams, kThreeBandEqParamCount>
{
public:
    static constexpr int32_t kEffectId = 181;

    enum BandMode : int32_t { kPeak = 0, kShelf = 1 };  // nonzero counts as shelf

    ThreeBandEqEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    // The section of band 0 (low), 1 (mid) or 2 (high) as loaded.
    dsp::BiquadCoefficients section(int32_t band) const;

private:
    void applyParameter(int32_t index, float value, float position) override;

    void redesign();

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::SmoothedGain output_;
    dsp::Biquad designer_;
    dsp::SimdBiquadCascade cascades_[2];
    dsp::BiquadCoefficients sections_[3];
    int32_t lowMode_ = kShelf;
    int32_t highMode_ = kShelf;
    float lowGain_ = 0.0f, lowFreq_ = 100.0f, lowQ_ = 1.0f;      // dB, Hz, Q
    float midGain_ = 0.0f, midFreq_ = 1000.0f, midQ_ = 1.0f;
    float highGain_ = 0.0f, highFreq_ = 6000.0f, highQ_ = 1.0f;
};
