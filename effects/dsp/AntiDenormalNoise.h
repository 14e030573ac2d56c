// The process-wide block of tiny noise that keeps recursive filters out of the
// subnormal range.
#pragma once

#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsp {

// The first 16 numbers of the noise sequence times 1e-10 (about -200 dB):
// far below anything audible, far above the subnormal range (1.2e-38).
consteval SignalBuffer makeAntiDenormalNoise()
{
    SignalBuffer block;
    uint32_t state = kNoiseSeed;
    for (int i = 0; i < kBlockSize; ++i) {
        state = lcgStep(state);
        block[i] = lcgSample(state) * 1e-10f;
    }
    return block;
}

// Read-only; engines add it to input blocks, or copy it into an output in
// place of exact silence.
inline constexpr SignalBuffer antiDenormalNoiseBlock = makeAntiDenormalNoise();

}  // namespace dsp
