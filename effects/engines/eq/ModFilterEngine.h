// The modulated filter (effect 289): a resonant low-pass, high-pass,
// band-pass or band-reject of one to four stages whose cutoff a free LFO, a
// tempo-synced LFO, an envelope follower or a step sequence sweeps, in a
// digital and an analog flavour, with an output level.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/core/params/ModFilterParams.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"
#include "effects/engines/TableEngine.h"

// The filter is redesigned every block from the modulated cutoff. All four
// oscillators tick once per 16-sample block. The analog flavour adds a soft
// clipper and a gentle high shelf after the stages.
class ModFilterEngine : public TableEngine<kModFilterParams, kModFilterParamCount>
{
public:
    static constexpr int32_t kEffectId = 289;

    enum Mode : int32_t { kLowPass = 0, kHighPass = 1, kBandPass = 2, kBandReject = 3 };
    enum ModulationType : int32_t {
        kNoModulation = 0,
        kLfoModulation = 1,
        kEnvelopeModulation = 2,
        kSequenceModulation = 3,
        kSyncedLfoModulation = 4,
        kSyncedSequenceModulation = 5,
    };

    static constexpr int32_t kSequenceCount = 10;
    static constexpr int32_t kSyncLengthCount = 19;
    // The lengths in bars behind the sync-speed rows: "4", "3", "2", "1",
    // "1/2d", "1/2", "1/2t", … "1/32t".
    static const float kSyncLengths[kSyncLengthCount];

    ModFilterEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    // The host position in beats; the synced clocks count bars of four beats.
    void setSongPosition(double beats) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                 int32_t sidechainChannels) override;

    // The cutoff (Hz) the last block was designed for, and its stage count.
    float lastCutoff() const { return lastCutoff_; }
    int32_t stageCount() const { return stageCount_; }
    // Stage k of channel 0 as designed.
    dsp::BiquadCoefficients stage(int32_t k) const;
    float envelope() const { return envelope_; }
    const dsp::Lfo& sequenceClock(int32_t index) const { return index == 0 ? sequenceClock1_ : sequenceClock2_; }
    const dsp::Lfo& lfo(int32_t index) const { return index == 0 ? lfo1_ : lfo2_; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    // At once, or (glide) for the next block to sweep its stages to: the
    // cutoff moves every block, and a section stepped 2756 times a second
    // would add that staircase's images to every tone.
    void designStages(float cutoff, bool glide = false);
    // Octaves of modulation for this block (advances the chosen source).
    float modulationOctaves();
    float sequenceValue(float clockValue) const;
    void reconfigureLfo1();
    void setBlockRate(dsp::Lfo& lfo, float rate);

    int32_t channels_ = 2;
    float sampleRate_ = 44100.0f;
    dsp::Biquad stages_[8];  // stages 0–3 of channel 0, then of channel 1
    dsp::Biquad targets_[4];  // a gliding block's design, stages 0–3
    bool gliding_ = false;
    dsp::OnePoleFilter detector_;
    dsp::Lfo lfo1_;            // free
    dsp::Lfo lfo2_;            // tempo-synced
    dsp::Lfo sequenceClock1_;  // free
    dsp::Lfo sequenceClock2_;  // tempo-synced
    dsp::SmoothedGain frequency_;  // Hz
    dsp::SmoothedGain resonance_;  // Q
    dsp::SmoothedGain depth_;      // 0..1
    dsp::SmoothedGain output_;     // linear
    int32_t poles_ = 2;
    int32_t mode_ = kHighPass;
    int32_t analog_ = 0;
    int32_t modulationType_ = kNoModulation;
    float polarity_ = 1.0f;
    float lfoSpeed_ = 1.0f;  // Hz
    int32_t lfoWaveform_ = dsp::Lfo::kTriangle;
    float envelopeRelease_ = 1.0f;   // seconds
    float releaseCoefficient_ = 0.0f;  // per block
    float envelope_ = 0.0f;          // smoothed RMS of the detector output
    int32_t sequence_ = 0;
    uint8_t syncedSequence_ = 0;
    dsp::SoftClipper clipper_;
    dsp::OnePoleFilter highShelves_[2];
    float lastCutoff_ = 1000.0f;
    int32_t stageCount_ = 1;
};
