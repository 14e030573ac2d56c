// Polyphase IIR half-band filters for 2x up- and down-sampling: two branches
// of first-order allpass sections, one per output phase.
#pragma once

#include <cstdint>

namespace dsp {

// Allpass section with coefficient c and state s: y = c·x + s; s = x − c·y,
// the first-order allpass (c + z⁻¹)/(1 + c·z⁻¹) at the branch rate.
//
// Coefficient sets (branch A takes the 1st, 3rd, 5th … coefficient in
// cascade, branch B the 2nd, 4th …):
//   H3: 0.09886188, 0.36036366, 0.74375463
//   H4: 0.07076595, 0.25785309, 0.51316756, 0.81731737
//   H5: 0.07472298, 0.26194635, 0.48801798, 0.70238298, 0.89916646
//   H7: 0.04572815, 0.16808754, 0.33250111, 0.50448573, 0.66320205,
//       0.80378085, 0.93385583
//
// As a half-band low-pass both branches sum to H(z) = ½·(A(z²) + z⁻¹·B(z²)).
// Every allpass has unit gain at DC, so a constant passes unchanged.
struct HalfbandState
{
    float a[4] = {};          // branch A sections (H7 uses all four)
    float b[3] = {};          // branch B sections
    float previousB = 0.0f;   // decimators: branch B's output for the previous output sample

    void reset() { *this = HalfbandState(); }
};

// Interpolators: for each input x, out[2i] = A(x) and out[2i + 1] = B(x):
// 2·count outputs at twice the rate, gain 1 in the pass band.
struct Upsampler2xPolyphase  // H4
{
    static void process(HalfbandState& state, float* out, const float* in, int32_t count);
};

struct Upsampler2xAllpass  // H5
{
    static void process(HalfbandState& state, float* out, const float* in, int32_t count);
};

struct Upsampler2xSteep  // H7
{
    static void process(HalfbandState& state, float* out, const float* in, int32_t count);
};

// Decimators: out[i] = ½·(A(in[2i]) + the B output of in[2i − 1]), count
// outputs from 2·count inputs.
void halfbandDecimate(HalfbandState& state, float* out, const float* in, int32_t count);   // H5
void halfbandDecimate3(HalfbandState& state, float* out, const float* in, int32_t count);  // H3
void halfbandDecimate4(HalfbandState& state, float* out, const float* in, int32_t count);  // H4

}  // namespace dsp
