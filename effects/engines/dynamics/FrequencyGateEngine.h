// The frequency-conscious gate (effect 187): a noise gate whose detector
// listens through a low cut and a high cut, so that it opens on energy in a
// chosen frequency range.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/DynamicsParams.h"
#include "effects/dsp/NoiseGate.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/TableEngine.h"

// The detector is the first side-chain channel when the rack supplies one,
// else the main input (the mean of a stereo pair). A block whose first gain
// sample is below 1e-5 is silent as a whole.
class FrequencyGateEngine : public TableEngine<kFrequencyGateParams, kFrequencyGateParamCount>
{
public:
    static constexpr int32_t kEffectId = 187;
    enum Row : int32_t {
        kGateThreshold = 0,
        kExpanderThreshold = 1,
        kAttack = 2,
        kHold = 3,
        kRelease = 4,
        kRatio = 5,
        kLowCut = 6,
        kHighCut = 7,
    };

    FrequencyGateEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;
    // The gate's curve: 120 (input dB, output dB) pairs into out (240 floats).
    void getDisplayData(int32_t reserved, int32_t kind, void* out) override;
    // The gate's gain in dB, −1000 when closed.
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    const dsp::NoiseGate& gate() const { return gate_; }
    const dsp::Biquad& lowCut() const { return lowCut_; }
    const dsp::Biquad& highCut() const { return highCut_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void updateFilters();

    dsp::NoiseGate gate_;
    int32_t channelCount_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::SignalBuffer scratch_;
    dsp::Biquad lowCut_;   // second-order high-pass, damping 2
    dsp::Biquad highCut_;  // second-order low-pass, damping 2, corner pre-warped
    float lowCutHz_ = 20.0f;
    float highCutHz_ = 20000.0f;
};
