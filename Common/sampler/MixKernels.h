// The voice renderer's scaled sum, out[k] += gain * in[k]: SSE2 everywhere,
// AVX2 where the processor has it (chosen once, at the first call). Each
// value is rounded as the plain loop rounds it (a product, then a sum; no
// fused multiply-add), so every version gives the same bits.
#pragma once

#include <cstdint>

namespace mixkernels {

enum class InstructionSet { Sse2, Avx2 };

void addScaled(float* out, const float* in, int32_t frames, float gain);
// The same over 16-bit integers, out[k] += gain * float(in[k]): with gain
// g / 32768 it gives the bits addScaled gives with g over the floats
// in[k] / 32768 (the two products are one real number, rounded once).
void addScaled16(float* out, const int16_t* in, int32_t frames, float gain);

// The version in use, and a choice for tests (false when the processor
// lacks it).
InstructionSet instructionSet();
bool useInstructionSet(InstructionSet set);

// The AVX2 version (MixKernelsAvx2.cpp); call only where the processor has AVX2.
void addScaledAvx2(float* out, const float* in, int32_t frames, float gain);
void addScaled16Avx2(float* out, const int16_t* in, int32_t frames, float gain);

}  // namespace mixkernels
