// Number texts of parameter values with the metric prefixes " m" and " k".
#pragma once

#include <juce_core/juce_core.h>

namespace qz {

// About three significant digits: "0.0" for zero; with milliAllowed values
// below 1 in thousandths followed by " m"; with kiloAllowed values from 1000 up
// in thousands followed by " k"; otherwise 3, 2, 1 or 0 decimals below 1, 10,
// 100 and from 100 up. The unit is the caller's to append: after a space when
// the text ends in a digit, so that prefix and unit read as one word ("kHz").
juce::String formatValueThreeDigits(float value, bool kiloAllowed, bool milliAllowed,
                                    const juce::String& positivePrefix,
                                    const juce::String& negativePrefix);

// The same with about two significant digits.
juce::String formatValueTwoDigits(float value, bool kiloAllowed, bool milliAllowed,
                                  const juce::String& positivePrefix,
                                  const juce::String& negativePrefix);

// `value` with exactly `decimals` decimals, trailing zeros kept, rounded to
// nearest with ties to even, independent of the C locale. With 0 decimals the
// text has no decimal point ("150").
juce::String formatFixed(double value, int decimals);

}  // namespace qz
