// The variable-mu compressor (effect 404): two feedback channels (left/mid
// and right/side) with six time constants and three circuit models,
// lateral/vertical operation, stereo link, a colour stage, parallel mixing
// and optional 2x oversampling.
#pragma once

#include <cstdint>

#include "effects/core/params/VintageCompressorParams.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/vintage/VariMuChannel.h"
#include "effects/engines/TableEngine.h"

class VariMuCompressorEngine : public TableEngine<kVariMuCompressorParams, kVariMuCompressorParamCount>
{
public:
    static constexpr int32_t kEffectId = 404;
    enum Row : int32_t {
        kRightGain = 0,
        kRightThreshold,
        kRightDcThreshold,
        kRightMode,
        kLeftGain,
        kLeftThreshold,
        kLeftDcThreshold,
        kLeftMode,
        kParallelMix,
        kLevel,
        kLatVert,
        kSidechainRight,
        kSidechainLeft,
        kRightLevel,
        kLeftLevel,
        kModel,
        kMeterCalibration,
        kMeterCeiling,
        kOversampling,
        kStereoLink,
        kHarmonics,
    };

    VariMuCompressorEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // Side-chain channels are ignored.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 0/1 gain reduction of channel 0/1; 2/3 input level of channel 1/0; 4/5
    // output level of channel 1/0; 6/7 harmonics level of channel 1/0; in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Kind 3: getMeterValue(index); other kinds 0.
    float getMeterValueAt(int32_t kind, int32_t a, int32_t index) override;
    // Stores the state without a reset.
    void setActiveState(int32_t state) override;
    void decayMeters(int32_t elapsedMs) override;

    VariMuChannel& channel(int32_t index) { return channels_[index & 1]; }
    bool oversampling() const { return oversampling_; }
    bool lateralVertical() const { return lateralVertical_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void core(float* const* out, const float* const* in);

    int32_t channelCount_ = 2;
    float rackRate_ = 44100.0f;
    VariMuChannel channels_[2];  // Left/Mid, Right/Side
    dsp::SmoothedGain level_;
    dsp::SmoothedGain mix_;
    bool lateralVertical_ = true;
    bool stereoLink_ = false;
    bool oversampling_ = false;
    dsp::Oversampler oversamplers_[2];
    alignas(16) float oversampled_[2][32] = {};
    dsp::SignalBuffer work_[6];  // dry copies, side chain, temporary outputs, section copies
};

// createEngine's creator for 404.
EffectEngine* createVariMuCompressorEngine();
