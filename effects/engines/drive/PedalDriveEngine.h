// The pedal drives (tube_screamer 0, TA_METALPLANET 4, TA_FUZZRACE 6,
// TA_BIGM 9): a pre-filter cascade, a gain into a memoryless clipper run at
// twice the rate up to 48001 Hz, two post-filter cascades and a level.
#pragma once

#include <array>
#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/EffectEngine.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class PedalDriveEngine : public EffectEngine
{
public:
    enum Type : int32_t {
        kOverdrive = 0,   // clipped signal added to the clean one
        kMetal = 4,       // fixed voicing and a three-band equaliser
        kFuzz = 6,        // asymmetric clipper, peaking tone
        kBigFuzz = 9,     // band-pass voicing, tone-stack tone
    };
    enum Row : int32_t { kDrive = 0, kTone = 1, kLevel = 2, kControl3 = 3, kControl4 = 4 };
    static constexpr int32_t kKnobs = 5;
    static constexpr float kOversampleUpTo = 48001.0f;  // Hz

    static constexpr int32_t kTypeCount = 19;
    // Type numbers 0 … 18; any other builds type 0. Only 0, 4, 6 and 9 have
    // an effect id.
    explicit PedalDriveEngine(int32_t type);

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    float setParameterNormalized(int32_t index, float normalized, int32_t convertOnly) override;
    float setParameter(int32_t index, float value, int32_t convertOnly) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Knob setters, in normalized positions n (0..1).
    void setDrive(float n);
    void setTone(float n);
    void setLevel(float n);
    void setControl3(float n);
    void setControl4(float n);

    int32_t type() const { return type_; }
    static float levelFactor(int32_t type);
    float driveTarget() const { return drive_.target; }
    float drive() const { return drive_.current; }
    float levelTarget() const { return level_.target; }
    float level() const { return level_.current; }
    bool oversampling() const { return oversampling_; }
    bool addDry() const { return addDry_; }
    bool rectifying() const { return rectifier_; }
    bool biasDrifting() const { return biasDrift_; }
    // The bias-drift stage's charge and hold coefficients.
    float chargeCoefficient() const { return c1_; }
    float holdCoefficient() const { return c2_; }
    float biasState(int32_t channel) const { return channels_[size_t(channel & 1)].bias; }
    float knob(int32_t row) const { return knobs_[size_t(row)]; }
    // Sections as designed for channel 0: cascade 0 = A, 1 = B, 2 = C.
    dsp::BiquadCoefficients section(int32_t cascade, int32_t k) const { return sections_[size_t(cascade)][size_t(k)]; }
    // The corner (Hz) last given to section A3 (0 while it is pass-through).
    float lowPassCorner() const { return lowPassCorner_; }
    // Where the impulse response of the path peaks with the clipper taken as
    // linear and every knob centred: the three cascades' lanes, the
    // oversampler and the filters' own delay. Found on each new rate, so that
    // turning a knob never moves the rack's alignment.
    int32_t latency() const { return latency_; }

protected:
    enum Cascade : int32_t { kA = 0, kB = 1, kC = 2 };
    // How the clean block meets the clipper.
    enum ClipScheme : int32_t {
        kClipScaled,     // clip(g·x), plus x where add-dry is on
        kClipPrescaled,  // v = g·x, then v + clip(v)
    };

    void configureCircuit();
    void configureOtherCircuit();
    void measureLatency();
    // The rectifier's 130 Hz high-passes and the bias-drift coefficients at
    // the current rate.
    void designExtraStages();
    void setHighPass1(int32_t cascade, int32_t k, float hz);
    void setLowPass1(int32_t cascade, int32_t k, float hz);
    bool setOtherDrive(float n);
    bool setOtherTone(float n);
    bool setOtherLevel(float n);
    void setOtherControl3(float n);
    void setOtherControl4(float n);
    void setSustain16();
    virtual void applyKnobs();
    void setSection(int32_t cascade, int32_t k, const dsp::BiquadCoefficients& c);
    void setFirstOrder(int32_t cascade, int32_t k, const dsp::FirstOrderCoefficients& c);
    void setLowPassA3(float hz);
    void setAnalog(int32_t cascade, int32_t k, float b2, float b1, float b0, float a2, float a1, float a0);
    // Type 0's drive law: gain target and the A3 corner.
    void setOverdriveDrive(float n);
    void setOverdriveTone(float n);
    virtual ClipScheme clipScheme() const { return kClipScaled; }

    std::array<float, kKnobs> knobs_{0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    dsp::SmoothedGain drive_;
    dsp::SmoothedGain level_;
    dsp::OnePoleFilter firstOrder_;  // designers only
    dsp::Biquad secondOrder_;
    dsp::SoftClipper clipper_;
    bool addDry_ = false;
    float sampleRate_ = 44100.0f;

private:
    struct alignas(16) Channel
    {
        std::array<dsp::SimdBiquadCascade, 3> cascades;
        dsp::Oversampler oversampler;
        alignas(16) float work[2 * dsp::kBlockSize] = {};
        float clean[dsp::kBlockSize] = {};
        dsp::OnePoleFilter rectifierHighPass;  // 130 Hz after full-wave rectification
        float bias = 0.0f;                     // the bias-drift stage's level
    };

    int32_t type_ = kOverdrive;
    std::array<Channel, 2> channels_;
    std::array<std::array<dsp::BiquadCoefficients, 4>, 3> sections_{};
    int32_t channelCount_ = 1;
    bool oversampling_ = true;
    float lowPassCorner_ = 0.0f;
    int32_t latency_ = 0;
    bool rectifier_ = false;
    bool biasDrift_ = false;
    float c1_ = 0.02441889f;  // 1 − 0.01^(236.74242/rate)
    float c2_ = 0.98961174f;  // 0.01^(100/rate)
};

// A pedal drive of type number 0 … 18 (others give type 0); null when
// allocation fails. The factory passes its effect ids 0, 4, 6 and 9.
EffectEngine* createPedalDriveEngine(int32_t type);
