// The note-reporting pitch detector on synthetic tones, its note formula,
// silence, and the hold after the tone stops.
#include "effects/dsp/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsp::PitchDetector;

TEST(PitchDetectorTest, NoteFormula)
{
    EXPECT_NEAR(dsp::frequencyToNote(55.0f), 21.0f, 1e-4f);
    EXPECT_NEAR(dsp::frequencyToNote(110.0f), 33.0f, 1e-4f);
    EXPECT_NEAR(dsp::frequencyToNote(440.0f), 57.0f, 1e-4f);
}

TEST(PitchDetectorTest, DecimationKeepsTheAnalysisRateAt12kHzOrBelow)
{
    PitchDetector d;
    EXPECT_EQ(d.decimationStep(), 4);  // 44100 / 4 = 11025
    d.setSampleRate(96000.0f);
    EXPECT_EQ(d.decimationStep(), 8);
    d.setSampleRate(22050.0f);
    EXPECT_EQ(d.decimationStep(), 2);
}

// Tones with harmonics at several rates: the reported note is the
// fundamental's, within a few cents, and it drops 0.1 s after the tone ends.
TEST(PitchDetectorTest, SyntheticTonesGiveTheirNotes)
{
    const struct { float rate; float hz; } table[] = {
        {44100.0f, 110.0f}, {44100.0f, 196.0f}, {44100.0f, 261.63f}, {48000.0f, 146.83f},
        {96000.0f, 220.0f}, {44100.0f, 440.0f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.hz);
        PitchDetector d;
        d.setSampleRate(row.rate);
        float block[16];
        float note = -1.0f;
        int64_t n = 0;
        const int blocks = static_cast<int>(row.rate / 16.0f * 0.6f);
        for (int b = 0; b < blocks; ++b) {
            for (float& v : block) {
                const double w = 2 * M_PI * row.hz * static_cast<double>(n++) / row.rate;
                v = static_cast<float>(0.3 * std::sin(w) + 0.15 * std::sin(2 * w) + 0.05 * std::sin(3 * w));
            }
            note = d.process(block);
        }
        EXPECT_NEAR(note, dsp::frequencyToNote(row.hz), 0.05f);
        for (float& v : block)
            v = 0.0f;
        int silentBlocks = 0;
        while (d.process(block) >= 0.0f && silentBlocks < 10000)
            ++silentBlocks;
        // Held 0.1 s after the last measured period (the tracking band-pass
        // rings on for a few periods after the input stops).
        EXPECT_GE(silentBlocks * 16.0f, row.rate * 0.1f - 16.0f);
        EXPECT_LE(silentBlocks * 16.0f, row.rate * 0.15f);
    }
}

TEST(PitchDetectorTest, SilenceReportsNoNote)
{
    PitchDetector d;
    float block[16] = {};
    for (int b = 0; b < 3000; ++b)
        ASSERT_EQ(d.process(block), -1.0f);
    EXPECT_EQ(d.state(), 0);
}

}  // namespace
