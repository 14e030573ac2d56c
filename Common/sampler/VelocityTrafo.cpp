/*
 * Shapes note-on velocities for a target and reads and writes the settings as keyword text.
 * VelocityTrafo::apply runs a velocity through the range map and the curve, then offset and
 * limits, and records the last input and output. CurveTrafo keeps editable points beside a spline
 * derived from them, so a change to the points takes effect only after rebuild.
 */
#include "sampler/VelocityTrafo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/FloatText.h"
#include "foundation/Parse.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

// Saturates instead of wrapping: 300 read for an int8_t setting becomes 127, not 44.
template <typename T>
T narrowClamp(int value)
{
    return static_cast<T>(std::clamp<int>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

}  // namespace

CurveTrafo::CurveTrafo()
{
    setLinear();
}

void CurveTrafo::setLinear()
{
    for (int i = 0; i < kPoints; ++i)
        points[i] = static_cast<float>(i) * kStep;
    rebuild();
}

bool CurveTrafo::isLinear() const
{
    // Exact comparison works because setLinear computes the same expression and multiples of 0.25
    // are exact in a float.
    for (int i = 0; i < kPoints; ++i)
    {
        if (points[i] != static_cast<float>(i) * kStep)
            return false;
    }
    return true;
}

void CurveTrafo::rebuild()
{
    buildCubicSpline(spline, kPoints, points.data(), 0.0f, kStep);
}

double CurveTrafo::apply(double v) const
{
    const double y = spline.valueAt(static_cast<float>(v / 127.0));
    return std::clamp(y, 0.0, 1.0) * 127.0;
}

// An index outside 0 to 4 is consumed without effect. Points the block leaves out keep their
// earlier values, and the spline stays stale until endBlock.
int CurveTrafo::readEntry(ReaderContext& ctx)
{
    const int index = parseInt(ctx.keyword());
    if (index < 0 || index >= kPoints)
        return 1;
    // Points are velocities over 127; the curve between them may bend a
    // little beyond 0 to 1 (its output is clamped), never far.
    points[index] = ctx.nextFloatWithin(-1.0f, 2.0f, static_cast<float>(index) * kStep, "curve point");
    return 1;
}

int CurveTrafo::endBlock(ReaderContext&)
{
    rebuild();
    return 1;
}

void CurveTrafo::write(TextStream& out) const
{
    out << "curve {\n";
    for (int i = 0; i < kPoints; ++i)
    {
        out << i << ' ';
        writeFloat(out, points[i]);
        out << '\n';
    }
    out << "}\n";
}

// The initialisers read the parameters, not the members of the same name, so declaration order
// does not matter.
VelocityTrafo::VelocityTrafo(int defaultLo, int defaultLolim)
    : lo(narrowClamp<int16_t>(defaultLo)),
      lolim(narrowClamp<int8_t>(defaultLolim)),
      defaultLo(narrowClamp<int8_t>(defaultLo)),
      defaultLolim(narrowClamp<int8_t>(defaultLolim))
{
}

// With lo 40, hi 127 and defaultLo 20, an input of 20 gives 10, 40 gives 20 and 127 gives 127. The
// order of the tests prevents division by zero: lo 0 never reaches the first division, and the
// last needs lo <= x < hi.
double VelocityTrafo::rangeMap(double x) const
{
    if (x < 0.0)
        return x;
    if (x < lo)
        return x / lo * defaultLo;
    if (x >= hi)
        return 127.0;
    return (x - lo) / (hi - lo) * (127 - defaultLo) + defaultLo;
}

int VelocityTrafo::apply(int v)
{
    // The byte wraps for negative values: -1 is recorded as 255.
    lastIn = static_cast<uint8_t>(v);
    lastKind = v <= 0 ? kLastKindNoteOff : kLastKindNoteOn;
    if (!trafoOn)
    {
        lastOut = static_cast<uint8_t>(v);
        return v;
    }
    double r = v;
    // Only note-ons are shaped: a release (0) or a choke (negative) keeps its
    // meaning whatever the limits say.
    if (v > 0)
    {
        r = velorder ? rangeMap(curve.apply(v)) : curve.apply(rangeMap(v));
        if (r >= 0.0)
            r += veladd;
        // Only one limit acts on a note, the upper one first. The gate's -2.0 becomes -1 in the
        // rounding below, trunc(-1.5); -1.0 would end as 0, a release.
        if (r > lim)
            r = lim;
        else if (r < lolim)
            r = velgate ? -2.0 : static_cast<double>(lolim);
    }
    const int result = static_cast<int>(std::trunc(r + 0.5));
    lastOut = static_cast<uint8_t>(result);
    return result;
}

void VelocityTrafo::reset()
{
    lo = defaultLo;
    hi = 127;
    lim = 127;
    lolim = defaultLolim;
    velgate = 0;
    velorder = 0;
    veladd = 0;
    trafoOn = 1;
    curve.setLinear();
    lastIn = lastOut = 0;
    lastKind = 0;
}

// The defaults stay this object's own, so write still compares against them.
void VelocityTrafo::copyFrom(const VelocityTrafo& other)
{
    lo = other.lo;
    hi = other.hi;
    lim = other.lim;
    lolim = other.lolim;
    velgate = other.velgate;
    trafoOn = other.trafoOn;
    velorder = other.velorder;
    veladd = other.veladd;
    curve.points = other.curve.points;
    curve.rebuild();
}

int VelocityTrafo::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "lo")
        lo = narrowClamp<int16_t>(ctx.nextInt());
    else if (key == "hi")
    {
        // A range end below lo pulls lo down with it: lo 20 followed by "hi 10" leaves both at 10.
        hi = narrowClamp<int16_t>(ctx.nextInt());
        if (lo > hi)
            lo = hi;
    }
    else if (key == "lim")
        lim = narrowClamp<int8_t>(ctx.nextInt());
    else if (key == "lolim")
        lolim = narrowClamp<int8_t>(ctx.nextInt());
    else if (key == "veladd")
        veladd = narrowClamp<int8_t>(ctx.nextInt());
    else if (key == "velgate")
        velgate = 1;
    else if (key == "velorder")
        velorder = 1;
    else if (key == "veloffset")
    {
        // Accepted for old texts; it has no effect.
    }
    else if (key == "veltrafooff")
        trafoOn = 0;
    else if (key == "curve")
    {
        if (ctx.opensBlock())
            curve.readBlock(ctx);
    }
    else
        return 0;
    return 1;
}

// Omitted settings are not reset on reading, so the text restores this state only on an object
// holding the same defaults.
void VelocityTrafo::write(TextStream& out) const
{
    if (lo != defaultLo)
        out << "lo " << int(lo) << '\n';
    if (hi != 127)
        out << "hi " << int(hi) << '\n';
    if (lim != 127)
        out << "lim " << int(lim) << '\n';
    if (lolim != defaultLolim)
        out << "lolim " << int(lolim) << '\n';
    if (veladd != 0)
        out << "veladd " << int(veladd) << '\n';
    if (velgate)
        out << "velgate\n";
    if (velorder)
        out << "velorder\n";
    if (!trafoOn)
        out << "veltrafooff\n";
    if (!curve.isLinear())
        curve.write(out);
}
