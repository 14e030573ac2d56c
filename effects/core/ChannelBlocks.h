// What the chain and the rack both do to their blocks of channels: copying
// them, and reading a held peak in decibels.
#pragma once

#include <cstdint>

#include "effects/dsp/SignalBuffer.h"

namespace channel_blocks {

// Held peaks below this (linear, −80 dB) read as silence.
inline constexpr float kPeakFloor = 0.0001f;

inline void copyChannels(dsp::SignalBuffer* to, const dsp::SignalBuffer* from, int32_t channels)
{
    for (int32_t c = 0; c < channels; ++c)
        to[c].copyFrom(from[c]);
}

}  // namespace channel_blocks
