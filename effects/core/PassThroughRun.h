// The loop an empty rack runs on a host block, mono or stereo: each channel
// from the host's input to its output in one pass, with its peaks on the way.
// A version with AVX2 is chosen at the first call where the processor has it;
// both give the same samples bit for bit.
#pragma once

#include <cstdint>
#include <limits>

namespace passthroughrun {

constexpr int32_t kFrames = 16;  // one block: the noise floor's and the aux rows' length

// What every sample of channel c goes through, in this order:
// out = ((0 + pan * ((in + noise) * inLevel * rail) + aux1 + aux2) * engine) * outLevel,
// where engine is the gain of the output chain's one engine that only scales
// (1 without one), whose output must stay within limit.
struct Gains {
    float inLevel;
    float rail;
    float pan[2];
    float outLevel;
    float engine[2] = {1.0f, 1.0f};
    float limit = std::numeric_limits<float>::max();
    // The largest magnitude of the noise floor, and of each channel's aux
    // rows together.
    float noiseLargest = 0.0f;
    float auxLargest[2] = {};
};

// Whether every sample of channels whose inputs are at most `largest` in
// magnitude gives the engine an output within the limit, with every term
// before it finite: a bound of each term in double, with room to spare for
// the float rounding of the sums and products (under 1e-6 of them). An
// input that is not finite (largest infinite or not a number) never is.
bool staysWithin(float largest, const Gains& gains, int32_t channels);

// Channels 0 .. channels - 1 (1 or 2) of count frames (a multiple of kFrames)
// from from[c] to to[c]; to may be from (each frame is read before it is
// written). noise, aux1 and aux2 hold one block each (aux per channel) and are
// 16-byte aligned. inPeaks[c] and outPeaks[c] take channel c's largest
// magnitude over the call: of the input plus noise, and of the output.
// Returns false, writing nothing, when the inputs' largest magnitude does
// not stay within (staysWithin; an input that is not a number never does):
// the caller then lets the rack's blocks play.
bool straightRun(float* const* to, const float* const* from, int32_t channels, int32_t count,
                 const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                 const Gains& gains, float* inPeaks, float* outPeaks);

// The versions straightRun chooses between, the AVX2 one only on a processor
// that has it.
bool straightRunSse2(float* const* to, const float* const* from, int32_t channels, int32_t count,
                     const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                     const Gains& gains, float* inPeaks, float* outPeaks);
bool straightRunAvx2(float* const* to, const float* const* from, int32_t channels, int32_t count,
                     const float* noise, const float (*aux1)[kFrames], const float (*aux2)[kFrames],
                     const Gains& gains, float* inPeaks, float* outPeaks);

// Whether straightRun takes the AVX2 version; useAvx2 sets it (false, and
// nothing changed, when asked for AVX2 on a processor without it).
bool usesAvx2();
bool useAvx2(bool on);

}  // namespace passthroughrun
