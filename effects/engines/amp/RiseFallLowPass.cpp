/*
 * Filters each channel with a one-pole recursion that picks its coefficients sample by sample from
 * two designed sections. Changing a corner, the morph or the sample rate ends in setMorph, which
 * either bypasses or redesigns both pairs, so the audio loop reads finished coefficients. The two
 * sections of a channel share one previous input and output.
 */
#include "effects/engines/amp/RiseFallLowPass.h"

#include <cmath>

#include "effects/dsp/FiniteState.h"

namespace amp {

RiseFallLowPass::RiseFallLowPass()
{
    logCorner_[0] = logCorner_[1] = std::log10(kOffCorner);
}

void RiseFallLowPass::setSampleRate(float rate, int32_t channels)
{
    channelCount_ = channels;
    for (Channel& c : channels_)
        setPairRate(c, rate);
    setMorph(morph_);
}

void RiseFallLowPass::setPairRate(Channel& channel, float rate)
{
    channel.rise.sampleRate = rate;
    channel.fall.sampleRate = rate;
}

void RiseFallLowPass::bypassPair(Channel& channel)
{
    channel.rise.setPassThrough();
    channel.fall.setPassThrough();
}

void RiseFallLowPass::setCorner(int32_t index, float hz)
{
    // The floor of 1 Hz keeps the logarithm finite for zero, negative and NaN input.
    logCorner_[index & 1] = std::log10(hz > 1.0f ? hz : 1.0f);
    setMorph(morph_);
}

float RiseFallLowPass::corner() const
{
    // Interpolating logarithms gives a geometric mean: corners of 1000 and 4000 Hz at morph 0.5
    // give 2000 Hz, not 2500.
    return std::pow(10.0f, (1.0f - morph_) * logCorner_[0] + morph_ * logCorner_[1]);
}

void RiseFallLowPass::setMorph(float x)
{
    morph_ = x;
    const float f = corner();
    if (f >= kBypassCorner) {
        bypassed_ = 1;
        for (Channel& c : channels_)
            bypassPair(c);
        return;
    }
    bypassed_ = 0;
    designPair(channels_[0], f);
    designPair(channels_[1], f);
}

void RiseFallLowPass::designPair(Channel& channel, float hz)
{
    const float w = 6.283f * hz;
    channel.rise.setFromAnalogMatched(0.0f, w, 1.0f, w);
    const float w6 = 37.698f * hz;
    channel.fall.setFromAnalogMatched(0.0f, w6, 1.0f, w6);
}

void RiseFallLowPass::resetChannel(int32_t channel)
{
    Channel& c = channels_[channel & 1];
    c.previousInput = c.previousOutput = 0.0f;
}

void RiseFallLowPass::reset()
{
    resetChannel(0);
    resetChannel(1);
}

void RiseFallLowPass::processChannel(Channel& c, float* block)
{
    float xp = c.previousInput;
    float y = c.previousOutput;
    for (int i = 0; i < 16; ++i) {
        const float x = block[i];
        // The choice compares the input with the last output, not with the previous input, so
        // falling input still above the output uses the rise section.
        const dsp::OnePoleFilter& s = x >= y ? c.rise : c.fall;
        y = s.b0 * x + s.b1 * xp + s.a1 * y;
        xp = x;
        block[i] = y;
    }
    // A non-finite output would otherwise return through a1 in later blocks.
    if (!dsp::allFinite(xp, y))
        xp = y = 0.0f;
    c.previousInput = xp;
    c.previousOutput = y;
}

void RiseFallLowPass::process(float* block0, float* block1)
{
    if (bypassed_ != 0)
        return;
    processChannel(channels_[0], block0);
    if (channelCount_ > 1)
        processChannel(channels_[1], block1);
}

}  // namespace amp
