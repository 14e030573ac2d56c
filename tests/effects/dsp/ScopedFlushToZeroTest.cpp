#include "effects/dsp/ScopedFlushToZero.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include "effects/dsp/Biquad.h"
#include "effects/dsp/SignalBuffer.h"

namespace {

// Keeps the compiler from folding the arithmetic at build time.
float opaque(float v)
{
    volatile float keep = v;
    return keep;
}

TEST(ScopedFlushToZeroTest, FlushesInsideAndRestoresTheCallersMode)
{
    const unsigned before = _mm_getcsr();
    {
        dsp::ScopedFlushToZero guard;
        const unsigned inside = _mm_getcsr();
        EXPECT_NE(inside & dsp::ScopedFlushToZero::kFlushToZero, 0u);
        EXPECT_NE(inside & dsp::ScopedFlushToZero::kDenormalsAreZero, 0u);
        EXPECT_EQ(opaque(1e-30f) * opaque(1e-10f), 0.0f);  // a subnormal result flushes
        EXPECT_EQ(opaque(1e-40f) * opaque(1.0f), 0.0f);    // a subnormal input reads as 0
    }
    EXPECT_EQ(_mm_getcsr(), before);
    EXPECT_NE(opaque(1e-30f) * opaque(1e-10f), 0.0f);
}

TEST(ScopedFlushToZeroTest, DecayingFilterStaysOutOfTheSubnormalRange)
{
    dsp::Biquad b;
    b.setLowPass(100.0f, 0.2f);
    dsp::SignalBuffer block;
    block[0] = 1.0f;
    dsp::ScopedFlushToZero guard;
    bool sawDenormal = false;
    for (int i = 0; i < 20000; ++i) {
        b.processInPlace(block.samples());
        sawDenormal |= block.hasDenormal();
        block.clear();
    }
    EXPECT_FALSE(sawDenormal);
    EXPECT_EQ(b.y1, 0.0f);
}

}  // namespace
