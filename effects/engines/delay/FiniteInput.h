// The input of a delay engine with every non-number replaced by silence: a
// NaN written into a delay line would come back at every repeat.
#pragma once

#include <cstdint>

#include "effects/dsp/BlockMath.h"
#include "effects/dsp/SignalBuffer.h"

// `in` itself when all its samples are numbers, else `scratch` (two blocks)
// holding the cleaned copy.
inline const dsp::SignalBuffer* finiteInput(const dsp::SignalBuffer* in, int32_t channels,
                                            dsp::SignalBuffer* scratch)
{
    if (dsp::blocksAreFinite(in[0].samples(), channels))
        return in;
    for (int32_t c = 0; c < channels; ++c) {
        scratch[c].copyFrom(in[c]);
        dsp::blockReplaceNonFinite(scratch[c].samples());
    }
    return scratch;
}
