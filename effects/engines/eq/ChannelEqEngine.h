// The stepped channel equaliser (effect 405): switched low, mid and high
// bands, a third-order high-pass and low-pass, input and output gain, and a
// second-harmonic colour path that can run at twice the sample rate.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ChannelEqParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

// Every band is designed from the analog prototype of its switch positions
// (ChannelEqCircuit) with response matching, so the bands keep their analog
// shape up to the Nyquist frequency. Switch changes redesign at once; the
// gains glide. Channel 1's coefficients are copies of channel 0's.
class ChannelEqEngine : public TableEngine<kChannelEqParams, kChannelEqParamCount>
{
public:
    static constexpr int32_t kEffectId = 405;
    // Trims around the colour path.
    static constexpr float kInputTrim = 0.892f;
    static constexpr float kOutputTrim = 1.122f;
    static constexpr float kColourAmount = 0.2f;

    ChannelEqEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    // Channel 0's sections as designed (tests and the display).
    const dsp::Biquad& lowBand() const { return low_[0]; }
    const dsp::Biquad& midBand() const { return mid_[0]; }
    const dsp::Biquad& highBand() const { return high_[0]; }
    bool oversampling() const { return oversampling_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void designInputStage();
    void designLow();
    void designMid();
    void designHigh();
    void designHighPass();
    void designLowPass();
    void designColour();
    void designAll();
    void processChannel(int32_t c, float* out, const float* in, const float* inputGain,
                        const float* outputGain);

    float sampleRate_ = 44100.0f;
    int32_t channels_ = 2;
    dsp::OnePoleFilter input_[2];
    dsp::Biquad low_[2];
    dsp::Biquad mid_[2];
    dsp::Biquad high_[2];
    dsp::Biquad highPass2_[2];
    dsp::OnePoleFilter highPass1_[2];
    dsp::Biquad lowPass2_[2];
    dsp::OnePoleFilter lowPass1_[2];
    dsp::Biquad colourLowPass_[2];
    dsp::OnePoleFilter dcBlocker_[2];
    dsp::Oversampler oversamplers_[2];
    dsp::SignalBuffer scratch_;
    alignas(16) float oversampled_[2 * dsp::kBlockSize] = {};
    int32_t lowFreq_ = 1, lowGain_ = 5;
    int32_t midFreq_ = 5, midGain_ = 5, midQ_ = 1;
    int32_t highFreq_ = 1, highGain_ = 5;
    int32_t highPass_ = 0, lowPass_ = 0;
    dsp::SmoothedGain inputGain_;
    dsp::SmoothedGain outputGain_;
    bool oversampling_ = false;
};
