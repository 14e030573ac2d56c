// The stereo delay under the tape and filter echoes: two long lines (the
// time, and the time plus a spread), a regeneration loop through emphasis,
// clipper and four first-order sections (low cut, de-emphasis, swept
// low-pass, spare), an input envelope that ducks, shortens or opens, an LFO
// for wow and flutter or sweeps, a slewed delay that bends the pitch like
// tape, a reverse mode and tempo sync of time and spread.
#pragma once

#include <cstdint>

#include "effects/dsp/DelayLine.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/dsp/SimdFilter4.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class TapeEchoCore
{
public:
    static constexpr int32_t kLineLength = 262144;     // samples
    static constexpr int32_t kShortestDelay = 16;      // samples: one block
    static constexpr int32_t kLongestDelay = kLineLength - 1 - 16;
    static constexpr float kLowestSweep = 100.0f;      // Hz
    static constexpr float kHighestSweep = 0.45f;      // of the rate
    static constexpr int32_t kSlewUp = 16;             // samples per block
    static constexpr int32_t kSlewDown = 48;
    static constexpr float kTimeFadeStep = 0.012f;     // per block
    enum TimeChange : int32_t { kSettled = 0, kFadingOut = 1, kFadingIn = 2 };

    TapeEchoCore();
    TapeEchoCore(const TapeEchoCore&) = delete;
    TapeEchoCore& operator=(const TapeEchoCore&) = delete;

    void setSampleRate(float rate, int32_t inputChannels, int32_t outputChannels);
    void reset();
    // One block: `in` holds inputChannels buffers, `out` outputChannels.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in);

    // Pre-emphasis before the clipper (dB, 0: none) and the matching
    // de-emphasis after it.
    void setEmphasis(float dB);
    void setLowCut(float hz);
    // Wet amount (linear) and dry: a negative dry follows the wet, 1 − wet.
    void setMix(float wetAmount, float dry);
    void setMixOffset(float offset);
    void updateWetGain();
    void setOutputLevel(float dB);
    void setDryGain(float gain);
    // The clipper's limits ±limit with knees at a third of them.
    void setSaturation(float limit);
    void setFilterSweep(float centreHz, float depthOctaves);
    void setTimeNote(float wholeNotes);
    void setTimeSync(bool on);
    void setSpreadNote(float wholeNotes);
    void setSpreadSync(bool on);
    void setTempo(float beatsPerMinute);
    // Targets from the free or synced values, then a time-change cycle.
    void updateTimes();
    void updateEnvelopeRouting();
    void setReverse(bool on);

    // Settings the engines write directly.
    float freeTime = 0.1f;     // seconds
    float freeSpread = 0.0f;   // seconds added for line 2
    float regeneration = 0.0f; // loop gain 0..1
    float sweepCentre = 3000.0f;   // Hz
    float lfoToFrequency = 0.0f;   // octaves per unit of LFO
    float lfoToTime = 0.0f;        // relative time change per unit of LFO
    int32_t envelopeDestination = 0;  // 0 level, 1 time, 2 filter
    float envelopeAmount = 0.0f;      // −1..1
    bool stereoFlip = false;
    bool glideMode = false;
    dsp::Lfo lfo;
    dsp::SoftClipper clipper;

    // Read-outs.
    float sampleRate() const { return rate_; }
    float targetTime() const { return targetTime_; }
    float currentTime() const { return currentTime_; }
    float targetSpread() const { return targetSpread_; }
    int32_t slewedDelay() const { return slewed_; }
    // The delay each line was read at in the last block (samples).
    float lineDelay(int k) const { return lineDelay_[k & 1]; }
    float sweepFrequency() const { return sweepHz_; }
    float envelope() const { return envelope_; }
    int32_t timeChangeState() const { return state_; }
    float fadeGain() const { return fade_; }
    float wetTarget() const { return wet_.target; }
    float dryTarget() const { return dry_.target; }
    float wetAmount() const { return wetAmount_; }
    float mixOffset() const { return mixOffset_; }
    float outputLevel() const { return level_.target; }
    float emphasisDb() const { return emphasisDb_; }
    bool reverse() const { return reverse_; }
    float envelopeToLevel() const { return envToLevel_; }
    float envelopeToTime() const { return envToTime_; }
    float envelopeToFilter() const { return envToFilter_; }
    float tempo() const { return tempo_; }
    // Section `lane` of loop channel k's cascade, as last designed.
    const dsp::FirstOrderCoefficients& section(int lane) const { return sections_[lane & 3]; }
    dsp::FirstOrderCoefficients emphasis() const { return emphasis_[0].coefficients(); }

private:
    void setSection(int lane, const dsp::OnePoleFilter& design);
    void jumpToTargets();

    float rate_ = 0.0f;
    int32_t inputs_ = 2;
    int32_t outputs_ = 2;
    dsp::DelayLine lines_[2] = {dsp::DelayLine(kLineLength, true), dsp::DelayLine(kLineLength, true)};
    dsp::SignalBuffer wet_k_[2];
    dsp::SignalBuffer scratch_;
    dsp::SimdFilter4 cascades_[2];
    dsp::FirstOrderCoefficients sections_[4];
    dsp::OnePoleFilter design_;       // scratch: each section's coefficients
    dsp::OnePoleFilter emphasis_[2];
    dsp::OnePoleFilter inputHighPass_;
    dsp::OnePoleFilter smoothers_[2]; // 2 Hz at the block rate
    float envelopeCoefficient_ = 0.0f;
    float envelope_ = 0.0f;
    float emphasisDb_ = 0.0f;
    float lowCutHz_ = 60.0f;
    float targetTime_ = 0.1f, currentTime_ = 0.1f;
    float targetSpread_ = 0.0f, currentSpread_ = 0.0f;
    float timeNote_ = 1.0f, spreadNote_ = 1.0f;
    bool timeSync_ = false, spreadSync_ = false;
    float tempo_ = 120.0f;
    float wetAmount_ = 0.0f;
    float mixOffset_ = 0.0f;
    dsp::SmoothedGain wet_, dry_, level_;
    float envToLevel_ = 0.0f, envToTime_ = 0.0f, envToFilter_ = 0.0f;
    bool reverse_ = false;
    int32_t state_ = kSettled;
    float fade_ = 1.0f;
    int32_t slewed_ = 0;
    float lineDelay_[2] = {0.0f, 0.0f};
    int32_t reverseTime_ = -1, reverseSpread_ = -1;  // last used in reverse mode
    float sweepHz_ = 3000.0f;
};
