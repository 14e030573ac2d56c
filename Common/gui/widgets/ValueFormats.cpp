// The value controls' text formats.
#include "gui/widgets/ValueFormats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/Parse.h"

namespace valueformats {

namespace {

// The steepness of the percent-or-time curve: exp(-6.215) is 0.2 %.
constexpr double kCurve = 6.215;

// printf for integers and texts only; fractions go through fixed().
template <typename... Args>
std::string format(const char* fmt, Args... args)
{
    // Longer results are cut to 63 characters by snprintf.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// x with that many decimals and a "." whatever the locale.
std::string fixed(double x, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is built from the end pointer.
    return std::string(buffer, result.ptr);
}

// Trailing blanks are ignored, so "20 ms " still ends with "ms".
bool endsWith(std::string_view text, std::string_view end)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

}  // namespace

std::string fixedText(double x, int decimals)
{
    return fixed(x, decimals);
}

int nearest(double x)
{
    // The cast cuts towards zero, so this rounds to the nearest integer for x from 0 up; -2.7
    // would give -2. Callers here negate negative amounts first.
    return static_cast<int>(x + 0.5);
}

// Smaller amounts get finer units or more decimals: 0.25 gives " 25.0% ", 0.05 gives " 5.00% ",
// -1.5 gives " +1.50s " and -0.25 gives " +250ms ".
std::string percentOrTimeText(double v)
{
    if (v == 0)
        return " Off ";
    if (v > 0) {
        if (v >= 1)
            return format(" %d%% ", nearest(v * 100));
        if (v >= 0.1)
            return " " + fixed(v * 100, 1) + "% ";
        return " " + fixed(v * 100, 2) + "% ";
    }
    const double t = -v;
    if (t >= 1)
        return " +" + fixed(t, 2) + "s ";
    if (t >= 0.1)
        return format(" +%dms ", nearest(t * 1000));
    return " +" + fixed(t * 1000, 1) + "ms ";
}

double percentOrTimeFromPosition(double position)
{
    // b runs from -1 to 1. The left half gives percentages rising to 100 % just before the centre,
    // the right half negative values, meaning times up to 1 s. Position 0.25 gives b = -0.5 and
    // exp(-0.5 * 6.215), about 0.045; position 0.75 gives the same amount negated.
    const double b = 2 * (position - 0.5);
    // Zero needs its own case, as the curve itself would end at 0.2 % instead of off.
    auto e = [](double d) { return d == 0 ? 0.0 : std::exp((d - 1) * kCurve); };
    if (b < 0)
        return e(b + 1);
    return -e(b);
}

double percentOrTimeToPosition(double value)
{
    // Zero has no logarithm. Both position 0 and the centre map to zero, and the centre is the one
    // returned.
    if (value == 0)
        return 0.5;
    // Undoes the curve: 0.0447 gives d = 0.5, so position 0.25, or 0.75 for -0.0447.
    const double d = std::log(std::fabs(value)) / kCurve + 1;
    return value > 0 ? d / 2 : d / 2 + 0.5;
}

std::string balanceText(double v)
{
    if (v == 0)
        return " >0< ";
    if (v > 0)
        return format(" %d> ", nearest(v * 100));
    return format(" <%d ", nearest(-v * 100));
}

double balanceFromPosition(double position)
{
    return 2 * (position - 0.5);
}

double balanceToPosition(double value)
{
    return value * 0.5 + 0.5;
}

std::string integerText(double displayValue)
{
    return fixed(displayValue, 0);
}

std::string threeDecimalsText(double displayValue)
{
    return fixed(displayValue, 3);
}

std::string millisecondsText(double displayValue)
{
    return fixed(displayValue, 1) + " ms";
}

// Zero and above is a percentage, below zero a time: 0.25 gives "25.0%", -0.25 gives "0.25s" and
// -0.05 gives "50ms". editPercentOrTimeValue reads these units back.
std::string editPercentOrTimeText(double v)
{
    if (v >= 1)
        return format("%d%%", nearest(v * 100));
    if (v >= 0)
        return fixed(v * 100, 1) + "%";
    if (-v >= 0.1)
        return fixed(-v, 2) + "s";
    return format("%dms", nearest(-v * 1000));
}

double editPercentOrTimeValue(std::string_view text)
{
    const double number = parseDouble(trimmed(text));
    double value;
    // "ms" has to be tested before "s", since it ends in "s" too. "50ms" gives -0.05, and a number
    // without a unit is a percentage, so "25" gives 0.25.
    if (endsWith(text, "ms"))
        value = -number / 1000;
    else if (endsWith(text, "s"))
        value = -number;
    else
        value = number / 100;
    // The limit sits just under 0.001 so that 1 ms survives while smaller amounts become off.
    return std::fabs(value) < 0.000999 ? 0 : value;
}

std::string spacedPercentOrTimeText(double v, bool percent)
{
    if (percent) {
        if (v >= 1)
            return format("%d %%", static_cast<int>(std::floor(v * 100 + 0.5)));
        return fixed(v * 100, 1) + " %";
    }
    if (v >= 1)
        return fixed(v, 2) + " s";
    if (v > 0.1)
        return format("%d ms", nearest(v * 1000));
    return fixed(v * 1000, 1) + " ms";
}

double spacedPercentOrTimeValue(std::string_view text, bool percent)
{
    const double number = parseDouble(trimmed(text));
    double value = number;
    // The flag decides, not a percent sign in the text. For times, "250 ms" gives 0.25 and a bare
    // "2" means 2 seconds.
    if (percent)
        value = number / 100;
    else if (text.find("ms") != std::string_view::npos)
        value = number / 1000;
    return std::fabs(value) < 0.001 ? 0 : value;
}

std::string spacedPercentOrTimeOffText(double stored, double v, bool percent)
{
    return stored == 1.0 ? "Off" : spacedPercentOrTimeText(v, percent);
}

double spacedPercentOrTimeOffValue(std::string_view text, bool percent)
{
    const std::string_view t = trimmed(text);
    // Empty text, a leading minus or a leading letter O yields 1.0, the stored value that
    // spacedPercentOrTimeOffText prints as "Off".
    if (t.empty() || t.front() == '-' || t.front() == 'O' || t.front() == 'o')
        return 1.0;
    return spacedPercentOrTimeValue(text, percent);
}

std::string octavePitchText(double v, bool fine)
{
    const char sign = v < -0.0008 ? '-' : ' ';
    const double m = std::fabs(v);
    // The value is in octaves, printed as octaves:semitones.fraction, so 1.3 gives " 1:03.6", or "
    // 1:03.60" when fine. The small additions absorb rounding: 0.9995 counts as one whole octave,
    // and its slightly negative rest of -0.006 semitones is lifted to 0 by the 0.01 below. Keep
    // 0.0008 * 12 under that 0.01.
    const int whole = static_cast<int>(m + 0.0008);
    const double fraction = m - whole;
    const int semitones = static_cast<int>(fraction * 12 + 0.01);
    if (fine) {
        const int hundredths = static_cast<int>((fraction * 12 - semitones) * 100 + 0.5);
        return format("%c%d:%.2d.%.2d", sign, whole, semitones, hundredths);
    }
    const int tenths = static_cast<int>((fraction * 12 - semitones) * 10 + 0.1);
    return format("%c%d:%.2d.%.1d", sign, whole, semitones, tenths);
}

double octavePitchValue(std::string_view text, bool fine)
{
    std::string_view t = trimmed(text);
    bool negative = false;
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    // Reads the leading digits and removes them from t, leaving the separator in front for the
    // next check.
    auto readInt = [&t]() {
        size_t n = 0;
        while (n < t.size() && t[n] >= '0' && t[n] <= '9')
            ++n;
        const int value = parseInt(t.substr(0, n));
        t.remove_prefix(n);
        return value;
    };
    double value = readInt();
    if (!t.empty() && t.front() == ':') {
        t.remove_prefix(1);
        value += readInt() / 12.0;
        if (!t.empty() && t.front() == '.') {
            t.remove_prefix(1);
            // The digits are a count of tenths or hundredths of a semitone, not a decimal
            // fraction: "1:06.5" adds 5/120, but 5/1200 when fine, where half a semitone is ".50".
            value += readInt() / (fine ? 1200.0 : 120.0);
        }
    }
    // The sign applies to the whole sum, so "-1:06.0" is -1.5 and not -0.5.
    return negative ? -value : value;
}

std::string integerFloorText(double displayValue, double lowerLimit)
{
    // Values at or below the limit print a dash. floor keeps the rounding right for negative
    // values, which nearest would not.
    if (displayValue > lowerLimit)
        return format("%d", static_cast<int>(std::floor(displayValue + 0.5)));
    return "-";
}

std::string megabytesText(double stored, double displayValue)
{
    if (stored == 0)
        return " - ";
    // The cast drops the fraction, so 63.9 prints "63 MB".
    return format("%d MB", static_cast<int>(displayValue));
}

std::string balanceEditText(double v, int viewWidth, int viewHeight)
{
    // A view counts as wide when its height is below half its width, such as 60 by 18. The centre
    // here is 0.5 rather than 0, so 0.35 prints "<30".
    if (viewHeight < viewWidth / 2) {
        if (v < 0.5)
            return format("<%d", nearest((0.5 - v) * 200));
        if (v > 0.5)
            return format("%d>", nearest((v - 0.5) * 200));
        return ">0<";
    }
    if (v < 0.5)
        return "<";
    if (v > 0.5)
        return ">";
    return "-";
}

}  // namespace valueformats
