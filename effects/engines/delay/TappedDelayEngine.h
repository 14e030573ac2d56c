// The six-tap modulated delay (TA_ADASTD1, 291): a clocked analogue line
// modelled by band-limiting filters, one short delay line and six taps whose
// times one swept factor scales; taps routed to two outputs, one of them fed
// back through a variable high cut.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/EchoParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class TappedDelayEngine : public TableEngine<kTappedDelayParams, kTappedDelayParamCount>
{
public:
    static constexpr int32_t kEffectId = 291;
    enum Row : int32_t {
        kMixA = 0,
        kMixB = 1,
        kLevel = 2,
        kRegeneration = 3,
        kRegenLevel = 4,
        kRegenHiCut = 5,
        kRegenTap = 6,
        kTap0Assign = 7,  // 7..12
        kDelayFixed = 13,
        kDelayCvMix = 14,
        kDelaySweep = 15,
        kDelayMod = 16,
    };

    static constexpr int32_t kTaps = 6;
    static constexpr int32_t kLineLength = 32768;   // samples
    static constexpr int32_t kMemoryBytes = 131072;
    enum Side : int32_t { kSideA = 0, kSideB = 1, kNone = 2 };
    // Tap times at a factor of 1, seconds (1.3 to 11.1 ms).
    static const float kTapSeconds[kTaps];

    TappedDelayEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Every fixed prototype at the current rate.
    void designFilters();
    void updateRegenFilter();

    float tapSamples(int32_t k) const { return tapSamples_[k]; }
    // The smoothed delay factor F of the last block.
    float delayFactor() const { return factor_; }
    // The factor the LFO and the settings ask for before smoothing.
    float rawDelayFactor() const { return rawFactor_; }
    float regenGain() const { return regenGain_; }
    float modulationDepth() const { return modDepth_; }
    float sweepRate() const { return lfo1_.rate; }
    float wobbleRate() const { return lfo2_.rate; }
    int32_t regenTap() const { return regenTap_; }
    int32_t assignment(int32_t k) const { return assign_[k]; }
    int32_t tapRegister(int32_t k) const { return register_[k]; }

    // The filters, for response checks: input, line input 1, 2, output 1, 2,
    // regeneration 1, 2, 3 and the high cut.
    enum FilterId : int32_t { kInputFilter, kLine1, kLine2, kOutput1, kOutput2, kRegen1, kRegen2, kRegen3, kHighCut };
    const dsp::Biquad& filter(FilterId id) const;
    const dsp::OnePoleFilter& lineFilter3() const { return line3_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    float sampleRate_ = 44100.0f;
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 2;
    dsp::DelayLine line_{kLineLength};
    float sideA_[16] = {};
    float sideB_[16] = {};
    float regen_[16] = {};  // R, kept from block to block
    float tapSamples_[kTaps] = {};
    int32_t register_[kTaps] = {};
    int32_t assign_[kTaps] = {kSideA, kSideB, kSideA, kSideB, kSideA, kSideB};
    int32_t regenTap_ = 5;
    bool regenOn_ = false;
    float regenLevel_ = 0.0f;
    float regenGain_ = 0.0f;
    float fixedFactor_ = 2.0f;
    float cvMix_ = 0.5f;
    float sweepPosition_ = 0.0f;
    float sweepDepth_ = 4.0f;
    float modDepth_ = 0.0f;
    float highCutPosition_ = 0.5f;
    float factor_ = 0.0f;
    float rawFactor_ = 0.0f;
    dsp::Lfo lfo1_;
    dsp::Lfo lfo2_;
    dsp::SoftClipper clipper_;
    dsp::OnePoleFilter wobbleSmoother_;  // 7.28 Hz at the block rate
    dsp::OnePoleFilter factorSmoother_;  // 13 Hz at the block rate
    dsp::SmoothedGain mixA_;
    dsp::SmoothedGain mixB_;
    dsp::SmoothedGain level_;
    dsp::Biquad input_[2];
    dsp::Biquad line1_, line2_;
    dsp::OnePoleFilter line3_;
    dsp::Biquad output1_[2], output2_[2];
    dsp::Biquad regen1_, regen2_, regen3_, highCut_;
    dsp::OnePoleFilter regenHighPass_;
};
