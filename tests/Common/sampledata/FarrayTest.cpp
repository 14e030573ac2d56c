/*
 * Checks reference-counted sample arrays and interleaved sample buffers together with the shared
 * counter of the bytes they hold. Creating, packing, trimming and releasing samples all move that
 * counter, so the tests that read it reset it first, and those that hold samples follow it back to
 * zero. Sample values after packing, scaling, reversing, resampling and fading are compared with
 * the input or with numbers worked out beforehand.
 */
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "sampledata/SampleBuffer.h"
#include "sampledata/SampleMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

TEST(SampleMemory, CounterIsZeroAfterEightThreadsReleaseTheirSamples)
{
    resetSampleMemoryForTesting();
    std::vector<Farray*> samples;
    for (int i = 0; i < 800; ++i) {
        Farray* f = Farray::create(1000 + i);
        if (i % 3 == 0)
            f->pack(i % 2 ? 1 : 2, i % 4 ? 24 : 16);
        f->addRef();   // held by two owners, as a shared matrix cell is
        samples.push_back(f);
    }
    EXPECT_GT(sampleMemoryBytes(), 800u * 1000u);

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&samples, t] {
            // Sample i is released once by thread i % 8 here and once by thread (i + 4) % 8 in the
            // next loop: sample 5 by threads 5 and 1. Two threads thus drop the two references of
            // one object, and its bytes must leave the counter exactly once.
            for (size_t i = t; i < samples.size(); i += 8)
                samples[i]->release();
            for (size_t i = (t + 4) % 8; i < samples.size(); i += 8)
                samples[i]->release();
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(sampleMemoryBytes(), 0u);
    EXPECT_EQ(sampleMemoryUnderflows(), 0u);
}

TEST(SampleMemory, NeverFallsBelowZeroAndCountsTheDoubleRelease)
{
    resetSampleMemoryForTesting();
    trackSampleMemory(1000);
    trackSampleMemory(-400);
    EXPECT_EQ(sampleMemoryBytes(), 600u);
    // Taking 1000 from 600 stops at 0 and adds one underflow. The missing 400 bytes are not
    // carried over, so the 3 << 20 added next reads as exactly 3 MB.
    trackSampleMemory(-1000);
    EXPECT_EQ(sampleMemoryBytes(), 0u);
    EXPECT_EQ(sampleMemoryUnderflows(), 1u);
    trackSampleMemory(3 << 20);
    EXPECT_EQ(sampleMemoryMB(), 3u);
    EXPECT_EQ(loadedSampleKilobytes(), 3u * 1024u);
    resetSampleMemoryForTesting();
}

TEST(Farray, PackingKeepsValuesAndUpdatesTheCountedSize)
{
    resetSampleMemoryForTesting();
    FarrayRef f(Farray::create(10000));
    // Each value is a whole multiple of 1/32768, which 16-bit storage holds exactly, so the check
    // after packing can demand equality instead of closeness.
    for (uint32_t i = 0; i < 10000; ++i)
        f->data()[i] = float(std::round(std::sin(i * 0.03) * 1000.0) / 32768.0);
    std::vector<float> before(f->data(), f->data() + 10000);
    EXPECT_EQ(sampleMemoryBytes(), 40000u);
    ASSERT_TRUE(f->pack(2, 16));
    EXPECT_TRUE(f->isPacked());
    EXPECT_EQ(sampleMemoryBytes(), f->packedSize());
    EXPECT_LT(f->packedSize(), 20000u);
    std::vector<float> after(10000);
    f->decode(after.data(), 0, 10000);
    EXPECT_EQ(after, before);
    f.reset();
    EXPECT_EQ(sampleMemoryBytes(), 0u);
}

TEST(Farray, ScaleReverseAndFiguresAgreeForBothStorages)
{
    for (bool packed : {false, true}) {
        FarrayRef f(Farray::create(8));
        const float values[] = {0.5f, -0.25f, 0.125f, 0, 0, 0, 0, 0.75f};
        std::copy(values, values + 8, f->data());
        f->loopStart = 1;
        f->loopEnd = 3;
        if (packed)
            f->pack(1, 24);
        f->scale(0.5f);
        f->reverse();
        float out[8];
        f->decode(out, 0, 8);
        EXPECT_FLOAT_EQ(out[0], 0.375f);
        EXPECT_FLOAT_EQ(out[7], 0.25f);
        EXPECT_FLOAT_EQ(out[6], -0.125f);
        // Reversing 8 frames turns the loop 1..3 into 8 - 3 = 5 and 8 - 1 = 7: start and end
        // change places.
        EXPECT_EQ(f->loopStart, 5);
        EXPECT_EQ(f->loopEnd, 7);
        EXPECT_FLOAT_EQ(f->peakLevel(), 0.375f);
        EXPECT_NEAR(f->energy(), 0.375 * 0.375 + 0.25 * 0.25 + 0.125 * 0.125 + 0.0625 * 0.0625, 1e-6);
    }
}

TEST(Farray, ResampleByTwoKeepsEveryOtherFrameOfASlowTone)
{
    FarrayRef f(Farray::create(4000));
    for (uint32_t i = 0; i < 4000; ++i)
        f->data()[i] = float(std::sin(i * 0.01));
    f->loopStart = 100;
    f->loopEnd = 3000;
    FarrayRef up(f->resample(2.0));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->frames(), 2000u);
    EXPECT_EQ(up->loopStart, 50);
    EXPECT_EQ(up->loopEnd, 1500);
    for (uint32_t j = 20; j < 1980; j += 37)
        EXPECT_NEAR(up->data()[j], std::sin(j * 0.02), 2e-3) << j;
}

TEST(SampleBuffer, FadeOutFallsByOneOverNPerFrameAndKeepTrims)
{
    resetSampleMemoryForTesting();
    auto* buffer = new SampleBuffer(10, 1000.0f, 2);
    for (int i = 0; i < 20; ++i)
        buffer->data()[i] = 1.0f;
    EXPECT_EQ(sampleMemoryBytes(), 80u);
    buffer->fadeOut(0.004);   // (int)(1000 × 0.004) = 4 frames
    // The first faded frame, 6, keeps full gain, and the last one stops at 1/4 instead of 0.
    const float expected[] = {1, 1, 1, 1, 1, 1, 1.0f, 0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(buffer->data()[2 * i], expected[i]) << i;
        EXPECT_FLOAT_EQ(buffer->data()[2 * i + 1], expected[i]) << i;
    }
    buffer->keepFrames(3);
    EXPECT_EQ(buffer->frames(), 3u);
    // 3 frames × 2 channels × 4 bytes = 24.
    EXPECT_EQ(sampleMemoryBytes(), 24u);
    buffer->release();
    EXPECT_EQ(sampleMemoryBytes(), 0u);
}
