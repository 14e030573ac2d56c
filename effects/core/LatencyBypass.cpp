#include "effects/core/LatencyBypass.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

constexpr int32_t kMask = kBypassRingLength - 1;

float* ringOf(dsp::RackSlot& slot, int32_t channel)
{
    return slot.delayMemory + channel * kBypassRingLength;
}

// Writing sample k at R + L + k and reading at R + k, with R falling by 16 per
// block, delays by exactly L for any L in 1..31; a sample is written before it
// is read, so for k ≥ L it comes from the same block.
void runRing(dsp::RackSlot& slot, int32_t channel, float* out, const float* in)
{
    float* ring = ringOf(slot, channel);
    const int32_t r = slot.delayPosition;
    const int32_t l = slot.latency;
    for (int32_t k = 0; k < dsp::kBlockSize; ++k) {
        ring[(r + l + k) & kMask] = in[k];
        out[k] = ring[(r + k) & kMask];
    }
}

void advance(dsp::RackSlot& slot)
{
    slot.delayPosition = (slot.delayPosition - dsp::kBlockSize) & kMask;
}

}  // namespace

void recordSlotInput(dsp::RackSlot& slot, const dsp::SignalBuffer* in, int32_t channels)
{
    const int32_t r = slot.delayPosition;
    const int32_t l = slot.latency;
    for (int32_t c = 0; c < channels && c < 2; ++c) {
        float* ring = ringOf(slot, c);
        for (int32_t k = 0; k < dsp::kBlockSize; ++k)
            ring[(l + r + k) & kMask] = in[c][k];
    }
    advance(slot);
}

void delaySlotBypass(dsp::RackSlot& slot, dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                     int32_t inChannels, int32_t outChannels)
{
    if (inChannels == outChannels) {
        for (int32_t c = 0; c < inChannels && c < 2; ++c)
            runRing(slot, c, out[c].samples(), in[c].samples());
    } else {
        runRing(slot, 0, out[1].samples(), in[0].samples());
        out[0].copyFrom(out[1]);
    }
    advance(slot);
}
