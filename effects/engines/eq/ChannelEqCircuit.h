// The stepped channel equaliser's circuit: the analog prototype of each band
// and filter from the component values its switch positions select.
#pragma once

#include <cstdint>

#include "effects/engines/eq/AnalogBandPrototype.h"

namespace eq::channel {

// Switch positions are clamped to their ranges.

// Low shelf: Low Freq 0–2 picks the capacitor, Low Gain 0–10 the resistor
// pair (5 flat, below cut, above boost).
AnalogBandPrototype lowBand(int32_t freqSwitch, int32_t gainSwitch);
// Mid peak: Mid Freq 0–10, Mid Gain 0–10 (5: a wire), Mid Q 0–2; boost and
// cut of the same step are inverse prototypes.
AnalogBandPrototype midBand(int32_t freqSwitch, int32_t gainSwitch, int32_t qSwitch);
// High shelf: High Freq 0–2, High Gain 0–10 (5: a wire); the cuts and the
// largest boost are first order.
AnalogBandPrototype highBand(int32_t freqSwitch, int32_t gainSwitch);

// A third-order filter as its second- and first-order parts.
struct CutFilterParts
{
    AnalogBandPrototype secondOrder;
    AnalogBandPrototype firstOrder;
};

// HPF 0: off (a 7.23 Hz first-order high-pass only); 1–3: third-order
// high-passes at about 40, 62 and 79 Hz.
CutFilterParts highPass(int32_t position);
// LPF 0–4: third-order low-passes at about 6.2, 8.8, 12.2, 15.5 and 56.5 kHz.
CutFilterParts lowPass(int32_t position);

// The fixed input stage: a first-order shelf, about −2.2 dB above 15 kHz.
AnalogBandPrototype inputStage();

}  // namespace eq::channel
