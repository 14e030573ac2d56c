// Floats in texts that read back to the same float: written with the fewest
// digits that do (0.375 stays "0.375", 0.1f is "0.1"), read straight into a
// float. Never dependent on the C locale.
#pragma once

#include "TextStream.h"

#include <charconv>
#include <string_view>

inline void writeFloat(TextStream& out, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.write(buffer, size_t(result.ptr - buffer));
}

// A decimal number at the start of text (optional "-", digits, fraction,
// exponent); 0 when there is none.
inline float parseFloatToken(std::string_view text)
{
    float value = 0.0f;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return result.ec == std::errc() ? value : 0.0f;
}
