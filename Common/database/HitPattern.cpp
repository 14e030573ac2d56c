/*
 * Turns a bar's hit text into a 64-bit number and back; leading zeros are lost in the number, so
 * patternText needs the same length that patternValue read.
 */
#include "database/HitPattern.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace groovedb {

int patternPositions(int numerator, int denominator)
{
    if (denominator <= 0 || numerator <= 0)
        return 0;
    // 7/8 gives 7 x 32 / 8 = 28 positions; 9/4 would give 72 and is cut to 63.
    const float positions = static_cast<float>(numerator) * 32.0f / static_cast<float>(denominator);
    return std::min(static_cast<int>(positions), kMaxPatternPositions);
}

int64_t patternValue(std::string_view pattern)
{
    const size_t n = std::min(pattern.size(), static_cast<size_t>(kMaxPatternPositions));
    uint64_t value = 0;
    for (size_t k = 0; k < n; ++k)
    {
        // For "1010" n is 4: k = 0 adds 8 and k = 2 adds 2, so the value is 10.
        if (pattern[k] == '1')
            value |= uint64_t {1} << (n - 1 - k);
    }
    return static_cast<int64_t>(value);
}

int patternHitCount(int64_t value)
{
    return std::popcount(static_cast<uint64_t>(value));
}

std::string patternText(int64_t value, int positions)
{
    const int n = std::clamp(positions, 0, kMaxPatternPositions);
    std::string text(static_cast<size_t>(n), '0');
    for (int k = 0; k < n; ++k)
    {
        if ((static_cast<uint64_t>(value) >> (n - 1 - k)) & 1u)
            text[static_cast<size_t>(k)] = '1';
    }
    return text;
}

int64_t readPatternValue(std::string_view text)
{
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over after the digits, as in "12x", makes the whole text unreadable.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return 0;
    return value;
}

}  // namespace groovedb
