/*
 * Keeps one countdown that recompute() fills and the click injector runs down by a block per call.
 * injectClick() passes the fixed switch pair on, whose sum of 0 makes the injector return before
 * it touches the countdown or the buffers.
 */
#include "effects/dsp/TickCounter.h"

#include <cmath>

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

namespace {

constexpr float kTickSwitchOnAbove = 1e-5f;

// 8 samples of +level, then 8 of −level.
void writeTickClick(float* block, float level)
{
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = i < kBlockSize / 2 ? level : -level;
}

}  // namespace

void TickCounter::set(float rate, int32_t channelCount)
{
    sampleRate = rate;
    channels = channelCount;
}

int32_t TickCounter::recompute()
{
    countdown = static_cast<int32_t>(sampleRate * 20.0f);
    return countdown;
}

void TickCounter::injectClick(SignalBuffer* channelBuffers)
{
    injectClickSwitched(channelBuffers, kClickSwitchA, kClickSwitchB);
}

void TickCounter::injectClickSwitched(SignalBuffer* channelBuffers, float switchA, float switchB)
{
    if (std::fabs(switchA + switchB) <= kTickSwitchOnAbove)
        return;
    countdown -= kBlockSize;
    if (countdown > 0)
        return;
    // Clicks repeat on each call from 0 down to −1000; the call that passes below reloads 6615 at
    // 44100 Hz and still writes one.
    if (countdown < -1000)
        countdown = static_cast<int32_t>(sampleRate * 0.15f);
    // Small values lose their sign: −0.1 gives +0.2, while −0.5 stays and starts the click
    // negative.
    const float level = std::fabs(switchA) < 0.2f ? 0.2f : switchA;
    writeTickClick(channelBuffers[0].samples(), level);
    if (channels > 1)
        writeTickClick(channelBuffers[1].samples(), level);
}

}  // namespace dsp
