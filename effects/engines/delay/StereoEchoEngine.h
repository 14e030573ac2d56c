// The stereo echo (TA_AMSRMX16ECHO, 294): two digital echo channels with
// their own (free or tempo-synced) times and decays, a shared bass and high
// cut in the loop, a reverse mode, and changes that never glide: a channel
// fades its echo out, switches, waits and fades back in.
#pragma once

#include <cstdint>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/DelayLine.h"
#include "effects/core/params/EchoParams.h"
#include "effects/dsp/SmoothedGain.h"
#include "effects/engines/TableEngine.h"

class StereoEchoChannel
{
public:
    static constexpr int32_t kLineLength = 262144;  // samples
    enum State : int32_t { kIdle = 0, kFadingOut = 1, kWaitFirst = 2, kFadingIn = 500 };

    StereoEchoChannel();
    StereoEchoChannel(const StereoEchoChannel&) = delete;
    StereoEchoChannel& operator=(const StereoEchoChannel&) = delete;

    // Filters from bass and high at the rate, then the delay again (a new
    // change cycle).
    void setSampleRate(float rate);
    // The three time setters and the tempo recompute the delay: at once in
    // the silent wait of a change cycle, otherwise by a new cycle.
    void setTime(float seconds);
    void setSync(bool on);
    void setNote(float wholeNotes);
    void setTempo(float beatsPerMinute);
    void setDecay(float decay) { decay_ = decay; }
    void setBass(float bass) { bass_ = bass; }
    void setHigh(float high) { high_ = high; }
    // Switched at once in the wait, otherwise at the end of a fade-out.
    void setReverse(bool on);
    // Line, loop block and filter states cleared; the change cycle goes on.
    void reset();
    // One block: `dry` and `wet` hold 16 per-sample gains.
    void process(float* out, const float* in, const float* dry, const float* wet);

    float sampleRate() const { return sampleRate_; }
    int32_t delaySamples() const { return delay_; }
    int32_t lineDelay() const { return line_.delay(); }
    int32_t state() const { return state_; }
    float fade() const { return fade_; }
    float highCutHz() const { return highCutHz_; }
    float bassCompensation() const { return bassCompensation_; }
    float decay() const { return decay_; }
    bool reverseActive() const { return reverseActive_ != 0; }
    const dsp::Biquad& toneFilter() const { return tone_; }
    const dsp::Biquad& outputFilter() const { return output_; }

private:
    void recomputeDelay();
    void runChangeCycle();

    dsp::DelayLine line_{kLineLength, true};
    float loop_[16] = {};  // what the block writes: input plus regeneration
    float sampleRate_ = 44100.0f;
    float decay_ = 0.0f;
    float bass_ = 0.0f;
    float high_ = 0.0f;
    float bassCompensation_ = 1.0f;
    float highCutHz_ = 18000.0f;
    dsp::Biquad tone_;
    dsp::Biquad output_;
    float freeTime_ = 0.5f;  // seconds
    float note_ = 0.5f;      // whole notes
    float tempo_ = 120.0f;
    bool sync_ = false;
    int32_t delay_ = 1024;   // samples
    int32_t state_ = kIdle;
    float fade_ = 1.0f;
    uint8_t reverseRequested_ = 0;
    uint8_t reverseActive_ = 0;
};

class StereoEchoEngine : public TableEngine<kStereoEchoParams, kStereoEchoParamCount>
{
public:
    static constexpr int32_t kEffectId = 294;
    enum Row : int32_t {
        kDry = 0,
        kWet = 1,
        kDelayL = 2,
        kDecayL = 3,
        kDelayR = 4,
        kDecayR = 5,
        kBass = 6,
        kHigh = 7,
        kReverse = 8,
        kDelayLSync = 9,
        kDelayLBpm = 10,
        kDelayRSync = 11,
        kDelayRBpm = 12,
        kLevel = 13,
    };

    static constexpr int32_t kMemoryBytes = 2097152;

    StereoEchoEngine();

    int32_t reset() override;
    void setSampleRate(float sampleRate, int32_t inputChannels, int32_t outputChannels) override;
    const EngineParamSpec* getParamInfo(EngineInfo& info) override;
    void setTempo(float beatsPerMinute) override;
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sidechainChannels) override;

    const StereoEchoChannel& channel(int32_t side) const { return channels_[side]; }

private:
    void applyParameter(int32_t index, float value, float position) override;

    StereoEchoChannel channels_[2];
    int32_t inputChannels_ = 1;
    int32_t outputChannels_ = 1;
    dsp::SmoothedGain dry_;
    dsp::SmoothedGain wet_;
    dsp::SmoothedGain level_;
};
