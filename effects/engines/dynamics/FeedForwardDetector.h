// The detector shared by the two feed-forward compressors: the rectified mean
// of the main channels, or of the side-chain channels when the rack supplies
// them.
#pragma once

#include <cstdint>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SignalBuffer.h"

// Mono: input 1 when keyed, else input 0. Stereo: the mean of inputs 0 and 1,
// or, keyed, of the first and the last side-chain channel (with one
// side-chain channel, that channel).
inline void feedForwardDetector(dsp::SignalBuffer& detector, const dsp::SignalBuffer* in,
                                int32_t channels, int32_t sidechainChannels)
{
    float* d = detector.samples();
    if (channels == 1) {
        detector.copyFrom(in[sidechainChannels > 0 ? 1 : 0]);
    } else if (sidechainChannels == 0) {
        dsp::blockSum(d, in[0].samples(), in[1].samples());
        dsp::blockScale(d, 0.5f);
    } else {
        dsp::blockSum(d, in[2].samples(), in[1 + sidechainChannels].samples());
        dsp::blockScale(d, 0.5f);
    }
    dsp::blockAbs(d);
}
