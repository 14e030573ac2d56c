// A guitar and bass amplifier with 39 voicing slots (six of them voiced),
// one voicing playing at a time: shared tone controls that the voicing turns
// into its circuit, two triode stages at twice the rate, power stages, an
// eight-band graphic equaliser that some voicings switch on, and a gate that
// follows the input for the meter. Effect 71 under four keys.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "effects/engines/amp/AmpGateEngine.h"
#include "effects/dsp/Biquad.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/engines/amp/PowerSagStage.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SimdFilter4.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/amp/TriodeStage.h"
#include "effects/engines/eq/GraphicEqEngine.h"

namespace amp {
class AmpModelVoicing;
}

class AmpModelEngine : public EffectEngine
{
public:
    enum Row : int32_t {
        kAmpModel = 0,
        kAmpChannel,
        kDrive,
        kBass,
        kMid,
        kMidFreq,
        kTreble,
        kDensity,
        kPresence,
        kVolume,
        kBoost,
        kMode1,
        kMode2,
        kMode3,
        kMode4,
        kMode5,
        kLevel,
        kEq0,
        kEq7 = kEq0 + 7,
        kModel,
    };
    // The controls as the voicings read them (normalized 0..1).
    enum Control : int32_t { kDriveControl = 0, kBassControl, kMidControl, kMidFreqControl, kTrebleControl,
                             kDensityControl, kPresenceControl, kVolumeControl, kBoostControl,
                             kControlCount };
    enum Gain : int32_t { kGin = 0, kGmid, kGpa, kGout, kGainCount };

    static constexpr int32_t kEffectId = 71;
    static constexpr int32_t kVoicingSlots = 39;
    static constexpr int32_t kFirstOrderDesigns = 12;  // F0–F11
    static constexpr int32_t kBiquadDesigns = 12;      // B0–B11
    static constexpr int32_t kLatencySamples = 18;
    static constexpr int32_t kStartVoicing = 29;
    static constexpr float kStartupPerSecond = 205.1282f;  // ramp steps: 1 after 78 ms
    static constexpr float kGainGlide = 0.04f;             // of the remaining distance per block

    // The voicing index of (Amp Model, Amp Channel); −1 outside the table.
    static int32_t voicingFor(int32_t ampModel, int32_t ampChannel);
    // The "Amp Channel" row under an Amp Model.
    static const EngineParamSpec* channelRowFor(int32_t ampModel);

    AmpModelEngine();
    ~AmpModelEngine() override;

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void idle() override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;
    // Kind 0: the gate's gain as a factor, 10^(0.05 · its level in dB).
    float getMeterValue(int32_t kind, const void* data, int32_t count) override;

    // Selects voicing `index` (0..38); an empty or current entry changes nothing.
    void selectVoicing(int32_t index);
    // Copies every design into the filter banks and cascades of both channels.
    void applyDesigns();

    // What the voicings write and read.
    dsp::OnePoleFilter& firstOrder(int32_t i) { return firstOrder_[size_t(i)]; }
    dsp::Biquad& biquad(int32_t i) { return biquads_[size_t(i)]; }
    amp::TriodeStage& triode(int32_t i) { return i == 0 ? t1_ : t2_; }
    // Base and target of a gain (Gin, Gmid, Gpa).
    void setGain(int32_t g, float value);
    void setPowerStages(float inputGain, float outputGain);
    // On: flag set, the bank's Model at its first value and Level 0 dB.
    void setEqualiserOn(bool on);
    float control(int32_t c) const { return controls_[size_t(c)]; }
    int32_t mode(int32_t m) const { return modes_[size_t(m)]; }

    // For tests and display.
    const dsp::OnePoleFilter& firstOrder(int32_t i) const { return firstOrder_[size_t(i)]; }
    const dsp::Biquad& biquad(int32_t i) const { return biquads_[size_t(i)]; }
    const amp::TriodeStage& triode(int32_t i) const { return i == 0 ? t1_ : t2_; }
    float gainTarget(int32_t g) const { return g == kGout ? output_.target : targets_[size_t(g)]; }
    float gainValue(int32_t g) const { return g == kGout ? output_.current : smoothed_[size_t(g)]; }
    const amp::PowerSagStage& powerStage(int32_t c) const { return lanes_[size_t(c & 1)].power; }
    bool equaliserOn() const { return eqOn_; }
    const GraphicEqBank& equaliser() const { return *eq_; }
    const AmpGateEngine& gate() const { return gate_; }
    int32_t currentVoicing() const { return current_; }
    const amp::AmpModelVoicing* voicing(int32_t index) const;
    int32_t ampModel() const { return ampModel_; }
    int32_t ampChannel() const { return ampChannel_; }
    float sampleRate() const { return sampleRate_; }
    int32_t channelCount() const { return channels_; }
    float startupRamp() const { return ramp_; }

private:
    struct alignas(16) Lane
    {
        dsp::SimdFilter4 inputBank;             // F0–F3
        dsp::SimdBiquadCascade inputCascade;    // F4, F5, B0, B1
        dsp::SimdFilter4 interBank;             // F6–F9, at twice the rate
        dsp::SimdBiquadCascade interCascade;    // B2–B5, at twice the rate
        dsp::SimdBiquadCascade outputCascade;   // F10, F11, B6, B7
        dsp::SimdBiquadCascade outputCascade2;  // B8–B11
        dsp::Oversampler oversampler;
        amp::PowerSagStage power;
        alignas(16) float work[32];
    };

    const EngineParamSpec* rowFor(int32_t index) const;
    void runVoicing();

    std::array<dsp::OnePoleFilter, kFirstOrderDesigns> firstOrder_;
    std::array<dsp::Biquad, kBiquadDesigns> biquads_;
    amp::TriodeStage t1_;
    amp::TriodeStage t2_;
    std::unique_ptr<Lane[]> lanes_;
    std::unique_ptr<GraphicEqBank> eq_;
    AmpGateEngine gate_;
    dsp::SignalBuffer scratch_[2];
    std::array<amp::AmpModelVoicing*, kVoicingSlots> voicings_{};
    std::array<std::unique_ptr<amp::AmpModelVoicing>, 6> ownedVoicings_;
    int32_t current_ = -1;

    float sampleRate_ = 0.0f;  // none yet: the constructor's first setSampleRate runs
    int32_t channels_ = 0;
    std::array<float, kControlCount> controls_{};
    std::array<int32_t, 5> modes_{};
    int32_t ampModel_ = 7;
    int32_t ampChannel_ = 0;
    std::array<float, kGainCount> targets_{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, kGainCount> smoothed_{1.0f, 1.0f, 1.0f, 1.0f};
    // Gout glides sample by sample (4 % of the way per block), so that a
    // Level change never steps inside a sound.
    dsp::SmoothedGain output_;
    bool eqOn_ = false;
    float ramp_ = 1.0f;
};
