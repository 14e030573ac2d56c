/*
 * Brings numbers into a range and logs those that had to change. The read functions parse a text
 * and hand the value to the checked functions, which clamp it, compare the result with what was
 * read and report a difference together with the original text. Floats and doubles share templates
 * that treat NaN apart; integers have no such case and take no fallback.
 */
#include "foundation/CheckedNumber.h"

#include <cmath>
#include <limits>
#include <string>

#include "foundation/Log.h"
#include "foundation/Parse.h"

namespace {

template <typename T>
T keptReal(T value, T low, T high, T fallback)
{
    // NaN has to be caught first: it compares false with both bounds and would otherwise be
    // returned unchanged. The fallback is not itself held to the range, so the caller must pass
    // one that fits.
    if (std::isnan(value))
        return fallback;
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

// Same bits: a kept -0 for a read 0 (or the reverse) is a change too, so
// that what is written afterwards is what the log line says.
template <typename T>
bool sameReal(T a, T b)
{
    // NaN equals nothing, itself included, so a NaN that was read is always reported.
    return a == b && std::signbit(a) == std::signbit(b);
}

// A text that holds something but no number ("nan", "inf", a word) reads as
// NaN, so that it gets the key's default rather than 0.
bool holdsNoNumber(std::string_view text)
{
    if (text.empty())
        return false;
    // Only a digit, after an optional minus, counts as the start of a number: "-5" passes, while
    // "-", "+5" and ".5" do not.
    const size_t digit = text[0] == '-' ? 1 : 0;
    return digit >= text.size() || text[digit] < '0' || text[digit] > '9';
}

std::string originText(const NumberOrigin& origin)
{
    std::string text(origin.source.empty() ? std::string_view("input") : origin.source);
    if (origin.line > 0)
        text += " line " + std::to_string(origin.line);
    return text;
}

}  // namespace

void reportOutOfRange(const NumberOrigin& origin, std::string_view written, double low, double high, double kept)
{
    // The key and the written text are views that need not end in a zero, so their lengths are
    // passed along.
    logError("%s: %.*s %.*s is out of range (%.9g to %.9g); %.9g used\n", originText(origin).c_str(),
             int(origin.key.size()), origin.key.data(), int(written.size()), written.data(), low, high, kept);
}

float keptWithin(float value, float low, float high, float fallback)
{
    return keptReal(value, low, high, fallback);
}

double keptWithin(double value, double low, double high, double fallback)
{
    return keptReal(value, low, high, fallback);
}

int keptWithin(int64_t value, int low, int high)
{
    // Compared in 64 bits before narrowing: with a high of 127, 4294967297 gives 127, where a
    // plain cast first would make it 1.
    return value < low ? low : value > high ? high : static_cast<int>(value);
}

namespace {

template <typename T>
T checkedReal(T value, std::string_view written, T low, T high, T fallback, const NumberOrigin& origin)
{
    const T kept = keptReal(value, low, high, fallback);
    if (!sameReal(kept, value))
        reportOutOfRange(origin, written, low, high, kept);
    return kept;
}

}  // namespace

float checkedFloat(float value, std::string_view written, float low, float high, float fallback,
                   const NumberOrigin& origin)
{
    return checkedReal(value, written, low, high, fallback, origin);
}

double checkedDouble(double value, std::string_view written, double low, double high, double fallback,
                     const NumberOrigin& origin)
{
    return checkedReal(value, written, low, high, fallback, origin);
}

int checkedInt(int64_t value, std::string_view written, int low, int high, const NumberOrigin& origin)
{
    const int kept = keptWithin(value, low, high);
    if (kept != value)
        reportOutOfRange(origin, written, low, high, kept);
    return kept;
}

float readFloatWithin(std::string_view text, float low, float high, float fallback, const NumberOrigin& origin)
{
    // The NaN carries "no number here" through the check, which then picks the fallback and logs
    // the text as written.
    const float value = holdsNoNumber(text) ? std::numeric_limits<float>::quiet_NaN() : parseFloat(text);
    return checkedFloat(value, text, low, high, fallback, origin);
}

double readDoubleWithin(std::string_view text, double low, double high, double fallback,
                        const NumberOrigin& origin)
{
    const double value = holdsNoNumber(text) ? std::numeric_limits<double>::quiet_NaN() : parseDouble(text);
    return checkedDouble(value, text, low, high, fallback, origin);
}

int readIntWithin(std::string_view text, int low, int high, const NumberOrigin& origin)
{
    // A text without a number reads as 0 and is then clamped like any other value: with a low of 1
    // it becomes 1 and is logged.
    return checkedInt(parseInt(text), text, low, high, origin);
}
