/*
 * Chains half-band stages to raise one block to 2x or 4x and bring it back, and offers plain
 * delays of matching length. At 4x the 2x signal passes through each part's `block`; at 2x only
 * up_.first and down_.second run. upsample also records the input's tail, so that
 * bypassWithLatency can take over on the next block without a gap in the delayed signal.
 */
#include "effects/dsp/Oversampler.h"

#include "effects/dsp/SignalBuffer.h"

namespace dsp {

void Oversampler::setFactor(int32_t factor)
{
    // Filter states and delay memory stay as they are; reset clears them.
    factor_ = factor == 4 ? 4 : 2;
}

void Oversampler::upsample(float* out, const float* in)
{
    for (int k = 0; k < 4; ++k)
        lastInput_[k] = in[kBlockSize - 4 + k];
    if (factor_ == 4) {
        Upsampler2xAllpass::process(up_.first, up_.block, in, kBlockSize);
        Upsampler2xPolyphase::process(up_.second, out, up_.block, 2 * kBlockSize);
    } else {
        Upsampler2xAllpass::process(up_.first, out, in, kBlockSize);
    }
}

void Oversampler::upsample2xHalfBlock(float* out, const float* in)
{
    Upsampler2xAllpass::process(up_.first, out, in, kBlockSize / 2);
}

void Oversampler::downsample2x(float* out, const float* in)
{
    halfbandDecimate(down_.second, out, in, kBlockSize);
}

void Oversampler::downsample2xHalfBlock(float* out, const float* in)
{
    halfbandDecimate(down_.second, out, in, kBlockSize / 2);
}

void Oversampler::downsample4x(float* out, const float* in)
{
    halfbandDecimate3(down_.first, down_.block, in, 2 * kBlockSize);
    halfbandDecimate(down_.second, out, down_.block, kBlockSize);
}

void Oversampler::delayInPlace(float* block)
{
    const int32_t l = latency();
    float held[4];
    // The tail is saved before the shift overwrites it. The shift runs from the end so that each
    // source is read first: at latency 3, block[15] takes block[12], and so on down to block[3]
    // from block[0].
    for (int k = 0; k < l; ++k)
        held[k] = block[kBlockSize - l + k];
    for (int k = kBlockSize - 1; k >= l; --k)
        block[k] = block[k - l];
    for (int k = 0; k < l; ++k) {
        block[k] = delayMemory_[k];
        delayMemory_[k] = held[k];
    }
}

void Oversampler::bypassWithLatency(float* out, const float* in)
{
    // out may be in: the tail is kept and the block shifted from its end.
    const int32_t l = latency();
    float tail[4];
    for (int k = 0; k < 4; ++k)
        tail[k] = in[kBlockSize - 4 + k];
    for (int k = kBlockSize - 1; k >= l; --k)
        out[k] = in[k - l];
    // Latency 3 uses entries 1 to 3, the previous block's samples 13 to 15; latency 4 uses all
    // four.
    for (int k = 0; k < l; ++k)
        out[k] = lastInput_[4 - l + k];
    for (int k = 0; k < 4; ++k)
        lastInput_[k] = tail[k];
    // Leaves lastInput_ alone: the next bypassed block starts with it.
    reset();
}

void Oversampler::reset()
{
    up_.first.reset();
    up_.second.reset();
    down_.first.reset();
    down_.second.reset();
    for (float& x : delayMemory_)
        x = 0.0f;
}

// Keeps the factor, delayMemory_ and lastInput_.
void Oversampler::clearInterpolators()
{
    up_ = Part();
    down_ = Part();
}

}  // namespace dsp
