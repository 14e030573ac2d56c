// The loop an empty rack runs on a stereo block: each channel from the host's
// input to its output in one pass, with the peaks of both on the way. A
// version with AVX2 is chosen at the first call where the processor has it;
// both give the same samples bit for bit.
#pragma once

#include <cstdint>

namespace passthroughrun {

constexpr int32_t kFrames = 16;  // one block: the noise floor's and the aux rows' length

// What every sample of a channel goes through, in this order:
// out = (0 + pan * ((in + noise) * inLevel * rail) + aux1 + aux2) * outLevel.
struct Gains {
    float inLevel;
    float rail;
    float pan[2];
    float outLevel;
};

// Channels 0 and 1 of count frames (a multiple of kFrames) from from[c] to
// to[c]; to may be from (each frame is read before it is written). noise, aux1
// and aux2 hold one block each (aux per channel) and are 16-byte aligned, as
// are inPeaks and outPeaks, which take each block position's largest
// magnitude (of the input plus noise, and of the output) over the call.
// Returns false, writing nothing, when an input holds a sample that is not a
// number (or is so large that the sum of the samples is not finite); the
// caller then takes its block by block path.
bool straightRun(float* const* to, const float* const* from, int32_t count, const float* noise,
                 const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                 float (*inPeaks)[kFrames], float (*outPeaks)[kFrames]);

// The versions straightRun chooses between, the AVX2 one only on a processor
// that has it.
bool straightRunSse2(float* const* to, const float* const* from, int32_t count, const float* noise,
                     const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                     float (*inPeaks)[kFrames], float (*outPeaks)[kFrames]);
bool straightRunAvx2(float* const* to, const float* const* from, int32_t count, const float* noise,
                     const float (*aux1)[kFrames], const float (*aux2)[kFrames], const Gains& gains,
                     float (*inPeaks)[kFrames], float (*outPeaks)[kFrames]);

// Whether straightRun takes the AVX2 version; useAvx2 sets it (false, and
// nothing changed, when asked for AVX2 on a processor without it).
bool usesAvx2();
bool useAvx2(bool on);

}  // namespace passthroughrun
