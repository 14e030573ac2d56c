// The two ways the engines turn a float into an integer: a stepped control's
// value to the step it selects, and the designs' fixed-point truncation.
#pragma once

#include <cmath>
#include <cstdint>

// A stepped control's value as the step it selects (rounded to nearest).
inline int32_t wholeNumber(float v)
{
    return int32_t(std::lround(v));
}

// Conversion toward zero, as the designs' fixed-point arithmetic does it.
inline int32_t truncateToInt(float x)
{
    return static_cast<int32_t>(x);
}
