/*
 * Maps a normalized position to a plain value and back, with one switch for each direction. Over a
 * curve's range the two switches undo each other, apart from the rounding of stepped values and
 * the special end values, so a change to one formula needs the matching change in the other.
 * curveNormalize also writes the clamped value back to its caller, while curveDenormalize leaves
 * positions unclamped.
 */
#include "effects/dsp/ParamCurve.h"

#include <cmath>

namespace dsp {

namespace {

// The fractions as the tables were tuned with them, in single precision.
constexpr float kSevenNinths = 0.7777778f;
constexpr float kNineSevenths = 1.2857143f;
constexpr float kTwoNinths = 0.22222222f;
constexpr float kFourThirds = 1.3333334f;
constexpr float kTwoThirds = 0.6666667f;
constexpr float kOneThird = 0.33333334f;

float clampTo(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

float linear(float lo, float hi, float x)
{
    return lo + (hi - lo) * x;
}

// Needs lo and hi to differ. A reversed range works, since both differences change sign.
float linearPosition(float lo, float hi, float v)
{
    return (v - lo) / (hi - lo);
}

// Equal steps of x multiply the value by equal ratios: 20 to 20000 gives about 632 at 0.5. The
// ends must be nonzero and of the same sign.
float exponential(float lo, float hi, float x)
{
    return lo * std::pow(hi / lo, x);
}

float exponentialPosition(float lo, float hi, float v)
{
    return std::log(v / lo) / std::log(hi / lo);
}

}  // namespace

float curveDenormalize(uint32_t curve, float lo, float hi, float x)
{
    if (std::isnan(x))
        x = 0.0f;
    switch (curve) {
    case kCurveLinear:
        return linear(lo, hi, x);
    case kCurveExponential:
        return exponential(lo, hi, x);
    case kCurveStepped: {
        // Halves round away from zero: 0.5 gives 1, -0.5 gives -1.
        const float r = linear(lo, hi, x);
        return r >= 0.0f ? std::trunc(r + 0.5f) : std::trunc(r - 0.5f);
    }
    case kCurveLinearWithOff:
        return x > 0.0f ? linear(lo, hi, x) : kParamOffValue;
    case kCurveExponentialWithEnds:
        // Only the exact ends are special; a position just above 0 already gives about lo.
        if (x == 0.0f)
            return 0.0f;
        if (x == 1.0f)
            return kParamTopValue;
        return exponential(lo, hi, x);
    case kCurveBipolarLinear:
        if (x == 0.5f)
            return 0.0f;
        // Each half has its own slope: with lo = −24 and hi = 12, position 0.25 gives −12 and 0.75
        // gives 6.
        return x > 0.5f ? 2.0f * hi * (x - 0.5f) : 2.0f * lo * (0.5f - x);
    case kCurveBipolarExponential:
        if (x == 0.5f)
            return 0.0f;
        // The value jumps from −lo through 0 to lo around the centre. With 1 and 100, position
        // 0.75 gives 10 and 0.25 gives −10.
        return x > 0.5f ? lo * std::pow(hi / lo, 2.0f * x - 1.0f)
                        : -lo * std::pow(hi / lo, 1.0f - 2.0f * x);
    case kCurveReverseExponential:
        // The exponential mirrored: for 1 to 100, position 0.5 gives 101 − 10 = 91.
        return lo + hi - lo * std::pow(hi / lo, 1.0f - x);
    case kCurveExponentialAroundOne:
        if (x == 0.5f)
            return 1.0f;
        // Needs lo below 1 and hi above it: with 0.25 and 4, position 0.25 gives 0.5 and 0.75
        // gives 2.
        return x < 0.5f ? lo * std::pow(1.0f / lo, 2.0f * x) : std::pow(hi, 2.0f * x - 1.0f);
    case kCurveTwoSlopeWithOff:
        if (x == 0.0f)
            return kParamOffValue;
        // Both lines meet at two thirds of the range: for 0 to 60, position 0.5 gives 40 and 0.75
        // gives 50.
        return x <= 0.5f ? lo + (hi - lo) * (kFourThirds * x)
                         : lo + (hi - lo) * (kTwoThirds * x + kOneThird);
    case kCurveBipolarWithOff:
        if (x <= 0.0f)
            return kParamOffValue;
        // Both parts reach 0 at 7/9. With lo = −60 and hi = 12, position 7/18 gives −30 and 8/9
        // gives 6.
        return x < kSevenNinths ? lo * (1.0f - kNineSevenths * x) : hi * (x - kSevenNinths) * 4.5f;
    default:
        return linear(lo, hi, x);
    }
}

float curveNormalize(uint32_t curve, float lo, float hi, float& value)
{
    // Must come before the clamps: comparisons with NaN are false, so clampTo would hand it back.
    if (std::isnan(value))
        value = lo;
    float& v = value;
    switch (curve) {
    case kCurveLinear:
        // A reversed range swaps the bounds for the clamp only. For lo = 10 and hi = 0, the value
        // 3 stays 3 and sits at 0.7.
        v = lo <= hi ? clampTo(v, lo, hi) : clampTo(v, hi, lo);
        return linearPosition(lo, hi, v);
    case kCurveExponential:
    // The special end values 0 and 1000 are clamped like others: 0 becomes lo at position 0, given
    // a positive lo.
    case kCurveExponentialWithEnds:
        v = clampTo(v, lo, hi);
        return exponentialPosition(lo, hi, v);
    case kCurveStepped:
        v = clampTo(v, lo, hi);
        return linearPosition(lo, hi, v);
    case kCurveLinearWithOff:
        // Only the top is clamped: values below the minimum (the off value
        // among them) stay as they are and sit at position 0.
        if (v > hi)
            v = hi;
        return v < lo ? 0.0f : linearPosition(lo, hi, v);
    case kCurveBipolarLinear:
        v = lo <= hi ? clampTo(v, lo, hi) : clampTo(v, hi, lo);
        return v >= 0.0f ? 0.5f + 0.5f * v / hi : 0.5f - 0.5f * v / lo;
    case kCurveBipolarExponential:
        v = clampTo(v, -hi, hi);
        // Values inside the gap sit at the centre and are left unchanged.
        if (v > -lo && v < lo)
            return 0.5f;
        if (v > 0.0f)
            return 0.5f * (exponentialPosition(lo, hi, v) + 1.0f);
        return 0.5f - 0.5f * exponentialPosition(lo, hi, -v);
    case kCurveReverseExponential:
        v = clampTo(v, lo, hi);
        // The clamp keeps the logarithm's argument between 1 and hi / lo. For 1 to 100, the value
        // 91 gives 1 − log(10) / log(100) = 0.5.
        return 1.0f - std::log((lo + hi - v) / lo) / std::log(hi / lo);
    case kCurveExponentialAroundOne:
        v = clampTo(v, lo, hi);
        // Also covers hi = 1, where the last formula would divide 0 by 0.
        if (v == 1.0f)
            return 0.5f;
        if (v < 1.0f)
            return 0.5f * std::log(v / lo) / std::log(1.0f / lo);
        return 0.5f + 0.5f * std::log(v) / std::log(hi);
    case kCurveTwoSlopeWithOff:
        if (v > hi)
            v = hi;
        // The off value lies here and is passed on unclamped, so the caller still sees it.
        if (v < lo)
            return 0.0f;
        // The knee in value terms: for 0 to 60, 40 gives 0.75 · 2/3 = 0.5, where the second line
        // starts.
        if (v <= lo + kTwoThirds * (hi - lo))
            return 0.75f * linearPosition(lo, hi, v);
        return 1.5f * linearPosition(lo, hi, v) - 0.5f;
    case kCurveBipolarWithOff:
        if (v > hi)
            v = hi;
        if (v < lo)
            return 0.0f;
        if (v > 0.0f)
            return kSevenNinths + kTwoNinths * v / hi;
        return (1.0f - v / lo) * kSevenNinths;
    default:
        // Unknown curves are linear, clamped without curve 0's handling of a
        // reversed range.
        v = clampTo(v, lo, hi);
        return linearPosition(lo, hi, v);
    }
}

}  // namespace dsp
