// The bass amplifier (TA_SVT_CL, 157): input gain, DC blocker, a first
// soft-clipping stage, master gain, a four-section tone stack, a
// four-section low-end shaper and a second soft-clipping stage per channel.
#pragma once

#include <array>
#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/BassAmpParams.h"
#include "effects/engines/BlockFollow.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SimdBiquadCascade.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// Tone stack (cascade A): 0 the bass and treble shelves, 1 the midrange peak,
// 2 the "Ultra Hi" shelf, 3 the "Ultra Lo" cut. Low end (cascade B): 0 the
// "Ultra Lo" bass boost, 1 and 2 the 36 Hz high-pass pair, 3 unused. Each
// cascade delays by three samples: the engine reports six.
class BassAmpEngine : public TableEngine<kBassAmpParams, kBassAmpParamCount>
{
public:
    static constexpr int32_t kEffectId = 157;
    enum Row : int32_t { kGain, kUltraLo, kUltraHi, kBass, kMidrange, kMidFreq, kTreble, kMaster };
    static constexpr int32_t kLatencySamples = 2 * dsp::SimdBiquadCascade::kLatencySamples;

    BassAmpEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    // Gains as the knobs set them (targets) and as they are smoothed block by block.
    float inputGainTarget() const { return inputTarget_; }
    float inputGain() const { return inputGain_; }
    float outputGainTarget() const { return outputTarget_; }
    float outputGain() const { return outputGain_; }
    // The coefficients of the bass/treble section (cascade A, section 0).
    dsp::BiquadCoefficients toneSection() const { return toneSection_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    struct alignas(16) Channel
    {
        dsp::SimdBiquadCascade tone;   // cascade A
        dsp::SimdBiquadCascade lowEnd; // cascade B
        dsp::OnePoleFilter dcBlock;    // 10 Hz high-pass
        dsp::SoftClipper first;
        dsp::SoftClipper second;
    };

    // At once, or (glide) swept across the next block.
    void applyBassTreble(bool glide = false);
    void applyMidrange(bool glide = false);
    void applyUltraHi();
    void applyUltraLo();

    std::array<Channel, 2> channels_;
    dsp::Biquad design_;          // scratch: section coefficients
    dsp::OnePoleFilter shelf_;    // scratch: the first-order "Ultra Hi" shelf
    dsp::BiquadCoefficients toneSection_{};
    float sampleRate_ = 44100.0f;
    int32_t inputs_ = 2;
    int32_t outputs_ = 2;
    float inputTarget_ = 1.0f;
    float inputGain_ = 1.0f;
    float outputTarget_ = 1.0f;
    float outputGain_ = 1.0f;
    KnobGlide bass_;      // knob positions 0..1, gliding once the engine plays
    KnobGlide treble_;
    KnobGlide midrange_;
    bool played_ = false;  // a block ran since the last reset
    int32_t midFrequency_ = 2;   // selector 0..4
    bool ultraLo_ = false;
    bool ultraHi_ = false;
};
