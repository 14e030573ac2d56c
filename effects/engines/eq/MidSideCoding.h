// Mid/side coding around two one-channel engines: the twins of the
// parametric equaliser and of the cut filter.
#pragma once

#include "BlockMath.h"
#include "EffectEngine.h"
#include "SignalBuffer.h"

namespace eq {

// mid = (L + R)/2 through `mid`, side = (L − R)/2 through `side`, then
// L = mid′ + side′, R = mid′ − side′. Each branch runs as one channel.
inline void processMidSide(EffectEngine& mid, EffectEngine& side, dsp::SignalBuffer* out,
                           const dsp::SignalBuffer* in)
{
    dsp::SignalBuffer midIn, sideIn, midOut, sideOut;
    dsp::blockSum(midIn.samples(), in[0].samples(), in[1].samples());
    dsp::blockScale(midIn.samples(), 0.5f);
    dsp::blockDifference(sideIn.samples(), in[0].samples(), in[1].samples());
    dsp::blockScale(sideIn.samples(), 0.5f);
    mid.process(&midOut, &midIn, 0);
    side.process(&sideOut, &sideIn, 0);
    dsp::blockSum(out[0].samples(), midOut.samples(), sideOut.samples());
    dsp::blockDifference(out[1].samples(), midOut.samples(), sideOut.samples());
}

}  // namespace eq
