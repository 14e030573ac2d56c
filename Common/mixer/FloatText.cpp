/*
 * Turns floats into text and back through to_chars and from_chars. parseFloat first measures the
 * longest prefix it accepts and converts only that, and nextFloat feeds it the reader's next
 * token.
 */
#include "FloatText.h"

#include <charconv>
#include <cmath>

#include "ReaderContext.h"
#include "TextStream.h"

void writeFloat(TextStream& out, float value)
{
    // The shortest form of a float stays near 15 characters, so 32 always suffice and the error
    // code needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

float parseFloat(std::string_view text)
{
    size_t pos = 0;
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (pos >= text.size() || !isDigit(text[pos]))
        return 0.0f;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '.')
    {
        ++pos;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E'))
    {
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        // An exponent counts only with a digit behind it: "2e+" reads as 2.
        if (exponent < text.size() && isDigit(text[exponent]))
        {
            pos = exponent;
            while (pos < text.size() && isDigit(text[pos]))
                ++pos;
        }
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + pos, value, std::chars_format::general);
    (void)end;
    // from_chars leaves value untouched here, so the exponent's sign decides: "1e-60" gives 0,
    // "-1e60" gives -HUGE_VALF.
    if (error == std::errc::result_out_of_range)
    {
        const size_t e = text.find_first_of("eE");
        // An e at or past pos was not parsed; npos fails the same test.
        const bool tiny = e < pos && e + 1 < pos && text[e + 1] == '-';
        const bool negative = text[0] == '-';
        if (tiny)
            return negative ? -0.0f : 0.0f;
        return negative ? -HUGE_VALF : HUGE_VALF;
    }
    return value;
}

float nextFloat(ReaderContext& ctx)
{
    return parseFloat(ctx.nextText());
}
