// The stereo modulated-delay core of the flanger, chorus and vibrato: two
// filtered feedback delay voices, two block-rate LFOs, an input-energy
// follower that can push depth, speed or wet level, and smoothed wet, dry and
// output gains.
#pragma once

#include <cstdint>

#include "effects/dsp/DelayLine.h"
#include "effects/dsp/Lfo.h"
#include "effects/dsp/OnePoleFilter.h"
#include "effects/dsp/SmoothedGain.h"

namespace dsp {
class SignalBuffer;
}

// Sync note tables in whole notes: 19 entries from 4 bars down to a 1/32
// triplet, and the same from one bar down (16 entries).
inline constexpr int32_t kSyncNotes19Count = 19;
extern const float kSyncNotes19[kSyncNotes19Count];
inline constexpr int32_t kSyncNotes16Count = 16;
inline const float* const kSyncNotes16 = kSyncNotes19 + 3;

class ModulatedDelayCore
{
public:
    static constexpr int32_t kVoiceLength = 16384;         // samples
    static constexpr int32_t kResetDelay = 1600 * 4096;    // 1600 samples, 20.12
    // The divisor 1 + E·v may not fall below this, and the delay stays two
    // samples inside the line: a full envelope push at the bottom of the
    // sweep would otherwise ask for an unbounded delay.
    static constexpr float kSmallestDivisor = 0.05f;
    static constexpr float kLongestDelay = float(kVoiceLength - 2);

    // Envelope destinations.
    enum Destination : int32_t { kToDepth = 0, kToSpeed = 1, kToWet = 2 };

    ModulatedDelayCore();
    ModulatedDelayCore(const ModulatedDelayCore&) = delete;
    ModulatedDelayCore& operator=(const ModulatedDelayCore&) = delete;

    void setSampleRate(float rate, int32_t inputs, int32_t outputs);
    void reset();
    void setTempo(float beatsPerMinute);
    void setSyncNote(float wholeNotes);
    void setSyncEnabled(bool on);
    // lfo2 runs `cycles` ahead of lfo1 from now on.
    void setStereoOffset(float cycles);
    void updateEnvelopeRouting();
    // Both LFOs' waveform (Lfo::Waveform).
    void setWaveform(int32_t waveform);
    void setFeedback(float gain);
    // One block; `sharedLfo` nonzero: both voices follow lfo1.
    void process(dsp::SignalBuffer* out, const dsp::SignalBuffer* in, int32_t sharedLfo);

    // The delay of a voice in samples for a sweep value v and push E: rate ×
    // h / (1 + E·v), bounded as above.
    float voiceDelay(float seconds, float push, float v) const;

    dsp::SmoothedGain baseDelay;  // milliseconds
    dsp::SmoothedGain depth;
    dsp::SmoothedGain wet;
    dsp::SmoothedGain output;
    float speed = 1.0f;  // Hz before the envelope push
    float stereoOffset = 0.25f;
    float envelope = 0.0f;
    float envelopeCoef = 0.0f;
    float envToDepth = 0.0f, envToSpeed = 0.0f, envToWet = 0.0f;
    float dryOff = 0.0f;
    float filterBase = 6000.0f;        // Hz
    float filterSweepOctaves = 0.0f;   // per unit of LFO value
    float filterDamping = 2.0f;        // 1/Q
    int32_t dest = kToDepth;
    float amount = 0.0f;               // −1..1

    float sampleRate() const { return sampleRate_; }
    const dsp::Lfo& lfo(int i) const { return lfo_[i & 1]; }
    const dsp::DelayLine& voice(int i) const { return voice_[i & 1]; }
    // The push E and the delays (samples) of the last block.
    float lastPush() const { return lastPush_; }
    float lastDelay(int i) const { return lastDelay_[i & 1]; }

private:
    dsp::OnePoleFilter detectorFilter_;
    dsp::DelayLine voice_[2] = {dsp::DelayLine(kVoiceLength), dsp::DelayLine(kVoiceLength)};
    dsp::Lfo lfo_[2];
    float sampleRate_ = 1.0f;
    int32_t inputChannels_ = 2;
    int32_t outputChannels_ = 2;
    float lastPush_ = 0.0f;
    float lastDelay_[2] = {};
};
