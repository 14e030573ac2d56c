// The tube bass amplifier head of effect 335: a two-tube preamp, a
// compressor, a passive three-knob tone stack, a tube driver stage
// (oversampled up to 48 kHz), a "Color" treble roll-off, the master level
// and the program-dependent output limiter.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/engines/amp/BassOutputLimiter.h"
#include "effects/dsp/CompressorCore.h"
#include "effects/core/params/BassHeadParams.h"
#include "effects/engines/TableEngine.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/amp/TriodeStage.h"

class TubeBassAmpEngine : public PositionTableEngine<kTubeBassAmpParams, kTubeBassAmpParamCount>
{
public:
    enum Row : int32_t { kGain = 0, kCompression, kBass, kMid, kTreble, kColor, kMaster };

    static constexpr int32_t kEffectId = 335;
    static constexpr float kOversampleUpTo = 48000.0f;  // Hz: the driver runs at 2x up to here
    // The master's position until a preset sets it (the catalog's default):
    // a new engine is heard.
    static constexpr float kDefaultMaster = 0.5f;

    TubeBassAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: 1 once after the limiter acted (then 0); kind 1: the
    // compressor's gain reduction in dB.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // Analog designs, for tests.
    static float colorTimeConstant(float c);  // seconds
    static float masterFactor(float v);

    float sampleRate() const { return sampleRate_; }
    const dsp::Biquad& colorSection() const { return color_[0]; }
    float masterTarget() const { return master_.target; }
    float masterGain() const { return master_.current; }
    float preampGain() const { return preampGain_; }
    float driverGain() const { return driverGain_; }
    const amp::TriodeStage& preampStage() const { return preampStage_; }
    const amp::TriodeStage& driverStage() const { return driverStage_; }
    // The preamp and tone cascades' delay, and the driver's oversampling
    // up to 48 kHz (samples).
    int32_t latency() const
    {
        return 2 * dsp::SimdBiquadCascade::kLatencySamples
               + (sampleRate_ <= kOversampleUpTo ? dsp::Oversampler::kLatency2x : 0);
    }
    // Samples per block the driver stage runs on: 32 oversampled, else 16.
    int32_t driverBlockLength() const { return sampleRate_ <= kOversampleUpTo ? 32 : 16; }
    const dsp::CompressorCore& compressor() const { return compressor_; }
    const amp::BassOutputLimiter& limiter() const { return limiter_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyGain();
    void applyToneStack();
    void applyColor();
    void applyCircuits();

    dsp::SimdBiquadCascade preamp_[2];
    dsp::SimdBiquadCascade tone_[2];
    amp::TriodeStage preampStage_;
    amp::TriodeStage driverStage_;
    dsp::CompressorCore compressor_;
    dsp::Biquad color_[2];
    dsp::Oversampler oversampler_[2];
    alignas(16) float work_[2][32] = {};
    dsp::SignalBuffer preampBlock_[2];
    amp::BassOutputLimiter limiter_;

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 1;
    int32_t outputChannels_ = 1;
    float gain_ = 0.5f;
    float bass_ = 0.5f;
    float mid_ = 0.5f;
    float treble_ = 0.5f;
    float colorPosition_ = 0.0f;
    float preampGain_ = 1.0f;
    float driverGain_ = 1.0f;
    dsp::SmoothedGain master_;  // per sample, 4 % of the way per block
};
