// Fixed data sampled over two, three or four axes, evaluated by multilinear
// interpolation: the response-matching correction tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/dsp/InterpolatedTable.h"

namespace dsp {

// The grids borrow their axes and values (the caller keeps them alive and
// unchanged for the grid's life) and own only their rows and sub-grids.
// Values lie in one array, row-major, the first axis slowest. Every axis is
// ascending with at least two points; coordinates beyond either end of an
// axis are extrapolated linearly from its outermost two points. Read-only
// after construction: any number of threads may look up at once; a lookup
// allocates nothing.

// Where a coordinate lies on an axis: the bracketing points (clamped to the
// axis) and the position between them (outside 0..1 beyond the ends).
struct TableBracket
{
    int32_t lo = 0;
    int32_t hi = 0;
    double t = 0.0;
};

// Bisection over an ascending axis, as every level of a grid locates its
// coordinate.
TableBracket locateOnAxis(double x, const double* axis, int32_t n);

// Axis 1 × axis 2: one LinearTable row per point of axis 1, over axis 2.
class TableGrid2
{
public:
    TableGrid2(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
               const double* values);
    double valueAt(double a, double b) const;
    // The same lookup with the coordinates already located on their axes
    // (one bracket per axis, in order): grids over shared axes locate once.
    double valueAt(const TableBracket* brackets) const;
    const double* axis(int32_t index) const { return index == 0 ? axis1_ : axis2_; }

private:
    const double* axis1_;
    int32_t n1_;
    const double* axis2_;
    int32_t n2_;
    std::vector<std::unique_ptr<LinearTable>> rows_;
};

// Axis 1 × a two-axis grid per point of axis 1.
class TableGrid3
{
public:
    TableGrid3(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
               const double* axis3, int32_t n3, const double* values);
    double valueAt(double a, double b, double c) const;
    double valueAt(const TableBracket* brackets) const;

private:
    const double* axes_[3];
    int32_t n_[3];
    std::vector<std::unique_ptr<TableGrid2>> grids_;
};

// Axis 1 × a three-axis grid per point of axis 1.
class TableGrid4
{
public:
    TableGrid4(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
               const double* axis3, int32_t n3, const double* axis4, int32_t n4,
               const double* values);
    double valueAt(double a, double b, double c, double d) const;
    double valueAt(const TableBracket* brackets) const;

private:
    const double* axes_[4];
    int32_t n_[4];
    std::vector<std::unique_ptr<TableGrid3>> grids_;
};

}  // namespace dsp
