// The four-band compressors: per-band Drive (effect 286) and per-band
// Threshold with automatic make-up (effect 313). Complementary crossovers
// split the signal, so the bands sum back to the input while nothing is
// compressed.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/engines/dynamics/CompressorBand.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"

// The second-order crossover splits at XOver1 and XOver2 into a low part, a
// band-pass (band 3) and a high-pass (band 4); a first-order pair splits the
// low part at XOver0 into bands 1 and 2. Each band is compressed, scaled by
// its level and summed (or, while any band is soloed, only the soloed ones),
// then mixed in parallel with the dry input and scaled by the master level.
class MultibandCompressorEngine : public EffectEngine
{
public:
    static constexpr int32_t kDriveEffectId = 286;
    static constexpr int32_t kThresholdEffectId = 313;
    static constexpr int32_t kBands = 4;

    // thresholdVariant: the per-band rows are thresholds (313), not drives.
    explicit MultibandCompressorEngine(bool thresholdVariant = false);
    // The engine of effect 286 or 313 (the threshold variant), for the
    // engine factory.
    static EffectEngine* create(int32_t effectId);

    int32_t reset() override;
    // Also redesigns the crossovers and re-derives attack, release and
    // side-chain filter for the new rate.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // Band `kind`'s transfer curve: 120 (input dB, output dB) pairs.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The gain reduction (dB) of band `kind` (0–3); 0 for another.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Kind 3: band index's gain reduction; kind 4: band index's held peak in
    // dB (−10000 below 1e-4), cleared by the read; others 0.
    float getMeterValueAt(int32_t kind, int32_t channel, int32_t index) override;

    const CompressorBand& band(int32_t k) const { return bands_[k]; }

private:
    const EngineParamSpec* rows() const;
    void updateCrossover();
    void recomputeBandGains();
    void compressBand(int32_t k, dsp::SignalBuffer* band, const float* level, dsp::SignalBuffer* out,
                      bool first);

    bool thresholdVariant_;
    dsp::SignalBuffer lowPart_[2];    // the crossover's low part
    dsp::SignalBuffer band_[2];       // the band being worked on
    dsp::SignalBuffer coreOut_[2];    // the band core's output
    dsp::SignalBuffer soloSum_[2];    // the soloed bands
    dsp::Biquad lowPass_[2], bandPass_[2], highPass_[2];
    dsp::OnePoleFilter firstOrderLow_[2], firstOrderHigh_[2];
    int32_t channels_ = 2;
    CompressorBand bands_[kBands];
    float peakMeters_[kBands] = {};
    dsp::SmoothedGain bandLevels_[kBands];
    float gainDb_[kBands] = {};   // Drive or Threshold
    float levelDb_[kBands] = {};
    float masterGainDb_ = 0.0f;
    uint8_t solo_[kBands] = {};
    uint8_t anySolo_ = 0;
    dsp::SmoothedGain masterLevel_;
    dsp::SmoothedGain mix_;
    float w0_ = 628.3f, w1_ = 5026.4f, w2_ = 31415.0f;  // rad/s: 100, 800, 5000 Hz × 6.283
    // Kept so that a new rate re-derives the cores' coefficients.
    float attackSeconds_[kBands];
    float releaseSeconds_[kBands];
    float sidechainHz_ = 200.0f;
};
