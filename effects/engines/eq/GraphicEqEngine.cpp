/*
 * Runs the circuit's bands as digital filters in two arrangements. GraphicEqEngine has a fixed
 * model, applies the output level first and passes the signal through its bands in series, each
 * designed as (D + B)/D. GraphicEqBank can change model while running; it designs each band as
 * B/D, feeds them all the same input, adds their outputs to the dry signal and applies the level
 * last. In both, a parameter change redesigns the band it touches at once, in channel 0's section,
 * and copies the design to channel 1.
 */
#include "effects/engines/eq/GraphicEqEngine.h"

#include <cmath>
#include <new>

#include "effects/dsp/BlockMath.h"
#include "effects/engines/eq/EqSupport.h"
#include "effects/engines/eq/GraphicEqCircuit.h"
#include "foundation/Log.h"

namespace {

// Also the offset of channel 1's sections, whatever the model: with five bands, slots 5 and 6 stay
// unused.
constexpr int32_t kEngineSections = 7;  // per channel

// A first-order design as a second-order section (b2 = a2 = 0).
void setFirstOrder(dsp::Biquad& section, const dsp::OnePoleFilter& design)
{
    section.b0 = design.b0;
    section.b1 = design.b1;
    section.b2 = 0.0f;
    section.a1 = design.a1;
    section.a2 = 0.0f;
}

float levelValue(float dB)
{
    // Decibels to a linear factor: 6 dB gives 1.995, −20 dB gives 0.1.
    return std::pow(10.0f, 0.05f * dB);
}

}  // namespace

// An unknown model falls back to 0 here, while createGraphicEqEngine refuses it. bandCount_ is
// computed from model_, so the class has to declare model_ first.
GraphicEqEngine::GraphicEqEngine(int32_t model)
    : model_(model >= 0 && model < eq::kGraphicEqModelCount ? model : 0),
      bandCount_(eq::graphicEqBandCount(model_))
{
    for (int32_t k = 0; k < bandCount_; ++k)
        designBand(k);
}

GraphicEqEngine* createGraphicEqEngine(int32_t model)
{
    if (model < 0 || model >= eq::kGraphicEqModelCount) {
        logError("Graphic EQ: circuit model %d does not exist (0 to 2)\n", model);
        return nullptr;
    }
    // Null also when memory runs out, so a caller has to check the result even for a valid model.
    return new (std::nothrow) GraphicEqEngine(model);
}

const EngineParamSpec* GraphicEqEngine::rows() const
{
    switch (model_) {
    case 1: return kGraphicEqModel1Params;
    case 2: return kGraphicEqModel2Params;
    default: return kGraphicEqModel0Params;
    }
}

int32_t GraphicEqEngine::reset()
{
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < bandCount_; ++k)
            sections_[c * kEngineSections + k].reset();
    return 0;
}

void GraphicEqEngine::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    // The channel count is already stored, because it can change while the rate stays the same.
    if (sampleRate == sampleRate_ || !eq::usableSampleRate(sampleRate, "Graphic EQ"))
        return;
    sampleRate_ = sampleRate;
    designSection_.sampleRate = sampleRate;
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < bandCount_; ++k)
            sections_[c * kEngineSections + k].sampleRate = sampleRate;
    for (int32_t k = 0; k < bandCount_; ++k)
        designBand(k);
}

const EngineParamSpec* GraphicEqEngine::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, rows(), bandCount_ + 1, eq::kFilterGroup, 0);
}

float GraphicEqEngine::setParameterNormalized(int32_t index, float normalized, int32_t convertOnly)
{
    return applyNormalized(rows(), bandCount_ + 1, index, normalized, convertOnly);
}

float GraphicEqEngine::setParameter(int32_t index, float value, int32_t convertOnly)
{
    const float position = clampToRow(rows(), bandCount_ + 1, index, value);
    if (position < 0.0f || convertOnly != 0)
        return position;
    // The output level is the row after the last band, so its index depends on the model: 5 for
    // model 0, 7 for the others.
    if (index == bandCount_) {
        output_.setValue(levelValue(value));
    } else {
        pots_[index] = eq::graphicEqWiper(model_, position);
        designBand(index);
    }
    return position;
}

void GraphicEqEngine::designBand(int32_t band)
{
    if (band < 0 || band >= bandCount_)
        return;
    const eq::GraphicEqBandPolynomials p = eq::graphicEqBand(model_, band, pots_[band]);
    dsp::Biquad& section = sections_[band];
    if (p.firstOrder) {
        // With the wiper at the centre b1 is 0, numerator and denominator are equal and the band
        // leaves the signal unchanged.
        designSection_.setFromAnalog(float(p.d1 + p.b1), float(p.d0), float(p.d1), float(p.d0));
        setFirstOrder(section, designSection_);
    } else {
        section.setFromAnalog(float(p.d2 + p.b2), float(p.d1 + p.b1), float(p.d0), float(p.d2),
                              float(p.d1), float(p.d0));
    }
    sections_[kEngineSections + band].copyDesignFrom(section);
}

void GraphicEqEngine::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gain[dsp::kBlockSize];
    // Called once per block, outside the channel loop, so both channels get the same gain curve.
    output_.ramp(gain);
    for (int32_t c = 0; c < channels_; ++c) {
        float* samples = out[c].samples();
        dsp::blockProduct(samples, in[c].samples(), gain);
        for (int32_t k = 0; k < bandCount_; ++k)
            sections_[c * kEngineSections + k].processInPlace(samples);
    }
}

// ---------------------------------------------------------------------------

GraphicEqBank::GraphicEqBank()
{
    for (float& slider : sliders_)
        slider = 0.5f;
    for (int32_t k = 0; k < bandCount_; ++k)
        designBand(k);
}

int32_t GraphicEqBank::reset()
{
    for (dsp::Biquad& section : sections_)
        section.reset();
    return 0;
}

void GraphicEqBank::setSampleRate(float sampleRate, int32_t inputChannels, int32_t)
{
    channels_ = inputChannels >= 2 ? 2 : 1;
    if (sampleRate == sampleRate_ || !eq::usableSampleRate(sampleRate, "Graphic EQ bank"))
        return;
    sampleRate_ = sampleRate;
    designSection_.sampleRate = sampleRate;
    for (dsp::Biquad& section : sections_)
        section.sampleRate = sampleRate;
    for (int32_t k = 0; k < bandCount_; ++k)
        designBand(k);
}

const EngineParamSpec* GraphicEqBank::getParamInfo(EngineInfo& info)
{
    return eq::describe(info, kGraphicEqBankParams, kGraphicEqBankParamCount, eq::kFilterGroup, 0);
}

void GraphicEqBank::applyParameter(int32_t index, float value, float position)
{
    if (index == 0) {
        setModel(static_cast<int32_t>(value));  // toward zero: 1.7 is model 1
    } else if (index == 1) {
        output_.setValue(levelValue(value));
    } else {
        // The position is stored, not the wiper, because the taper depends on the model: full
        // boost is wiper 0.996 in model 0 and 0.994 in model 1. A slider beyond the current band
        // count is kept as well and takes effect when setModel brings its band in.
        sliders_[index - 2] = position;
        designBand(index - 2);
    }
}

void GraphicEqBank::setModel(int32_t m)
{
    if (m == model_ || m < 0 || m >= eq::kGraphicEqModelCount)
        return;
    // Both members must change before the loop, since designBand reads them. Slots past the new
    // count keep their old design, and process does not reach them.
    model_ = m;
    bandCount_ = eq::graphicEqBandCount(m);
    for (int32_t k = 0; k < bandCount_; ++k)
        designBand(k);
}

void GraphicEqBank::designBand(int32_t slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    dsp::Biquad& section = sections_[slot];
    if (slot >= bandCount_) {
        // process stops at bandCount_; a pass-through slot that did run would add a second copy of
        // the input.
        section.setPassThrough();
    } else {
        const float wiper = eq::graphicEqWiper(model_, sliders_[slot]);
        const eq::GraphicEqBandPolynomials p = eq::graphicEqBand(model_, slot, wiper);
        if (p.firstOrder) {
            // Only the boost term B is the numerator, as process adds the dry signal itself. With
            // the slider at 0.5 it is 0 and the band adds nothing.
            designSection_.setFromAnalog(float(p.b1), 0.0f, float(p.d1), float(p.d0));
            setFirstOrder(section, designSection_);
        } else {
            section.setFromAnalog(float(p.b2), float(p.b1), 0.0f, float(p.d2), float(p.d1),
                                  float(p.d0));
        }
    }
    sections_[kSlots + slot].copyDesignFrom(section);
}

void GraphicEqBank::process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t)
{
    alignas(16) float gain[dsp::kBlockSize];
    output_.ramp(gain);
    for (int32_t c = 0; c < channels_; ++c) {
        float* samples = out[c].samples();
        // The output starts as the dry signal and each band adds to it while reading the untouched
        // input, so out and in must be separate buffers. Where two bands each have B/D = 1, the
        // sum is 3; the series engine would give 2 · 2 = 4.
        out[c].copyFrom(in[c]);
        for (int32_t k = 0; k < bandCount_; ++k) {
            sections_[c * kSlots + k].process(scratch_.samples(), in[c].samples());
            dsp::blockAdd(samples, scratch_.samples());
        }
        dsp::blockMultiply(samples, gain);
    }
}
