// Silence for short blocks: the host copy clears the buffers of its idle
// outputs every block, and channels clear their buffers at each block end,
// most of them 32 to 512 frames long, where a library call per buffer costs
// more than the stores.
#pragma once

#include <cstdint>

namespace zerofloats {

// For each bit j of which, sets frames floats to 0 in buffers[j ^ flip] when
// j ^ flip is below count and that buffer is not null (flip 0 or 1: the
// buffers of a pair swapped).
void zeroBuffers(float* const* buffers, uint32_t which, int flip, int count, int32_t frames);

// The versions zeroBuffers chooses between (the AVX2 one only on a processor
// that has it); the same result.
void zeroBuffersPlain(float* const* buffers, uint32_t which, int flip, int count, int32_t frames);
void zeroBuffersAvx2(float* const* buffers, uint32_t which, int flip, int count, int32_t frames);

// Sets frames floats to 0 from samples on (nothing for frames <= 0), and its
// versions as above.
void zeroFloats(float* samples, int32_t frames);
void zeroFloatsPlain(float* samples, int32_t frames);
void zeroFloatsAvx2(float* samples, int32_t frames);

}  // namespace zerofloats
