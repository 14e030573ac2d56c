// Two choruses on one layout: two modulated delay lines without feedback,
// two block-rate LFOs 0.3 cycle apart, per-channel tone filters and a
// smoothed depth and effect (wet) gain added to the full dry signal. The
// bass chorus (TA_CEB3, 197) keeps the lows out with a sweepable high-pass;
// the scanner chorus, which no id creates, runs a skewed triangle whose rate
// and symmetry follow one knob and colours its wet path with a fixed
// cascade and a band-pass.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"

class VibratoChorusEngine : public EffectEngine
{
public:
    static constexpr int32_t kChorusGroup = 2;
    static constexpr int32_t kLineLength = 16384;        // samples
    static constexpr int32_t kResetDelay = 1600 * 4096;  // 1600 samples, 20.12
    static constexpr float kSecondLfoOffset = 0.3f;      // cycles

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    void setSongPosition(double beats) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const dsp::Lfo& lfo(int i) const { return lfo_[i & 1]; }
    float depthTarget() const { return depth_.target; }
    float effectTarget() const { return effect_.target; }
    // The read delays of the last block, seconds.
    float lastDelay(int channel) const { return lastDelay_[channel & 1]; }

protected:
    VibratoChorusEngine(const EngineParamSpec* rows, int32_t rowCount);
    // The LFO value as the delay law reads it.
    virtual float sweepValue(float lfoValue) const = 0;
    // Delay in seconds for depth b and sweep value u.
    virtual float delaySeconds(float depth, float u) const = 0;
    // The wet block of channel c into its output; x is the dry input.
    virtual void shape(int32_t channel, float* wet, const float* x, float effect) = 0;
    virtual void designFilters() = 0;
    virtual void clearFilters() = 0;
    void setSyncNote(float value);
    void setSync(bool on);

    const EngineParamSpec* rows_;
    int32_t rowCount_;
    dsp::DelayLine delays_[2] = {dsp::DelayLine(kLineLength), dsp::DelayLine(kLineLength)};
    dsp::Lfo lfo_[2];
    dsp::SmoothedGain depth_;
    dsp::SmoothedGain effect_;
    float sampleRate_ = 0.0f;  // 0 until the first setSampleRate designs the filters
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float lastDelay_[2] = {0.0f, 0.0f};
};

class BassChorusEngine : public VibratoChorusEngine
{
public:
    static constexpr int32_t kEffectId = 197;
    enum Row : int32_t { kEffect, kFilter, kSpeed, kSyncNote, kSync, kDepth };

    BassChorusEngine();
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;

    // The high-pass corner for filter position n: 30^(2 − n) Hz.
    static float highPassHz(float n);
    const dsp::Biquad& highPass(int c) const { return highPass_[c & 1]; }
    const dsp::Biquad& shelf(int c) const { return shelf_[c & 1]; }
    const dsp::Biquad& lowPass(int c) const { return lowPass_[c & 1]; }

private:
    float sweepValue(float lfoValue) const override { return (lfoValue + 1.0f) * 0.5f; }
    float delaySeconds(float depth, float u) const override;
    void shape(int32_t channel, float* wet, const float* x, float effect) override;
    void designFilters() override;
    void designSweptFilters();
    void clearFilters() override;

    float filterPosition_ = 0.5f;
    dsp::Biquad highPass_[2];
    dsp::Biquad shelf_[2];
    dsp::Biquad lowPass_[2];
};

class ScannerChorusEngine : public VibratoChorusEngine
{
public:
    enum Row : int32_t { kSpeed, kDepth, kEffect, kSyncNote, kSync };

    // modeFlag nonzero: the band-pass colours only the wet path; zero: it
    // runs on the sum of wet and dry.
    explicit ScannerChorusEngine(int32_t modeFlag);
    ~ScannerChorusEngine() override;
    ScannerChorusEngine(const ScannerChorusEngine&) = delete;
    ScannerChorusEngine& operator=(const ScannerChorusEngine&) = delete;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;

    // The skewed triangle for Speed position n: rate c (Hz) and width w (the
    // rising share of a cycle).
    static void speedLaw(float n, float& rateHz, float& width);
    bool modeFlag() const { return modeFlag_ != 0; }
    const dsp::Biquad& bandPass(int c) const { return bandPass_[c & 1]; }
    // Cascade sections as designed (section 0 the peak, 1–3 the low-passes).
    const dsp::Biquad& section(int i) const { return sections_[i & 3]; }

private:
    float sweepValue(float lfoValue) const override { return lfoValue; }
    float delaySeconds(float depth, float u) const override;
    void shape(int32_t channel, float* wet, const float* x, float effect) override;
    void designFilters() override;
    void clearFilters() override;

    struct CascadePair
    {
        dsp::SimdBiquadCascade channel[2];
    };

    int32_t modeFlag_;
    CascadePair* pair_ = nullptr;  // both channels' cascades, one aligned block
    dsp::SimdBiquadCascade* cascades_ = nullptr;
    dsp::Biquad sections_[4];
    dsp::Biquad bandPass_[2];
};
