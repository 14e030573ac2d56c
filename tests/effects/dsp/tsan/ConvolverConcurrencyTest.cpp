// Impulses installed and re-planned from a loading thread while the audio
// thread convolves, and partition spectra reloaded while a chain runs; under
// ThreadSanitizer every exchange must be ordered and no unit freed while the
// audio thread may be inside it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effects/dsp/Convolver.h"
#include "effects/dsp/PartitionedConvolution.h"

namespace {

// Runs a convolver on an audio thread while the test's own thread keeps replacing its impulse
// response, so that ThreadSanitizer can watch the hand-over. Each test configures its object and
// only then starts the audio thread, which loops over process until the stop flag is set. The
// impulses come from a decaying, sign-changing sequence. The audio thread is joined before the
// test ends.
std::vector<float> decaying(int32_t length, float gain)
{
    std::vector<float> h(static_cast<size_t>(length));
    // The envelope falls from gain to about e^-5, or 0.7 % of it, and the remainder term swings it
    // between -1 and 1: -1 at i = 0, -4/6 at i = 1. i * 7919 is an int product, which 30000
    // samples keep far below overflow.
    for (int32_t i = 0; i < length; ++i)
        h[static_cast<size_t>(i)] = gain * std::exp(-5.0f * static_cast<float>(i) / static_cast<float>(length))
                                    * ((i * 7919) % 13 - 6) / 6.0f;
    return h;
}

TEST(ConvolverConcurrencyTest, InstallWhileProcessing)
{
    dsp::Convolver conv;
    conv.setSampleRate(44100.0f, 2);
    std::atomic<bool> stop {false};
    std::atomic<long> blocks {0};
    std::atomic<bool> finite {true};

    std::thread audio([&] {
        dsp::SignalBuffer in[2], out[2];
        uint32_t seed = 1;
        while (!stop.load(std::memory_order_acquire)) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 16; ++i) {
                    // A linear congruential generator that relies on unsigned wrap-around. The top
                    // 24 bits fit a float exactly and give values from -0.5 up to just under 0.5.
                    seed = seed * 1664525u + 1013904223u;
                    in[c][i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                }
            conv.process(out, in);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 16; ++i)
                    if (!std::isfinite(out[c][i]))
                        finite.store(false, std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_release);
            // This thread alone changes the counter, so a relaxed read sees its own last value.
            // The reset comes from the audio thread, between blocks.
            if (blocks.load(std::memory_order_relaxed) % 64 == 0)
                conv.reset();
        }
    });

    const int32_t lengths[] = {10, 300, 2000, 5000, 30000};
    // Length, missing right channel and impulse rate repeat every 5, 3 and 4 rounds, so 60 rounds
    // meet each combination once.
    for (int round = 0; round < 60; ++round) {
        const int32_t length = lengths[round % 5];
        const std::vector<float> left = decaying(length, 1.0f);
        const std::vector<float> right = decaying(length, -0.5f);
        ASSERT_TRUE(conv.setImpulse(left.data(), round % 3 == 0 ? nullptr : right.data(), length,
                                    round % 4 == 0 ? 48000.0f : 44100.0f, round % 5 == 4));
        if (round % 7 == 6)
            conv.setSampleRate(round % 2 == 0 ? 96000.0f : 44100.0f, 2);
        conv.collectRetired();
        // Waits for at least 8 more blocks, so the audio thread really runs with this round's
        // impulse before the next one replaces it.
        const long seen = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < seen + 8)
            std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    // The join orders the audio thread's relaxed stores before this read.
    EXPECT_TRUE(finite.load());
    EXPECT_LE(conv.retiredCount(), dsp::Convolver::kMaxRetired);
}

TEST(ConvolverConcurrencyTest, ChainReloadsWhileProcessing)
{
    const int32_t growth[] = {8, 16, 8};
    dsp::PartitionedConvolution chain;
    ASSERT_TRUE(chain.setup(16, 3, growth, 8192, 16));
    std::vector<float> h = decaying(8192, 1.0f);
    chain.loadImpulse(h.data());
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        float in[16], out[16];
        for (int i = 0; i < 16; ++i)
            in[i] = i % 2 == 0 ? 0.5f : -0.25f;
        while (!stop.load(std::memory_order_acquire))
            chain.process(out, in);
    });
    for (int round = 0; round < 40; ++round) {
        // The assignment releases the samples of the round before, so the chain must not read them
        // once loadImpulse has returned.
        h = decaying(8192, 1.0f + 0.1f * static_cast<float>(round));
        ASSERT_TRUE(chain.loadImpulse(h.data()));
        // No wait for a block here: reloads may fall anywhere inside process. The output is not
        // checked, so the test rests on ThreadSanitizer and on loadImpulse succeeding.
        std::this_thread::yield();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
}

}  // namespace
