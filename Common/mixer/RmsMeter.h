// The level meter of every mixer channel: a running mean square of the
// post-fader signal, and its display position.
#pragma once

#include <atomic>

struct RmsMeter
{
    RmsMeter() = default;
    RmsMeter(const RmsMeter& other) : window(other.window), meanSquare(other.level()) {}
    RmsMeter& operator=(const RmsMeter& other)
    {
        window = other.window;
        setLevel(other.level());
        return *this;
    }

    static constexpr int kChunk = 256;   // samples folded in at a time

    // Folds in a block, chunk by chunk: for a chunk of d samples with sum of
    // squares S, meanSquare = ((window - d) × meanSquare + S) / window, so it
    // averages the power over about window samples whatever the block size.
    void update(const float* samples, int frames);
    // One chunk's step of update: the mean square after a chunk of d
    // samples whose squares sum to sum, from level.
    float folded(float level, int d, float sum) const
    {
        return (static_cast<float>(window - d) * level + sum) / static_cast<float>(window);
    }

    // The mean square: written by the audio thread, read by the GUI (a
    // reader may see the previous block's value). Relaxed: the level is one
    // number that stands alone.
    float level() const { return meanSquare.load(std::memory_order_relaxed); }
    void setLevel(float value) { meanSquare.store(value, std::memory_order_relaxed); }

    int window = 2400;   // samples (about 54 ms at 44100 Hz)

private:
    std::atomic<float> meanSquare{0.0f};
};

// The display position of the meter's level: 0.95 at 0 dB, linear in dB over
// the top 36 dB (-36 dB gives 0.275), an exponential tail below, 0 under
// a mean square of 4e-10 (about -94 dB). No upper limit (+6 dB gives 1.0625).
float levelToMeterPosition(const RmsMeter& meter);
// The same for a mean square the caller summed (a mono strip's two channels).
float levelToMeterPosition(float meanSquare);
