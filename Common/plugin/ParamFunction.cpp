/*
 * Converts parameter values between the normalized range, engine units and the text a user sees or
 * types. Typed text goes through a number reader, parseUserNumber or parseInt, then usually
 * through fromDisplay, which yields the engine value; formatting starts from the engine value and
 * writes through FixedText into the caller's buffer. The base class passes numbers through
 * unchanged, and derived classes replace the steps that differ, so an inherited method can reach
 * an overridden one by virtual call. The conversions are const and keep nothing between calls. A
 * change to one direction of a pair, such as toValue, needs the matching change in its inverse.
 */
#include "plugin/ParamFunction.h"

#include "plugin/FixedText.h"
#include "foundation/Parse.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Accepts ASCII digits alone and takes any char value, whereas std::isdigit is undefined for
// negative chars.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t skipBlanks(std::string_view text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// Numbers typed by users: anything below a thousandth is taken as nothing.
float dropTiny(float value)
{
    // The limit applies after unit conversion, to seconds or fractions: 0.5 ms (0.0005 s) and 0.05
    // % (0.0005) both become 0. The sign plays no part.
    return std::fabs(value) < 0.001f ? 0.0f : value;
}

}  // namespace

double parseUserNumber(std::string_view text)
{
    // The text is scanned by hand first, so that from_chars later sees exactly one plain number.
    // Words it would accept itself, such as "inf" or "nan", end up as 0 here for lack of a digit.
    size_t pos = skipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The sign stays outside the number, because from_chars rejects a leading '+'; a minus is
    // applied at the end.
    const size_t start = pos;
    bool digits = false;
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
        digits = true;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
            digits = true;
        }
    }
    // An empty text, a lone sign or a lone "." ends here.
    if (!digits)
        return 0.0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // An exponent counts when at least one digit follows it. In "2em" the 'e' belongs to the
        // trailing text, pos stays in front of it and the result is 2.
        if (exponent < text.size() && isDigit(text[exponent])) {
            pos = exponent;
            while (pos < text.size() && isDigit(text[pos]))
                ++pos;
        }
    }
    double value = 0.0;
    const std::string_view number = text.substr(start, pos - start);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // On a range error from_chars leaves value untouched, so the result has to be chosen here:
    // "1e-999" gives 0 and "1e999" gives HUGE_VAL.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to 0, too large saturates.
        const size_t exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                          number[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// --- ParamFunction ----------------------------------------------------------------

ParamFunction::~ParamFunction() = default;

float ParamFunction::toValue(float normalized) const
{
    return normalized;
}

float ParamFunction::toNormalized(float value) const
{
    return value;
}

float ParamFunction::toDisplay(float value) const
{
    return value;
}

float ParamFunction::fromDisplay(float number) const
{
    return number;
}

float ParamFunction::parseText(std::string_view text) const
{
    // Calls the virtual fromDisplay, so a class with its own display unit can override that alone
    // and keep this parser.
    return fromDisplay(float(parseUserNumber(text)));
}

char* ParamFunction::formatText(std::span<char> buffer, float value) const
{
    return FixedText(buffer).fixed(toDisplay(value), 2).data();
}

float ParamFunction::stepSize() const
{
    return 0.1f;
}

// --- OnOffPFunc ----------------------------------------------------------------------

float OnOffPFunc::parseText(std::string_view text) const
{
    // The first two characters decide, in either case; what follows them is ignored.
    const bool on = text.size() >= 2 && (text[0] == 'o' || text[0] == 'O') && (text[1] == 'n' || text[1] == 'N');
    return on ? 1.0f : 0.0f;
}

char* OnOffPFunc::formatText(std::span<char> buffer, float value) const
{
    // The FixedText object is temporary, but the text lies in the caller's buffer, so the returned
    // pointer outlives it.
    return (FixedText(buffer) << (value != 0.0f ? "On" : "Off")).data();
}

// --- dBPFunc ---------------------------------------------------------------------------

dBPFunc::dBPFunc(float minimumDb, float maximumDb, bool showUnit)
    : minimumDb(minimumDb), rangeDb(maximumDb - minimumDb), showUnit(showUnit)
{
    // One fine step is about 20 dB of the range, half a step for ranges under 20 dB.
    float c = float(int(rangeDb / 20.0f));
    if (c == 0.0f)
        c = 0.5f;
    // A range of 96 dB gives c = 4 and a step of 4/96, so one step moves 4 dB; a range of 12 dB
    // gives c = 0.5, half a dB. An empty range gets step 0 instead of a division by zero.
    step = rangeDb != 0.0f ? c / rangeDb : 0.0f;
}

float dBPFunc::toValue(float normalized) const
{
    if (normalized == 0.0f && !zeroIsLevel)
        return 0.0f;   // the bottom of the range is silence
    // With a minimum of -60 dB and a range of 72 dB, normalized 0.5 is -24 dB, a gain of about
    // 0.063.
    return std::pow(10.0f, (normalized * rangeDb + minimumDb) / 20.0f);
}

float dBPFunc::toNormalized(float gain) const
{
    // Silence has no logarithm, so it maps to the bottom of the range. A positive gain below the
    // minimum is not clamped and comes out negative.
    if (gain <= 0.0f)
        return 0.0f;
    return (20.0f * std::log10(gain) - minimumDb) / rangeDb;
}

float dBPFunc::toDisplay(float gain) const
{
    return toNormalized(gain) * rangeDb + minimumDb;
}

float dBPFunc::fromDisplay(float dB) const
{
    // Going through toValue keeps its rule for the bottom: typing exactly the minimum gives gain 0
    // unless zeroIsLevel is set.
    return toValue((dB - minimumDb) / rangeDb);
}

float dBPFunc::parseText(std::string_view text) const
{
    return fromDisplay(float(parseUserNumber(text)));
}

char* dBPFunc::formatText(std::span<char> buffer, float gain) const
{
    FixedText out(buffer);
    // Gains at or below the minimum read "Off", unless zeroIsLevel is set without hideZeroLevel.
    if (toNormalized(gain) > 0.0f || (zeroIsLevel && !hideZeroLevel)) {
        out.fixed(toDisplay(gain), 1);
        if (showUnit)
            out << " dB";
    } else {
        out << "Off";
    }
    return out.data();
}

// --- TimePFunc --------------------------------------------------------------------------

TimePFunc::TimePFunc(float scale, float offset, bool millisecondsByDefault)
    : scale(scale), offset(offset), millisecondsByDefault(millisecondsByDefault)
{
}

float TimePFunc::toValue(float normalized) const
{
    return (normalized - offset) * scale;
}

float TimePFunc::toNormalized(float seconds) const
{
    return seconds / scale + offset;
}

float TimePFunc::parseText(std::string_view text) const
{
    float number = float(parseUserNumber(text));
    // "ms" is tested before 's' because it contains that letter; the other order would take "10ms"
    // for ten seconds.
    if (text.find("ms") != std::string_view::npos) {
        number /= 1000.0f;
    } else if (text.find('s') == std::string_view::npos) {
        // A bare number: seconds when they fit the range, else milliseconds.
        const float asSeconds = toNormalized(number);
        // toNormalized is virtual, so the fit is judged on the derived class's curve. In a
        // LogTimePFunc with a 10 s maximum, "5" lands near 0.9 and stays seconds, while "50" lands
        // above 1 and becomes 0.05 s.
        if (millisecondsByDefault || asSeconds > 1.0f || asSeconds < 0.0f)
            number /= 1000.0f;
    }
    return fromDisplay(dropTiny(number));
}

char* TimePFunc::formatText(std::span<char> buffer, float seconds) const
{
    // The borders are compared as floats: 0.9995 s shows as "1.00 s", 0.1 s as "100.0 ms".
    FixedText out(buffer);
    const float ms = seconds * 1000.0f;
    // From here on two decimals round to at least 1.00; in the branch below, 0.9996 s would read
    // "1000 ms".
    if (seconds >= 0.9995f)
        out.fixed(seconds, 2) << " s";
    else if (seconds > 0.1f)
        out.integer(int(ms + 0.5f)) << " ms";
    else if (seconds > 0.001f)
        out.fixed(ms, 1) << " ms";
    else if (seconds > 0.0001f)
        out.fixed(ms, 2) << " ms";
    else
        out.fixed(ms, 3) << " ms";
    return out.data();
}

// --- LogTimePFunc -----------------------------------------------------------------------

LogTimePFunc::LogTimePFunc(float maximumSeconds, bool zeroAllowed, bool millisecondsByDefault)
    : TimePFunc(1.0f, 0.0f, millisecondsByDefault), maximumSeconds(maximumSeconds), zeroAllowed(zeroAllowed)
{
}

float LogTimePFunc::toValue(float normalized) const
{
    if (normalized == 0.0f && zeroAllowed)
        return 0.0f;
    // Normalized 1 gives the maximum, and 0.5 with a 10 s maximum gives about 0.32 s. At 0 without
    // zeroAllowed the result is about a thousandth of the maximum.
    return maximumSeconds * std::exp(kDecades * (normalized - 1.0f));
}

float LogTimePFunc::toNormalized(float seconds) const
{
    // Keeps zero and negative times out of the logarithm. Times under a thousandth of the maximum
    // come out slightly negative, which TimePFunc::parseText takes as not fitting as seconds.
    if (seconds <= 0.0f)
        return 0.0f;
    return std::log(seconds / maximumSeconds) / kDecades + 1.0f;
}

// --- ReleaseTimePFunc --------------------------------------------------------------------

float ReleaseTimePFunc::toValue(float normalized) const
{
    // The exact top is the "no release" setting, while values just under it give nearly the
    // longest release. toNormalized has to map 0 s back to 1 for this to round-trip.
    if (normalized == 1.0f)
        return 0.0f;
    if (normalized == 0.0f && zeroAllowed)
        return kFloorSeconds;
    return maximumSeconds * std::exp(kDecades * (normalized - 1.0f)) + kFloorSeconds;
}

float ReleaseTimePFunc::toNormalized(float seconds) const
{
    if (seconds == 0.0f)
        return 1.0f;
    // The floor is removed before the logarithm to undo toValue; a time at or under the floor
    // belongs at the bottom.
    const float above = seconds - kFloorSeconds;
    if (above <= 0.0f)
        return 0.0f;
    return std::max(0.0f, std::log(above / maximumSeconds) / kDecades + 1.0f);
}

float ReleaseTimePFunc::fromDisplay(float seconds) const
{
    // A typed 0 means the shortest release. Passing it on unchanged would select "no release", the
    // meaning of an engine value of 0.
    return seconds > 0.0f ? seconds : kFloorSeconds;
}

// --- PercentPFunc -------------------------------------------------------------------------

float PercentPFunc::parseText(std::string_view text) const
{
    return fromDisplay(dropTiny(float(parseUserNumber(text)) * 0.01f));
}

char* PercentPFunc::formatText(std::span<char> buffer, float value) const
{
    FixedText out(buffer);
    const float percent = value * 100.0f;
    // From 100 % upwards whole numbers are shown, below that one decimal: 1.5 reads "150%", 0.5
    // reads "50.0%".
    if (value >= 1.0f)
        out.integer((long long)std::floor(percent + 0.5f)) << '%';
    else
        out.fixed(percent, 1) << '%';
    return out.data();
}

// --- PanPFunc ------------------------------------------------------------------------------

float PanPFunc::parseText(std::string_view text) const
{
    size_t pos = skipBlanks(text, 0);
    // A leading '>' occurs in the centre text ">0<", so it means the middle; right positions carry
    // their '>' after the number.
    if (pos < text.size() && text[pos] == '>')
        return fromDisplay(0.0f);
    // "<50" becomes -50, which fromDisplay turns into 0.25.
    if (pos < text.size() && text[pos] == '<')
        return fromDisplay(-float(parseInt(text.substr(pos + 1))));
    return fromDisplay(float(parseInt(text.substr(pos))));
}

char* PanPFunc::formatText(std::span<char> buffer, float value) const
{
    FixedText out(buffer);
    // Displayed positions within 0.05 of the middle read as centre, which absorbs float error
    // around 0.5.
    const float d = toDisplay(value);
    if (d < -0.05f) {
        out << '<';
        out.integer(int(0.5f - d));
    } else if (d > 0.05f) {
        out.integer(int(d + 0.5f)) << '>';
    } else {
        out << ">0<";
    }
    return out.data();
}

// --- PitchPFunc ----------------------------------------------------------------------------

PitchPFunc::PitchPFunc(int octaveRange, int semitoneRange, int fine, float step)
    : octaveRange(octaveRange), semitoneRange(semitoneRange), fine(fine), step(step)
{
}

float PitchPFunc::span() const
{
    // Virtual, and used by the four conversions below, so an override shifts them together. No
    // octaves and 3 semitones give 0.5, a reach of 3 semitones either way.
    return 2.0f * (float(semitoneRange) / 12.0f + float(octaveRange));
}

float PitchPFunc::toValue(float normalized) const
{
    return std::exp2(span() * (normalized - 0.5f));
}

float PitchPFunc::toNormalized(float ratio) const
{
    // A ratio of 0 or less has no logarithm and goes to the bottom of the span.
    if (ratio <= 0.0f)
        return 0.0f;
    return std::log2(ratio) / span() + 0.5f;
}

float PitchPFunc::toDisplay(float ratio) const
{
    return span() * (toNormalized(ratio) - 0.5f);
}

float PitchPFunc::fromDisplay(float octaves) const
{
    return toValue(octaves / span() + 0.5f);
}

float PitchPFunc::parseText(std::string_view text) const
{
    size_t pos = skipBlanks(text, 0);
    // The sign is taken off first and applied to the finished sum. In "-0:05.5" the octave number
    // is 0 and could not carry the minus to the semitones.
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative)
        ++pos;
    const std::string_view rest = text.substr(pos);
    const float smallPart = fine ? 1200.0f : 120.0f;   // hundredths or tenths of a semitone, in octaves
    float octaves = 0.0f;
    const size_t colon = rest.find(':');
    if (colon != std::string_view::npos) {
        octaves = float(parseInt(rest));
        const std::string_view semis = rest.substr(colon + 1);
        // Without fine, "-1:06.5" adds up to 1 + 6/12 + 5/120 = 1.5417 octaves and is negated at
        // the end.
        octaves += float(parseInt(semis)) / 12.0f;
        const size_t dot = semis.find('.');
        if (dot != std::string_view::npos)
            octaves += float(parseInt(semis.substr(dot + 1))) / smallPart;
    } else if (octaveRange == 0) {
        // Without octaves the text shows semitones: read it the way it is shown.
        octaves = float(parseInt(rest)) / 12.0f;
        const size_t dot = rest.find('.');
        if (dot != std::string_view::npos)
            octaves += float(parseInt(rest.substr(dot + 1))) / smallPart;
    } else {
        octaves = float(parseInt(rest));
    }
    return fromDisplay(negative ? -octaves : octaves);
}

char* PitchPFunc::formatText(std::span<char> buffer, float ratio) const
{
    FixedText out(buffer);
    const float o = toDisplay(ratio);
    // The small margin keeps rounding error around ratio 1 from showing a minus. The blank in its
    // place keeps the width, and parseText skips it.
    const char sign = o < -0.0008f ? '-' : ' ';
    float a = std::fabs(o);
    int whole = 0;
    if (octaveRange != 0) {
        // The margin lifts 0.9999 octaves to a whole octave; plain truncation would start the text
        // with "0:". The remainder may then be slightly negative, and the margins below still cut
        // it to 0.
        whole = int(a + 0.0008f);
        a -= float(whole);
    }
    a *= 12.0f;
    const int semitones = int(a + 0.01f);
    const float rest = a - float(semitones);
    const int small = fine ? int(rest * 100.0f + 0.5f) : int(rest * 10.0f + 0.1f);
    const int smallDigits = fine ? 2 : 1;
    out << sign;
    if (octaveRange != 0) {
        out.integer(whole) << ':';
        out.integer(semitones, 2) << '.';
    } else {
        out.integer(semitones) << '.';
    }
    out.integer(small, smallDigits);
    return out.data();
}

// --- XFadePFunc ------------------------------------------------------------------------------

float XFadePFunc::toValue(float normalized) const
{
    // b runs from -1 to 1 across the knob; adding 1 in the left half makes both halves run from 0
    // to 1. Normalized 0.25 gives b = 0.5 and a level of about 0.045, while 0.75 gives the same
    // size as a time, -0.045.
    float b = (normalized - 0.5f) * 2.0f;
    float sign = -1.0f;   // the right half: a time
    if (b < 0.0f) {
        b += 1.0f;
        sign = 1.0f;      // the left half: a level
    }
    // The curve itself would end at 1/500 here, so the left end of either half is set to 0
    // explicitly.
    if (b == 0.0f)
        return 0.0f;
    return sign * std::exp((b - 1.0f) * kDecades);
}

float XFadePFunc::toNormalized(float value) const
{
    const float c = value == 0.0f ? 0.0f : std::log(std::fabs(value)) / kDecades + 1.0f;
    // The sign picks the half. Zero belongs to both halves and comes back as 0.5.
    return value > 0.0f ? c * 0.5f : c * 0.5f + 0.5f;
}

float XFadePFunc::parseText(std::string_view text) const
{
    const float n = float(parseUserNumber(text));
    float value = 0.0f;
    if (text.find('%') != std::string_view::npos) {
        value = n / 100.0f;
    } else {
        float seconds = n / 1000.0f;   // a bare number is milliseconds
        // The 's' test needs the "ms" test beside it, since "10ms" contains both.
        if (text.find("ms") == std::string_view::npos && text.find('s') != std::string_view::npos)
            seconds = n;
        // Times are stored negated, so "10ms" becomes -0.01 and cannot be confused with a level.
        value = -seconds;
    }
    return fromDisplay(dropTiny(value));
}

char* XFadePFunc::formatText(std::span<char> buffer, float value) const
{
    FixedText out(buffer);
    out << ' ';
    if (value == 0.0f) {
        out << "Off";
    } else if (value > 0.0f) {
        const float percent = value * 100.0f;
        if (percent >= 1.0f)
            out.integer((long long)std::floor(percent + 0.5f));
        else if (percent >= 0.1f)
            out.fixed(percent, 1);
        else
            out.fixed(percent, 2);
        out << '%';
    } else {
        const float seconds = -value;
        out << '+';
        if (seconds >= 0.9995f)
            out.fixed(seconds, 2) << " s";
        else if (seconds >= 0.1f)
            out.integer((long long)std::floor(seconds * 1000.0f + 0.5f)) << " ms";
        else
            out.fixed(seconds * 1000.0f, 1) << " ms";
    }
    out << ' ';
    return out.data();
}

// --- EnvTrigPFunc ----------------------------------------------------------------------------

float EnvTrigPFunc::parseText(std::string_view text) const
{
    // Compares the start of the text without regard to case. It captures text by reference, so it
    // sees the text after the blanks are removed below. The casts matter because tolower is
    // undefined for negative char values.
    auto is = [&](std::string_view word) {
        if (text.size() < word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)word[i]))
                return false;
        return true;
    };
    size_t start = skipBlanks(text, 0);
    text.remove_prefix(start);
    if (is("noteoff"))
        return 1.0f;
    if (is("aftertouch"))
        return 0.5f;
    // Anything unrecognised, an empty text included, counts as note on.
    return 0.0f;
}

char* EnvTrigPFunc::formatText(std::span<char> buffer, float value) const
{
    // The two ends are matched exactly, and every other value reads "Aftertouch".
    const char* name = value == 1.0f ? "NoteOff" : value == 0.0f ? "NoteOn" : "Aftertouch";
    return (FixedText(buffer) << name).data();
}
