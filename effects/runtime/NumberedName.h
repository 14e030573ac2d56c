// Names of numbered files and images ("knob_%03d", 7 → "knob_007") made from a
// printf-style pattern with exactly one integer conversion.
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// The pattern with its one integer conversion (%d, %i, %u, %x, %X or %o, with
// flags, width and precision) replaced by index; "%%" is a percent sign. A
// pattern with no conversion, a second one or any other kind (%s would read a
// text the caller never passed) is logged and gives the empty text.
juce::String formatNumberedName(const juce::String& pattern, int index);

}  // namespace qz
