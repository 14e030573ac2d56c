// Fixed data sampled over two, three or four axes, evaluated by multilinear
// interpolation: the response-matching correction tables.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "InterpolatedTable.h"

namespace dsp {

// The grids borrow their axes and values (the caller keeps them alive and
// unchanged for the grid's life) and own only their rows and sub-grids.
// Values lie in one array, row-major, the first axis slowest. Every axis is
// ascending with at least two points; coordinates beyond either end of an
// axis are extrapolated linearly from its outermost two points. Read-only
// after construction: any number of threads may look up at once; a lookup
// allocates nothing.

// Axis 1 × axis 2: one LinearTable row per point of axis 1, over axis 2.
class TableGrid2
{
public:
    TableGrid2(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
               const double* values);
    double valueAt(double a, double b) const;

private:
    const double* axis1_;
    int32_t n1_;
    std::vector<std::unique_ptr<LinearTable>> rows_;
};

// Axis 1 × a two-axis grid per point of axis 1.
class TableGrid3
{
public:
    TableGrid3(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
               const double* axis3, int32_t n3, const double* values);
    double valueAt(double a, double b, double c) const;

private:
    const double* axis1_;
    int32_t n1_;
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

private:
    const double* axis1_;
    int32_t n1_;
    std::vector<std::unique_ptr<TableGrid3>> grids_;
};

}  // namespace dsp
