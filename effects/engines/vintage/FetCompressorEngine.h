// The FET compressor (effect 406): feedback compressor channels with five
// ratios and three circuit revisions, harmonics after the gain stage, a
// mid/side mode, parallel mixing, 2x or 4x oversampling and four level
// meters.
#pragma once

#include <cstdint>

#include "effects/core/params/VintageCompressorParams.h"
#include "effects/engines/vintage/FetCompressorChannel.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class FetCompressorEngine : public TableEngine<kFetCompressorParams, kFetCompressorParamCount>
{
public:
    static constexpr int32_t kEffectId = 406;
    enum Row : int32_t {
        kInput = 0,
        kOutput,
        kAttack,
        kRelease,
        kRatio,
        kSideInput,
        kSideOutput,
        kSideAttack,
        kSideRelease,
        kSideRatio,
        kMode,
        kParallel,
        kMeterCalibration,
        kMeterCeiling,
        kMidSolo,
        kSideSolo,
        kRevision,
        kMasterInLevel,
        kMasterOutput,
        kHarmonics,
        kLfSens,
        kOversampling,
        kOutLevelPostParallel,
    };

    FetCompressorEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // The detector always listens to the engine's own input: side-chain
    // channels are ignored.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 0/1 gain reduction (main or mid / side), 2/3 input, 4/5 output level,
    // 6/7 harmonics level, in dB; the odd ones only in mid/side mode with two
    // channels. Reading 0, 1, 6 or 7 lets that reading fall.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Stores the state without a reset.
    void setActiveState(int32_t state) override;
    void decayMeters(int32_t elapsedMs) override;

    int32_t oversamplingFactor() const { return oversamplingFactor_; }
    bool midSideMode() const { return midSide_; }
    FetCompressorChannel& mainChannel() { return main_; }
    FetCompressorChannel& midChannel() { return mid_; }
    FetCompressorChannel& sideChannel() { return side_; }
    const dsp::LevelMeter& meter(int32_t index) const { return meters_[index & 3]; }
    const dsp::SmoothedGain& parallel() const { return parallel_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void core(float* const* out, const float* const* x);
    void updateSoloMutes();
    bool midSideActive() const { return midSide_ && channelCount_ == 2; }
    float levelDb(int32_t first) const;

    int32_t channelCount_ = 2;
    float rackRate_ = 44100.0f;
    bool midSide_ = false;
    FetCompressorChannel main_;
    FetCompressorChannel mid_;
    FetCompressorChannel side_;
    dsp::LevelMeter meters_[4];  // input 0, input 1, output 0, output 1
    dsp::SmoothedGain parallel_;
    dsp::SmoothedGain masterInput_;
    dsp::SmoothedGain masterOutput_;
    int32_t oversamplingFactor_ = 1;
    dsp::Oversampler oversamplers_[2];
    alignas(16) float oversampled_[2][64] = {};
    float inputDb_ = 0.0f;
    float sideInputDb_ = 0.0f;
    float outputLevel_ = 1.0f;      // 10^(Output/20), for the dry part
    float sideOutputLevel_ = 1.0f;  // 10^(Side Output/20)
    bool outputPostParallel_ = false;
    bool midSolo_ = false;
    bool sideSolo_ = false;
    dsp::SignalBuffer input_[2];    // x: the input times the master input level
    dsp::SignalBuffer dry_[2];      // the dry signals of one core step
};

// createEngine's creator for 406.
EffectEngine* createFetCompressorEngine();
