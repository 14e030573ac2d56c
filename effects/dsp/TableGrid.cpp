#include "TableGrid.h"

#include <algorithm>

namespace dsp {

namespace {

// The bracketing points of a on an axis, and where a lies between them (may
// be outside 0..1: extrapolation).
struct Bracket
{
    int32_t lo;
    int32_t hi;
    double t;
};

Bracket bracket(double a, const double* axis, int32_t n)
{
    if (n < 2)
        return {0, 0, 0.0};
    const int32_t lo = std::clamp(bisectAxis(a, axis, n), 0, n - 1);
    const int32_t hi = std::clamp(lo + 1, 0, n - 1);
    const double span = axis[hi] - axis[lo];
    return {lo, hi, span != 0.0 ? (a - axis[lo]) / span : 0.0};
}

template <class Sub, class... Rest>
double blend(const Bracket& at, const std::vector<std::unique_ptr<Sub>>& subs, Rest... rest)
{
    const double low = subs[at.lo]->valueAt(rest...);
    if (at.hi == at.lo)
        return low;
    const double high = subs[at.hi]->valueAt(rest...);
    return low + at.t * (high - low);
}

}  // namespace

TableGrid2::TableGrid2(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* values)
    : axis1_(axis1), n1_(n1)
{
    rows_.reserve(static_cast<size_t>(n1));
    // Borrowed rows: the tables neither write nor free the arrays.
    for (int32_t i = 0; i < n1; ++i)
        rows_.push_back(std::make_unique<LinearTable>(const_cast<double*>(axis2),
                                                      const_cast<double*>(values + i * n2), n2,
                                                      TableData::kBorrow));
}

double TableGrid2::valueAt(double a, double b) const
{
    if (n1_ < 1)
        return 0.0;
    return blend(bracket(a, axis1_, n1_), rows_, b);
}

TableGrid3::TableGrid3(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* axis3, int32_t n3, const double* values)
    : axis1_(axis1), n1_(n1)
{
    grids_.reserve(static_cast<size_t>(n1));
    for (int32_t i = 0; i < n1; ++i)
        grids_.push_back(std::make_unique<TableGrid2>(axis2, n2, axis3, n3, values + i * n2 * n3));
}

double TableGrid3::valueAt(double a, double b, double c) const
{
    if (n1_ < 1)
        return 0.0;
    return blend(bracket(a, axis1_, n1_), grids_, b, c);
}

TableGrid4::TableGrid4(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* axis3, int32_t n3, const double* axis4, int32_t n4,
                       const double* values)
    : axis1_(axis1), n1_(n1)
{
    grids_.reserve(static_cast<size_t>(n1));
    for (int32_t i = 0; i < n1; ++i)
        grids_.push_back(std::make_unique<TableGrid3>(axis2, n2, axis3, n3, axis4, n4,
                                                      values + i * n2 * n3 * n4));
}

double TableGrid4::valueAt(double a, double b, double c, double d) const
{
    if (n1_ < 1)
        return 0.0;
    return blend(bracket(a, axis1_, n1_), grids_, b, c, d);
}

}  // namespace dsp
