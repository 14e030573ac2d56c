#include "effects/runtime/ValueFormat.h"

#include <charconv>
#include <cmath>

namespace qz {

juce::String formatFixed(double value, int decimals)
{
    // JUCE's String (double, 0) falls back to six significant digits; the
    // values here want a fixed number of decimals, 0 included.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return juce::String(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace {

const juce::String& prefixOf(float value, const juce::String& positivePrefix,
                             const juce::String& negativePrefix)
{
    return value < 0.0f ? negativePrefix : positivePrefix;
}

}  // namespace

juce::String formatValueThreeDigits(float value, bool kiloAllowed, bool milliAllowed,
                                    const juce::String& positivePrefix,
                                    const juce::String& negativePrefix)
{
    const juce::String& prefix = prefixOf(value, positivePrefix, negativePrefix);
    const float a = std::fabs(value);
    if (a == 0.0f)
        return prefix + "0.0";
    if (milliAllowed && a < 1.0f)
    {
        const float m = a * 1000.0f;
        const int decimals = a < 0.01f ? 2 : a < 0.1f ? 1 : 0;
        return prefix + formatFixed(m, decimals) + " m";
    }
    if (kiloAllowed && a >= 1000.0f)
    {
        const float k = a / 1000.0f;
        return prefix + formatFixed(k, a < 10000.0f ? 2 : 1) + " k";
    }
    const int decimals = a < 1.0f ? 3 : a < 10.0f ? 2 : a < 100.0f ? 1 : 0;
    return prefix + formatFixed(a, decimals);
}

juce::String formatValueTwoDigits(float value, bool kiloAllowed, bool milliAllowed,
                                  const juce::String& positivePrefix,
                                  const juce::String& negativePrefix)
{
    const juce::String& prefix = prefixOf(value, positivePrefix, negativePrefix);
    const float a = std::fabs(value);
    if (a == 0.0f)
        return prefix + "0.0";
    if (milliAllowed && a < 1.0f)
        return prefix + formatFixed(a * 1000.0f, a < 0.01f ? 1 : 0) + " m";
    if (kiloAllowed && a >= 1000.0f)
        return prefix + formatFixed(a / 1000.0f, a < 10000.0f ? 1 : 0) + " k";
    const int decimals = a < 1.0f ? 2 : a < 10.0f ? 1 : 0;
    return prefix + formatFixed(a, decimals);
}

}  // namespace qz
