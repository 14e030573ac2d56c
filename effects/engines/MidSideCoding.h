// Mid/side coding around two one-channel engines: the twins of the
// parametric equaliser and of the cut filter, and the mid/side compressor and
// limiter.
#pragma once

#include <algorithm>

#include "effects/dsp/BlockMath.h"
#include "effects/core/EffectEngine.h"
#include "effects/engines/HeldPeak.h"
#include "effects/dsp/SignalBuffer.h"

// mid = (L + R)/2 through `mid`, side = (L − R)/2 through `side`, then
// L = mid′ + side′, R = mid′ − side′. Each branch runs as one channel. With
// heldPeaks, heldPeaks[0] and [1] rise to the block's mid and side input peaks.
inline void processMidSide(EffectEngine& mid, EffectEngine& side, dsp::SignalBuffer* out,
                           const dsp::SignalBuffer* in, float* heldPeaks = nullptr)
{
    dsp::SignalBuffer midIn, sideIn, midOut, sideOut;
    dsp::blockSum(midIn.samples(), in[0].samples(), in[1].samples());
    dsp::blockScale(midIn.samples(), 0.5f);
    dsp::blockDifference(sideIn.samples(), in[0].samples(), in[1].samples());
    dsp::blockScale(sideIn.samples(), 0.5f);
    if (heldPeaks != nullptr) {
        heldPeaks[0] = std::max(heldPeaks[0], dsp::blockPeak(midIn.samples()));
        heldPeaks[1] = std::max(heldPeaks[1], dsp::blockPeak(sideIn.samples()));
    }
    mid.process(&midOut, &midIn, 0);
    side.process(&sideOut, &sideIn, 0);
    dsp::blockSum(out[0].samples(), midOut.samples(), sideOut.samples());
    dsp::blockDifference(out[1].samples(), midOut.samples(), sideOut.samples());
}

// The meters of a mid/side pair of dynamics branches. Kind 3: the gain
// reduction of branch index (0 mid, 1 side); kind 4: the held input peak of
// meter index in dB, cleared by the read; anything else −1.
inline float midSideMeterValue(EffectEngine& mid, EffectEngine& side, float* heldPeaks,
                               int32_t kind, int32_t index)
{
    if (index < 0 || index > 1)
        return -1.0f;
    if (kind == 3)
        return (index == 0 ? mid : side).getMeterValue(0, nullptr, 0);
    if (kind == 4)
        return takeHeldPeakDb(heldPeaks[index]);
    return -1.0f;
}
