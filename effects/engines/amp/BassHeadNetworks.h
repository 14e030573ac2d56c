// Tone networks shared by the blend and graphic bass amplifier heads: the
// "Color" treble roll-off and the mid-scooping "Shape" network.
#pragma once

#include "effects/dsp/OnePoleFilter.h"

namespace dsp {
struct Biquad;
}

namespace amp {

// Second-order low-pass, Q 0.707, whose corner falls as position c (0..1)
// rises: about 15.6 kHz, 1358 Hz and 226 Hz at 0, 0.5 and 1.
void designBassColor(dsp::Biquad& section, float c);

// The third-order Shape network at position p (0..1) into a biquad and a
// first-order section; inverting, the scoop deepening as p rises.
void designBassShape(dsp::Biquad& section, dsp::OnePoleFilter& firstOrder, float p);

}  // namespace amp
