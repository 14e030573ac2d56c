// Flush-to-zero and denormals-are-zero for the duration of one audio call.
#pragma once

#if defined(__SSE2__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace dsp {

// Recursive filters that decay towards silence pass through subnormal
// numbers, which cost the processor a hundred times the work of normal ones.
// Hold one of these on the stack for the whole of an audio call (the rack's
// block entry, a benchmark loop): it sets FTZ and DAZ in this thread's MXCSR
// and puts the caller's mode back when it goes, so the host's own code never
// runs with our mode. Cheap (two register writes), but not meant per sample.
class ScopedFlushToZero
{
public:
#if defined(__SSE2__) || defined(__x86_64__)
    ScopedFlushToZero() : saved_(_mm_getcsr())
    {
        _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedFlushToZero() { _mm_setcsr(saved_); }
#else
    ScopedFlushToZero() = default;
#endif

    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

#if defined(__SSE2__) || defined(__x86_64__)
    static constexpr unsigned kFlushToZero = 0x8000;     // MXCSR bit 15
    static constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR bit 6

private:
    unsigned saved_;
#endif
};

}  // namespace dsp
