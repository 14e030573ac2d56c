/*
 * Checks the aligned allocator's raw blocks, its refusals, and the helpers that construct and
 * destroy objects in such memory. Refusals come back as null, whereas an exception from a
 * constructor passes through to the caller.
 */
#include "effects/dsp/AlignedAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "foundation/Log.h"
#include "effects/dsp/SimdBiquadCascade.h"

namespace {

TEST(AlignedAllocTest, BlocksAreAlignedAndWholeAtEveryAlignment)
{
    for (size_t alignment : {1u, 8u, 16u, 32u, 64u, 4096u}) {
        for (size_t size : {1u, 15u, 64u, 1000u}) {
            void* p = dsp::alignedAlloc(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
            std::memset(p, 0xA5, size);  // the sanitizer sees any overrun
            dsp::alignedFree(p);
        }
    }
    // Freeing null must be accepted, as with the standard free.
    dsp::alignedFree(nullptr);
}

TEST(AlignedAllocTest, RefusesWhatItCannotGive)
{
    setConsoleMode(true);
    EXPECT_EQ(dsp::alignedAlloc(64, 24), nullptr);  // not a power of two
    EXPECT_EQ(dsp::alignedAlloc(64, 0), nullptr);
    // Room for alignment added to this size would overflow: SIZE_MAX - 8 + 16 wraps round to 7,
    // and a tiny block would pass for a huge one.
    EXPECT_EQ(dsp::alignedAlloc(SIZE_MAX - 8, 16), nullptr);
    setConsoleMode(false);
}

struct Throws
{
    Throws() { throw std::runtime_error("no"); }
};

TEST(AlignedAllocTest, CreatesObjectsInAlignedMemory)
{
    dsp::SimdBiquadCascade* pair = dsp::alignedCreate<dsp::SimdBiquadCascade>();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pair) % 16, 0u);
    // Only the first sample is 1, so a zero output there shows that the coefficients were cleared,
    // not that the input was silent.
    float block[16] = {1.0f};
    pair->processBlock(block);  // coefficients start at zero: silence
    EXPECT_EQ(block[0], 0.0f);
    dsp::alignedDestroy(pair);
    dsp::alignedDestroy<dsp::SimdBiquadCascade>(nullptr);
    // The expectation itself sees only the exception; a leaked block would show up under a leak
    // checker.
    EXPECT_THROW(dsp::alignedCreate<Throws>(), std::runtime_error);  // memory freed: no leak
}

}  // namespace
