// Graphic equalisers that model analog boost/cut circuits: the engine (one
// circuit model for its life, bands in cascade) and the sixteen-slot bank
// inside the amplifier engines (model as a parameter, band deviations added
// in parallel to the dry signal).
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/GraphicEqParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Each band section is the whole band response (D + B)/D of its slider, the
// sections run in cascade: gain × Π(1 + Bk/Dk). Rows: the bands of the model
// by name, then "Level". No effect id creates it: see createGraphicEqEngine.
class GraphicEqEngine : public EffectEngine
{
public:
    explicit GraphicEqEngine(int32_t model);

    int32_t reset() override;
    // Keeps the input channel count (1 or 2); a changed rate redesigns.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    int32_t model() const { return model_; }
    int32_t bandCount() const { return bandCount_; }
    float potPosition(int32_t band) const { return pots_[band]; }
    // Redesigns band k from its pot; above the model's bands nothing happens.
    void designBand(int32_t band);

private:
    const EngineParamSpec* rows() const;

    dsp::Biquad sections_[14];  // channel 0's seven, then channel 1's
    dsp::OnePoleFilter designSection_;
    float pots_[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int32_t channels_ = 1;
    float sampleRate_ = 44100.0f;
    int32_t model_ = 0;
    int32_t bandCount_ = 5;
    dsp::SmoothedGain output_;
};

// An engine for circuit model 0, 1 or 2, owned by the caller; null (with a
// log line) for another model or when no memory can be had.
GraphicEqEngine* createGraphicEqEngine(int32_t model);

// Sixteen band slots, of which the model's five or seven are heard; each
// section holds the band's deviation B/D from flat, added to the dry signal:
// gain × (1 + Σ Bk/Dk). Rows: "Model" (0..2), "Level", "Band0" … "Band15".
// A model change re-tapers the stored sliders for the new circuit.
class GraphicEqBank : public TableEngine<kGraphicEqBankParams, kGraphicEqBankParamCount>
{
public:
    static constexpr int32_t kSlots = 16;

    GraphicEqBank();

    int32_t reset() override;
    // Keeps the input channel count (1 or 2); a changed rate redesigns.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    // Nothing when m is the current model (or not 0–2); otherwise the band
    // count follows the model and its bands are redesigned from the stored
    // sliders. Filter memories stay.
    void setModel(int32_t m);
    // Slot k from its slider under the current model; slots at or above the
    // band count become wires.
    void designBand(int32_t slot);

    int32_t model() const { return model_; }
    int32_t bandCount() const { return bandCount_; }
    float sliderPosition(int32_t slot) const { return sliders_[slot]; }
    dsp::BiquadCoefficients section(int32_t slot) const { return sections_[slot].coefficients(); }

private:
    void applyParameter(int32_t index, float value, float position) override;

    dsp::SignalBuffer scratch_;
    dsp::Biquad sections_[2 * kSlots];  // channel 0's sixteen, then channel 1's
    dsp::OnePoleFilter designSection_;
    float sliders_[kSlots];
    int32_t channels_ = 1;
    float sampleRate_ = 44100.0f;
    int32_t model_ = 0;
    int32_t bandCount_ = 5;
    dsp::SmoothedGain output_;
};
