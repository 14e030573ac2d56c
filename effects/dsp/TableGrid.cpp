/*
 * Looks up a point in nested grids: four axes hold three-axis grids, those hold two-axis grids,
 * and those hold table rows. The coordinate overloads locate each axis once and pass the brackets
 * down; each level uses the first bracket to blend two children and hands on the rest. For four
 * axes that means 4 searches instead of 1 + 2 + 4 + 8 = 15.
 */
#include "effects/dsp/TableGrid.h"

#include <algorithm>

namespace dsp {

namespace {

// Linear blend of the two children that bracket the coordinate. `rest` points at the brackets of
// the remaining axes, so its order must match the nesting. When both indices agree the second
// lookup is skipped.
template <class Sub>
double blend(const TableBracket& at, const std::vector<std::unique_ptr<Sub>>& subs,
             const TableBracket* rest)
{
    const double low = subs[size_t(at.lo)]->valueAt(rest);
    if (at.hi == at.lo)
        return low;
    const double high = subs[size_t(at.hi)]->valueAt(rest);
    return low + at.t * (high - low);
}

}  // namespace

TableBracket locateOnAxis(double x, const double* axis, int32_t n)
{
    // An axis of one point gives indices 0 and 0 with t = 0, so its value is constant; an empty
    // axis gives the same bracket, which is why the lookups test the count before indexing.
    if (n < 2)
        return {};
    const int32_t lo = std::clamp(bisectAxis(x, axis, n), 0, n - 1);
    const int32_t hi = std::clamp(lo + 1, 0, n - 1);
    const double span = axis[hi] - axis[lo];
    // On the axis 0, 10, 20 with lo = 1, x = 15 gives t = 0.5 and x = 25 gives 1.5, which
    // extrapolates. Equal neighbours or lo at the last point make the span 0, and t = 0 avoids the
    // division.
    return {lo, hi, span != 0.0 ? (x - axis[lo]) / span : 0.0};
}

TableGrid2::TableGrid2(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* values)
    : axis1_(axis1), n1_(n1), axis2_(axis2), n2_(n2)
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
    const TableBracket brackets[2] = {locateOnAxis(a, axis1_, n1_), locateOnAxis(b, axis2_, n2_)};
    return valueAt(brackets);
}

double TableGrid2::valueAt(const TableBracket* brackets) const
{
    if (n1_ < 1 || n2_ < 1)
        return 0.0;
    // Each row at the located point of axis 2: what LinearTable::valueAt
    // gives, without locating the same coordinate once per row.
    const TableBracket& b = brackets[1];
    // With rows (0, 10) and (20, 30) and both t at 0.5, the rows give 5 and 25, and the blend
    // below gives 15.
    auto row = [&](int32_t i) {
        const double* y = rows_[size_t(i)]->yValues();
        return b.hi == b.lo ? y[b.lo] : y[b.lo] + b.t * (y[b.hi] - y[b.lo]);
    };
    const TableBracket& a = brackets[0];
    const double low = row(a.lo);
    return a.hi == a.lo ? low : low + a.t * (row(a.hi) - low);
}

TableGrid3::TableGrid3(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* axis3, int32_t n3, const double* values)
    : axes_{axis1, axis2, axis3}, n_{n1, n2, n3}
{
    grids_.reserve(static_cast<size_t>(n1));
    // Each sub-grid starts n2 · n3 values after the previous one: with n2 = 3 and n3 = 4, sub-grid
    // 2 begins at value 24.
    for (int32_t i = 0; i < n1; ++i)
        grids_.push_back(std::make_unique<TableGrid2>(axis2, n2, axis3, n3, values + i * n2 * n3));
}

double TableGrid3::valueAt(double a, double b, double c) const
{
    const double x[3] = {a, b, c};
    TableBracket brackets[3];
    for (int32_t k = 0; k < 3; ++k)
        brackets[k] = locateOnAxis(x[k], axes_[k], n_[k]);
    return valueAt(brackets);
}

double TableGrid3::valueAt(const TableBracket* brackets) const
{
    // Only the first axis is tested here; an empty inner axis is caught by TableGrid2, which
    // answers 0.
    if (n_[0] < 1)
        return 0.0;
    return blend(brackets[0], grids_, brackets + 1);
}

TableGrid4::TableGrid4(const double* axis1, int32_t n1, const double* axis2, int32_t n2,
                       const double* axis3, int32_t n3, const double* axis4, int32_t n4,
                       const double* values)
    : axes_{axis1, axis2, axis3, axis4}, n_{n1, n2, n3, n4}
{
    grids_.reserve(static_cast<size_t>(n1));
    for (int32_t i = 0; i < n1; ++i)
        grids_.push_back(std::make_unique<TableGrid3>(axis2, n2, axis3, n3, axis4, n4,
                                                      values + i * n2 * n3 * n4));
}

double TableGrid4::valueAt(double a, double b, double c, double d) const
{
    const double x[4] = {a, b, c, d};
    TableBracket brackets[4];
    for (int32_t k = 0; k < 4; ++k)
        brackets[k] = locateOnAxis(x[k], axes_[k], n_[k]);
    return valueAt(brackets);
}

double TableGrid4::valueAt(const TableBracket* brackets) const
{
    if (n_[0] < 1)
        return 0.0;
    return blend(brackets[0], grids_, brackets + 1);
}

}  // namespace dsp
