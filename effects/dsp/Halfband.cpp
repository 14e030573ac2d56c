/*
 * Runs chains of allpass sections that double or halve a sample rate. Upsampling feeds each input
 * to both chains and interleaves their results; decimation feeds even inputs to A and odd ones to
 * B and averages the two. The public functions only choose the coefficient set. The caller's
 * HalfbandState carries the signal from call to call, so each stream needs its own and should stay
 * with one set.
 */
#include "effects/dsp/Halfband.h"

namespace dsp {

namespace {

// Each set's coefficients, split into its two branches.
template <int kA, int kB>
struct HalfbandSet
{
    float a[kA];
    float b[kB];
};

constexpr HalfbandSet<2, 1> kH3 = {{0.09886188f, 0.74375463f}, {0.36036366f}};
constexpr HalfbandSet<2, 2> kH4 = {{0.07076595f, 0.51316756f}, {0.25785309f, 0.81731737f}};
constexpr HalfbandSet<3, 2> kH5 = {{0.07472298f, 0.48801798f, 0.89916646f},
                                   {0.26194635f, 0.70238298f}};
constexpr HalfbandSet<4, 3> kH7 = {{0.04572815f, 0.33250111f, 0.66320205f, 0.93385583f},
                                   {0.16808754f, 0.50448573f, 0.80378085f}};

// Each section feeds the next and keeps one state value. With c = 0.5 and s = 0, a constant 1
// gives 0.5, 1.25, 0.875 and settles at 1.
template <int kCount>
inline float allpassChain(const float (&c)[kCount], float* s, float x)
{
    for (int k = 0; k < kCount; ++k) {
        const float y = c[k] * x + s[k];
        s[k] = x - c[k] * y;
        x = y;
    }
    return x;
}

// out must not overlap in: the first pass already writes out[1], before in[1] is read.
template <int kA, int kB>
void upsample(const HalfbandSet<kA, kB>& set, HalfbandState& state, float* out, const float* in,
              int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[i];
        out[2 * i] = allpassChain(set.a, state.a, x);
        out[2 * i + 1] = allpassChain(set.b, state.b, x);
    }
}

template <int kA, int kB>
void decimate(const HalfbandSet<kA, kB>& set, HalfbandState& state, float* out, const float* in,
              int32_t count)
{
    float previous = state.previousB;
    for (int32_t i = 0; i < count; ++i) {
        const float a = allpassChain(set.a, state.a, in[2 * i]);
        const float b = allpassChain(set.b, state.b, in[2 * i + 1]);
        // A's even sample meets B's result for the odd sample just before it, which is the z⁻¹ of
        // the half-band sum. After a reset the first output holds A's half alone.
        out[i] = 0.5f * (a + previous);
        previous = b;
    }
    state.previousB = previous;
}

}  // namespace

void Upsampler2xPolyphase::process(HalfbandState& state, float* out, const float* in, int32_t count)
{
    upsample(kH4, state, out, in, count);
}

void Upsampler2xAllpass::process(HalfbandState& state, float* out, const float* in, int32_t count)
{
    upsample(kH5, state, out, in, count);
}

void Upsampler2xSteep::process(HalfbandState& state, float* out, const float* in, int32_t count)
{
    upsample(kH7, state, out, in, count);
}

void halfbandDecimate(HalfbandState& state, float* out, const float* in, int32_t count)
{
    decimate(kH5, state, out, in, count);
}

void halfbandDecimate3(HalfbandState& state, float* out, const float* in, int32_t count)
{
    decimate(kH3, state, out, in, count);
}

void halfbandDecimate4(HalfbandState& state, float* out, const float* in, int32_t count)
{
    decimate(kH4, state, out, in, count);
}

}  // namespace dsp
