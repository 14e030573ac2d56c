// Uniform and non-uniform partitioned convolution: sizes, plans and
// schedules, latency, agreement with numpy.convolve, and the hand-over of a
// loaded impulse.
#include "effects/dsp/PartitionedConvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/dsp/NumpyExchange.h"

namespace {

using dsp::ConvolutionPartition;
using dsp::PartitionedConvolution;

// Runs any convolver with `process(out, in)` over the input in host blocks,
// then over zeros, for `total` output samples.
template <class Conv>
std::vector<float> runHostBlocks(Conv& conv, const std::vector<float>& input, size_t total, int32_t hostBlock)
{
    // process() writes whole host blocks, so the last call may run past total. With 6699 samples
    // and blocks of 16 it writes up to 6704; the spare block takes the excess and the resize below
    // drops it.
    std::vector<float> out(total + static_cast<size_t>(hostBlock), 0.0f);
    std::vector<float> in(static_cast<size_t>(hostBlock));
    for (size_t pos = 0; pos < total; pos += static_cast<size_t>(hostBlock)) {
        // Zeros after the end of the input push the tail of the convolution out.
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = pos + i < input.size() ? input[pos + i] : 0.0f;
        conv.process(out.data() + pos, in.data());
    }
    out.resize(total);
    return out;
}

TEST(PartitionedConvolutionTest, WholeBlockPartitionPassesAUnitImpulseWithoutDelay)
{
    ConvolutionPartition p;
    ASSERT_TRUE(p.setup(16, 512, 16));
    // 512 taps in blocks of 16 make 32 segments. The host block is as long as the partition block,
    // so a block is finished in one call and nothing is delayed.
    EXPECT_EQ(p.segmentCount(), 32);
    EXPECT_EQ(p.stepsPerBlock(), 1);
    EXPECT_EQ(p.latency(), 0);
    // With a single 1 at tap 0 the output must equal the input, so any delay or gain error shows
    // directly.
    std::vector<float> h(512, 0.0f);
    h[0] = 1.0f;
    ASSERT_TRUE(p.loadImpulse(h.data()));
    const std::vector<float> x = numpyref::noise(1024, 3);
    const std::vector<float> y = runHostBlocks(p, x, 1024, 16);
    for (size_t i = 0; i < y.size(); ++i)
        ASSERT_NEAR(y[i], x[i], 1e-6f) << i;
}

TEST(PartitionedConvolutionTest, LargerBlocksDelayByTwoBlocks)
{
    ConvolutionPartition p;
    ASSERT_TRUE(p.setup(64, 64, 16));
    // 64 / 16 = 4 host calls per block, and the delay is 2 * 64 = 128 samples.
    EXPECT_EQ(p.stepsPerBlock(), 4);
    EXPECT_EQ(p.latency(), 128);
    std::vector<float> h(64, 0.0f);
    h[0] = 1.0f;
    p.loadImpulse(h.data());
    const std::vector<float> x = numpyref::noise(512, 4);
    // 640 is the 512 input samples plus the delay of 128, so the whole input comes out again.
    const std::vector<float> y = runHostBlocks(p, x, 640, 16);
    // Exactly 0 is required before the delay has passed; only the convolved samples after it get
    // room for rounding.
    for (size_t i = 0; i < 128; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    for (size_t i = 128; i < y.size(); ++i)
        ASSERT_NEAR(y[i], x[i - 128], 1e-6f) << i;
}

TEST(PartitionedConvolutionTest, SmallBlockScheduleSpreadsTheProducts)
{
    ConvolutionPartition p;
    ASSERT_TRUE(p.setup(128, 14 * 128, 16));  // K = 14, S = 8
    // The counts add up to 14, one product per segment, so the work of a block is complete after
    // its 8 steps.
    const int32_t expected[] = {1, 2, 2, 2, 2, 2, 2, 1};
    for (int32_t s = 0; s < 8; ++s)
        EXPECT_EQ(p.stepArgument(s), expected[s]) << s;
}

TEST(PartitionedConvolutionTest, LargeBlockSchedulesStageTheTransforms)
{
    {
        ConvolutionPartition p;  // K = 2, S = 128, E = 6, M = 116, m = 32
        ASSERT_TRUE(p.setup(2048, 4096, 16));
        // Six forward stages open the block and six inverse stages close it, from step 128 - 6 =
        // 122. That leaves steps 6 to 121, 116 in all, for the products.
        for (int32_t s = 0; s < 6; ++s) {
            EXPECT_EQ(p.stepKind(s), ConvolutionPartition::kForwardStage);
            EXPECT_EQ(p.stepArgument(s), s);
            EXPECT_EQ(p.stepKind(122 + s), ConvolutionPartition::kInverseStage);
            EXPECT_EQ(p.stepArgument(122 + s), s);
        }
        // The first segment takes 64 steps of 32, which is 2048. The offset is the place within
        // the segment and reaches 2016 in the last of these steps.
        for (int32_t s = 6; s < 70; ++s) {
            EXPECT_EQ(p.stepKind(s), s == 6 ? ConvolutionPartition::kSegmentStart
                                            : ConvolutionPartition::kSegmentRun) << s;
            EXPECT_EQ(p.stepArgument(s), 32) << s;
            EXPECT_EQ(p.stepOffset(s), (s - 6) * 32) << s;
        }
        // The second segment takes 32 steps of 64. At 32 per step both segments would need 128
        // steps, more than the 116 there are; this way they need 96 and 20 stay idle.
        for (int32_t s = 70; s < 102; ++s) {
            EXPECT_EQ(p.stepKind(s), s == 70 ? ConvolutionPartition::kSegmentStart
                                             : ConvolutionPartition::kSegmentRun) << s;
            EXPECT_EQ(p.stepArgument(s), 64) << s;
        }
        for (int32_t s = 102; s < 122; ++s)
            EXPECT_EQ(p.stepKind(s), ConvolutionPartition::kIdleStep) << s;
    }
    {
        ConvolutionPartition p;  // K = 14: q = 247, m = 128, T = 0
        ASSERT_TRUE(p.setup(2048, 28672, 16));
        // 14 segments of 8 steps at 256 use 112 of the 116 steps. If just one segment ran at 128
        // it would take 16 steps and the total would be 120, so none does.
        for (int32_t s = 6; s < 118; ++s) {
            EXPECT_EQ(p.stepArgument(s), 256) << s;
            EXPECT_EQ(p.stepKind(s), (s - 6) % 8 == 0 ? ConvolutionPartition::kSegmentStart
                                                      : ConvolutionPartition::kSegmentRun) << s;
        }
        for (int32_t s = 118; s < 122; ++s)
            EXPECT_EQ(p.stepKind(s), ConvolutionPartition::kIdleStep) << s;
    }
}

TEST(PartitionedConvolutionTest, ChainsFollowTheirPlans)
{
    {
        const int32_t g[] = {4, 2};
        PartitionedConvolution chain;  // the impulse ends before the second partition
        // The second partition would have blocks of 16 * 4 = 64 and start at 128, past the 100
        // taps. The first one covers them alone, padded by 12 to 7 * 16 = 112.
        ASSERT_TRUE(chain.setup(16, 2, g, 100, 16));
        EXPECT_EQ(chain.partitionCount(), 1);
        EXPECT_EQ(chain.blockSize(0), 16);
        EXPECT_EQ(chain.padding(), 12);
    }
    {
        const int32_t g[] = {8, 16, 8, 2};
        PartitionedConvolution chain;
        ASSERT_TRUE(chain.setup(16, 4, g, 40000, 16));
        ASSERT_EQ(chain.partitionCount(), 4);
        // Each size is the one before times its growth factor: 16 * 8, 128 * 16, 2048 * 8. The
        // later partitions start at twice their block size, which equals their own delay, so their
        // output falls into place and the chain as a whole has no latency.
        const int32_t sizes[] = {16, 128, 2048, 16384};
        const int32_t starts[] = {0, 256, 4096, 32768};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(chain.blockSize(i), sizes[i]);
            EXPECT_EQ(chain.start(i), starts[i]);
        }
        EXPECT_EQ(chain.latency(), 0);
    }
    for (const int32_t length : {128, 1024}) {
        // An impulse that ends exactly where the next partition would start
        // needs no partition more (one of no samples could not be built).
        const int32_t g[] = {4, 8, 2};
        PartitionedConvolution chain;
        ASSERT_TRUE(chain.setup(16, 3, g, length, 16)) << length;
        // The blocks would be 16, 64 and 512 with starts at 0, 128 and 1024, so both lengths end
        // exactly on a start.
        EXPECT_EQ(chain.partitionCount(), length == 128 ? 1 : 2);
        std::vector<float> h(size_t(length), 0.0f);
        // Only the last tap is set, so the click comes back at length - 1 only if the partitions
        // reach the very end of the impulse.
        h[size_t(length) - 1] = 0.5f;
        ASSERT_TRUE(chain.loadImpulse(h.data()));
        std::vector<float> click(1, 1.0f);
        const std::vector<float> out = runHostBlocks(chain, click, size_t(length) + 64, 16);
        EXPECT_NEAR(out[size_t(length) - 1], 0.5f, 1e-6f) << length;
    }
    {
        const int32_t g[] = {4, 2};
        PartitionedConvolution chain;  // first block larger than the host block
        ASSERT_TRUE(chain.setup(16, 2, g, 1000, 8));
        // With a host block of 8 the first partition is itself delayed by 2 * 16 = 32. The second,
        // with blocks of 64, is delayed by 128, so it starts at 128 - 32 = 96 to line up with the
        // first.
        EXPECT_EQ(chain.start(1), 16 * (2 * 4 - 2));
        EXPECT_EQ(chain.latency(), 32);
    }
}

TEST(PartitionedConvolutionTest, LayoutsThePartitionsCannotRunAreRefused)
{
    ConvolutionPartition p;
    EXPECT_FALSE(p.setup(48, 100, 16));      // not a power of two
    EXPECT_FALSE(p.setup(65536, 65536, 16)); // above 32768
    EXPECT_FALSE(p.setup(16, 100, 32));      // host block larger than the block
    // 4096 / 512 gives 8 steps per block, while even the 2048 block above spends 12 on its
    // transform stages.
    EXPECT_FALSE(p.setup(4096, 4096, 512));  // no steps left for the products
    EXPECT_FALSE(p.isSetUp());
    PartitionedConvolution chain;
    const int32_t g[] = {4};
    EXPECT_FALSE(chain.setup(16, 0, g, 100, 16));
    // The output starts at 1, so a 0 afterwards shows that process() wrote silence and did not
    // just return.
    float out[16] = {1.0f};
    const float in[16] = {1.0f};
    chain.process(out, in);  // nothing set up: silence
    EXPECT_EQ(out[0], 0.0f);
}

// An empty growth list selects a single ConvolutionPartition; otherwise the list is the plan of a
// chain. length is the number of impulse taps.
struct PartitionCase
{
    const char* name;
    int32_t firstBlock;
    std::vector<int32_t> growth;
    int32_t length;
    int32_t hostBlock;
};

// Single partitions (whole, spread and staged) and chains against
// numpy.convolve, shifted by the latency the layout has.
TEST(PartitionedConvolutionTest, OutputMatchesNumpyConvolve)
{
    if (!numpyref::haveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const PartitionCase cases[] = {
        {"whole16", 16, {}, 700, 16},
        {"spread64", 64, {}, 700, 16},
        {"staged2048", 2048, {}, 28672, 16},
        {"staged4096half", 4096, {}, 9000, 8},
        {"chain", 16, {8, 16, 8, 8}, 50000, 16},
        {"chainHalfHost", 16, {4, 4, 2}, 3000, 8},
    };
    numpyref::Exchange exchange;
    std::string commands;
    const std::vector<float> x = numpyref::noise(6000, 11);
    exchange.put("x", x);
    // The requests of all cases are collected first, so a single run of the exchange answers them
    // together.
    for (const PartitionCase& c : cases) {
        exchange.put(std::string("h_") + c.name, numpyref::noise(static_cast<size_t>(c.length), 12));
        commands += std::string("convolve x h_") + c.name + " y_" + c.name + '\n';
    }
    const std::string failure = exchange.run(commands);
    ASSERT_TRUE(failure.empty()) << failure;

    for (const PartitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same length and seed as above give the impulse that was handed to numpy.
        const std::vector<float> h = numpyref::noise(static_cast<size_t>(c.length), 12);
        const std::vector<double> reference = exchange.get(std::string("y_") + c.name);
        std::vector<float> y;
        int32_t latency = 0;
        if (c.growth.empty()) {
            ConvolutionPartition p;
            ASSERT_TRUE(p.setup(c.firstBlock, c.length, c.hostBlock));
            ASSERT_TRUE(p.loadImpulse(h.data()));
            latency = p.latency();
            // The reference is the full convolution, 6000 + 700 - 1 = 6699 samples for the
            // shortest impulses. Running for latency more samples keeps y[i + latency] inside the
            // output.
            y = runHostBlocks(p, x, reference.size() + static_cast<size_t>(latency), c.hostBlock);
        } else {
            PartitionedConvolution chain;
            ASSERT_TRUE(chain.setup(c.firstBlock, static_cast<int32_t>(c.growth.size()), c.growth.data(),
                                    c.length, c.hostBlock));
            ASSERT_TRUE(chain.loadImpulse(h.data()));
            latency = chain.latency();
            y = runHostBlocks(chain, x, reference.size() + static_cast<size_t>(latency), c.hostBlock);
        }
        // The error is measured against the largest reference sample, so one limit serves impulses
        // from 700 to 50000 taps.
        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < reference.size(); ++i) {
            peak = std::max(peak, std::fabs(reference[i]));
            worst = std::max(worst, std::fabs(y[i + static_cast<size_t>(latency)] - reference[i]));
        }
        for (int32_t i = 0; i < latency; ++i)
            ASSERT_EQ(y[static_cast<size_t>(i)], 0.0f) << i;
        EXPECT_LT(worst / peak, 2e-5) << "latency " << latency;
    }
}

// A load while running takes effect at a partition block boundary: every
// output block comes whole from one impulse.
TEST(PartitionedConvolutionTest, LoadedImpulseTakesOverAtABlockBoundary)
{
    ConvolutionPartition p;
    ASSERT_TRUE(p.setup(64, 64, 16));
    std::vector<float> h(64, 0.0f);
    h[0] = 1.0f;
    p.loadImpulse(h.data());
    // For a constant input of 1 the output equals h[0], so a sample of 1 or 2 tells which impulse
    // produced it.
    const float ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<float> y;
    float out[16];
    for (int call = 0; call < 40; ++call) {
        if (call == 22) {  // the third call of a 64-sample block
            h[0] = 2.0f;
            p.loadImpulse(h.data());
            // Call 22 begins at sample 352, halfway through the block from 320 to 384, so the new
            // impulse has to wait and is only marked as ready.
            EXPECT_EQ(p.loadState(), ConvolutionPartition::kLoadReady);
        }
        p.process(out, ones);
        y.insert(y.end(), out, out + 16);
    }
    // Back to idle, which shows that the waiting impulse was taken over during the remaining
    // calls.
    EXPECT_EQ(p.loadState(), ConvolutionPartition::kLoadIdle);
    size_t firstTwo = y.size();
    // The first 128 samples are the delay and hold neither value. After them a sample between 1
    // and 2 would mean that both impulses went into one block.
    for (size_t i = 128; i < y.size(); ++i) {
        ASSERT_TRUE(std::fabs(y[i] - 1.0f) < 1e-5f || std::fabs(y[i] - 2.0f) < 1e-5f) << i;
        if (firstTwo == y.size() && y[i] > 1.5f)
            firstTwo = i;
    }
    ASSERT_LT(firstTwo, y.size());
    // Output blocks begin at multiples of 64, so the first 2 must fall on one.
    EXPECT_EQ(firstTwo % 64, 0u);
    for (size_t i = firstTwo; i < y.size(); ++i)
        ASSERT_NEAR(y[i], 2.0f, 1e-5f) << i;
}

TEST(PartitionedConvolutionTest, CopiedImpulseConvolvesLikeTheOriginal)
{
    const int32_t g[] = {4, 2};
    PartitionedConvolution a, b;
    ASSERT_TRUE(a.setup(16, 2, g, 600, 16));
    ASSERT_TRUE(b.setup(16, 2, g, 600, 16));
    const std::vector<float> h = numpyref::noise(600, 8);
    a.loadImpulse(h.data());
    // Both chains have the same layout, and b never sees h itself, only what a has loaded.
    ASSERT_TRUE(b.copyImpulse(a));
    const std::vector<float> x = numpyref::noise(1000, 9);
    const std::vector<float> ya = runHostBlocks(a, x, 1600, 16);
    const std::vector<float> yb = runHostBlocks(b, x, 1600, 16);
    // The same impulse data and the same sequence of calls must give identical samples, so no
    // tolerance is allowed.
    EXPECT_EQ(ya, yb);
    a.clear();
    const std::vector<float> again = runHostBlocks(a, x, 1600, 16);
    EXPECT_EQ(again, ya);  // clear keeps the impulse and starts from silence
}

}  // namespace
