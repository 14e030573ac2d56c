/*
 * Produces output samples at a new rate by weighting neighbouring inputs at a fractional position,
 * then advancing the read pointer by the ratio. One templated loop does this for four kernels; the
 * run methods and the 16-output methods instantiate it, and the two process methods choose among
 * them by ratio. The phase left by one call starts the next, so calls must follow stream order.
 */
#include "effects/dsp/Resampler.h"

#include <cmath>

namespace dsp {

namespace {

constexpr float kSmoothSide = 0.2037347f;
constexpr float kSmoothCentre = 0.5926f;
constexpr float kSmoothSlope = 0.3888653f;  // centre − side
constexpr float kDecimateSide = 0.24649934f;
constexpr float kDecimateCentre = 0.507f;
constexpr float kDecimateSlope = 0.26050067f;  // centre − side

// Polynomial in a, evaluated by Horner's rule. It passes through p[1] at a = 0 and p[2] at a = 1;
// p[0] and p[3] only shape the slopes, such as (p[2] - p[0]) / 2 at p[1].
inline float cubic(const float* p, float a)
{
    return (((0.5f * (p[3] - p[0]) + 1.5f * (p[1] - p[2])) * a
             + (p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3])) * a
            + 0.5f * (p[2] - p[0])) * a
           + p[1];
}

inline float linearTap(const float* p, float a)
{
    return p[1] + (p[2] - p[1]) * a;
}

// A three-tap low-pass [side, centre, side] centred on p[1] at a = 0 and on
// p[2] at a = 1, crossfaded by a.
template <int kKernel>
inline float threeTap(const float* p, float a)
{
    // The selector here is 0 for smoothing and 1 for decimating, unlike the kernel numbers 0 to 3
    // of runKernel.
    constexpr float side = kKernel == 0 ? kSmoothSide : kDecimateSide;
    constexpr float centre = kKernel == 0 ? kSmoothCentre : kDecimateCentre;
    constexpr float slope = kKernel == 0 ? kSmoothSlope : kDecimateSlope;
    // The four weights add up to 2·side + centre whatever a is, so the level of a steady signal
    // does not vary with the phase.
    return (side - side * a) * p[0] + (centre - slope * a) * p[1] + (side + slope * a) * p[2]
           + side * a * p[3];
}

// Kernels 1 and 2 (linear, smoothing) step by one or two samples and so
// assume 1 ≤ ratio < 2.
template <int kKernel, int kFixedCount>
int32_t runKernel(float& phase, float ratio, float* out, const float* in, int32_t count)
{
    // A positive kFixedCount replaces the argument, which makes the loop length a compile-time
    // constant.
    if (kFixedCount > 0)
        count = kFixedCount;
    const float* p = in;
    float a = phase;
    for (int32_t i = 0; i < count; ++i) {
        if (kKernel == 0) {  // cubic
            out[i] = cubic(p, a);
            a += ratio;
            // Stepping zero or more samples lets this kernel serve ratios below 1, where several
            // outputs share one p.
            while (a >= 1.0f) {
                a -= 1.0f;
                ++p;
            }
        } else if (kKernel == 3) {  // decimating
            out[i] = threeTap<1>(p, a);
            p += 2;
            // Needs ratio ≥ 2 to keep a from going negative. With a = 0.75 and ratio 2.5, a
            // becomes 1.25, then 0.25 after one extra step: three samples in all.
            a = a + ratio - 2.0f;
            while (a >= 1.0f) {
                a -= 1.0f;
                ++p;
            }
        } else {
            out[i] = kKernel == 1 ? linearTap(p, a) : threeTap<0>(p, a);
            // At ratio 1.2 and a = 0.9 the sum is 1.1, so p moves two samples and a wraps to 0.1.
            a += ratio - 1.0f;
            if (a >= 1.0f) {
                a -= 1.0f;
                p += 2;
            } else {
                p += 1;
            }
        }
    }
    phase = a;
    return int32_t(p - in);
}

}  // namespace

int32_t Resampler::runCubic(float* out, const float* in, int32_t count)
{
    return runKernel<0, 0>(phase, ratio, out, in, count);
}

int32_t Resampler::runLinear(float* out, const float* in, int32_t count)
{
    return runKernel<1, 0>(phase, ratio, out, in, count);
}

int32_t Resampler::runSmooth(float* out, const float* in, int32_t count)
{
    return runKernel<2, 0>(phase, ratio, out, in, count);
}

int32_t Resampler::runDecimate(float* out, const float* in, int32_t count)
{
    return runKernel<3, 0>(phase, ratio, out, in, count);
}

void Resampler::linear16(float* out, const float* in)
{
    runKernel<1, 16>(phase, ratio, out, in, 16);
}

void Resampler::smooth16(float* out, const float* in)
{
    runKernel<2, 16>(phase, ratio, out, in, 16);
}

void Resampler::decimate16(float* out, const float* in)
{
    runKernel<3, 16>(phase, ratio, out, in, 16);
}

void Resampler::process(float* out, const float* in, int32_t count)
{
    // Must come before the kernel, which overwrites phase. 16 outputs at ratio 1.5 from phase 0.5
    // give trunc(24.5) = 24.
    consumed = int32_t(std::trunc(float(count) * ratio + phase));
    if (ratio <= 1.25f)
        runCubic(out, in, count);
    else if (ratio <= 1.5f)
        runLinear(out, in, count);
    else if (ratio < 2.0f)
        runSmooth(out, in, count);
    else
        runDecimate(out, in, count);
}

void Resampler::processWithHistory(float* out, float* in, int32_t count)
{
    for (int k = 0; k < 4; ++k)
        in[k] = history[k];
    const bool fixed = count == 16;
    // The linear kernel moves at least one sample per output, so ratios below 1 have to go to the
    // cubic.
    if (ratio < 1.0f)
        runCubic(out, in, count);
    else if (ratio <= 1.25f)
        fixed ? linear16(out, in) : void(runLinear(out, in, count));
    else if (ratio < 2.0f)
        fixed ? smooth16(out, in) : void(runSmooth(out, in, count));
    else
        fixed ? decimate16(out, in) : void(runDecimate(out, in, count));
    // With consumed = 24 the new samples fill in[4] to in[27], and in[24] to in[27] are kept.
    for (int k = 0; k < 4; ++k)
        history[k] = in[consumed + k];
}

}  // namespace dsp
