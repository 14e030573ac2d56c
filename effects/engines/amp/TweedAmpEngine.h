// The small two-stage tube combo (TA_TWEED_DELUXE, 323): two triode stages
// with cathode and Miller filters, a volume-and-tone network between them in
// a normal and a bright variant, and a low shelf, on the oversampled frame.
#pragma once

#include <array>
#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/engines/amp/TriodeStage.h"
#include "effects/engines/amp/TubeAmpEngineBase.h"

class TweedAmpEngine : public TubeAmpEngineBase
{
public:
    static constexpr int32_t kEffectId = 323;
    static constexpr float kVolumeSmoothing = 0.04f;  // per preamp call, twice per host block

    // The analog volume-and-tone network N(s)/D(s), ascending powers of s,
    // for volume and tone positions 0..1.
    struct Network
    {
        double num[3];
        double den[3];
    };
    static Network volumeNetwork(float volume, float tone, bool bright);
    // The volume pot's share: 0.005 at 0, 0.985 at 1.
    static float volumeFactorFor(float volume);

    TweedAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;

    float volumeFactor() const { return volumeFactor_; }
    float volumeGain() const { return volumeCurrent_; }
    float stage1Drive() const { return stage1Drive_; }
    // The drive into the first triode after the sensitivity switch.
    float stage1Input() const { return stage1Drive_ * (mode(1) != 0 ? 1.0f : 0.5f); }
    float stage2Gain() const { return stage2Gain_; }
    const dsp::Biquad& toneNetwork() const { return channels_[0].tone; }
    const amp::TriodeStage& stage1() const { return stage1_; }
    const amp::TriodeStage& stage2() const { return stage2_; }

protected:
    void processPreamp(float* ch0, float* ch1) override;
    void updateTubes() override;
    void updateTone() override;
    void updateVolume() override;
    void updateModes() override;

private:
    struct Channel
    {
        dsp::OnePoleFilter miller1;
        dsp::OnePoleFilter cathode1;
        dsp::OnePoleFilter cathode2;
        dsp::OnePoleFilter lowShelf;
        dsp::Biquad tone;
    };
    void resetModel();

    amp::TriodeStage stage1_;
    amp::TriodeStage stage2_;
    std::array<Channel, 2> channels_;
    float stage1Drive_ = 0.0f;
    float stage2Gain_ = 0.0f;
    float volumeFactor_ = 0.0f;
    float volumeTarget_ = 0.0f;
    float volumeCurrent_ = 0.0f;
};
