// The graphic-equaliser bass amplifier head of effect 337: input gain and
// mute, a 16 kHz input low-pass, an asymmetric soft clipper, a 15 Hz
// high-pass, the "Color" and "Shape" networks, seven parallel band filters
// added to twice the signal, the master level and the output limiter.
#pragma once

#include <cmath>
#include <cstdint>

#include "effects/engines/amp/BassOutputLimiter.h"
#include "effects/dsp/Biquad.h"
#include "effects/core/params/BassHeadParams.h"
#include "effects/engines/BlockFollow.h"
#include "effects/engines/TableEngine.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class GraphicBassAmpEngine : public PositionTableEngine<kGraphicBassAmpParams, kGraphicBassAmpParamCount>
{
public:
    enum Row : int32_t { kGain = 0, kShape, kColor, kMaster, kMute, kBand0 };

    static constexpr int32_t kEffectId = 337;
    static constexpr int32_t kBands = 7;
    static constexpr float kOversampleUpTo = 48000.0f;  // Hz: the clipper runs at 2x up to here
    static constexpr float kGainGlide = 0.04f;
    static constexpr float kDefaultMaster = 0.5f;
    static constexpr float kInputPole = 100528.0f;  // rad/s: a double real pole near 16.0 kHz  // the catalog's default: a new engine is heard

    GraphicBassAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: 1 once after the limiter acted (then 0).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // Band j's analog section at slider position x, numerator then
    // denominator (s², s, 1).
    static void bandSection(int32_t band, float x, double* numerator, double* denominator);

    // The clipper's oversampling up to 48 kHz, the cascade, and the input
    // low-pass's double pole (2/ω: about one sample at 44.1 kHz, two at 96).
    int32_t latency() const
    {
        return dsp::SimdBiquadCascade::kLatencySamples
               + (sampleRate_ <= kOversampleUpTo ? dsp::Oversampler::kLatency2x : 0)
               + int32_t(std::lround(2.0 * sampleRate_ / kInputPole));
    }
    float inputTarget() const { return inputTarget_; }
    float inputGain() const { return input_; }
    float masterTarget() const { return master_.target; }
    const dsp::Biquad& band(int32_t j) const { return bands_[0][j]; }
    const amp::BassOutputLimiter& limiter() const { return limiter_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyInputGain();
    // At once, or (glide) swept across the next block.
    void applyBand(int32_t band, bool glide = false);
    void applyColor(bool glide = false);
    void applyShape(bool glide = false);

    dsp::Biquad inputLowPass_[2];
    dsp::SimdBiquadCascade cascade_[2];
    dsp::Biquad bands_[2][kBands];
    dsp::Oversampler oversampler_[2];
    dsp::SoftClipper clipper_;
    alignas(16) float work_[32] = {};
    dsp::SignalBuffer accumulator_;
    dsp::SignalBuffer bandOut_;
    amp::BassOutputLimiter limiter_;

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 1;
    float gain_ = 0.5f;
    KnobGlide shape_;
    KnobGlide color_;
    int32_t mute_ = 0;
    KnobGlide bandPositions_[kBands];
    dsp::BiquadCoefficients bandTargets_[kBands];  // where a gliding band's next block takes it
    bool bandGliding_[kBands] = {};
    bool played_ = false;  // a block ran since the last reset: knobs glide
    float inputTarget_ = 0.0f;
    float input_ = 0.0f;
    dsp::SmoothedGain master_;  // per sample, 4 % of the way per block
};
