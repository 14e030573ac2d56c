// The console channel strip's circuit: analog prototypes of its bands and
// filters from the component values that its continuous controls move along
// piecewise-linear tables. Control positions are 0..1.
#pragma once

#include "effects/engines/eq/AnalogBandPrototype.h"
#include "effects/dsp/AnalogPolynomial.h"

namespace eq::console {

// A third-order transfer function (ascending powers of s, trimmed).
struct ThirdOrder
{
    dsp::AnalogPolynomial numerator;
    dsp::AnalogPolynomial denominator;
};

// The low shelf: gain 0.5 is about flat, 0 cuts and 1 boosts (about ±18 dB);
// freq sweeps the shelf's capacitor. With cue the numerator becomes
// numerator − denominator: the band's deviation from flat alone.
ThirdOrder lowBand(float gain, float freq, bool cue);

// A mid peak: freq sweeps the centre (about 356 Hz at 0 to 10.3 kHz at 1),
// gain boosts above 0.5 and cuts below (0.5 is flat), q (0 or 1) selects the
// wide or the narrow bandwidth. With cue: the band-pass of the band alone.
AnalogBandPrototype midBand(float freq, float gain, float q, bool cue);

// The high shelf: gain 0.5 is flat; freq moves the corner. With cue: the
// band's high-pass part alone.
AnalogBandPrototype highBand(float freq, float gain, bool cue);

// Third-order low-pass (freq 1 about 18 kHz, 0 about 7 kHz) and high-pass
// (freq 0 about 39 Hz, 1 about 360 Hz).
ThirdOrder lowPass(float freq);
ThirdOrder highPass(float freq);

}  // namespace eq::console
