// The bit crusher (TA_BIT_CRUSH 184, TA_BIT_CRUSH2 330): samples rounded to a
// coarse grid, driven into a soft clipper, then re-sampled at a lower rate
// without band-limiting (so that it aliases) or, with "Antialias" on, only
// band-limited to that rate.
#pragma once

#include <array>
#include <cstdint>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/Resampler.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SoftClipper.h"

class BitCrusherEngine : public EffectEngine
{
public:
    enum Row : int32_t { kBit = 0, kDownsample, kAntialias, kDrive };
    static constexpr int32_t kBitOff = 6;          // "Bit" 6: no quantiser, in both ids
    static constexpr int32_t kScaleCount = 24;
    static constexpr float kMaxHalfRate = 0.45f;   // fN at most this share of the rate
    static constexpr int32_t kMaxPicks = 17;       // samples the re-sampler takes per block
    // Delay of the re-sampling path in samples: the window history plus the
    // re-sampler's read position at ratio 1.
    static constexpr int32_t kResampleLatency = 5;

    // 184 or 330 (any other id builds 184).
    explicit BitCrusherEngine(int32_t effectId);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The grid scale S of "Bit" k (0 for k = 6, no quantiser).
    static float scaleFor(int32_t k);
    bool quantising() const { return quantise_; }
    float scale() const { return scale_; }
    float halfRate() const { return halfRate_; }
    float ratio() const { return ratio_; }
    bool antialias() const { return antialias_; }
    float preGain() const { return preGain_; }
    float postGain() const { return postGain_; }
    // The anti-alias section (one of three identical ones).
    dsp::BiquadCoefficients antialiasSection() const { return section_; }
    // Samples the re-sampler took from channel c's last block.
    int32_t lastPicks(int32_t c) const { return channels_[size_t(c)].picks; }
    int32_t latency() const { return antialias_ ? antialiasLatency_ : kResampleLatency; }

private:
    struct alignas(16) Channel
    {
        dsp::SimdBiquadCascade antialias;
        dsp::Resampler resampler;
        float window[2] = {};        // the previous block's last two samples
        float pickerPhase = 0.0f;
        int32_t picks = 0;
        float input[4 + kMaxPicks] = {};
    };
    void updateFilter();

    const EngineParamSpec* rows_;
    std::array<Channel, 2> channels_;
    dsp::SoftClipper clipper_;
    dsp::BiquadCoefficients section_{};
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 2;
    bool quantise_ = false;
    float scale_ = 0.0f;
    float inverseScale_ = 0.0f;
    float preGain_ = 1.0f;
    float postGain_ = 1.0f;
    float halfRate_ = 22050.0f;  // fN, Hz
    float ratio_ = 1.0f;         // r = 2·fN/rate
    float inverseRatio_ = 1.0f;
    bool antialias_ = true;
    bool signalSinceReset_ = false;
    // The anti-alias path's delay: where the cascade's impulse response
    // peaks (its lanes plus the low-pass's own delay).
    int32_t antialiasLatency_ = dsp::SimdBiquadCascade::kLatencySamples;
    dsp::SimdBiquadCascade probe_;  // scratch for finding it
};

EffectEngine* createBitCrusherEngine(int32_t effectId);
