#include "Lfo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SharedRandom.h"

namespace {

using dsp::Lfo;

Lfo lfoAt(float rate)
{
    Lfo lfo;
    lfo.sampleRate = rate;
    lfo.period = 1.0f / rate;
    return lfo;
}

TEST(LfoTest, WaveformValuesAtKnownPhases)
{
    struct Case
    {
        int32_t waveform;
        uint32_t phase;
        float value;
    };
    const Case cases[] = {
        {Lfo::kTriangle, 0u, -1.0f},          {Lfo::kTriangle, 0x80000000u, 1.0f},
        {Lfo::kTriangle, 0x40000000u, 0.0f},  {Lfo::kSquare, 0u, 1.0f},
        {Lfo::kSquare, 0xC0000000u, -1.0f},   {Lfo::kSaw, 0x40000000u, 0.5f},
        {Lfo::kSaw, 0x80000000u, -1.0f},      {Lfo::kSine, 0x40000000u, std::sin(3.1415f / 2.0f)},
        {Lfo::kSine, 0u, 0.0f},
    };
    for (const Case& c : cases) {
        Lfo lfo = lfoAt(44100.0f);
        lfo.waveform = c.waveform;
        lfo.phase = static_cast<int32_t>(c.phase);
        EXPECT_NEAR(lfo.tick(), c.value, 1e-6f) << c.waveform << " at " << std::hex << c.phase;
    }
}

TEST(LfoTest, IncrementsFreeAndSynced)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kSine, 1.0f, 0.5f);
    EXPECT_EQ(lfo.increment, 97390);  // trunc(4294901760 / 44100)
    lfo.tempo = 120.0f;
    lfo.setSync(true);
    lfo.setNoteLength(0.25f);
    EXPECT_EQ(lfo.increment, 194780);  // a quarter note at 120 BPM: 2 Hz
    lfo.setRate(3.0f);                 // synced: the rate waits
    EXPECT_EQ(lfo.increment, 194780);
    lfo.setSync(false);
    EXPECT_EQ(lfo.increment, lfo.computeIncrement());
    EXPECT_EQ(lfo.increment, 292170);

    // Ticked once per 16-sample block at 44.1 kHz.
    Lfo block = lfoAt(44100.0f / 16.0f);
    block.period = 16.0f / 44100.0f;
    block.tempo = 120.0f;
    block.rate = 1.0f;
    block.noteLength = 1.0f;
    block.setSync(false);
    EXPECT_EQ(block.increment, 1558241);
    block.setSync(true);
    EXPECT_EQ(block.increment, 779120);
    block.setNoteLength(0.25f);
    EXPECT_EQ(block.increment, 3116482);
}

TEST(LfoTest, ZeroNoteLengthOrRateStaysDefined)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.tempo = 120.0f;
    lfo.setSync(true);
    lfo.setNoteLength(0.0f);
    EXPECT_EQ(lfo.increment, INT32_MAX);
    lfo.setRate(std::nanf(""));
    lfo.setSync(false);
    EXPECT_EQ(lfo.increment, 0);
}

TEST(LfoTest, SkewedTriangleSetUp)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kSkewedTriangle, 1.0f, 0.5f);
    EXPECT_EQ(lfo.a0, 2.0f);
    EXPECT_EQ(lfo.b0, 1.0f);
    EXPECT_EQ(lfo.a1, -2.0f);
    EXPECT_EQ(lfo.b1, 1.0f);
    EXPECT_EQ(lfo.skewThreshold, 0);
    lfo.phase = 0;
    EXPECT_NEAR(lfo.tick(), 1.0f, 1e-6f);  // the peak sits at phase 0
    lfo.configure(Lfo::kSkewedTriangle, 1.0f, 0.75f);
    lfo.phase = static_cast<int32_t>(0.5 * 2147483648.0);  // x = 0.5 = c: the peak
    EXPECT_NEAR(lfo.tick(), 1.0f, 1e-4f);
}

TEST(LfoTest, RandomStepsChangeOnlyAtSignChanges)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kRandomSteps, 0.0f, 0.5f);
    lfo.phase = 5;
    const uint32_t before = dsp::sharedRandomState.load();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lfo.tick(), 0.0f);  // increment 0: never a new value
    EXPECT_EQ(dsp::sharedRandomState.load(), before);

    lfo.increment = 0x40000000;  // a quarter cycle per tick: a new value every second tick
    lfo.phase = 0;
    const float first = lfo.tick();   // 0 → 0x40000000: same sign
    EXPECT_EQ(first, 0.0f);
    const float second = lfo.tick();  // → 0x80000000: changes sign
    EXPECT_EQ(second, dsp::lcgSample(dsp::sharedRandomState.load()));
    EXPECT_EQ(lfo.tick(), second);
}

TEST(LfoTest, MeasuredFrequencyIsSlightlyBelowTheRate)
{
    // P = 2^32 − 65536: a 100 Hz oscillator really runs at 100·(1 − 2^−16).
    Lfo lfo = lfoAt(48000.0f);
    lfo.configure(Lfo::kSquare, 100.0f, 0.5f);
    lfo.phase = 0;
    float previous = lfo.tick();
    int64_t lastRise = -1, firstRise = -1, rises = 0;
    for (int64_t n = 1; n < 48000 * 20; ++n) {
        const float v = lfo.tick();
        if (v > previous) {
            if (firstRise < 0)
                firstRise = n;
            lastRise = n;
            ++rises;
        }
        previous = v;
    }
    const double measured = double(rises - 1) * 48000.0 / double(lastRise - firstRise);
    const double expected = double(lfo.increment) * 48000.0 / 4294967296.0;
    EXPECT_NEAR(measured, expected, 0.002);
    EXPECT_NEAR(expected, 100.0 * (1.0 - std::ldexp(1.0, -16)), 0.001);
}

TEST(LfoTest, PhaseFromSongPositionAndOffsetTicks)
{
    Lfo lfo = lfoAt(2756.25f);
    lfo.noteLength = 1.0f;  // one cycle per whole note (four beats)
    lfo.setPhaseFromSongPosition(4.0);
    EXPECT_EQ(lfo.phase, static_cast<int32_t>(-0.5 * 4294901760.0));
    lfo.setPhaseFromSongPosition(6.0);  // half a cycle on: phase 0
    EXPECT_EQ(lfo.phase, 0);

    lfo.waveform = Lfo::kSaw;
    lfo.increment = 1000;
    lfo.phase = 0;
    EXPECT_NEAR(lfo.tickWithOffset(0.75f), 0.5f, 1e-4f);  // a quarter cycle ahead
    EXPECT_EQ(lfo.phase, 1000);  // the stored phase moves as with tick
}

TEST(LfoTest, FadingLfoRisesFortyDecibels)
{
    dsp::FadingLfo lfo;
    lfo.sampleRate = 1000.0f;
    lfo.period = 0.001f;
    lfo.configure(Lfo::kSquare, 0.0f, 0.1f);
    EXPECT_EQ(lfo.fadeLength, 100);
    lfo.fadeCounter = 100;
    lfo.fadeGain = 0.01f;
    float last = 0.0f;
    for (int i = 0; i < 100; ++i)
        last = lfo.tick();
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    EXPECT_EQ(lfo.tick(), 1.0f);  // the fade has run out
}

}  // namespace
