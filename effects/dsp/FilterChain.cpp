/*
 * Designs and runs one or two filter sections picked by a stored mode, all at the same frequency.
 * setMode() touches no coefficients, so design() has to follow it before process() runs the new
 * selection.
 */
#include "effects/dsp/FilterChain.h"

namespace dsp {

void FilterChain::setMode(int32_t mode, bool highPass)
{
    mode_ = mode;
    highPass_ = highPass;
}

void FilterChain::designBiquad(Biquad& b, float frequency, float q) const
{
    // A q of 0.5 gives damping 2; zero or negative q falls back to 1 instead of dividing by zero.
    const float damping = q > 0.0f ? 1.0f / q : 1.0f;
    if (highPass_)
        b.setHighPass(frequency, damping);
    else
        b.setLowPass(frequency, damping);
}

void FilterChain::designFirstOrder(float frequency)
{
    if (highPass_)
        firstOrder_.setHighPass(frequency);
    else
        firstOrder_.setLowPass(frequency);
}

void FilterChain::design(float frequency, float q)
{
    switch (mode_) {
    case 2:
        designBiquad(biquads_[0], frequency, q);
        break;
    case 3:
        designBiquad(biquads_[0], frequency, q);
        designFirstOrder(frequency);
        break;
    case 4:
        designBiquad(biquads_[0], frequency, q);
        designBiquad(biquads_[1], frequency, q);
        break;
    default:
        designFirstOrder(frequency);
        break;
    }
}

void FilterChain::process(float* block)
{
    // These cases must pick the same sections as design(), or a block would run through one not
    // designed for this mode.
    switch (mode_) {
    case 2:
        biquads_[0].processInPlace(block);
        break;
    case 3:
        biquads_[0].processInPlace(block);
        firstOrder_.processInPlace(block);
        break;
    case 4:
        biquads_[0].processInPlace(block);
        biquads_[1].processInPlace(block);
        break;
    default:
        firstOrder_.processInPlace(block);
        break;
    }
}

void FilterChain::setSampleRate(float rate)
{
    // Stores rates only; existing coefficients stay until the next design().
    biquads_[0].sampleRate = rate;
    biquads_[1].sampleRate = rate;
    firstOrder_.sampleRate = rate;
}

void FilterChain::reset()
{
    // Includes sections the current mode skips.
    biquads_[0].reset();
    biquads_[1].reset();
    firstOrder_.reset();
}

}  // namespace dsp
