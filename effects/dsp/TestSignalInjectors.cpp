/*
 * Overwrites or scales channel buffers in place to produce test signals: noise and a
 * countdown-driven click from one injector, a linear gain ramp from the other. In both, the second
 * buffer is touched only when the channel count is above 1.
 */
#include "effects/dsp/TestSignalInjectors.h"

#include <cmath>

#include "effects/dsp/SharedRandom.h"

namespace dsp {

namespace {

constexpr float kNoiseSwitchOnAbove = 1e-5f;

void writeInjectedClick(float* samples)
{
    for (int i = 0; i < 16; ++i)
        samples[i] = i < 8 ? 0.5f : -0.5f;
}

}  // namespace

void NoiseInjector::set(float rate, int32_t channelCount)
{
    sampleRate = rate;
    channels = channelCount;
}

void NoiseInjector::process(float* channel0, float* channel1, int32_t count)
{
    // The sum is 1 − 1.25 + 0.25 = 0, so the multiplication is skipped and no shared random
    // numbers are consumed.
    const float noiseSwitch = kNoiseSwitchA + kNoiseSwitchB + 0.25f;
    if (std::fabs(noiseSwitch) > kNoiseSwitchOnAbove) {
        for (int32_t i = 0; i < count; ++i)
            channel0[i] *= lcgSample(nextSharedRandom());
        if (channels > 1) {
            for (int32_t i = 0; i < count; ++i)
                channel1[i] *= lcgSample(nextSharedRandom());
        }
    }
    countdown -= step;
    if (countdown > 0)
        return;
    // The reloading call still writes its click. With a step of 16 from 0, the 63rd call reaches
    // −1008 and reloads 35280 at 44100 Hz.
    if (countdown < -1000)
        countdown = static_cast<int32_t>(sampleRate * 0.8f);
    writeInjectedClick(channel0);
    if (channels > 1)
        writeInjectedClick(channel1);
}

RampInjector::RampInjector(uint32_t flag) : rampSwitch(static_cast<float>(flag & 1u)) {}

void RampInjector::set(float rate, int32_t channelCount)
{
    sampleRate = rate;
    channels = channelCount;
}

void RampInjector::process(float* channel0, float* channel1, int32_t count)
{
    // Keeps the division by count below defined.
    if (count <= 0)
        return;
    // With terms adding up to 9 and the switch on, depth is 1, and four samples get gains 0, 0.5,
    // 1 and 1.5.
    const float depth = static_cast<float>(termA + termB - 8) * rampSwitch;
    const float step = 2.0f / static_cast<float>(count);
    float d = -1.0f;
    for (int32_t i = 0; i < count; ++i, d += step)
        channel0[i] *= 1.0f + depth * d;
    if (channels > 1) {
        d = -1.0f;
        for (int32_t i = 0; i < count; ++i, d += step)
            channel1[i] *= 1.0f + depth * d;
    }
}

}  // namespace dsp
