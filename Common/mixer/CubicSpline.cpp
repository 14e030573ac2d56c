/*
 * Solves for the slope at each point of an evenly spaced curve, then evaluates the cubic between
 * two neighbours from their values and slopes. The end clamps and slopes must be set before
 * buildCubicSpline, which works them into the coefficients that valueAt reads.
 */
#include "mixer/CubicSpline.h"

#include <cmath>

bool buildCubicSpline(CubicSpline& spline, int count, const float* values, float x0, float step)
{
    if (count < 2 || values == nullptr || step == 0.0f)
        return false;
    if (count != spline.count || static_cast<int>(spline.coefficients.size()) != count)
        spline.coefficients.assign(static_cast<size_t>(count), {});
    spline.count = count;
    spline.x0 = x0;
    spline.step = step;

    auto& c = spline.coefficients;
    const int n = count - 1;
    for (int i = 0; i <= n; ++i)
    {
        c[i].y = values[i];
        c[i].diff = i < n ? values[i + 1] - values[i] : 0.0f;
    }
    // With natural ends and values 0, 1, 0 the right sides are 3, 0, -3 and the solved slopes 1.5,
    // 0, -1.5; valueAt then gives 0.6875 halfway through the first segment.
    auto rhs = [&](int i) {
        const double before = i > 0 ? c[i - 1].diff : 0.0;
        return 3.0 * (before + c[i].diff);
    };

    // Tridiagonal system 2k0 + k1 = r0; k(i-1) + 4k(i) + k(i+1) = r(i);
    // k(n-1) + 2k(n) = r(n), with clamped ends replaced by their slopes.
    std::vector<double> e(static_cast<size_t>(count));
    std::vector<double> k(static_cast<size_t>(count));
    if (spline.clampStart)
    {
        // Zero here keeps the back substitution from changing the given slope, which is converted
        // from per unit of x to per step.
        e[0] = 0.0;
        k[0] = static_cast<double>(spline.startSlope) * step;
    }
    else
    {
        e[0] = 0.5;
        k[0] = rhs(0) * 0.5;
    }
    for (int i = 1; i < n; ++i)
    {
        e[i] = 1.0 / (4.0 - e[i - 1]);
        k[i] = (rhs(i) - k[i - 1]) * e[i];
    }
    if (spline.clampEnd)
        k[n] = static_cast<double>(spline.endSlope) * step;
    else
        k[n] = (rhs(n) - k[n - 1]) / (2.0 - e[n - 1]);
    for (int i = n - 1; i >= 0; --i)
        k[i] -= e[i] * k[i + 1];
    for (int i = 0; i <= n; ++i)
        c[i].k = static_cast<float>(k[i]);
    return true;
}

float CubicSpline::valueAt(float x) const
{
    if (count < 2)
        return 0.0f;
    const double a = (static_cast<double>(x) - x0) / step;
    const auto& c = coefficients;
    if (a < 0.0)
        return static_cast<float>(c[0].y + c[0].k * a);
    const int n = count - 1;
    const double whole = std::trunc(a);
    // The last point itself (a equal to n) also ends here, so b + 1 below stays inside the
    // coefficients.
    if (whole > count - 2)
        return static_cast<float>(c[n].y + c[n].k * (a - n));
    const int b = static_cast<int>(whole);
    const double t = a - b;
    const double diff = c[b].diff;
    const double u = 1.0 - t;
    return static_cast<float>(c[b].y + t * (diff + u * ((c[b].k - diff) * u - (c[b + 1].k - diff) * t)));
}
