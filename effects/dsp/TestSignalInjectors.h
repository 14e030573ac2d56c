// Test-signal injectors kept beside TickCounter: a noise multiplier with a
// periodic click, and a gain ramp. Nothing in the program runs them.
#pragma once

#include <cstdint>

namespace dsp {

struct NoiseInjector
{
    float sampleRate = 44100.0f;  // Hz
    int32_t channels = 2;
    int32_t countdown = 0;  // samples
    int32_t step = 0;       // samples taken off the countdown per call; nothing sets it

    // The process-wide values whose sum (with +0.25) switches the noise on;
    // they sum to 0.
    static constexpr float kNoiseSwitchA = 1.0f;
    static constexpr float kNoiseSwitchB = -1.25f;

    void set(float rate, int32_t channelCount);
    // Switch on: multiplies each of the count samples of channel 0 (and of
    // channel 1 when there are two) by the next number of the shared noise
    // sequence. Then, whatever the switch: takes `step` off the countdown; at
    // a countdown of at most 0 (reloaded with 0.8 s once it has fallen below
    // −1000) overwrites the first 16 samples of the channels with 8 × +0.5 and
    // 8 × −0.5. (count must then be at least 16.)
    void process(float* channel0, float* channel1, int32_t count);
};

struct RampInjector
{
    float sampleRate = 44100.0f;  // Hz
    int32_t channels = 2;
    float rampSwitch = 0.0f;  // 0.0 or 1.0
    int32_t termA = 4;
    int32_t termB = 4;

    // switch = bit 0 of flag.
    explicit RampInjector(uint32_t flag = 0);
    void set(float rate, int32_t channelCount);
    // Multiplies the count samples of channel 0 (and of channel 1 when there
    // are two) by 1 + depth·d, d running from −1 by 2/count per sample, depth
    // = (termA + termB − 8)·switch, which is 0: the samples stay.
    void process(float* channel0, float* channel1, int32_t count);
};

}  // namespace dsp
