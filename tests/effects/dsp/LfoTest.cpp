// Oscillator increments, waveform values, the shared random steps and the
// frequency measured on the output.
#include "effects/dsp/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/dsp/ModulatedDelayLine.h"
#include "effects/dsp/SharedRandom.h"

namespace {

using dsp::FadingLfo;
using dsp::Lfo;

Lfo lfoAt(float rate)
{
    Lfo lfo;
    lfo.sampleRate = rate;
    lfo.period = 1.0f / rate;
    return lfo;
}

// The frequency of a sine oscillator's output in Hz, from the first and the
// last rising zero crossing over `ticks` ticks (linear interpolation).
double measuredFrequency(Lfo& lfo, int64_t ticks)
{
    double first = -1.0, last = -1.0;
    int64_t crossings = 0;
    float previous = lfo.tick();
    for (int64_t n = 1; n < ticks; ++n) {
        const float value = lfo.tick();
        if (previous < 0.0f && value >= 0.0f) {
            const double at = double(n - 1) + double(previous) / double(previous - value);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
        previous = value;
    }
    if (crossings < 2)
        return 0.0;
    return double(crossings - 1) / (last - first) * double(lfo.sampleRate);
}

TEST(LfoTest, IncrementsOfFreeAndSyncedRates)
{
    struct Case
    {
        float sampleRate;
        bool sync;
        float rate, noteLength, tempo;
        int32_t increment;
    };
    const Case cases[] = {
        {44100.0f, false, 1.0f, 0.0f, 0.0f, 97390},    // trunc(4294901760/44100)
        {44100.0f, true, 0.0f, 0.25f, 120.0f, 194780},  // a quarter note at 120 BPM
        // Per 16-sample block at 44100 Hz, as the rack's LFOs run.
        {44100.0f / 16.0f, false, 1.0f, 0.0f, 0.0f, 1558241},
        {44100.0f / 16.0f, true, 0.0f, 1.0f, 120.0f, 779120},
        {44100.0f / 16.0f, true, 0.0f, 0.25f, 120.0f, 3116482},
    };
    for (const Case& c : cases) {
        Lfo lfo = lfoAt(c.sampleRate);
        if (c.sampleRate < 44100.0f)
            lfo.period = 16.0f / 44100.0f;
        lfo.tempo = c.tempo;
        lfo.configure(Lfo::kTriangle, c.rate, 0.5f);
        lfo.setNoteLength(c.noteLength);
        lfo.setSync(c.sync);
        EXPECT_EQ(lfo.increment, c.increment) << c.sampleRate << " " << c.sync;
    }

    // configure computes the free increment whatever the sync flag.
    Lfo synced = lfoAt(44100.0f);
    synced.tempo = 120.0f;
    synced.tempoSync = 1;
    synced.configure(Lfo::kSine, 1.0f, 0.5f);
    EXPECT_EQ(synced.increment, 97390);
    synced.setRate(2.0f);
    synced.setNoteLength(0.25f);
    EXPECT_EQ(synced.increment, 194780);

    // A zero note length saturates instead of overflowing.
    synced.setNoteLength(0.0f);
    EXPECT_EQ(synced.increment, INT32_MAX);
}

// An oscillator ticked once per 16-sample block takes its block rate from the
// sample rate, and the reverb diffusers' lines set theirs the same way.
TEST(LfoTest, BlockRateSetterGivesTheIncrementsOfTheBlockClock)
{
    struct Case
    {
        bool sync;
        int32_t increment;
    };
    for (const Case& c : {Case{false, 1558241}, Case{true, 779120}}) {
        Lfo lfo{};
        lfo.tempo = 120.0f;
        lfo.configure(Lfo::kTriangle, 1.0f, 0.5f);
        lfo.noteLength = 1.0f;
        lfo.tempoSync = c.sync ? 1 : 0;
        lfo.setSampleRate(44100.0f);
        EXPECT_EQ(lfo.increment, c.increment) << c.sync;
        EXPECT_FLOAT_EQ(lfo.sampleRate, 2756.25f);
        EXPECT_FLOAT_EQ(lfo.period, 16.0f / 44100.0f);
        // setSync on the same clock agrees.
        Lfo viaSync = lfo;
        viaSync.setSync(c.sync);
        EXPECT_EQ(viaSync.increment, c.increment);

        dsp::ModulatedDelayLine line(1024);
        line.configure(4.0f, 1.0f);
        line.lfo.tempoSync = c.sync ? 1 : 0;
        line.setSampleRate(44100.0f);
        EXPECT_EQ(line.lfo.increment, c.increment);
    }
}

TEST(LfoTest, MeasuredFrequencyIsOneMinusTwoToTheMinus16OfTheRate)
{
    const double shortfall = 1.0 - std::ldexp(1.0, -16);
    {
        Lfo lfo = lfoAt(44100.0f);
        lfo.configure(Lfo::kSine, 1.0f, 0.5f);
        const double f = measuredFrequency(lfo, 44100 * 60);
        EXPECT_NEAR(f / shortfall, 1.0, 2e-6);
        EXPECT_GT(std::fabs(f - 1.0), 1e-5);  // not the nominal 1 Hz
    }
    {
        Lfo lfo = lfoAt(44100.0f);
        lfo.tempo = 120.0f;
        lfo.configure(Lfo::kSine, 0.0f, 0.5f);
        lfo.setSync(true);
        lfo.setNoteLength(0.25f);
        const double f = measuredFrequency(lfo, 44100 * 30);
        EXPECT_NEAR(f / (2.0 * shortfall), 1.0, 2e-6);
    }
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
        {Lfo::kTriangle, 0x00000000u, -1.0f}, {Lfo::kTriangle, 0x80000000u, 1.0f},
        {Lfo::kTriangle, 0x40000000u, 0.0f},  {Lfo::kTriangle, 0xC0000000u, 0.0f},
        {Lfo::kSquare, 0x00000000u, 1.0f},    {Lfo::kSquare, 0xFFFFFFFFu, -1.0f},
        {Lfo::kSaw, 0x80000000u, -1.0f},      {Lfo::kSaw, 0x40000000u, 0.5f},
        {Lfo::kSine, 0x40000000u, 1.0f},      {Lfo::kSine, 0x00000000u, 0.0f},
        {Lfo::kSkewedTriangle, 0x00000000u, 1.0f},
        {Lfo::kSkewedTriangle, 0x80000000u, -1.0f},
        {Lfo::kSkewedTriangle, 0x40000000u, 0.0f},
    };
    for (const Case& c : cases) {
        Lfo lfo = lfoAt(44100.0f);
        lfo.configure(c.waveform, 0.0f, 0.5f);
        lfo.phase = static_cast<int32_t>(c.phase);
        EXPECT_NEAR(lfo.tick(), c.value, 1e-6f) << c.waveform << " " << c.phase;
    }
}

TEST(LfoTest, SkewPlacesThePeakOfWaveformFive)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kSkewedTriangle, 1.0f, 0.5f);
    EXPECT_EQ(lfo.a0, 2.0f);
    EXPECT_EQ(lfo.b0, 1.0f);
    EXPECT_EQ(lfo.a1, -2.0f);
    EXPECT_EQ(lfo.b1, 1.0f);
    EXPECT_EQ(lfo.skewThreshold, 0);

    // Shape 0.75: c = 0.5, rising from −1 at x = −1 to +1 at x = 0.5, back to
    // −1 at x = 1.
    lfo.configure(Lfo::kSkewedTriangle, 1.0f, 0.75f);
    const auto valueAt = [&](double x) {
        lfo.phase = static_cast<int32_t>(std::llround(x * 2147483648.0));
        return lfo.tick();
    };
    EXPECT_NEAR(valueAt(-1.0), -1.0f, 1e-5f);
    EXPECT_NEAR(valueAt(0.4999), 1.0f, 1e-3f);
    EXPECT_NEAR(valueAt(0.75), 0.0f, 1e-5f);
    EXPECT_NEAR(valueAt(0.999999), -1.0f, 1e-4f);
}

TEST(LfoTest, RandomStepsDrawTheSharedSequenceOnEachChangeOfSign)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kRandomSteps, 0.0f, 0.5f);
    lfo.phase = 12345;
    // At increment 0 the value never changes and nothing is drawn.
    const uint32_t before = dsp::sharedRandomState.load();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(lfo.tick(), 0.0f);
    EXPECT_EQ(dsp::sharedRandomState.load(), before);

    // A quarter cycle per tick: the sign changes on every second tick.
    lfo.increment = 0x40000000;
    lfo.phase = 0;
    uint32_t state = dsp::sharedRandomState.load();
    std::vector<float> expected;
    for (int i = 0; i < 4; ++i) {
        state = dsp::lcgStep(state);
        expected.push_back(dsp::lcgSample(state));
    }
    // Phases 0, 1/4, −1/2, −1/4, 0, ...: draws at the 2nd and 4th tick, ...
    const float t0 = lfo.tick();
    const float t1 = lfo.tick();
    const float t2 = lfo.tick();
    const float t3 = lfo.tick();
    const float t4 = lfo.tick();
    const float t5 = lfo.tick();
    EXPECT_EQ(t0, 0.0f);
    EXPECT_EQ(t1, expected[0]);
    EXPECT_EQ(t2, expected[0]);
    EXPECT_EQ(t3, expected[1]);
    EXPECT_EQ(t4, expected[1]);
    EXPECT_EQ(t5, expected[2]);

    // tickWithOffset reads the undisplaced phase for this waveform.
    const float t6 = lfo.tickWithOffset(0.9f);
    EXPECT_EQ(t6, expected[2]);
}

TEST(LfoTest, OffsetDisplacesThePhaseButNotItsAdvance)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kTriangle, 1.0f, 0.5f);
    lfo.phase = 0;
    // Offset 1.0: half a cycle ahead, so the triangle reads +1 instead of −1.
    EXPECT_NEAR(lfo.tickWithOffset(1.0f), 1.0f, 1e-4f);
    EXPECT_EQ(lfo.phase, 97390);
    EXPECT_NEAR(lfo.tickWithOffset(0.5f), -1.0f + 2.0f * 97390.0f / 2147483648.0f, 1e-6f);
}

TEST(LfoTest, SongPositionSetsThePhaseWithinTheCycle)
{
    Lfo lfo = lfoAt(44100.0f);
    lfo.configure(Lfo::kSaw, 1.0f, 0.5f);
    lfo.noteLength = 1.0f;
    // A whole number of cycles: the phase sits at −0.5 cycles, where the saw
    // reads about −1.
    lfo.setPhaseFromSongPosition(3.0);
    EXPECT_NEAR(lfo.tick(), -1.0f, 1e-4f);
    // A quarter into the cycle: saw −0.5.
    lfo.setPhaseFromSongPosition(7.25);
    EXPECT_NEAR(lfo.tick(), -0.5f, 1e-4f);
    // The offsets shift it.
    lfo.startPhase = 0.5f;
    lfo.setPhaseFromSongPosition(7.25);
    EXPECT_NEAR(lfo.tick(), 0.5f, 1e-4f);
    // A zero length leaves the phase.
    lfo.noteLength = 0.0f;
    lfo.phase = 77;
    lfo.setPhaseFromSongPosition(1.0);
    EXPECT_EQ(lfo.phase, 77);
}

TEST(LfoTest, FadingOscillatorRisesFortyDecibelsOverItsFade)
{
    FadingLfo lfo;
    lfo.sampleRate = 1000.0f;
    lfo.period = 1.0f / 1000.0f;
    lfo.configure(Lfo::kSquare, 1.0f, 0.1f);  // 100 ticks of fade
    EXPECT_EQ(lfo.fadeLength, 100);
    lfo.fadeCounter = lfo.fadeLength;
    lfo.fadeGain = 0.01f;
    float last = 0.0f;
    for (int i = 0; i < 100; ++i)
        last = lfo.tick();
    EXPECT_NEAR(last, 1.0f, 1e-4f);
    EXPECT_EQ(lfo.fadeCounter, 0);
    EXPECT_EQ(lfo.tick(), 1.0f);  // plain value afterwards
}

}  // namespace
