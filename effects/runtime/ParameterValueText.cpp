#include "effects/runtime/ParameterValueText.h"

#include "effects/runtime/ValueFormat.h"

#include <cmath>

namespace qz {
namespace {

const juce::String kNoPrefix;
const juce::String kMinus("-");

// Appends the unit after a space when the number ends in a digit, so that a
// metric prefix and the unit read as one word ("1.50 kHz", "5.00 ms").
juce::String withUnitWord(const juce::String& number, const juce::String& unit)
{
    if (number.isNotEmpty() && juce::CharacterFunctions::isDigit(number.getLastCharacter()))
        return number + " " + unit;
    return number + unit;
}

// printf's "%+.0f %%" without the C locale.
juce::String signedPercent(float value)
{
    juce::String text = formatFixed(value, 0);
    if (!text.startsWithChar('-'))
        text = "+" + text;
    return text + " %";
}

}  // namespace

juce::String formatParameterValueText(float v, float n, const juce::String& unit, bool withUnit)
{
    if (unit == "Hz" || unit == "s")
    {
        const bool hertz = unit == "Hz";
        const juce::String number = formatValueThreeDigits(v, hertz && withUnit,
                                                           !hertz && withUnit, kNoPrefix, kMinus);
        return withUnit ? withUnitWord(number, unit) : number;
    }
    if (unit == "Qs")
        return n == 0.0f ? juce::String("Shelf") : formatFixed(v, 2);
    if (unit == "Qxl")
        return n == 0.0f ? juce::String("L-Shelf") : n == 1.0f ? juce::String("HPF") : formatFixed(v, 2);
    if (unit == "Qxh")
        return n == 0.0f ? juce::String("H-Shelf") : n == 1.0f ? juce::String("LPF") : formatFixed(v, 2);
    if (unit == "dB" || unit == "dB-off" || unit == "dB-2digit" || unit == "dB-3digit")
    {
        // -1000 is the engines' "off" value of their level controls.
        if (v <= -1000.0f)
            return unit == "dB-off" ? "Off" : "-oo";
        juce::String number;
        if (unit == "dB-3digit")
            number = formatValueThreeDigits(v, false, false, kNoPrefix, kMinus);
        else if (unit == "dB-2digit")
            number = formatValueTwoDigits(v, false, false, kNoPrefix, kMinus);
        else
            number = formatFixed(v, 1);
        return withUnit ? number + " dB" : number;
    }
    if (unit == "+%")
        return v != 0.0f ? signedPercent(v) : juce::String("Original");
    if (unit == "%LR")
    {
        const juce::String magnitude = formatValueThreeDigits(std::fabs(v), false, false, kNoPrefix, kMinus);
        if (!withUnit)
            return magnitude;
        if (v < 0.0f)
            return "L " + magnitude;
        if (v > 0.0f)
            return "R " + magnitude;
        return "0";
    }
    if (unit == "slks-ratio")
        return v > 10.0f ? juce::String("Limit") : formatFixed(v, 1) + ":1";
    if (unit == "dbx160-ratio")
    {
        if (v < 20.0f)
            return formatFixed(v, 1) + ":1";
        if (v < 21.0f)
            return "Limit";
        // Above the limit position the control turns into negative ratios.
        const float ratio = 1.0f / ((v - 20.0f) * -0.03f);
        return formatFixed(ratio, 1) + ":1";
    }
    if (unit == "volts")
    {
        const juce::String number = formatFixed(v, 1);
        return withUnit ? number + " V" : number;
    }
    const juce::String number = formatValueThreeDigits(v, false, false, kNoPrefix, kMinus);
    return withUnit && unit.isNotEmpty() ? withUnitWord(number, unit) : number;
}

}  // namespace qz
