// Runs an effect engine (not owned) on stereo host buffers of any length.
#pragma once

#include <cstdint>

#include "effects/dsp/SteppedBlockAdapter.h"

class EffectEngine;

// Two channels in, two out, no side-chain. Host buffers that are multiples
// of 16 samples run straight through until the first one that is not; from
// then on (until reset) the input passes a queue 16 samples behind. Inputs
// get the process-wide anti-denormal block added. The engine must have been
// set to two channels.
class BlockAdapter
{
public:
    explicit BlockAdapter(EffectEngine* engine);

    // The queue holds 16 zero samples again, nothing is pending, and the
    // straight path is allowed again.
    void reset();
    void process(float* const* outputs, const float* const* inputs, int32_t count);

    bool directAllowed() const { return blocks_.directAllowed(); }
    int32_t pending() const { return blocks_.pending(); }

private:
    EffectEngine* engine_;
    dsp::SteppedBlockAdapter blocks_{2};
};
