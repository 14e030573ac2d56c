// The real-input FFT behind every spectrum of the effects: a split-radix-4
// transform in single precision with a fixed packed layout, a form that runs
// one stage per call, and the work area that owns its tables.
#pragma once

#include <cstdint>

namespace dsp {

// Packed spectrum of n real samples a[0..n−1] (n a power of two, n ≥ 4):
//
//   [0]          R[0]   = Σ a[j]                 (DC)
//   [1]          R[n/2] = Σ a[j]·cos(π·j)        (Nyquist)
//   [2k], [2k+1] R[k] = Σ a[j]·cos(2πjk/n),  I[k] = Σ a[j]·sin(2πjk/n)
//
// I[k] is the conjugate of the usual e^(−i) convention; products of two
// spectra in this layout are still consistent, so convolution needs no
// conjugation. Spectra stored by the convolvers and the matching equaliser
// keep this layout, and its tables (below) are part of it.
//
// The work array `ip` holds in ip[0] the twiddle table size built so far, in
// ip[1] the cosine table size, then bit-reversal offsets; `w` holds n/4
// complex twiddles, then n/4 post-processing cosines.

// The whole transform in place: direction ≥ 0 forward, < 0 inverse
// (unscaled: inverse(forward(x)) = (n/2)·x). Builds the tables first when
// they are smaller than n needs.
void realFft(int32_t n, int32_t direction, float* data, int32_t* ip, float* w);

// One stage of the same transform (the tables must be complete). Forward
// steps: 0 = bit reversal and the first radix-4 stage; 1, 2, … the middle
// stages; the last one the final pass, the real post-processing and the
// DC/Nyquist packing. Inverse: step 0 unpacks, pre-processes, bit-reverses
// and runs the first stage; the last step ends with the final pass. Answers
// true when a forward transform is finished (inverse steps answer false;
// callers count them with realFftStepCount). Running all steps gives exactly
// the result of realFft.
bool realFftStep(int32_t n, int32_t direction, float* data, int32_t* ip, float* w, int32_t step);

// Steps of realFftStep for size n: 5 for 2048, 6 for 4096 and 8192, 7 for
// 16384 and 32768, 8 for 65536.
int32_t realFftStepCount(int32_t n);

// The instruction sets the passes come in: SSE2 everywhere, AVX2 with FMA
// where the processor has both (checked at run time). The best one is chosen
// on first use; tests and benchmarks may choose the other while no transform
// runs. Both give the same spectra to float rounding.
enum class FftInstructionSet { Sse2, Avx2 };
FftInstructionSet fftInstructionSet();
// False (and a log line) when the processor lacks the set; the choice stays.
bool useFftInstructionSet(FftInstructionSet set);

// Elements of the work array for size n: 2 + 2^(⌊log2(n/2 + 0.5)⌋ div 2)
// (18 for 1024, 34 for 2048).
int32_t fftWorkArraySize(int32_t n);

// The tables of one transform size, built completely by the constructor, so
// that no transform on the audio thread builds tables. Read-only afterwards:
// transforms allocate nothing. A failed allocation leaves valid() false (and
// a log line); transforms then leave the data as it is. The bit reversal
// rewrites its offsets in the work array on every call (always the same
// values), so each thread uses a work area of its own.
class FftWorkArea
{
public:
    explicit FftWorkArea(int32_t n);
    ~FftWorkArea();
    FftWorkArea(const FftWorkArea&) = delete;
    FftWorkArea& operator=(const FftWorkArea&) = delete;

    bool valid() const { return ip_ != nullptr && w_ != nullptr; }
    int32_t size() const { return n_; }
    float inverseScale() const { return inverseScale_; }
    const int32_t* workArray() const { return ip_; }
    const float* table() const { return w_; }

    // Data may sit at any address; 64-byte aligned data is fastest (no
    // vector straddles two cache lines).
    // Unscaled forward transform of n floats in place (packed layout).
    void forward(float* data);
    // Inverse transform of a packed spectrum in place, scaled by 2/n, so that
    // inverse(forward(x)) = x.
    void inverse(float* data);
    // One stage of the unscaled transform (see realFftStep).
    bool step(int32_t direction, float* data, int32_t stepIndex);

    // Frees the tables (the destructor calls it).
    void release();

    // Sizes up to this one keep the bit reversal's exchanges as a list of
    // offsets (n/2 ints at most): faster than computing them where the
    // transform is short.
    static constexpr int32_t kPairListLargest = 4096;

private:
    void listPairs(float* scratch);

    int32_t n_;
    int32_t* ip_ = nullptr;  // 64-byte aligned
    float inverseScale_;     // 2/n
    float* w_ = nullptr;     // n/2 floats, 64-byte aligned
    int32_t* pairs_ = nullptr;  // float offsets of the exchanged complex values, in pairs
    int32_t pairCount_ = 0;
};

}  // namespace dsp
