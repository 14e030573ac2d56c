// The blend overdrive (TA_CENTAUR, 196): a clipped path summed with a clean
// path whose share falls as the drive rises, then a fixed treble-cut network
// and a tone control. The filters come from analog functions whose
// coefficients are closed-form in the pot resistances (drive 1–99 kΩ, tone,
// volume); third- and fourth-order ones are split into sections by their
// roots.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/PreampDriveParams.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

class BlendOverdriveEngine : public TableEngine<kBlendOverdriveParams, kBlendOverdriveParamCount>
{
public:
    static constexpr int32_t kEffectId = 196;
    static constexpr int32_t kDriveGroup = 1;
    static constexpr float kDriveGain = 2.5f;
    enum Row : int32_t { kDrive, kTone, kLevel };

    BlendOverdriveEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // The level gain for Level position v (volume pot 100 Ω … 9.9 kΩ).
    static float levelLaw(float v);
    // Samples from an impulse in to the peak out at the centred knobs.
    int32_t latency() const { return latency_; }
    float cleanBlend() const { return cleanBlend_; }
    float driveGain() const { return drive_.current; }
    float levelGain() const { return level_.current; }
    float levelTarget() const { return level_.target; }
    // The designs of channel 0, for tests: A0, A1 (first order), A2, M1, M2,
    // B0, B1, B2 (first order), F, T.
    enum Section : int32_t { kA0, kA1, kA2, kM1, kM2, kB0, kB1, kB2, kF, kT, kSectionCount };
    dsp::BiquadCoefficients section(int32_t which) const;

    // The treble network's shelf (E·s + D)/(G·s + D) for Tone position t, as
    // the treble-tone variant moves it; t = 0.5 is the fixed network.
    struct TrebleShelf
    {
        float d, e, g;
    };
    static TrebleShelf trebleShelf(float t);

protected:
    // trebleTone: no fixed treble network; the Tone knob moves its shelf.
    explicit BlendOverdriveEngine(bool trebleTone);

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct Channel
    {
        dsp::SimdBiquadCascade a;
        dsp::SimdBiquadCascade b;
        dsp::Biquad m1, m2, f, t;
        void reset();
    };

    void designDrive();
    void designTone();
    void designTrebleTone();
    void designFixed();
    void copyToSecondChannel();
    void measureLatency();

    Channel channels_[2];
    dsp::Biquad a0_, a2_, b0_, b1_;  // designs of the cascade sections
    dsp::OnePoleFilter a1_, b2_;
    dsp::SoftClipper clipper_;
    float cleanBlend_ = 0.5f;
    dsp::SmoothedGain drive_;
    dsp::SmoothedGain level_;
    float drive_n_ = 0.5f;
    float tone_n_ = 0.5f;
    float level_n_ = 0.5f;
    float sampleRate_ = 44100.0f;
    int32_t channelCount_ = 1;
    int32_t latency_ = 0;
    bool trebleTone_ = false;
};

// The same circuit whose Tone knob moves the treble network's shelf instead
// of driving a tone section of its own. No effect id creates it.
class TrebleToneOverdriveEngine : public BlendOverdriveEngine
{
public:
    TrebleToneOverdriveEngine();
};

// A new treble-tone overdrive, or null when allocation fails.
EffectEngine* createTrebleToneOverdriveEngine();
