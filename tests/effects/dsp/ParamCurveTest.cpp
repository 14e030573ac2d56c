/*
 * Checks both directions of the parameter curves against worked values: curveDenormalize turns a
 * curve number, a range and a position into a value, and curveNormalize turns a value back into a
 * position. The second also writes the clamped value back through its last argument, so the tests
 * look at both results. Two tables pin down each direction on its own, then a sweep feeds the
 * output of one function to the other. A last pass gives both functions NaN.
 */
#include "effects/dsp/ParamCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dsp::curveDenormalize;
using dsp::curveNormalize;

// x is the position, normally 0 to 1; some rows go outside that to pin down what happens there.
struct DenormalizeCase
{
    uint32_t curve;
    float lo, hi, x, value;
};

TEST(ParamCurveTest, PositionsGiveTheValuesOfTheirCurve)
{
    // Curve 1 is geometric: 40 * (400 / 40)^0.5 = 126.49. Curve 6 has 0 at its centre and runs
    // geometrically from lo to hi above it, so 0.75 gives 0.1 * 100^0.5 = 1. Curve 7 is the
    // geometric shape turned round: 1 + 100 - 100^0.5 = 91.
    const DenormalizeCase cases[] = {
        {0, -15, 15, 0.5f, 0},
        {0, 10, 0, 0.25f, 7.5f},  // a reversed range runs backwards
        {1, 40, 400, 0.5f, 126.49111f},
        {1, 40, 400, 1.0f, 400},
        {2, 0, 1, 0.49f, 0},
        {2, 0, 1, 0.5f, 1},
        {2, -1, 0, 0.5f, -1},     // -0.5 rounds away from zero
        {2, 0, 10, 0.25f, 3},     // 2.5 becomes 3
        {3, -36, 12, 0.0f, -1000},
        {3, -36, 12, -0.1f, -1000},
        {3, -36, 12, 0.75f, 0},
        {4, 20, 20000, 0.0f, 0},
        {4, 20, 20000, 1.0f, 1000},  // the top sentinel regardless of hi
        {4, 20, 20000, 0.5f, 632.45553f},
        {5, -12, 12, 0.0f, -12},
        {5, -12, 12, 0.5f, 0},
        {5, -12, 12, 0.75f, 6},
        {6, 0.1f, 10, 0.5f, 0},
        {6, 0.1f, 10, 1.0f, 10},
        {6, 0.1f, 10, 0.0f, -10},
        {6, 0.1f, 10, 0.75f, 1},
        {7, 1, 100, 0.0f, 1},
        {7, 1, 100, 1.0f, 100},
        {7, 1, 100, 0.5f, 91},
        {8, 0.25f, 4, 0.0f, 0.25f},
        {8, 0.25f, 4, 0.5f, 1},
        {8, 0.25f, 4, 1.0f, 4},
        {9, 0, 30, 0.0f, -1000},
        {9, 0, 30, 0.5f, 20},
        {9, 0, 30, 1.0f, 30},
        {9, 0, 30, 0.25f, 10},
        {10, -20, 10, 7.0f / 9.0f, 0},
        {10, -20, 10, 1.0f, 10},
        {10, -20, 10, 0.0f, -1000},
        {10, -20, 10, 0.001f, -19.974285f},
        {11, 2, 4, 0.5f, 3},
        {99, 2, 4, 1.5f, 5},      // unknown curves extrapolate linearly
    };
    for (const DenormalizeCase& c : cases) {
        const float v = curveDenormalize(c.curve, c.lo, c.hi, c.x);
        // The tolerance is relative for large values (0.002 at 1000) and stops shrinking at 2e-6,
        // so that rows expecting 0 still have some room.
        EXPECT_NEAR(v, c.value, 2e-6f * std::max(1.0f, std::fabs(c.value)))
            << "curve " << c.curve << " x " << c.x;
    }
}

// clamped is what the value argument must hold after the call, position what the call returns.
struct NormalizeCase
{
    uint32_t curve;
    float lo, hi, value;
    float clamped, position;
};

TEST(ParamCurveTest, ValuesAreClampedThenGiveTheirPosition)
{
    // Curve 6 clamps to -hi..hi, and values nearer to 0 than lo stay as they are but share
    // position 0.5. Curve 10 has 0 at 7/9, so -10, halfway up from -20, sits at 7/18. Curve 4
    // lifts 0 to lo, although position 0 denormalizes to 0.
    const NormalizeCase cases[] = {
        {0, -15, 15, 20, 15, 1},
        {0, -15, 15, -20, -15, 0},
        {0, 10, 0, 12, 10, 0},     // reversed range clamps to [hi, lo]
        {1, 40, 400, 126.49111f, 126.49111f, 0.5f},
        {1, 40, 400, 1, 40, 0},
        {2, 0, 4, 9, 4, 1},
        {3, -36, 12, -1000, -1000, 0},  // the off value passes the clamp
        {3, -36, 12, 20, 12, 1},
        {3, -36, 12, 0, 0, 0.75f},
        {4, 20, 20000, 632.45553f, 632.45553f, 0.5f},
        {4, 20, 20000, 0, 20, 0},
        {5, -12, 12, -6, -6, 0.25f},
        {5, -12, 12, 6, 6, 0.75f},
        {5, -12, 12, 30, 12, 1},
        {6, 0.1f, 10, 0.05f, 0.05f, 0.5f},
        {6, 0.1f, 10, -0.05f, -0.05f, 0.5f},
        {6, 0.1f, 10, 20, 10, 1},
        {6, 0.1f, 10, -20, -10, 0},
        {6, 0.1f, 10, 1, 1, 0.75f},
        {7, 1, 100, 91, 91, 0.5f},
        {8, 0.25f, 4, 1, 1, 0.5f},
        {8, 0.25f, 4, 0.5f, 0.5f, 0.25f},
        {8, 0.25f, 4, 2, 2, 0.75f},
        {9, 0, 30, 20, 20, 0.5f},
        {9, 0, 30, 25, 25, 0.75f},
        {9, 0, 30, -1000, -1000, 0},
        {9, 0, 30, 50, 30, 1},
        {10, -20, 10, 0, 0, 7.0f / 9.0f},
        {10, -20, 10, 10, 10, 1},
        {10, -20, 10, -1000, -1000, 0},
        {10, -20, 10, -10, -10, 7.0f / 18.0f},
        {12, 10, 0, 5, 10, 0},     // no reversed-range handling beyond curve 0
    };
    for (const NormalizeCase& c : cases) {
        // The call overwrites its argument, so it gets a copy and the row keeps the input for the
        // failure message.
        float v = c.value;
        const float x = curveNormalize(c.curve, c.lo, c.hi, v);
        EXPECT_NEAR(v, c.clamped, 1e-6f * std::max(1.0f, std::fabs(c.clamped))) << "curve " << c.curve << " v " << c.value;
        EXPECT_NEAR(x, c.position, 2e-6f) << "curve " << c.curve << " v " << c.value;
    }
}

// No expected value is needed here, because the position fed in is also the answer.
struct Row
{
    uint32_t curve;
    float lo, hi;
};

TEST(ParamCurveTest, NormalizeUndoesDenormalizeOnEveryCurve)
{
    // Ranges as parameter tables use them. Positions avoid the special ones
    // (the off ends, the centres that map to an exact 0 or 1).
    const Row rows[] = {
        {0, -24, 24}, {0, 0, 100}, {1, 20, 20000}, {1, 0.1f, 10}, {3, -36, 12}, {4, 1, 2000},
        {5, -12, 12}, {5, -100, 50}, {6, 0.1f, 10}, {7, 1, 100}, {8, 0.25f, 4}, {9, 0, 30},
        {9, -60, 0}, {10, -20, 10}, {20, -5, 5},
    };
    for (const Row& r : rows) {
        for (int k = 1; k < 100; ++k) {
            const float x = k / 100.0f;
            if ((r.curve == 5 || r.curve == 6 || r.curve == 8) && k == 50)
                continue;
            float v = curveDenormalize(r.curve, r.lo, r.hi, x);
            const float back = curveNormalize(r.curve, r.lo, r.hi, v);
            EXPECT_NEAR(back, x, 2e-5f) << "curve " << r.curve << " lo " << r.lo << " x " << x;
        }
    }
    // Stepped curves round trip on their steps.
    for (int step = 0; step <= 8; ++step) {
        // Eighths are exact in float, so 3 / 8 * 8 gives exactly 3 and the value can be compared
        // without a tolerance.
        float v = curveDenormalize(2, 0, 8, step / 8.0f);
        EXPECT_EQ(v, float(step));
        EXPECT_FLOAT_EQ(curveNormalize(2, 0, 8, v), step / 8.0f);
    }
}

TEST(ParamCurveTest, NaNInputsGiveDefinedResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (uint32_t curve = 0; curve <= 11; ++curve) {
        // The other curves get a positive lo, which keeps hi / lo usable for the geometric ones; 5
        // and 10 get a range that spans 0.
        const float lo = curve == 5 || curve == 10 ? -10.0f : 0.5f;
        const float hi = 8.0f;
        EXPECT_FALSE(std::isnan(curveDenormalize(curve, lo, hi, nan))) << curve;
        float v = nan;
        EXPECT_FALSE(std::isnan(curveNormalize(curve, lo, hi, v))) << curve;
        // NaN clamps to lo even on the curves with an off value of -1000, and on curve 6, whose
        // lower clamp is otherwise -hi.
        EXPECT_EQ(v, lo) << curve;
    }
}

}  // namespace
