// One-dimensional interpolated tables, their free-function twins and the
// multilinear table grids.
#include <gtest/gtest.h>

#include <vector>

#include "effects/dsp/InterpolatedTable.h"
#include "effects/dsp/TableGrid.h"

namespace {

using namespace dsp;

TEST(InterpolatedTableTest, LinearTablesInterpolateAndTreatTheEndsByKind)
{
    double x[] = {0, 1, 2};
    double y[] = {0, 10, 40};
    LinearTable extending(x, y, 3, TableData::kBorrow);
    EXPECT_DOUBLE_EQ(extending.valueAt(1.5), 25.0);
    EXPECT_DOUBLE_EQ(extending.valueAt(-1.0), -10.0);
    EXPECT_DOUBLE_EQ(extending.valueAt(3.0), 70.0);

    LinearUniformTable clamping(x, y, 3, TableData::kBorrow);
    EXPECT_DOUBLE_EQ(clamping.valueAt(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(clamping.valueAt(3.0), 40.0);
    EXPECT_DOUBLE_EQ(clamping.valueAt(0.25), 2.5);

    double ux[] = {5, 6, 7};
    LinearUnitTable unit(ux, y, 3, TableData::kBorrow);
    EXPECT_DOUBLE_EQ(unit.valueAt(6.5), 25.0);
    EXPECT_DOUBLE_EQ(unit.valueAt(4.0), 0.0);
    EXPECT_DOUBLE_EQ(unit.valueAt(1e12), 40.0);  // past what an int32 index holds

    // An uneven spacing given explicitly.
    double wx[] = {0, 2, 4};
    LinearUniformTable spaced(wx, y, 3, TableData::kBorrow, 2.0);
    EXPECT_DOUBLE_EQ(spaced.valueAt(3.0), 25.0);
}

TEST(InterpolatedTableTest, CubicTablesHoldTheirInnerEndsAndPassThroughThePoints)
{
    double x[] = {0, 1, 3, 4, 7};
    double y[] = {5, 1, 2, -1, 9};
    CubicTable table(x, y, 5, TableData::kBorrow);
    for (double at : {-10.0, 0.0, 0.5, 0.999})
        EXPECT_DOUBLE_EQ(table.valueAt(at), 1.0) << at;
    for (double at : {4.0, 5.0, 100.0})
        EXPECT_DOUBLE_EQ(table.valueAt(at), -1.0) << at;
    EXPECT_DOUBLE_EQ(table.valueAt(1.0), 1.0);
    EXPECT_DOUBLE_EQ(table.valueAt(3.0), 2.0);
    // Between the points: the Catmull-Rom segment the free function forms.
    EXPECT_DOUBLE_EQ(table.valueAt(2.0), catmullRomAt(0.5, 5, 1, 2, -1));
    EXPECT_DOUBLE_EQ(cubicValueAt(2.0, x, y, 5), table.valueAt(2.0));

    double ux[] = {0, 1, 2, 3, 4};
    CubicUnitTable unit(ux, y, 5, TableData::kBorrow);
    CubicUniformTable uniform(ux, y, 5, TableData::kBorrow);
    for (double at : {-1.0, 1.0, 1.25, 2.5, 2.9, 3.0, 9.0}) {
        EXPECT_DOUBLE_EQ(unit.valueAt(at), uniform.valueAt(at)) << at;
        EXPECT_DOUBLE_EQ(unit.valueAt(at), cubicValueAt(at, ux, y, 5)) << at;
    }
    EXPECT_DOUBLE_EQ(unit.valueAt(1.25), catmullRomAt(0.25, 5, 1, 2, -1));
}

TEST(InterpolatedTableTest, OwnershipModesKeepOrTakeTheArrays)
{
    std::vector<double> x = {0, 1, 2};
    std::vector<double> y = {1, 2, 3};
    {
        LinearTable copy(x.data(), y.data(), 3, TableData::kCopy);
        x[1] = 100.0;  // the table holds its own copy
        EXPECT_DOUBLE_EQ(copy.valueAt(0.5), 1.5);
    }
    EXPECT_DOUBLE_EQ(y[2], 3.0);  // the caller's arrays are untouched and alive

    // Adopted and copied-then-freed arrays belong to the table (ASan checks
    // that they are freed exactly once).
    {
        LinearTable adopted(new double[2]{0, 1}, new double[2]{0, 4}, 2, TableData::kAdopt);
        EXPECT_DOUBLE_EQ(adopted.valueAt(0.25), 1.0);
        LinearTable copiedAndFreed(new double[2]{0, 1}, new double[2]{0, 4}, 2,
                                   TableData::kCopyAndFree);
        EXPECT_DOUBLE_EQ(copiedAndFreed.valueAt(0.75), 3.0);
    }
    LinearTable nothing(x.data(), y.data(), 3, -1);
    EXPECT_EQ(nothing.count(), 0);
    EXPECT_DOUBLE_EQ(nothing.valueAt(1.0), 0.0);
}

TEST(InterpolatedTableTest, NeighbourSearchesClampTheirIndexes)
{
    const double axis[] = {0, 1, 2, 3};
    const TableNeighbours4 inner = findNeighbours4(1.5, axis, 4, kBisection);
    EXPECT_EQ(inner.index[0], 0);
    EXPECT_EQ(inner.index[3], 3);
    const TableNeighbours4 low = findNeighbours4(-5.0, axis, 4, kUnitStep);
    EXPECT_EQ(low.index[0], 0);
    EXPECT_EQ(low.index[1], 0);
    const TableNeighbours2 high = findNeighbours2(7.0, axis, 4, kUniformStep);
    EXPECT_EQ(high.index[0], 3);
    EXPECT_EQ(high.index[1], 3);
    EXPECT_DOUBLE_EQ(high.x[1], 3.0);
    EXPECT_DOUBLE_EQ(lerpPoints(2.0, 1.0, 10.0, 3.0, 30.0), 20.0);
    EXPECT_DOUBLE_EQ(lerpPoints(2.0, 1.0, 10.0, 1.0, 30.0), 10.0);
}

TEST(TableGridTest, GridsInterpolateMultilinearlyAndExtrapolateBeyondEveryAxis)
{
    // f(a, b, c, d) = 1 + 2a − 3b + 0.5c + 4d is reproduced exactly, inside
    // and outside every axis.
    const double a[] = {0.0, 0.5, 2.0};
    const double b[] = {-1.0, 1.0};
    const double c[] = {0.0, 1.0, 3.0, 4.0};
    const double d[] = {10.0, 11.0};
    auto f = [](double a, double b, double c, double d) { return 1 + 2 * a - 3 * b + 0.5 * c + 4 * d; };
    std::vector<double> values4, values3, values2;
    for (double ai : a)
        for (double bi : b) {
            values2.push_back(f(ai, bi, 0, 0));
            for (double ci : c) {
                values3.push_back(f(ai, bi, ci, 0));
                for (double di : d)
                    values4.push_back(f(ai, bi, ci, di));
            }
        }
    TableGrid2 g2(a, 3, b, 2, values2.data());
    TableGrid3 g3(a, 3, b, 2, c, 4, values3.data());
    TableGrid4 g4(a, 3, b, 2, c, 4, d, 2, values4.data());
    const double points[][4] = {{0.3, 0.2, 2.5, 10.5}, {-1.0, 3.0, -2.0, 13.0}, {5.0, -4.0, 9.0, 8.0}};
    for (const auto& p : points) {
        EXPECT_NEAR(g2.valueAt(p[0], p[1]), f(p[0], p[1], 0, 0), 1e-12);
        EXPECT_NEAR(g3.valueAt(p[0], p[1], p[2]), f(p[0], p[1], p[2], 0), 1e-12);
        EXPECT_NEAR(g4.valueAt(p[0], p[1], p[2], p[3]), f(p[0], p[1], p[2], p[3]), 1e-12);
    }
}

TEST(TableGridTest, EqualRowsGiveTheRowValueForAnyFirstCoordinate)
{
    const double a[] = {0.0, 1.0, 2.0};
    const double b[] = {0.0, 1.0};
    const double values[] = {3.0, 5.0, 3.0, 5.0, 3.0, 5.0};
    TableGrid2 grid(a, 3, b, 2, values);
    for (double first : {-7.0, 0.5, 1.9, 40.0})
        EXPECT_DOUBLE_EQ(grid.valueAt(first, 0.5), 4.0) << first;
}

}  // namespace
