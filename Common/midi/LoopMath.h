// Number helpers of the loop operations.
#pragma once

#include <cstdint>

namespace midi {

// Truncation toward zero to a 32-bit integer, as the loop edits count grid
// steps; values beyond the range saturate instead of overflowing, and NaN
// gives 0, so times from hostile files cannot cause undefined behaviour.
inline int32_t truncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace midi
