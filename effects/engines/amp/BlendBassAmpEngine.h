// The blend bass amplifier head of effect 336: a clean path mixed with an
// asymmetrically clipped drive path ("Blend"), a four-band active
// equaliser, a subsonic high-pass, the "Color" and "Shape" networks, the
// master level and the output limiter.
#pragma once

#include <cstdint>

#include "effects/engines/amp/BassOutputLimiter.h"
#include "effects/dsp/Biquad.h"
#include "effects/engines/BlockFollow.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/core/params/BassHeadParams.h"
#include "effects/engines/TableEngine.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class BlendBassAmpEngine : public PositionTableEngine<kBlendBassAmpParams, kBlendBassAmpParamCount>
{
public:
    enum Row : int32_t { kGain = 0, kBlend, kLow, kLowMid, kHighMid, kHigh, kShape, kColor, kMaster };

    static constexpr int32_t kEffectId = 336;
    static constexpr float kOversampleUpTo = 48000.0f;  // Hz: the clipper runs at 2x up to here
    static constexpr float kGainGlide = 0.04f;
    static constexpr float kDefaultMaster = 0.5f;  // the catalog's default: a new engine is heard

    BlendBassAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: 1 once after the limiter acted (then 0).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // The inverting mid sections at position a (0..1), numerator then
    // denominator (s², s, 1).
    static void highMidSection(float a, double* numerator, double* denominator);
    static void lowMidSection(float a, double* numerator, double* denominator);
    // The fourth-order Low/High network (ascending powers of s).
    static void lowHighNetwork(float low, float high, double* numerator, double* denominator);

    // The clipper's oversampling up to 48 kHz (the clean path is delayed to
    // match) and the equaliser and filter cascades (samples).
    int32_t latency() const
    {
        return 2 * dsp::SimdBiquadCascade::kLatencySamples
               + (sampleRate_ <= kOversampleUpTo ? dsp::Oversampler::kLatency2x : 0);
    }
    float cleanTarget() const { return cleanTarget_; }
    float driveTarget() const { return driveTarget_; }
    float masterTarget() const { return master_.target; }
    dsp::BiquadCoefficients eqSection(int32_t k) const { return eqDesign_[k].coefficients(); }
    // Filter sections 0–2; section 3 is the Shape network's first-order part.
    dsp::BiquadCoefficients filterSection(int32_t k) const { return filterDesign_[k].coefficients(); }
    const dsp::OnePoleFilter& shapeFirstOrder() const { return shapeFirstOrder_; }
    const amp::BassOutputLimiter& limiter() const { return limiter_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void applyPathGains();
    void applyMaster();
    // The tone networks, at once or (glide) swept across the next block.
    void applyHighMid(bool glide = false);
    void applyLowMid(bool glide = false);
    void applyLowHigh(bool glide = false);
    void applyColor(bool glide = false);
    void applyShape(bool glide = false);
    void applyTone(int32_t index, bool glide);
    void publish(dsp::SimdBiquadCascade* cascades, const dsp::Biquad* designs, int32_t k, bool glide);

    dsp::SimdBiquadCascade eq_[2];
    dsp::SimdBiquadCascade filter_[2];
    dsp::Biquad eqDesign_[4];
    dsp::Biquad filterDesign_[3];
    dsp::OnePoleFilter shapeFirstOrder_;
    dsp::SoftClipper clipper_;
    dsp::Oversampler oversampler_[2];
    alignas(16) float work_[32] = {};
    amp::BassOutputLimiter limiter_;

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 1;
    // The knobs' positions as the sound has them; the tone knobs glide to
    // their targets (knobs_), the gains and the master through their own
    // glides.
    float positions_[9] = {0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, kDefaultMaster};
    KnobGlide knobs_[9];
    bool played_ = false;  // a block ran since the last reset: knobs glide
    float cleanTarget_ = 0.0f;
    float clean_ = 0.0f;
    float driveTarget_ = 0.0f;
    float drive_ = 0.0f;
    dsp::SmoothedGain master_;  // per sample, 4 % of the way per block
};
