// The groove preview's settings and their description.
#include "gui/browser/PreviewSettings.h"

// The factor stretches time, so the text shows its reciprocal: 2.0 reads "1/2x". The comparisons
// are exact, so two thirds must be stored as the double 2.0 / 3.0. A factor of 1.0 gives an empty
// text.
const char* PreviewSettings::factorText(double f)
{
    if (f == 2.0)
        return "1/2x";
    if (f == 1.5)
        return "2/3x";
    if (f == 2.0 / 3.0)
        return "3/2x";
    if (f == 0.5)
        return "2x";
    return "";
}

// Original tempo, stretch 2.0 and offset 5 give "* Play at original tempo, 1/2x and +5 velocity".
// A negative offset brings its own minus sign.
std::string PreviewSettings::text() const
{
    if (!isModified())
        return "Play default";
    const double f = stretch;
    const int32_t v = velocityOffset;
    std::string out = "* Play at ";
    if (originalTempo != 0) {
        out += "original tempo";
        if (f != 1.0)
            out += v != 0 ? ", " : " and ";
        else if (v != 0)
            out += " and ";
    }
    out += factorText(f);
    if (f != 1.0 && v != 0)
        out += " and ";
    if (v > 0)
        out += "+" + std::to_string(v) + " velocity";
    else if (v < 0)
        out += std::to_string(v) + " velocity";
    return out;
}

const char* PreviewSettings::tempoPictureOf(double factor)
{
    if (factor == 2.0)
        return "tempo_1-2x.png";
    if (factor == 1.5)
        return "tempo_2-3x.png";
    if (factor == 1.0)
        return "tempo_1x.png";
    if (factor == 2.0 / 3.0)
        return "tempo_3-2x.png";
    // Every factor not matched above gets this picture, 0.5 included.
    return "tempo_2x.png";
}

// Returns true only if the stretch changed.
bool PreviewSettings::resetStretch()
{
    if (stretch == 1.0)
        return false;
    stretch = 1.0;
    return true;
}
