// The tone-control preamp (TA_TCPRE, 292): input gain, a two-knob bass and
// treble network (a fourth-order analog function of the four pot
// resistances, run as two biquads), an asymmetric soft clipper, a fixed
// 14 kHz roll-off and an output level, in three models.
#pragma once

#include <cstdint>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/Biquad.h"
#include "effects/core/params/PreampDriveParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class ToneControlPreampEngine : public TableEngine<kToneControlPreampParams, kToneControlPreampParamCount>
{
public:
    static constexpr int32_t kEffectId = 292;
    static constexpr int32_t kPreampGroup = 1;
    static constexpr double kRollOffSeconds = 1.13685455e-5;  // τ of 1/(τ·s + 1), about 14 kHz
    // The Level the catalog gives a new slot (5 of 0..10): the output gain
    // starts from its law, so the polarity never flips.
    static constexpr float kDefaultLevelPosition = 0.5f;
    enum Row : int32_t { kBass, kTreble, kLevel, kPreGain, kModel };

    ToneControlPreampEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The output gain for Level position n: −0.01 … −0.99 on an audio taper.
    static float levelLaw(float n);
    // The tone network's numerator and denominator (ascending powers of s)
    // for bass and treble positions (0..1) in a model.
    static void toneNetwork(float bass, float treble, int32_t model, dsp::AnalogPolynomial& numerator,
                            dsp::AnalogPolynomial& denominator);

    const dsp::Biquad& toneSection(int channel, int k) const { return k == 0 ? first_[channel & 1] : second_[channel & 1]; }
    const dsp::OnePoleFilter& rollOff(int channel) const { return rollOff_[channel & 1]; }
    float outputGain() const { return output_.current; }
    float outputTarget() const { return output_.target; }
    float inputTarget() const { return input_.target; }
    int32_t model() const { return model_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void recomputeTone();

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::SoftClipper clipper_;
    dsp::Biquad first_[2];
    dsp::Biquad second_[2];
    dsp::OnePoleFilter rollOff_[2];
    dsp::SmoothedGain output_;
    dsp::SmoothedGain input_;
    float bass_ = 0.5f;
    float treble_ = 0.5f;
    int32_t model_ = 0;
};
