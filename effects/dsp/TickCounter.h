// A sample rate, a channel count and a 20-second countdown derived from them,
// with the click test-signal injector that works on it.
#pragma once

#include <cstdint>

namespace dsp {

class SignalBuffer;

// The rack and the spring reverb keep one. No audio path reads the countdown.
struct TickCounter
{
    float sampleRate = 44100.0f;  // Hz
    int32_t channels = 2;
    int32_t countdown = 0;  // samples

    // The two process-wide values whose sum switches the click on. Nothing
    // changes them, so injectClick never sounds.
    static constexpr float kClickSwitchA = 0.6f;
    static constexpr float kClickSwitchB = -0.6f;

    // Stores both; the countdown stays.
    void set(float rate, int32_t channelCount);
    // countdown = 20 seconds in samples (882000 at 44100 Hz); answers it.
    int32_t recompute();

    // Called after each output block of the spring reverb with its channel
    // array. With the fixed switch it returns at once and changes nothing.
    void injectClick(SignalBuffer* channelBuffers);
    // The click with explicit switch values (on when |a + b| > 1e-5): takes 16
    // off the countdown; at a countdown of at most 0 (reloaded with 0.15 s
    // once it has fallen below −1000) writes 8 samples of +level and 8 of
    // −level over channel 0, and channel 1 when there are two; level is a, or
    // 0.2 when |a| < 0.2.
    void injectClickSwitched(SignalBuffer* channelBuffers, float switchA, float switchB);
};

}  // namespace dsp
