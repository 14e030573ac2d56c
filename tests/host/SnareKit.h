// The standalone host's end-to-end kit: one snare pad on key 36 under its own
// microphone, one layer and take, a 50 ms tone at the host's rate.
#pragma once

#include "tools/testkit/TestKit.h"

#include <cstdint>

inline testkit::KitSpec snareKitSpec(uint32_t rate)
{
    testkit::KitSpec spec;
    spec.pads = {"Snare"};
    spec.mics = {{"Snare", 0.3f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.rate = rate;
    spec.frames = rate / 20;
    return spec;
}
