// Latency-matched bypass of a rack slot: while its engine is switched off, the
// slot delays the signal by the engine's own latency, so switching does not
// move the signal in time.
#pragma once

#include <cstdint>

#include "effects/dsp/RackSlotArray.h"

namespace dsp {
class SignalBuffer;
}

// A slot's ring holds 32 samples per channel; latencies of 1 to 31 samples are
// matched, 0 and 32 or more are not.
inline constexpr int32_t kBypassRingLength = 32;
inline constexpr int32_t kMaxMatchedLatency = kBypassRingLength - 1;

inline bool latencyIsMatched(int32_t latency)
{
    return latency >= 1 && latency <= kMaxMatchedLatency;
}

// While the engine runs: stores the slot's input in its rings (channels 0 ..
// channels − 1) so that a switch to bypass continues without a gap; advances
// the ring position by one block.
void recordSlotInput(dsp::RackSlot& slot, const dsp::SignalBuffer* in, int32_t channels);

// While the engine is passed by: output = input delayed by the slot's
// latency. With equal counts every channel has its own ring; with one input
// and two outputs (the slot where a chain widens to stereo) ring 0 feeds both
// outputs. Advances the ring position by one block.
void delaySlotBypass(dsp::RackSlot& slot, dsp::SignalBuffer* out, const dsp::SignalBuffer* in,
                     int32_t inChannels, int32_t outChannels);
