#include "effects/dsp/SignalBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "effects/dsp/AntiDenormalNoise.h"
#include "effects/dsp/SharedRandom.h"

namespace {

using dsp::SignalBuffer;

TEST(SignalBufferTest, FillModesGiveOnesNoiseOrZeros)
{
    SignalBuffer b;
    b.fill(1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b[i], 1.0f);
    for (int mode : {0, 3, -1}) {
        b.fill(1);
        b.fill(mode);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(b[i], 0.0f) << "mode " << mode;
    }
    b.fill(2);
    for (int i = 0; i < 16; ++i) {
        EXPECT_GE(b[i], -1.0f);
        EXPECT_LT(b[i], 1.0f);
    }
}

TEST(SignalBufferTest, NoiseSequenceStartsWithTheKnownSamples)
{
    uint32_t state = dsp::kNoiseSeed;
    state = dsp::lcgStep(state);
    EXPECT_NEAR(dsp::lcgSample(state), -0.9445197f, 1e-7f);
    state = dsp::lcgStep(state);
    EXPECT_NEAR(dsp::lcgSample(state), -0.2970348f, 1e-7f);
    // The anti-denormal block holds the first 16 numbers times 1e-10.
    EXPECT_NEAR(dsp::antiDenormalNoiseBlock[0], -0.9445197e-10f, 1e-17f);
    EXPECT_NEAR(dsp::antiDenormalNoiseBlock[1], -0.2970348e-10f, 1e-17f);
    state = dsp::kNoiseSeed;
    for (int i = 0; i < 16; ++i) {
        state = dsp::lcgStep(state);
        EXPECT_EQ(dsp::antiDenormalNoiseBlock[i], dsp::lcgSample(state) * 1e-10f) << i;
    }
    EXPECT_FALSE(dsp::antiDenormalNoiseBlock.hasDenormal());
}

TEST(SignalBufferTest, NoiseFillsContinueOneSequenceAcrossBuffers)
{
    uint32_t state = dsp::sharedRandomState.load();
    SignalBuffer first, second;
    first.fill(2);
    second.fill(2);
    for (const SignalBuffer* b : {&first, &second}) {
        for (int i = 0; i < 16; ++i) {
            state = dsp::lcgStep(state);
            EXPECT_EQ((*b)[i], dsp::lcgSample(state));
        }
    }
}

TEST(SignalBufferTest, ConcurrentNoiseDrawsLoseNoStep)
{
    // Every draw claims its steps atomically: however the threads interleave,
    // the state ends exactly as many steps on as were drawn.
    const uint32_t start = dsp::sharedRandomState.load();
    constexpr int kThreads = 4;
    constexpr int kFills = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            SignalBuffer b;
            for (int i = 0; i < kFills; ++i) {
                if (t % 2 == 0)
                    b.fill(2);
                else
                    for (int k = 0; k < 16; ++k)
                        dsp::nextSharedRandom();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(dsp::sharedRandomState.load(), dsp::lcgAdvance(start, kThreads * kFills * 16));
}

TEST(SignalBufferTest, CopiesOwnTheirSamples)
{
    SignalBuffer a;
    a.fill(1);
    SignalBuffer b = a;
    b[0] = 5.0f;
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_NE(b.samples(), a.samples());
    EXPECT_EQ(b.samples(), &b[0]);

    SignalBuffer c;
    c.copyFrom(a);
    EXPECT_EQ(c[15], 1.0f);
    EXPECT_NE(c.samples(), a.samples());

    const float unaligned[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    c.setFromBlock(unaligned + 1);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[15], 16.0f);
}

TEST(SignalBufferTest, ChannelArraysAreAlignedAndContiguous)
{
    SignalBuffer channels[3];
    for (const SignalBuffer& b : channels)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.samples()) % 16, 0u);
    EXPECT_EQ(channels[1].samples(), channels[0].samples() + 16);
    std::vector<SignalBuffer> heap(5);
    for (const SignalBuffer& b : heap)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.samples()) % 16, 0u);
}

TEST(SignalBufferTest, HasDenormalSeesOnlySubnormals)
{
    SignalBuffer b;
    EXPECT_FALSE(b.hasDenormal());
    b[7] = 1e-40f;
    EXPECT_TRUE(b.hasDenormal());
    b[7] = -1e-40f;
    EXPECT_TRUE(b.hasDenormal());
    b[7] = std::numeric_limits<float>::min();  // smallest normal
    EXPECT_FALSE(b.hasDenormal());
    b[3] = std::numeric_limits<float>::infinity();
    b[4] = std::numeric_limits<float>::quiet_NaN();
    b[5] = -0.0f;
    EXPECT_FALSE(b.hasDenormal());
}

}  // namespace
