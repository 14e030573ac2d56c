// The low-cut/high-cut filter (effect 180) and its mid/side twin (effect
// 310): a low-pass and a high-pass of 12, 18 or 24 dB per octave with gliding
// cutoffs, per-filter on/off and solo switches, and a soft clipper on the
// output.
#pragma once

#include <cstdint>

#include "effects/engines/eq/BandSwitches.h"
#include "effects/dsp/Biquad.h"
#include "effects/core/params/CutFilterParams.h"
#include "effects/engines/eq/ParamGlide.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// Sections 0–1 of each channel's four-lane cascade hold the low-pass, 2–3
// the high-pass (3 samples of latency). Real-rooted prototypes are designed
// as matched first-order pairs, which follow the analog slope up to Nyquist;
// the resonant ones by the plain bilinear transform.
class CutFilterEngine : public TableEngine<kCutFilterParams, kCutFilterParamCount>
{
public:
    static constexpr int32_t kEffectId = 180;
    static constexpr int32_t kLowPass = 0;   // switch numbers
    static constexpr int32_t kHighPass = 1;

    CutFilterEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    // True while a cutoff is still gliding.
    bool isGliding() const { return lpfFreq_.active || hpfFreq_.active; }
    // Lane 0–3 of channel 0's cascade as loaded.
    dsp::BiquadCoefficients section(int32_t lane) const;

private:
    void applyParameter(int32_t index, float value, float position) override;

    void redesign();

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::Biquad sectionDesigner_;
    dsp::OnePoleFilter firstOrderDesigner_;
    dsp::SimdBiquadCascade cascades_[2];
    dsp::BiquadCoefficients sections_[4];
    dsp::SoftClipper clipper_;
    int32_t lpfOrder_ = 0;  // 0, 1, 2: 12, 18, 24 dB per octave
    int32_t hpfOrder_ = 0;
    ParamGlide lpfFreq_ = ParamGlide::at(4000.0f, true);  // Hz
    ParamGlide hpfFreq_ = ParamGlide::at(100.0f, true);   // Hz
    BandSwitches switches_{2};
};

// Two cut filters on the mid and side signals of a stereo input; a mono
// input goes through the mid branch alone.
class MidSideCutFilterEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 310;

    MidSideCutFilterEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Rows 0–3 reach the mid branch, 4–7 the side branch (as rows 0–3), the
    // switches (8–11) both.
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    const CutFilterEngine& branch(int32_t index) const { return branches_[index == 0 ? 0 : 1]; }

private:
    int32_t channels_ = 1;
    CutFilterEngine branches_[2];  // 0 mid, 1 side
};
