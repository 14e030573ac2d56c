/*
 * Finds the segment of an axis that holds x and blends the values around it. Evenly spaced axes
 * get their index by arithmetic in stepIndex(), other axes by bisectAxis(); out-of-range indices
 * are then clamped before they reach an array. The cubic classes work out their coefficients once,
 * at construction, while catmullRomAt() does so per call with the same formulas, so a change to
 * one has to be made in both. Empty tables evaluate to 0.
 */
#include "effects/dsp/InterpolatedTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {

double* copyOf(const double* values, int32_t count)
{
    double* copy = new double[static_cast<size_t>(count)];
    std::copy(values, values + count, copy);
    return copy;
}

// The index of a point on an evenly spaced axis. Positions outside what an
// int32 holds (or NaN) are out of range: kBelow or kAbove.
constexpr int32_t kBelow = std::numeric_limits<int32_t>::min();
constexpr int32_t kAbove = std::numeric_limits<int32_t>::max();

// Rounds down rather than towards zero: a position of −0.3 gives −1, which callers see as below
// the axis, where a plain cast would give segment 0. The range tests come first because casting a
// value that an int32 cannot hold is undefined.
int32_t stepIndex(double position)
{
    if (!(position >= -2147483648.0))
        return kBelow;  // also NaN
    if (position >= 2147483647.0)
        return kAbove;
    return static_cast<int32_t>(std::floor(position));
}

// Falls back to 1 for a single point or two coinciding ones, so that the constructors can take the
// reciprocal.
double uniformSpacing(const double* x, int32_t count, double dx)
{
    if (dx == 0.0 && count >= 2)
        dx = std::fabs(x[1] - x[0]);
    return dx != 0.0 ? dx : 1.0;
}

// Linear interpolation with held ends, the index already found.
double clampedLinear(const double* y, int32_t n, int32_t i, double t)
{
    if (i < 0)
        return y[0];
    if (i >= n - 1)
        return y[n - 1];
    return y[i] + t * (y[i + 1] - y[i]);
}

// Linear interpolation on an evenly spaced axis; inverseStep 1 is the unit axis.
inline double linearOnSteps(const double* x, const double* y, int32_t n, double at, double inverseStep)
{
    if (n < 2)
        return n == 1 ? y[0] : 0.0;
    const int32_t i = stepIndex((at - x[0]) * inverseStep);
    // Has to come before x[i] is read, since i may be kBelow or kAbove.
    if (i < 0 || i >= n - 1)
        return clampedLinear(y, n, i, 0.0);
    // The fraction is measured from the stored axis point. With x[0] = 10, spacing 0.5 and at =
    // 11.2 the position is 2.4, so i = 2, x[2] = 11 and t = 0.4.
    return clampedLinear(y, n, i, (at - x[i]) * inverseStep);
}

}  // namespace

TableData::TableData(double* x, double* y, int32_t count, int32_t ownership)
    : ownership_(ownership)
{
    // Leaves the pointers null and the count 0, which the evaluators test before reading.
    if (ownership < 0 || x == nullptr || y == nullptr || count <= 0)
        return;
    count_ = count;
    switch (ownership) {
    case kAdopt:
        x_ = x;
        y_ = y;
        break;
    case kBorrow:
        x_ = x;
        y_ = y;
        break;
    case kCopyAndFree:
        x_ = copyOf(x, count);
        y_ = copyOf(y, count);
        // Both copies exist by now. Here and under kAdopt, x and y have to be two separate new[]
        // arrays, since each is deleted.
        delete[] x;
        delete[] y;
        break;
    default:  // kCopy, and any unknown mode: never frees or keeps the caller's arrays
        // Recorded as kCopy so that the destructor frees the copies, whatever mode was passed.
        ownership_ = kCopy;
        x_ = copyOf(x, count);
        y_ = copyOf(y, count);
        break;
    }
}

TableData::~TableData()
{
    if (ownership_ == kBorrow || ownership_ < 0)
        return;
    delete[] x_;
    delete[] y_;
}

double LinearUnitTable::valueAt(double x) const
{
    return linearOnSteps(x_, y_, count_, x, 1.0);
}

LinearUniformTable::LinearUniformTable(double* x, double* y, int32_t count, int32_t ownership,
                                       double dx)
    : TableData(x, y, count, ownership)
{
    if (count_ > 0) {
        // Reads x_ and not the parameter x, which the base has already deleted under kCopyAndFree.
        dx_ = uniformSpacing(x_, count_, dx);
        inverseDx_ = 1.0 / dx_;
    }
}

double LinearUniformTable::valueAt(double x) const
{
    return linearOnSteps(x_, y_, count_, x, inverseDx_);
}

double LinearTable::valueAt(double x) const
{
    return linearValueAt(x, x_, y_, count_);
}

// Segment i needs the points i − 1 to i + 2, hence the loop's bounds. The coefficients are a
// snapshot while y_ is read at each evaluation, so borrowed values must not change after
// construction.
CubicTableBase::CubicTableBase(double* x, double* y, int32_t count, int32_t ownership)
    : TableData(x, y, count, ownership)
{
    if (count_ <= 0)
        return;
    c1_ = std::make_unique<double[]>(static_cast<size_t>(count_));
    c2_ = std::make_unique<double[]>(static_cast<size_t>(count_));
    c3_ = std::make_unique<double[]>(static_cast<size_t>(count_));
    const double* v = y_;
    for (int32_t i = 1; i <= count_ - 3; ++i) {
        c1_[i] = (v[i + 1] - v[i - 1]) / 2.0;
        c3_[i] = (v[i + 2] - v[i - 1]) / 2.0 + 1.5 * (v[i] - v[i + 1]);
        // Comes last because it uses the other two; it makes the segment reach v[i + 1] at t = 1.
        // Values 0, 1, 4, 9 give c1 = 2, c3 = 0, c2 = 1, and so 2.25 at t = 0.5.
        c2_[i] = v[i - 1] - v[i] + c1_[i] - c3_[i];
    }
}

double CubicTableBase::segmentAt(int32_t i, double t) const
{
    return ((c3_[i] * t + c2_[i]) * t + c1_[i]) * t + y_[i];
}

inline double CubicTableBase::onStepsAt(double x, double inverseStep) const
{
    // Also keeps the coefficient arrays, null in an empty table, from being read. With exactly
    // three points there is no inner segment, and both clamps below answer y[1].
    if (count_ < 3)
        return count_ >= 1 ? y_[count_ - 1] : 0.0;
    const int32_t i = stepIndex((x - x_[0]) * inverseStep);
    if (i < 1)
        return y_[1];
    if (i > count_ - 3)
        return y_[count_ - 2];
    return segmentAt(i, (x - x_[i]) * inverseStep);
}

double CubicUnitTable::valueAt(double x) const
{
    return onStepsAt(x, 1.0);
}

CubicUniformTable::CubicUniformTable(double* x, double* y, int32_t count, int32_t ownership,
                                     double dx)
    : CubicTableBase(x, y, count, ownership)
{
    if (count_ > 0) {
        dx_ = uniformSpacing(x_, count_, dx);
        inverseDx_ = 1.0 / dx_;
    }
}

double CubicUniformTable::valueAt(double x) const
{
    return onStepsAt(x, inverseDx_);
}

double CubicTable::valueAt(double x) const
{
    if (count_ < 3)
        return count_ >= 1 ? y_[count_ - 1] : 0.0;
    const int32_t lo = bisectAxis(x, x_, count_);
    if (lo < 1)
        return y_[1];
    if (lo + 1 > count_ - 2)
        return y_[count_ - 2];
    // The divisor cannot be 0, even with repeated axis points: for an inner segment the bisection
    // has found x[lo] ≤ x < x[lo + 1].
    return segmentAt(lo, (x - x_[lo]) / (x_[lo + 1] - x_[lo]));
}

// Keeps axis[lo] ≤ x < axis[hi], except at an outer end that was never compared. For the axis 0,
// 1, 3, 7 and x = 2, lo moves to 1, then hi to 2, and the result is 1. An x equal to a point goes
// to the segment starting there.
int32_t bisectAxis(double x, const double* axis, int32_t n)
{
    int32_t lo = 0;
    int32_t hi = n - 1;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (x < axis[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

namespace {

// The index i that a grid mode finds for x (not yet clamped).
int32_t locate(double x, const double* axis, int32_t n, int32_t mode)
{
    if (n < 2)
        return 0;
    switch (mode) {
    case kUnitStep:
        return stepIndex(x - axis[0]);
    case kUniformStep: {
        const double dx = axis[1] - axis[0];
        return dx != 0.0 ? stepIndex((x - axis[0]) / dx) : 0;
    }
    default:
        return bisectAxis(x, axis, n);
    }
}

int32_t clampIndex(int64_t i, int32_t n)
{
    // The index is 64 bits wide because i − 1 would overflow for kBelow. The inner max keeps the
    // bounds in order when n is 0.
    return static_cast<int32_t>(std::clamp<int64_t>(i, 0, std::max(n - 1, 0)));
}

}  // namespace

// Past the ends indices repeat. With n = 5, i = 0 gives 0, 0, 1, 2; far beyond the end bisection
// stops at i = 3 and gives 2, 3, 4, 4, whereas the step modes give 4 four times.
TableNeighbours4 findNeighbours4(double x, const double* axis, int32_t n, int32_t mode)
{
    TableNeighbours4 result{};
    const int64_t i = locate(x, axis, n, mode);
    for (int32_t k = 0; k < 4; ++k) {
        result.index[k] = clampIndex(i - 1 + k, n);
        result.x[k] = n > 0 ? axis[result.index[k]] : 0.0;
    }
    return result;
}

TableNeighbours2 findNeighbours2(double x, const double* axis, int32_t n, int32_t mode)
{
    TableNeighbours2 result{};
    const int64_t i = locate(x, axis, n, mode);
    for (int32_t k = 0; k < 2; ++k) {
        result.index[k] = clampIndex(i + k, n);
        result.x[k] = n > 0 ? axis[result.index[k]] : 0.0;
    }
    return result;
}

double catmullRomAt(double t, double y0, double y1, double y2, double y3)
{
    const double c1 = (y2 - y0) / 2.0;
    const double c3 = (y3 - y0) / 2.0 + 1.5 * (y1 - y2);
    const double c2 = y0 - y1 + c1 - c3;
    return ((c3 * t + c2) * t + c1) * t + y1;
}

double cubicValueAt(double x, const double* axis, const double* values, int32_t n)
{
    if (n < 3)
        return n >= 1 ? values[n - 1] : 0.0;
    const int32_t lo = bisectAxis(x, axis, n);
    if (lo < 1)
        return values[1];
    if (lo + 1 > n - 2)
        return values[n - 2];
    const double t = (x - axis[lo]) / (axis[lo + 1] - axis[lo]);
    return catmullRomAt(t, values[lo - 1], values[lo], values[lo + 1], values[lo + 2]);
}

double linearValueAt(double x, const double* axis, const double* values, int32_t n)
{
    if (n < 2)
        return n == 1 ? values[0] : 0.0;
    const int32_t lo = bisectAxis(x, axis, n);
    // lerpPoints() does not limit x, which is what extends the outer segments: through (0, 0) and
    // (1, 2), x = 3 gives 6.
    return lerpPoints(x, axis[lo], values[lo], axis[lo + 1], values[lo + 1]);
}

double lerpPoints(double x, double x0, double y0, double x1, double y1)
{
    if (x1 == x0)
        return y0;
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

}  // namespace dsp
