/*
 * Checks the tuner's own logic (waiting, gliding, octave folding and clearing) apart from pitch
 * detection. A stub estimator answers a frequency the test holds by pointer, while a steady sine
 * supplies the signal level. Time is counted in blocks of 16 samples, so 100 ms at 44.1 kHz lie
 * between 275 blocks (4400 samples) and 276 (4416). The last test repeats the wait through a whole
 * rack.
 */
#include "effects/core/RackTuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/core/EffectRack.h"

namespace {

// Answers whatever frequency the test sets.
class FixedPitch : public PitchEstimator
{
public:
    explicit FixedPitch(float* hz) : frequency(hz) {}
    void setup(float, int32_t decimationFactor, float lowest, float clarity) override
    {
        decimation = decimationFactor;
        lowestFrequency = lowest;
        clarityValue = clarity;
    }
    void reset() override { ++resets; }
    // Reads through the pointer on each call, so a new value in the test's variable counts from
    // the next block; that variable must outlive the estimator.
    float process(const dsp::SignalBuffer&) override { return *frequency; }

    float* frequency;
    int32_t decimation = 0;
    float lowestFrequency = 0.0f;
    float clarityValue = 0.0f;
    int resets = 0;
};

class RackTunerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto estimator = std::make_unique<FixedPitch>(&hz);
        // The tuner takes ownership in the next step; this plain pointer stays valid only while
        // the tuner keeps the estimator.
        fixed = estimator.get();
        tuner.setPitchEstimator(std::move(estimator));
    }

    // The next block of a 440 Hz sine at −6 dBFS (what the estimator answers
    // is set apart).
    const dsp::SignalBuffer& nextBlock()
    {
        // The sample counter runs on across calls, which keeps the sine's phase continuous from
        // block to block. The returned block is overwritten by the next call.
        for (int k = 0; k < 16; ++k, ++n)
            block[k] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(n) / 44100.0f);
        return block;
    }

    // Blocks until the tuner first reports; answers their number.
    int blocksUntilANote()
    {
        for (int b = 1; b < 2000; ++b) {
            if (tuner.detect(nextBlock()) >= 0.0f)
                return b;
        }
        // No reading within 1999 blocks, about 0.7 s; the value also fails a caller's lower bound.
        return -1;
    }

    float hz = 440.0f;
    FixedPitch* fixed = nullptr;
    RackTuner tuner;
    dsp::SignalBuffer block;
    int64_t n = 0;
};

TEST_F(RackTunerTest, SetsUpTheEstimatorForTheRate)
{
    // The estimator is already set up when it is handed over, before any call to setSampleRate.
    EXPECT_EQ(fixed->decimation, 4);
    EXPECT_EQ(fixed->lowestFrequency, 25.0f);
    EXPECT_NEAR(fixed->clarityValue, 0.4f, 1e-7f);
    tuner.setSampleRate(96000.0f);
    EXPECT_EQ(fixed->decimation, 8);
    tuner.setSampleRate(48000.0f);
    EXPECT_EQ(fixed->decimation, 4);
}

TEST_F(RackTunerTest, SteadyToneReadsAfter100MillisecondsThenGlidesSlowly)
{
    const int first = blocksUntilANote();
    // 100 ms are 4410 samples: the 276th detecting block, a few blocks after
    // the level gate has opened.
    EXPECT_GE(first, 276);
    EXPECT_LE(first, 290);
    EXPECT_NEAR(tuner.lastNote, 81.0f, 1e-4f);  // 440 Hz on the tuner's scale

    hz = 441.0f;  // +3.9 cents: within a semitone, the reading glides
    float previous = tuner.lastNote;
    for (int b = 0; b < 20; ++b) {
        const float note = tuner.detect(nextBlock());
        // The distance to 441 Hz is about 0.039 semitones and twenty steps cover only 0.020, so no
        // step is cut short by reaching the target.
        EXPECT_NEAR(note - previous, 0.001f, 1e-5f);
        previous = note;
    }
}

TEST_F(RackTunerTest, OctaveErrorsFoldBack)
{
    blocksUntilANote();
    hz = 880.0f;
    // 880 Hz would read 93 and 220 Hz would read 69; both are moved by 12 to stay at the held
    // note.
    EXPECT_NEAR(tuner.detect(nextBlock()), 81.0f, 1e-3f);
    hz = 220.0f;
    EXPECT_NEAR(tuner.detect(nextBlock()), 81.0f, 1e-3f);
}

TEST_F(RackTunerTest, AJumpMustPersistFor100Milliseconds)
{
    blocksUntilANote();
    hz = 440.0f * std::pow(2.0f, 2.0f / 12.0f);  // two semitones up
    for (int b = 1; b <= 275; ++b)
        ASSERT_NEAR(tuner.detect(nextBlock()), 81.0f, 1e-3f) << b;
    EXPECT_NEAR(tuner.detect(nextBlock()), 83.0f, 1e-3f);  // held 4416 > 4410 samples
}

TEST_F(RackTunerTest, SilenceOrNoEstimateReadsNothing)
{
    blocksUntilANote();
    hz = -1.0f;
    EXPECT_EQ(tuner.detect(nextBlock()), -1.0f);
    EXPECT_EQ(tuner.lastNote, -1.0f);
    RackTuner without;
    // 400 blocks are 6400 samples, well past the 100 ms wait, so the missing reading comes from
    // the missing estimator.
    for (int b = 0; b < 400; ++b)
        EXPECT_EQ(without.detect(nextBlock()), -1.0f);
}

TEST(RackTunerOnTheRackTest, SwitchingOffAndOnRestartsTheWait)
{
    float hz = 440.0f;
    auto rack = std::make_unique<EffectRack>();
    rack->setFormat(44100.0f, 1, 2);
    rack->tuner().setPitchEstimator(std::make_unique<FixedPitch>(&hz));
    rack->reset();
    rack->setTunerOn(true);
    dsp::SignalBuffer in[2], out[2];
    int64_t n = 0;
    auto reading = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            for (int k = 0; k < 16; ++k, ++n)
                in[0][k] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(n) / 44100.0f);
            rack->processBlock(out, in, 0);
        }
        int32_t note = 0;
        float cents = 0.0f;
        rack->getTunerReading(&note, &cents);
        return std::make_pair(note, cents);
    };
    // 200 blocks are 3200 samples, short of the 4410 needed; the next 200 bring the total to 6400.
    EXPECT_EQ(reading(200).first, -1);
    const auto [note, cents] = reading(200);
    EXPECT_EQ(note, 81);
    EXPECT_NEAR(cents, 0.0f, 0.1f);

    rack->setTunerOn(false);
    EXPECT_EQ(reading(1).first, -1);
    rack->setTunerOn(true);
    // Had the earlier wait been kept, the note would show again within these 200 blocks.
    EXPECT_EQ(reading(200).first, -1);  // the 100 ms start again
    EXPECT_EQ(reading(200).first, 81);
}

}  // namespace
