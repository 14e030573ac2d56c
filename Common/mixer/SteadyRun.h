// A run of steady voice parts mixed into one buffer in one pass:
// out[k] = (...((out[k] + g0 * x0[k]) + g1 * x1[k]) ...) + gN * xN[k], the
// parts in the order given. The kernel holds a stretch of the output in
// registers while it adds every part's frames, so the output is read and
// written once per run instead of once per part, and there is one call for
// the run. Each value is rounded as the plain loop, one part after the other,
// rounds it (a product, then a sum; no fused multiply-add): every version
// gives the same bits as adding the parts one by one.
#pragma once

#include <cstdint>

namespace steadyrun {

// One part's frames for the run: floats, or (where floats is null) 16-bit
// integers, times gain (for integers, gain includes the 1 / 32768).
struct Source
{
    const float* floats = nullptr;
    const int16_t* ints = nullptr;
    float gain = 0.0f;
};

// The most parts one call takes.
constexpr int kMaxParts = 16;

// Adds `count` (1..kMaxParts) sources of `frames` frames each into out.
void addRun(float* out, const Source* sources, int count, int32_t frames);

// The same sums from 0: out[k] = (...(0 + g0 * x0[k]) ...) + gN * xN[k],
// whatever out held.
void setRun(float* out, const Source* sources, int count, int32_t frames);

// out[k] += in[k] for `frames` frames (the same sums as a run of one source
// of gain 1, without the products).
void addFrames(float* out, const float* in, int32_t frames);

// The versions addRun chooses between (the AVX2 one only where the processor
// has it, chosen once, at the first call); tests call them directly.
void addRunSse2(float* out, const Source* sources, int count, int32_t frames);
void addRunAvx2(float* out, const Source* sources, int count, int32_t frames);
void setRunSse2(float* out, const Source* sources, int count, int32_t frames);
void setRunAvx2(float* out, const Source* sources, int count, int32_t frames);
void addFramesSse2(float* out, const float* in, int32_t frames);
void addFramesAvx2(float* out, const float* in, int32_t frames);
// The frames from `first` on one by one, as both versions end (built
// without AVX2, so any processor may run it).
void addRunFrames(float* out, const Source* sources, int count, int32_t first, int32_t frames);

}  // namespace steadyrun
