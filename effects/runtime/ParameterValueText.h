// The text of a continuous parameter's value, ruled by its unit.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// Text of userValue in `unit`. The unit doubles as a formatting key: "Hz" and
// "s" take the " k" and " m" prefixes (only when the unit is shown), the Q
// units name their end positions ("Shelf", "HPF", ...), the dB units show
// "-oo" or "Off" at -1000 and below, "+%" shows "Original" at 0, "%LR" shows
// the side, the ratio units show ":1" or "Limit", "volts" one decimal; any
// other unit follows the number. normalizedValue is the parameter's position
// (0..1), or -1 for a kind that has none; withUnit appends the unit.
juce::String formatParameterValueText(float userValue, float normalizedValue,
                                      const juce::String& unit, bool withUnit);

}  // namespace qz
