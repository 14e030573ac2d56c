// The velocity transform of every MIDI target (pad): a two-segment range map,
// a five-point curve, an offset, upper and lower limits and an optional gate.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/ConfigFileReader.h"
#include "mixer/CubicSpline.h"

class TextStream;

// A five-point curve over velocity / 127, read from a "curve { … }" block of
// "<index> <value>" lines.
class CurveTrafo : public ConfigFileReader
{
public:
    static constexpr int kPoints = 5;
    static constexpr float kStep = 0.25f;   // input spacing of the points

    CurveTrafo();

    // Back to the straight line p(i) = i × step.
    void setLinear();
    bool isLinear() const;
    // Rebuilds the spline from the five points.
    void rebuild();
    // The curve at v (0..127): the spline at v / 127, limited to 0..1, × 127.
    double apply(double v) const;

    int readEntry(ReaderContext& ctx) override;
    int endBlock(ReaderContext& ctx) override;
    // "curve {", five "<index> <value>" lines, "}".
    void write(TextStream& out) const;

    std::array<float, kPoints> points {};
    CubicSpline spline;
};

class VelocityTrafo : public virtual ConfigFileReader
{
public:
    static constexpr int kLastKindNoteOn = 1;
    static constexpr int kLastKindNoteOff = 2;

    // Every target is made with defaultLo 20 and defaultLolim 0.
    explicit VelocityTrafo(int defaultLo = 20, int defaultLolim = 0);

    // The transformed velocity: a note-on (v > 0) runs through the range map
    // and the curve (in the order velorder gives), gets veladd and the limits;
    // a note gated below lolim answers -1, which the target drops. A note-off
    // or other value <= 0 passes unchanged. With trafoOn clear v passes.
    int apply(int v);

    // Every setting back to its default, the curve linear.
    void reset();
    // Takes the other's settings and curve (not its last velocities).
    void copyFrom(const VelocityTrafo& other);

    // The keywords of the pad configuration ("lo", "hi", "lim", "lolim",
    // "veladd", "velgate", "velorder", "veloffset", "veltrafooff", "curve").
    // Any other keyword answers 0 so the pad's reader can report it.
    int readEntry(ReaderContext& ctx) override;
    // Writes the settings that differ from their defaults, one per line.
    void write(TextStream& out) const;

    // The range map alone (x < 0 passes).
    double rangeMap(double x) const;

    int16_t lo;
    int16_t hi = 127;
    int8_t lim = 127;
    int8_t lolim;
    uint8_t velgate = 0;
    uint8_t velorder = 0;
    int8_t veladd = 0;
    uint8_t trafoOn = 1;
    int8_t defaultLo;
    int8_t defaultLolim;
    CurveTrafo curve;
    uint8_t lastIn = 0;
    uint8_t lastOut = 0;
    uint8_t lastKind = 0;
};
