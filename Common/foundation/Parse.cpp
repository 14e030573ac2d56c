#include "foundation/Parse.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <system_error>

#include "foundation/StringUtil.h"

namespace {

// Digits from pos on, saturating at limit; pos moves past every digit.
int64_t readDigits(std::string_view text, size_t& pos, int64_t limit)
{
    int64_t value = 0;
    while (pos < text.size() && isAsciiDigit(text[pos]))
    {
        value = value * 10 + (text[pos] - '0');
        if (value > limit)
            value = limit;
        ++pos;
    }
    return value;
}

}  // namespace

int parseInt(std::string_view text)
{
    size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        pos = 1;
    const int64_t magnitude = readDigits(text, pos, int64_t(INT_MAX) + 1);
    if (negative)
        return static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

namespace {

// Length of the number at the start of text as the texts write it: optional
// "-", digits, optional "." fraction, optional exponent with its own sign.
// 0 when the text does not start with a digit (after the "-").
size_t numberLength(std::string_view text)
{
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (pos >= text.size() || !isAsciiDigit(text[pos]))
        return 0;
    while (pos < text.size() && isAsciiDigit(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '.')
    {
        ++pos;
        while (pos < text.size() && isAsciiDigit(text[pos]))
            ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
    {
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && isAsciiDigit(text[exponent]))
        {
            pos = exponent;
            while (pos < text.size() && isAsciiDigit(text[pos]))
                ++pos;
        }
    }
    return pos;
}

// Parsed straight to T, so that a float written in its shortest form reads
// back bit for bit (no detour through double).
template <typename T>
T parseNumber(std::string_view text)
{
    const size_t length = numberLength(text);
    if (length == 0)
        return T(0);
    T value = T(0);
    const char* first = text.data();
    const auto [end, error] = std::from_chars(first, first + length, value, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range)
    {
        // Too large saturates to infinity, too small underflows to zero.
        const bool negative = text[0] == '-';
        const size_t e = text.find_first_of("eE");
        const bool tiny = e < length && e + 1 < length && text[e + 1] == '-';
        if (tiny)
            return negative ? -T(0) : T(0);
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return value;
}

}  // namespace

double parseDouble(std::string_view text)
{
    return parseNumber<double>(text);
}

float parseFloat(std::string_view text)
{
    return parseNumber<float>(text);
}

Version parseVersionNumber(std::string_view text)
{
    static constexpr int64_t kLimits[4] = {65535, 255, 255, 65535};
    int64_t parts[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (int part = 0; part < 4; ++part)
    {
        parts[part] = readDigits(text, pos, kLimits[part]);
        // The rest of the part up to the next "." is ignored.
        while (pos < text.size() && text[pos] != '.')
            ++pos;
        if (pos >= text.size())
            break;
        ++pos;   // the "."; after the fourth part a "." ends the text
    }
    Version v;
    v.major = static_cast<uint16_t>(parts[0]);
    v.minor = static_cast<uint8_t>(parts[1]);
    v.patch = static_cast<uint8_t>(parts[2]);
    v.build = static_cast<uint16_t>(parts[3]);
    return v;
}

int compareVersions(std::string_view a, std::string_view b)
{
    struct Cursor
    {
        std::string_view text;
        size_t pos = 0;
        bool ended = false;

        explicit Cursor(std::string_view t) : text(t)
        {
            while (pos < text.size() && !isAsciiDigit(text[pos]))
                ++pos;
            ended = pos >= text.size();
        }

        int64_t number()
        {
            if (ended)
                return 0;
            return readDigits(text, pos, INT_MAX);
        }

        void advance()
        {
            if (ended)
                return;
            if (pos < text.size() && text[pos] == '.')
                ++pos;
            else
                ended = true;
            if (pos >= text.size())
                ended = true;
        }
    };

    Cursor ca(a);
    Cursor cb(b);
    for (int step = 0; step < 4 && !(ca.ended && cb.ended); ++step)
    {
        const int64_t na = ca.number();
        const int64_t nb = cb.number();
        if (na != nb)
        {
            const int64_t diff = na - nb;
            return diff > INT_MAX ? INT_MAX : diff < -INT_MAX ? -INT_MAX : static_cast<int>(diff);
        }
        ca.advance();
        cb.advance();
    }
    return 0;
}
