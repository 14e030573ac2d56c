// The tape simulation engine (189): bias-controlled pre-emphasis, a soft
// saturation, a speed-dependent de-emphasis that wow wobbles, and hiss that
// grows as the speed falls.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/TapeConsoleParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class TapeSimulationEngine : public TableEngine<kTapeSimulationParams, kTapeSimulationParamCount>
{
public:
    static constexpr int32_t kEffectId = 189;
    enum Row : int32_t {
        kDrive = 0,
        kBias = 1,
        kSpeed = 2,
        kNoise = 3,
        kWow = 4,
        kLevel = 5,
    };

    static constexpr float kEmphasisHz = 2700.0f;

    TapeSimulationEngine();

    int32_t reset() override;
    // Both oscillators keep their speed in Hz at any rate: their block step
    // follows the rate.
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    const dsp::OnePoleFilter& preEmphasis() const { return preEmphasis_[0]; }
    const dsp::OnePoleFilter& deEmphasis() const { return deEmphasis_[0]; }
    float deEmphasisHz() const { return deEmphasisHz_; }
    float speedFactor() const { return speed_; }
    float hissTarget() const { return hissTarget_; }
    float driveTarget() const { return driveTarget_; }
    // (1.5 − S)² times the current hiss gain: the noise level of the last block.
    float hissAmount() const { return hissAmount_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    void designPreEmphasis();
    void designDeEmphasis(float wow);

    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::OnePoleFilter preEmphasis_[2];
    dsp::OnePoleFilter deEmphasis_[2];
    dsp::Biquad hissFilter_[2];
    dsp::SoftClipper clipper_;
    dsp::Lfo hissLfo_;
    dsp::Lfo wowLfo_;
    float speed_ = 1.0f;       // S: 0.5 at 3.75 ips, 1 at 30
    float bias_ = 1.0f;        // B: 1 .. 10
    float inverseBias_ = 1.0f;
    float wowDepthHz_ = 0.0f;  // W
    float deEmphasisHz_ = kEmphasisHz;
    float driveTarget_ = 1.0f, drive_ = 1.0f;
    float hissTarget_ = 0.0f, hiss_ = 0.0f;
    float levelTarget_ = 1.0f, level_ = 1.0f;
    float hissAmount_ = 0.0f;
};
