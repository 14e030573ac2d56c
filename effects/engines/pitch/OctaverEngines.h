// Sub-octave generators on flip-flop dividers: a trigger with hysteresis
// toggles a ±1 square at half the input frequency, a second flip-flop halves
// it again. The ring-modulating octaver (145) multiplies the input by them;
// the dynamic octaver plays the squares at the input's RMS level.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ModulationParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/TableEngine.h"

namespace pitch {

// The two flip-flops: F1 toggles on each trigger, F2 whenever F1 rises.
struct FlipFlops
{
    float f1 = 1.0f;
    float f2 = 1.0f;
    bool armed = false;

    void fire()
    {
        const float before = f1;
        f1 = -f1;
        if (before < 0.0f)
            f2 = -f2;
        armed = false;
    }
};

}  // namespace pitch

class Octaver2Engine : public TableEngine<kOctaver2Params, kOctaver2ParamCount>
{
public:
    static constexpr int32_t kEffectId = 145;

    Octaver2Engine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    struct Voice
    {
        dsp::Biquad bandPass, lowPass, trigger;  // B0, B1, B2
        dsp::Biquad oct1LowPass, oct1Tone, oct2LowPass, oct2Tone;
        pitch::FlipFlops flips;
        float upper = 0.0f, lower = 0.0f;  // level trackers
        float oct1 = 0.0f, oct1Target = 0.0f;
        float oct2 = 0.0f, oct2Target = 0.0f;
        float dry = 1.0f, dryTarget = 1.0f;
    };
    const Voice& voice(int32_t channel) const { return voices_[channel & 1]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void setUpVoices();
    void designTone();
    void runVoice(Voice& v, float* y, const float* x);

    Voice voices_[2];
    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    float tone_ = 0.5f;  // normalized
    float alpha_ = 0.0f;  // tracker coefficient
};

class OctaverEngine : public TableEngine<kOctaverParams, kOctaverParamCount>
{
public:
    OctaverEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    struct Voice
    {
        dsp::OnePoleFilter detectorHighPass, outputLowPass, outputHighPass;
        dsp::Biquad detectorLowPass, oct1Tone, oct2Tone;
        pitch::FlipFlops flips;
        float envelope = 0.0f;
        float positive = 0.0f, negative = 0.0f;  // peak trackers
        float oct1 = 0.0f, oct1Target = 0.0f;
        float oct2 = 0.0f, oct2Target = 0.0f;
        float level = 1.0f, levelTarget = 1.0f;
    };
    const Voice& voice(int32_t channel) const { return voices_[channel & 1]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void setUpVoices();
    void designTone();
    void runVoice(Voice& v, float* y, const float* x);

    Voice voices_[2];
    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    float tone_ = 0.5f;
    float exponent_ = 1.0f;
    float scale_ = 1.0f;
    float envAttack_ = 0.0f, envRelease_ = 0.0f;
    float alpha_ = 0.0f, beta_ = 0.0f;
};

EffectEngine* createOctaverEngine();
