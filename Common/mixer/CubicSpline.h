// A cubic spline through equally spaced points (the sampler's velocity curves
// are five-point splines of it).
#pragma once

#include <vector>

struct CubicSpline
{
    // Per point: the value y(i), the difference to the next point
    // diff(i) = y(i+1) - y(i) (0 for the last) and the slope k(i) per step.
    struct Coefficients
    {
        float y = 0.0f;
        float diff = 0.0f;
        float k = 0.0f;
    };

    std::vector<Coefficients> coefficients;
    float x0 = 0.0f;     // position of the first point
    float step = 1.0f;   // spacing of the points
    float startSlope = 0.0f;
    float endSlope = 0.0f;
    int count = 0;
    // A clamped end takes the given slope; an unclamped end is a natural end.
    bool clampStart = false;
    bool clampEnd = false;

    // The curve at x; before the first point and beyond the last segment the
    // end slopes continue in a straight line.
    float valueAt(float x) const;
};

// Builds the spline through count points values[0..count-1] at x0, x0 + step,
// …. Fewer than two points (or a step of 0) build nothing and answer false.
bool buildCubicSpline(CubicSpline& spline, int count, const float* values, float x0, float step);
