// The one-knob mastering engine (183): one amount lifts the low end (up to
// +3 dB at 100 Hz) and the top (up to +0.5 dB at 8 kHz) and drives a program
// limiter up to 12 dB harder.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/MasterLimiterParams.h"
#include "effects/dsp/LimiterCore.h"
#include "effects/engines/TableEngine.h"

class OneKnobMasteringEngine : public TableEngine<kOneKnobMasteringParams, kOneKnobMasteringParamCount>
{
public:
    static constexpr int32_t kEffectId = 183;

    OneKnobMasteringEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    // Side-chain channels behind the main ones reach the limiter's detector.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The limiter's transfer curve: 120 (input dB, output dB) pairs, 240
    // floats; kind ignored.
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;

    const dsp::Biquad& lowShelf(int32_t channel) const { return lowShelf_[channel & 1]; }
    const dsp::Biquad& highShelf(int32_t channel) const { return highShelf_[channel & 1]; }
    const dsp::LimiterCore& limiter() const { return limiter_; }

private:
    // Row 0, the amount, is the only one that acts.
    void applyParameter(int32_t index, float value, float position) override;

    void designShelves();

    dsp::Biquad lowShelf_[2];
    dsp::Biquad highShelf_[2];
    dsp::LimiterCore limiter_;
    float amount_ = 0.0f;  // normalized
    int32_t channels_ = 2;
};
