// The console channel strip: input gain with a preamp colour zone, low, two
// mid and a high band, third-order high- and low-pass, phase, band and EQ
// power switches, a cue that listens to one band, output level and an output
// colour stage, either colour stage optionally at twice the sample rate; and
// the EQ84 engine (effect 332) that holds one strip.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ConsoleEqParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/ParameterGlide.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// Bands are designed from the circuit's analog prototypes (ConsoleEqCircuit):
// third-order ones split into a biquad and a first-order section, all with
// response matching. The low band's two controls glide (0.001 per block) and
// redesign it on the audio thread while they move, which allocates nothing.
class ConsoleEqEngine : public TableEngine<kConsoleEqParams, kConsoleEqParamCount>
{
public:
    enum Cue : int32_t { kCueOff = 0, kCueLow = 1, kCueMid2 = 2, kCueMid1 = 3, kCueHigh = 4 };

    ConsoleEqEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    bool lowGlideActive() const { return lowGain_.active != 0 || lowFreq_.active != 0; }
    bool muted() const { return inputGain_.target == 0.0f; }
    int32_t latency() const { return oversampling_ ? 2 * dsp::Oversampler::kLatency2x : 0; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void designLow();
    void designMid(int32_t band);
    void designHigh();
    void designHighPass();
    void designLowPass();
    void designColour();
    void designAll();
    void setInputGain(float position);
    void processCue(float* out, int32_t c);
    void preampColour(float* out, int32_t c);
    void outputColour(float* out, int32_t c);

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::Biquad low_[2];
    dsp::OnePoleFilter lowFirst_[2];
    dsp::Biquad mid_[2][2];  // [band: 0 mid 1, 1 mid 2][channel]
    dsp::Biquad high_[2];
    dsp::Biquad highPass_[2];
    dsp::OnePoleFilter highPassFirst_[2];
    dsp::Biquad lowPass_[2];
    dsp::OnePoleFilter lowPassFirst_[2];
    dsp::Biquad preampLowPass_[2];
    dsp::Biquad outputLowPass_[2];
    dsp::OnePoleFilter dcBlockers_[2][2];  // [after preamp, after output][channel]
    dsp::SoftClipper preampClipper_;
    dsp::SoftClipper outputClipper_;
    dsp::Oversampler preampOversamplers_[2];
    dsp::Oversampler outputOversamplers_[2];
    alignas(16) float upsampled_[2 * dsp::kBlockSize] = {};
    alignas(16) float colour_[2 * dsp::kBlockSize] = {};
    dsp::SignalBuffer decimated_;
    dsp::SmoothedGain inputGain_;  // scaleB carries the phase sign
    dsp::SmoothedGain outputLevel_;
    dsp::ParameterGlide lowGain_;
    dsp::ParameterGlide lowFreq_;
    float highFreq_ = 0.5f, highGain_ = 0.5f;
    float midFreq_[2] = {0.5f, 0.5f}, midGain_[2] = {0.5f, 0.5f}, midQ_[2] = {0.5f, 0.5f};
    float highPassFreq_ = 0.5f, lowPassFreq_ = 0.5f;
    bool highOff_ = false, midOff_[2] = {false, false}, lowOff_ = false;
    bool highPassMuted_ = false, lowPassMuted_ = false;
    bool preampColourOn_ = false;
    int32_t cue_ = kCueOff;
    bool eqBypass_ = false;
    bool oversampling_ = false;
};

// The EQ84 (effect 332): one strip behind a table of its own. Its gain stays
// in the strip's uncoloured zone, its band gains are ±15 dB controls, it has
// no second mid band, and "Swell" is the strip's output level in dB.
class Eq84Engine : public TableEngine<kEq84Params, kEq84ParamCount>
{
public:
    static constexpr int32_t kEffectId = 332;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    const ConsoleEqEngine& strip() const { return strip_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    ConsoleEqEngine strip_;
};

EffectEngine* createEq84Engine();
