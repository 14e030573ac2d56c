// The level meter of every mixer channel: a running mean square of the
// post-fader signal, and its display position.
#pragma once

struct RmsMeter
{
    static constexpr int kChunk = 256;   // samples folded in at a time

    // Folds in a block, chunk by chunk: for a chunk of d samples with sum of
    // squares S, meanSquare = ((window - d) × meanSquare + S) / window, so it
    // averages the power over about window samples whatever the block size.
    void update(const float* samples, int frames);

    int window = 2400;   // samples (about 54 ms at 44100 Hz)
    // Written by the audio thread, read by the GUI without a lock: a reader
    // may see the previous block's value.
    float meanSquare = 0.0f;
};

// The display position of the meter's level: 0.95 at 0 dB, linear in dB over
// the top 36 dB (-36 dB gives 0.275), an exponential tail below, 0 under
// a mean square of 4e-10 (about -94 dB). No upper limit (+6 dB gives 1.0625).
float levelToMeterPosition(const RmsMeter& meter);
