// The optical compressor: three optical cells (stereo, or mid and side) with
// two models, a harmonics colour stage, a time-constant modifier, 2x or 4x
// oversampling and four level meters. No effect id creates it; its creator
// is there for whoever wants one.
#pragma once

#include <cstdint>

#include "effects/core/params/VintageCompressorParams.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/engines/vintage/OptoChannel.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// The mid cell's colour stage colours input 0 and the side cell's input 1
// in both modes. The detector listens to the engine's own (coloured) input:
// side-chain channels are ignored.
class OptoCompressorEngine : public TableEngine<kOptoCompressorParams, kOptoCompressorParamCount>
{
public:
    enum Row : int32_t {
        kGain = 0,
        kPeakReduction,
        kCompLimit,
        kSideGain,
        kSidePeakReduction,
        kSideCompLimit,
        kModel,
        kInLevel,
        kMidSideMode,
        kSidechain,
        kParallel,
        kOutput,
        kMeterCalibration,
        kMeterCeiling,
        kHarmonics,
        kMidSolo,
        kSideSolo,
        kOversampling,
        kTimeConstantModifier,
    };

    OptoCompressorEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // 0/1 gain reduction (main or mid / side), 2/3 input, 4/5 output level,
    // 6/7 colour level of the mid / side cell, in dB; 1, 3 and 5 only in
    // mid/side mode.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;
    // Stores the state without a reset.
    void setActiveState(int32_t state) override;
    void decayMeters(int32_t elapsedMs) override;

    int32_t oversamplingFactor() const { return oversamplingFactor_; }
    OptoChannel& mainChannel() { return main_; }
    OptoChannel& midChannel() { return mid_; }
    OptoChannel& sideChannel() { return side_; }
    const dsp::LevelMeter& meter(int32_t index) const { return meters_[index & 3]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void core(float* const* out, const float* const* x);
    void updateSoloMutes();

    int32_t channelCount_ = 2;
    float sampleRate_ = 44100.0f;
    bool midSide_ = false;
    OptoChannel main_;
    OptoChannel mid_;
    OptoChannel side_;
    dsp::LevelMeter meters_[4];  // input 0, input 1, output 0, output 1
    dsp::SmoothedGain inLevel_;
    dsp::SmoothedGain parallel_;
    dsp::SmoothedGain output_;
    bool midSolo_ = false;
    bool sideSolo_ = false;
    dsp::SignalBuffer input_[2];   // x: the input times the in level (the dry signal)
    dsp::SignalBuffer colour_[2];  // c: the coloured copies that the cells compress
    int32_t oversamplingFactor_ = 1;
    dsp::Oversampler oversamplers_[2];
    alignas(16) float oversampled_[2][64] = {};
    dsp::SignalBuffer section_[2][2];  // one section in, and the core's result
};

// Builds the engine; null when no memory can be had.
EffectEngine* createOptoCompressorEngine();
