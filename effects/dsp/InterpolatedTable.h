// One-dimensional tables of fixed data, evaluated between their points by
// linear or Catmull-Rom interpolation, and the same work on raw arrays.
#pragma once

#include <cstdint>
#include <memory>

namespace dsp {

// The shared base: an ascending axis and one value per axis point. What the
// table does with the arrays it is given is its ownership.
class TableData
{
public:
    enum Ownership : int32_t {
        kAdopt = 0,        // the table frees the arrays (they come from new double[])
        kBorrow = 1,       // the caller keeps them alive and frees them
        kCopyAndFree = 2,  // the table copies them and frees the given ones at once
        kCopy = 3,         // the table copies them; the caller keeps its arrays
    };

    // A negative ownership stores nothing: the table is empty and evaluates
    // to 0.
    TableData(double* x, double* y, int32_t count, int32_t ownership);
    virtual ~TableData();

    TableData(const TableData&) = delete;
    TableData& operator=(const TableData&) = delete;

    const double* xValues() const { return x_; }
    const double* yValues() const { return y_; }
    int32_t count() const { return count_; }

protected:
    const double* x_ = nullptr;
    const double* y_ = nullptr;
    int32_t count_ = 0;
    int32_t ownership_ = kBorrow;
};

// Linear interpolation on an axis of spacing 1 from x[0]. Outside the
// points the value holds: y[0] below, y[n−1] from the last point on.
class LinearUnitTable : public TableData
{
public:
    using TableData::TableData;
    double valueAt(double x) const;
};

// Linear interpolation on an axis of spacing dx (dx 0: |x[1] − x[0]|);
// clamped like LinearUnitTable.
class LinearUniformTable : public TableData
{
public:
    LinearUniformTable(double* x, double* y, int32_t count, int32_t ownership, double dx = 0.0);
    double valueAt(double x) const;

private:
    double dx_ = 1.0;
    double inverseDx_ = 1.0;
};

// Linear interpolation on any ascending axis (bisection); beyond either end
// the outermost segment is extended.
class LinearTable : public TableData
{
public:
    using TableData::TableData;
    double valueAt(double x) const;
};

// The Catmull-Rom coefficients of the cubic tables, computed at construction
// (entries 0 and from n − 2 on are 0).
class CubicTableBase : public TableData
{
public:
    CubicTableBase(double* x, double* y, int32_t count, int32_t ownership);

protected:
    // The segment from point i (1 ≤ i ≤ n − 3) at t in 0..1.
    double segmentAt(int32_t i, double t) const;
    // The clamped value on an evenly spaced axis; inverseStep 1 is the unit axis.
    double onStepsAt(double x, double inverseStep) const;

    std::unique_ptr<double[]> c1_;
    std::unique_ptr<double[]> c2_;
    std::unique_ptr<double[]> c3_;
};

// Catmull-Rom on an axis of spacing 1: y[1] below segment 1, y[n−2] past
// segment n − 3; y[0] and y[n−1] only shape the end slopes.
class CubicUnitTable : public CubicTableBase
{
public:
    using CubicTableBase::CubicTableBase;
    double valueAt(double x) const;
};

// Catmull-Rom on an axis of spacing dx (dx 0: |x[1] − x[0]|); clamped like
// CubicUnitTable.
class CubicUniformTable : public CubicTableBase
{
public:
    CubicUniformTable(double* x, double* y, int32_t count, int32_t ownership, double dx = 0.0);
    double valueAt(double x) const;

private:
    double dx_ = 1.0;
    double inverseDx_ = 1.0;
};

// Catmull-Rom on any ascending axis (bisection), t normalised to the
// bracketing interval; tangents are formed in index space. y[1] below x[1],
// y[n−2] from x[n−2] on.
class CubicTable : public CubicTableBase
{
public:
    using CubicTableBase::CubicTableBase;
    double valueAt(double x) const;
};

// How the free functions locate a point: 0 spacing 1, 1 the spacing of the
// first two points, 2 bisection.
enum TableGridMode : int32_t { kUnitStep = 0, kUniformStep = 1, kBisection = 2 };

struct TableNeighbours4
{
    int32_t index[4];  // i − 1, i, i + 1, i + 2, each clamped to 0 .. n − 1
    double x[4];       // their axis values
};

struct TableNeighbours2
{
    int32_t index[2];  // i, i + 1, clamped to 0 .. n − 1
    double x[2];
};

TableNeighbours4 findNeighbours4(double x, const double* axis, int32_t n, int32_t mode);
TableNeighbours2 findNeighbours2(double x, const double* axis, int32_t n, int32_t mode);

// One Catmull-Rom segment between y1 (t = 0) and y2 (t = 1).
double catmullRomAt(double t, double y0, double y1, double y2, double y3);

// On a non-uniform axis, with the end rules of CubicTable and LinearTable.
double cubicValueAt(double x, const double* axis, const double* values, int32_t n);
double linearValueAt(double x, const double* axis, const double* values, int32_t n);

// The value at x on the line through (x0, y0) and (x1, y1); y0 when the two
// points share their x.
double lerpPoints(double x, double x0, double y0, double x1, double y1);

// Bisection over an ascending axis of n ≥ 2 points: the lower index of the
// segment that holds x (0 below the axis, n − 2 at and beyond its end).
int32_t bisectAxis(double x, const double* axis, int32_t n);

}  // namespace dsp
