// The five-band parametric equaliser (effect 185) and its mid/side twin
// (effect 316): a low band (peak, shelf or low cut), three peaking mid bands,
// a high band (peak, shelf or high cut), an output level, per-band on/off and
// solo switches; every frequency, gain and Q glides to a new value.
#pragma once

#include <cstdint>

#include "effects/engines/eq/BandSwitches.h"
#include "effects/dsp/Biquad.h"
#include "effects/core/params/ParametricEqParams.h"
#include "effects/engines/eq/ParamGlide.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Low band and the three mid bands run in a four-lane cascade per channel
// (3 samples of latency), the high band in a scalar section after it. Both
// channels always share one design.
class ParametricEqEngine : public TableEngine<kParametricEqParams, kParametricEqParamCount>
{
public:
    static constexpr int32_t kEffectId = 185;
    static constexpr int32_t kBandCount = 5;  // 0 low, 1–3 mids, 4 high

    enum BandMode : int32_t { kPeak = 0, kShelf = 1, kCut = 2 };

    ParametricEqEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The response that the glides are heading for (switches and level
    // included): points[0] holds the number of (Hz, dB) pairs to write, from
    // 20 Hz to 20 kHz. The kind is not used.
    void getDisplayData(int32_t reserved, int32_t kind, void* points) override;

    // True while some frequency, gain or Q is still gliding.
    bool isGliding() const;
    // The sections the running filters use, low band first, each as the
    // coefficients loaded into channel 0 (tests compare the sound with them).
    dsp::BiquadCoefficients runningSection(int32_t band) const;

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Band
    {
        ParamGlide gain;  // dB, linear
        ParamGlide freq;  // Hz, logarithmic
        ParamGlide q;     // linear
    };

    // Designs every band from the glides' current values into the cascades
    // and high filters (running), or from their targets into the display
    // sections.
    // glide: the running sections move to the new design sample by sample
    // over the next block instead of at once.
    void recomputeBands(bool running, bool glide = false);
    void designLow(dsp::Biquad& section, bool running) const;
    void designMid(dsp::Biquad& section, int32_t band, bool running) const;
    void designHigh(dsp::Biquad& section, bool running) const;
    void applyParameter(int32_t index, float value);

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::SmoothedGain output_;
    dsp::Biquad designers_[4];  // low, mid 1–3: coefficient scratch
    dsp::SimdBiquadCascade cascades_[2];
    dsp::Biquad highFilters_[2];
    dsp::Biquad highTarget_;     // the high band's design a gliding block moves to
    bool highGliding_ = false;
    dsp::Biquad displayFilters_[kBandCount];
    int32_t lowMode_ = kShelf;
    int32_t highMode_ = kShelf;
    Band bands_[kBandCount];
    BandSwitches switches_{kBandCount};
};

// Two parametric equalisers on the mid and side signals of a stereo input
// (mid = (L + R)/2, side = (L − R)/2, L = mid′ + side′, R = mid′ − side′);
// a mono input goes through the mid branch alone. Each branch has its own
// glides, switches and level; the twin has none of its own.
class MidSideEqEngine : public EffectEngine
{
public:
    static constexpr int32_t kEffectId = 316;

    MidSideEqEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Rows 0–16 reach the mid branch, 18–34 the side branch (as rows 0–16),
    // "Level" and the switches (35–44) both; the branch converts by its own
    // row.
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Kind 0: the mid branch's response curve; kind 1: the side branch's.
    void getDisplayData(int32_t reserved, int32_t kind, void* points) override;

    const ParametricEqEngine& branch(int32_t index) const { return branches_[index == 0 ? 0 : 1]; }

private:
    int32_t channels_ = 1;
    ParametricEqEngine branches_[2];  // 0 mid, 1 side
};
