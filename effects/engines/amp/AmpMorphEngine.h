// A guitar amplifier with two amplifier slots, A and B, each holding one
// amplifier voicing, and a Morph control that blends every filter, both
// triode stages and every gain between them; a Fireball boost with a treble
// lift drives the preamp harder. The guitar-amp composite embeds it (no
// effect id of its own).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/AmpMorphParams.h"
#include "effects/engines/amp/MorphTriodeStage.h"
#include "effects/engines/amp/MorphingSections.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/engines/amp/PowerSagStage.h"
#include "effects/engines/amp/RiseFallLowPass.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SimdFilter4.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

namespace amp {
class AmpMorphVoicing;
}

class AmpMorphEngine : public TableEngine<kAmpMorphParams, kAmpMorphParamCount>, private amp::CoefficientListener
{
public:
    enum Row : int32_t {
        kModelA = 0,
        kModelB,
        kMorph,
        kDrive,
        kBass,
        kMid,
        kHigh,
        kPresence,
        kVolume,
        kMode1,
        kMode2,
        kLevel,
        kAmpA,
        kChannelA,
        kAmpB,
        kChannelB,
        kFireball,
        kFireballOn,
    };
    // The tone controls as the voicings read them (normalized 0..1).
    enum Control : int32_t { kDriveControl = 0, kBassControl, kMidControl, kHighControl,
                             kPresenceControl, kVolumeControl, kControlCount };
    enum Gain : int32_t { kGin = 0, kGmid, kGpa, kGdrive, kGainCount };

    static constexpr int32_t kModelCount = 23;
    static constexpr int32_t kFirstOrderSections = 12;  // F0–F11
    static constexpr int32_t kBiquadSections = 5;       // B0–B4
    static constexpr int32_t kLatencySamples = 13;
    static constexpr float kStartupPerSecond = 888.8889f;  // ramp steps: 1 after 18 ms
    static constexpr float kFireballShelfHz = 5000.0f;
    static constexpr float kNeutralHighPassHz = 15.0f;

    // The model of amplifier `amp` (0..16) and channel (0..2).
    static int32_t modelFor(int32_t amp, int32_t channel);

    AmpMorphEngine();
    ~AmpMorphEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Control path.
    void selectModel(int32_t slot, int32_t model);
    void setMorph(float morph);
    void updateMorphed();

    // What the voicings write and read.
    amp::FirstOrderMorph& firstOrderSection(int32_t i) { return firstOrder_[size_t(i)]; }
    amp::BiquadMorph& biquadSection(int32_t i) { return biquads_[size_t(i)]; }
    amp::MorphTriodeStage& triode(int32_t i) { return i == 0 ? t1_ : t2_; }
    amp::RiseFallLowPass& lowPass() { return lowPass_; }
    amp::MorphedValue& gain(int32_t g) { return gains_[size_t(g)]; }
    float control(int32_t c) const { return controls_[size_t(c)]; }
    int32_t mode(int32_t slot) const { return modes_[slot & 1]; }

    // For tests and display.
    const amp::FirstOrderMorph& firstOrderSection(int32_t i) const { return firstOrder_[size_t(i)]; }
    const amp::BiquadMorph& biquadSection(int32_t i) const { return biquads_[size_t(i)]; }
    const amp::MorphTriodeStage& triode(int32_t i) const { return i == 0 ? t1_ : t2_; }
    const amp::RiseFallLowPass& lowPass() const { return lowPass_; }
    const amp::MorphedValue& gain(int32_t g) const { return gains_[size_t(g)]; }
    const amp::AmpMorphVoicing* slotVoicing(int32_t slot) const { return voicings_[size_t(slot & 1)]; }
    const amp::AmpMorphVoicing* modelVoicing(int32_t model) const;
    float morph() const { return morph_; }
    float sampleRate() const { return sampleRate_; }
    int32_t channelCount() const { return channels_; }
    float fireballGain() const { return fireballGain_; }
    bool fireballOn() const { return fireballOn_ != 0; }
    const dsp::OnePoleFilter& fireballFilter() const { return lanes_[0].fireball; }
    float outputGain() const { return output_.current; }
    float outputTarget() const { return output_.target; }
    float startupRamp() const { return ramp_; }
    const amp::PowerSagStage& powerStage(int32_t channel) const { return lanes_[size_t(channel & 1)].power; }
    // The input gain of the preamp this block: Gin times the Fireball gain
    // while Fireball is on.
    float preampGain() const;

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct alignas(16) Lane
    {
        dsp::SimdFilter4 inputBank;        // F0–F3
        dsp::SimdBiquadCascade inputCascade;  // F4, F5, B0, B1
        dsp::SimdFilter4 interBank;        // F6–F9, at twice the rate
        dsp::SimdBiquadCascade outputCascade;  // F10, F11, B3, B4
        dsp::Biquad interBiquad;           // B2, at twice the rate
        dsp::OnePoleFilter fireball;
        dsp::Oversampler oversampler;
        amp::PowerSagStage power;
        alignas(16) float work[32];
    };

    void firstOrderChanged(int32_t lane, const float* b0b1a1) override;
    void secondOrderChanged(int32_t lane, const float* b0b1b2a1a2) override;
    // Neutral designs for the slot, then every operation of its voicing.
    void configureSlot(int32_t slot);
    void refreshPowerDrive();
    void setFireball(float normalized);
    void designFireballShelf();
    void setFireballOn(int32_t on);

    std::array<amp::FirstOrderMorph, kFirstOrderSections> firstOrder_;
    std::array<amp::BiquadMorph, kBiquadSections> biquads_;
    amp::MorphTriodeStage t1_;
    amp::MorphTriodeStage t2_;
    amp::RiseFallLowPass lowPass_;
    std::array<amp::MorphedValue, kGainCount> gains_;
    std::unique_ptr<Lane[]> lanes_;
    // Entries 0 and 1: the voicings in slots A and B; 2 + m: model m's.
    std::array<amp::AmpMorphVoicing*, 2 + kModelCount> voicings_{};
    std::array<std::unique_ptr<amp::AmpMorphVoicing>, 7> ownedVoicings_;

    float sampleRate_ = 0.0f;  // none yet: the constructor's first setSampleRate runs
    int32_t channels_ = 0;
    float morph_ = 0.0f;
    std::array<float, kControlCount> controls_{};
    int32_t modes_[2] = {};
    int32_t amps_[2] = {};
    int32_t ampChannels_[2] = {};
    float fireballGain_ = 1.0f;
    int32_t fireballOn_ = 0;
    // The Level glide, sample by sample (4 % of the way per block).
    dsp::SmoothedGain output_;
    float ramp_ = 1.0f;
};
