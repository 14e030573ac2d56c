// One section of the multi-head echo: a saturating record chain onto a long
// line, four playback heads at fixed fractions of the echo time with wow,
// play and feedback routing, looped machine hiss and a record-level meter.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/dsp/LevelMeter.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/Oversampler.h"
#include "effects/dsp/Resampler.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/dsp/SoftClipper.h"

class MultiHeadEchoUnit
{
public:
    static constexpr int32_t kHeads = 4;
    static constexpr int32_t kLineLength = 262144;  // samples
    static constexpr int32_t kHissLength = 76709;   // samples at 44.1 kHz
    static constexpr float kMinTime = 0.07f;        // seconds
    static constexpr float kMaxTime = 1.36f;
    // A borrowed LFO value at or below this means "use your own".
    static constexpr float kOwnLfo = -1000.0f;
    static constexpr int32_t kStartupMuteSamples = 64;

    MultiHeadEchoUnit();
    MultiHeadEchoUnit(const MultiHeadEchoUnit&) = delete;
    MultiHeadEchoUnit& operator=(const MultiHeadEchoUnit&) = delete;

    void setSampleRate(float rate);
    // Clamped to 0.07 .. 1.36 s; the wow LFOs slow down as the time grows.
    void setTime(float seconds);
    // k = 0..3 for heads 1..4.
    void setPlayHead(int32_t k, bool on);
    void setFeedbackHead(int32_t k, bool on);
    // 0: no regeneration; 1: play and feedback masks; 2: all heads play.
    void setMode(int32_t mode) { mode_ = mode < 0 ? 0 : (mode > 2 ? 2 : mode); }
    void setInputGain(float gain) { inputGain_.setValue(gain); }
    void setFeedbackAmount(float amount) { feedbackTarget_ = amount; }
    void setWowDepth(float depth) { wowDepth_ = depth; }
    void setHissLevel(float level) { hissLevel_ = level; }
    // Clears every signal memory; the start-up mute keeps counting.
    void reset();
    // One block: `feedback` is the unit's own persistent block (written here,
    // read by the next call); borrowed LFO values above −1000 replace the
    // unit's own.
    void process(float* out, const float* in, float* feedback, bool active, float borrowedLfo1,
                 float borrowedLfo2);

    float time() const { return time_; }
    float headTarget(int32_t k) const { return headTarget_[k]; }
    float headPosition(int32_t k) const { return headCurrent_[k]; }
    int32_t playMask() const { return playMask_; }
    int32_t feedbackMask() const { return feedbackMask_; }
    int32_t mode() const { return mode_; }
    float wowDepth() const { return wowDepth_; }
    float hissLevel() const { return hissLevel_; }
    float feedbackAmount() const { return feedbackCurrent_; }
    float lfo1Value() const { return lfoValue_[0]; }
    float lfo2Value() const { return lfoValue_[1]; }
    float lfo1Rate() const { return lfo_[0].rate; }
    float lfo2Rate() const { return lfo_[1].rate; }
    int32_t hissPosition() const { return hissPosition_; }
    int32_t startupMute() const { return muteCounter_; }
    const dsp::LevelMeter& meter() const { return meter_; }
    // The regeneration factor of each feedback-mask value (one head 1.0, two
    // 0.55, three 0.4, four 0.3).
    static float feedbackNormalisation(int32_t mask);
    // The looped hiss, scaled to ±1 (2^-15 per step); null when the resource
    // is missing (the units then run without hiss).
    static const float* hissTable();

private:
    void restartLfos();
    void clearRecordChain();

    float sampleRate_ = 44100.0f;
    float blockStep_ = 16.0f / 44100.0f;  // seconds
    float time_ = 0.301f;
    dsp::Lfo lfo_[2];
    float lfoValue_[2] = {};
    dsp::SmoothedGain inputGain_;
    float feedbackTarget_ = 0.0f;
    float feedbackCurrent_ = 0.0f;
    dsp::Biquad feedbackFilter_;
    dsp::OnePoleFilter inputHighPass_;   // 132 Hz
    dsp::OnePoleFilter emphasis_;        // 3 kHz shelf ×2
    dsp::OnePoleFilter outputHighPass_;  // 170 Hz
    dsp::OnePoleFilter deEmphasis_;      // 3 kHz shelf ×0.5
    dsp::SoftClipper clipper_;
    dsp::Oversampler oversampler_;
    dsp::DelayLine line_{kLineLength};
    float headTarget_[kHeads] = {};
    float headCurrent_[kHeads] = {0.0f, 0.075f, 0.15f, 0.225f};
    dsp::OnePoleFilter headSmoother_[kHeads];
    int32_t headRegister_[kHeads] = {};
    int32_t playMask_ = 8;
    int32_t feedbackMask_ = 8;
    int32_t mode_ = 0;
    float wowDepth_ = 0.1f;
    float hissLevel_ = 0.0f;
    int32_t hissPosition_ = 0;
    dsp::Resampler hissResampler_;
    // Four history slots, then the table samples of one block (at most
    // 16 × 44100 / 8000 + 1 at the lowest rate the units take).
    float hissWork_[4 + 96] = {};
    int32_t muteCounter_ = kStartupMuteSamples;
    dsp::LevelMeter meter_;
};
