/*
 * Checks the block functions of dsp on SignalBuffers, which the tests treat as 16 samples each.
 * Inputs come either from seeded noise, so that a failure repeats exactly, or from hand-picked
 * values with known results. Most comparisons are exact, which ties the functions to one order of
 * rounding and not merely to a close answer. The tests share no state: each one builds its own
 * buffers.
 */
#include "effects/dsp/BlockMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "effects/dsp/SharedRandom.h"

namespace {

using dsp::SignalBuffer;

// The seed is stepped before each sample, so sample 0 already comes from the second state. The
// same seed and scale give the same block again, which lets a test rebuild undamaged input at
// will.
SignalBuffer noiseBlock(uint32_t seed, float scale)
{
    SignalBuffer b;
    for (int i = 0; i < 16; ++i) {
        seed = dsp::lcgStep(seed);
        b[i] = scale * dsp::lcgSample(seed);
    }
    return b;
}

struct ElementCase
{
    std::string name;
    std::function<void(float* dst, const float* a, const float* b)> run;  // dst starts as a copy of a
    // Returns the one sample that run must leave in dst, given the samples of a and b at the same
    // index.
    std::function<float(float a, float b)> expect;
};

// Functions that work in place ignore the lambda's a and change d directly. As d starts out equal
// to a, the expected formula can still be written in terms of a and b.
TEST(BlockMathTest, ElementWiseFunctionsFollowTheirScalarFormulas)
{
    // 0.37 has no exact float form, so products with it round. A crossfade computed as a * (1 - g)
    // + b * g could then differ in the last bit from the expected a + (b - a) * g.
    const float g = 0.37f;
    const ElementCase cases[] = {
        {"blockSum", [](float* d, const float* a, const float* b) { dsp::blockSum(d, a, b); },
         [](float a, float b) { return a + b; }},
        {"blockDifference", [](float* d, const float* a, const float* b) { dsp::blockDifference(d, a, b); },
         [](float a, float b) { return a - b; }},
        {"blockProduct", [](float* d, const float* a, const float* b) { dsp::blockProduct(d, a, b); },
         [](float a, float b) { return a * b; }},
        {"blockCopyScaled", [g](float* d, const float*, const float* b) { dsp::blockCopyScaled(d, b, g); },
         [g](float, float b) { return b * g; }},
        {"blockScaleAdd", [g](float* d, const float* a, const float* b) { dsp::blockScaleAdd(d, a, b, g); },
         [g](float a, float b) { return b * g + a; }},
        {"blockAdd", [](float* d, const float*, const float* b) { dsp::blockAdd(d, b); },
         [](float a, float b) { return a + b; }},
        {"blockAddScaled", [g](float* d, const float*, const float* b) { dsp::blockAddScaled(d, b, g); },
         [g](float a, float b) { return a + b * g; }},
        {"blockSubtract", [](float* d, const float*, const float* b) { dsp::blockSubtract(d, b); },
         [](float a, float b) { return a - b; }},
        {"blockMultiply", [](float* d, const float*, const float* b) { dsp::blockMultiply(d, b); },
         [](float a, float b) { return a * b; }},
        {"blockScale", [g](float* d, const float*, const float*) { dsp::blockScale(d, g); },
         [g](float a, float) { return a * g; }},
        {"blockAddConstant", [g](float* d, const float*, const float*) { dsp::blockAddConstant(d, g); },
         [g](float a, float) { return a + g; }},
        {"blockCrossfadeTo", [g](float* d, const float*, const float* b) { dsp::blockCrossfadeTo(d, b, g); },
         [g](float a, float b) { return a + (b - a) * g; }},
        {"blockMaxAbs", [](float* d, const float* a, const float* b) { dsp::blockMaxAbs(d, a, b); },
         [](float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }},
        {"blockMaxAbsInPlace", [](float* d, const float*, const float* b) { dsp::blockMaxAbsInPlace(d, b); },
         [](float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }},
        {"blockAbs", [](float* d, const float*, const float*) { dsp::blockAbs(d); },
         [](float a, float) { return std::fabs(a); }},
    };
    const SignalBuffer a = noiseBlock(7, 2.0f);
    const SignalBuffer b = noiseBlock(99, 3.0f);
    for (const ElementCase& c : cases) {
        // A fresh copy for each case, or an in-place function would start from the previous case's
        // result.
        SignalBuffer dst = a;
        c.run(dst.samples(), a.samples(), b.samples());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(dst[i], c.expect(a[i], b[i])) << c.name << " sample " << i;
    }
}

TEST(BlockMathTest, OperandsMayBeTheDestination)
{
    SignalBuffer a = noiseBlock(5, 1.0f);
    // The call overwrites its own input, so the expected values need this copy. Doubling is exact
    // in binary floating point, hence the exact comparison.
    const SignalBuffer original = a;
    dsp::blockSum(a.samples(), a.samples(), a.samples());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], 2.0f * original[i]);
}

TEST(BlockMathTest, ScaleRampReachesItsEndOnTheNextBlock)
{
    SignalBuffer ones;
    ones.fill(1);
    // The gain moves by (1 - 0) / 16 = 0.0625 per sample and sample n gets n / 16. Sample 15 stops
    // at 0.9375, and the end value 1 belongs to sample 0 of the next block, so chained ramps do
    // not repeat a gain.
    dsp::blockScaleRamp(ones.samples(), 0.0f, 1.0f);
    EXPECT_EQ(ones[0], 0.0f);
    EXPECT_EQ(ones[1], 0.0625f);
    EXPECT_EQ(ones[15], 0.9375f);

    // The same ramp, arguments in the other order: (target, current).
    SignalBuffer down;
    down.fill(1);
    dsp::blockScaleRampTo(down.samples(), 0.0f, 1.0f);
    EXPECT_EQ(down[0], 1.0f);
    EXPECT_EQ(down[15], 0.0625f);
}

TEST(BlockMathTest, PeakIsTheLargestMagnitude)
{
    SignalBuffer b;
    // Nothing has been written yet: this relies on a new buffer starting at zero.
    EXPECT_EQ(dsp::blockPeak(b.samples()), 0.0f);
    // All samples are negative, so a maximum taken without the magnitude would give -0.1 instead
    // of 1.6.
    for (int i = 0; i < 16; ++i)
        b[i] = -0.1f * float(i + 1);
    EXPECT_FLOAT_EQ(dsp::blockPeak(b.samples()), 1.6f);
    // The NaN replaces -0.4, which is not the peak. It must neither become the result nor make the
    // search forget the samples around it.
    b[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(dsp::blockPeak(b.samples()), 1.6f);
}

TEST(BlockMathTest, ClampStopsJustBelowFullScale)
{
    SignalBuffer b;
    b[0] = 0.99995f;
    b[1] = -0.99995f;
    b[2] = 1.5f;
    b[3] = -2.0f;
    b[4] = 0.5f;
    // Infinity is limited like any other large value and comes out as 0.99995.
    b[5] = std::numeric_limits<float>::infinity();
    dsp::blockClamp(b.samples());
    EXPECT_EQ(b[0], 0.99995f);
    EXPECT_EQ(b[1], -0.99995f);
    EXPECT_EQ(b[2], 0.99995f);
    EXPECT_EQ(b[3], -0.99995f);
    EXPECT_EQ(b[4], 0.5f);
    EXPECT_EQ(b[5], 0.99995f);
}

// Float addition is not associative, so the exact comparison fixes the grouping: samples 0 to 3, 4
// to 7, 8 to 11 and 12 to 15 are summed apart, then the four sums are added from left to right.
TEST(BlockMathTest, SumOfSquaresAddsFourGroups)
{
    const SignalBuffer b = noiseBlock(3, 1.0f);
    float groups[4] = {};
    for (int i = 0; i < 16; ++i)
        groups[i / 4] += b[i] * b[i];
    EXPECT_EQ(dsp::blockSumOfSquares(b.samples()), ((groups[0] + groups[1]) + groups[2]) + groups[3]);
    SignalBuffer ones;
    ones.fill(1);
    EXPECT_EQ(dsp::blockSumOfSquares(ones.samples()), 16.0f);
}

TEST(BlockMathTest, IntegerBlocksBecomeQ15Floats)
{
    // A block that holds 32-bit integer words, as a decoder leaves it.
    int32_t words[16];
    // Dividing by 32768 turns 16384 into 0.5, 65536 into 2.0 and -98304 into -3.0: values beyond
    // full scale are kept, not clamped.
    const int32_t values[] = {0, 1, -1, 32768, -32768, 65536, -98304, 16384};
    for (int i = 0; i < 16; ++i)
        words[i] = values[i % 8];
    SignalBuffer block;
    // Copies the bit patterns. Assigning the words one by one would convert them to floats, and
    // the function, which converts in place, would then read the wrong integers.
    std::memcpy(block.samples(), words, sizeof words);
    dsp::blockFromInt32Q15(block.samples());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], float(values[i % 8]) / 32768.0f) << i;

    // The range is lopsided: -32768 becomes exactly -1, while 32767 stays one step below 1. The 7
    // at the end shows that the last sample is converted too.
    const int16_t pcm[16] = {0, 1, -1, 32767, -32768, 16384, -16384, 100, 0, 0, 0, 0, 0, 0, 0, 7};
    SignalBuffer out;
    dsp::blockFromInt16(out.samples(), pcm);
    EXPECT_EQ(out[3], 32767.0f / 32768.0f);
    EXPECT_EQ(out[4], -1.0f);
    EXPECT_EQ(out[5], 0.5f);
    EXPECT_EQ(out[15], 7.0f / 32768.0f);
}

// One bad value anywhere in either of two blocks (every lane of every
// vector) fails the combined test; replacing touches only the bad samples
// and counts them. Huge finite samples are numbers to the replacement, and
// a second block does not hide the first one's fault.
TEST(BlockMathTest, NonFiniteSamplesAreFoundInEveryLaneAndReplacedAlone)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const float kMax = std::numeric_limits<float>::max();
    const struct { float bad; bool finite; } values[] = {{kNaN, false}, {kInf, false}, {-kInf, false}, {kMax, true}};
    for (const auto& value : values) {
        // The position runs across both blocks: 21 means block 1, sample 5.
        for (int at = 0; at < 32; ++at) {
            SCOPED_TRACE(testing::Message() << value.bad << " at " << at);
            SignalBuffer two[2] = {noiseBlock(1, 0.5f), noiseBlock(2, 0.5f)};
            two[at / 16][at % 16] = value.bad;
            if (!value.finite) {
                EXPECT_FALSE(dsp::blocksAreFinite(two[0].samples(), 2));
                // With a count of 1 the second block must not be looked at, so the answer is true
                // exactly when the bad sample lies there.
                EXPECT_EQ(dsp::blocksAreFinite(two[0].samples(), 1), at >= 16);
                EXPECT_FALSE(dsp::blockIsFinite(two[at / 16].samples()));
            }
            // Taken after the bad value went in, so for the largest finite float the loop below
            // expects that very value to survive.
            const SignalBuffer before = two[at / 16];
            EXPECT_EQ(dsp::blockReplaceNonFinite(two[at / 16].samples()), value.finite ? 0 : 1);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(two[at / 16][i], i == at % 16 && !value.finite ? 0.0f : before[i]) << i;
        }
    }
    // The opposite case: a test that called everything non-finite would pass the loop above but
    // fail here.
    SignalBuffer clean[2] = {noiseBlock(3, 1.0f), noiseBlock(4, 1.0f)};
    EXPECT_TRUE(dsp::blocksAreFinite(clean[0].samples(), 2));
    EXPECT_TRUE(dsp::blockIsFinite(clean[1].samples()));
}

}  // namespace
