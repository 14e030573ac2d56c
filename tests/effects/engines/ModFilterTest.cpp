// The modulated filter (289): stage responses against scipy, the sweep
// ranges of each modulation source, sequence timing at any rate, tempo sync
// from the song position, and the analog flavour's shelf memories.
#include "effects/engines/eq/ModFilterEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/effects/engines/EqTestSupport.h"

namespace mod_filter_test {

namespace {

using eqtest::num;

constexpr int32_t kLfoCycleStart = -2147450880;

TEST(ModFilterTest, DescribesItselfAndFollowsTheCentreFrequencyWithoutModulation)
{
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 2);
    EngineInfo info;
    filter.getParamInfo(info);
    EXPECT_EQ(info.paramCount, 16);
    EXPECT_EQ(info.group, 5);
    EXPECT_EQ(info.latency, 0);

    filter.setParameter(0, 2000.0f, 0);
    eqtest::runSilence(filter, 1);
    EXPECT_FLOAT_EQ(filter.lastCutoff(), 1040.0f);  // 4 % of the way per block
    eqtest::runSilence(filter, 600);
    EXPECT_NEAR(filter.lastCutoff(), 2000.0f, 0.01f);
}

TEST(ModFilterTest, StagesMatchScipy)
{
    struct Case
    {
        int32_t mode, poles, analog;
        float cutoff, q, rate;
    };
    const Case cases[] = {
        {0, 0, 0, 1000.0f, 1.0f, 44100.0f},  {0, 2, 0, 2000.0f, 4.0f, 44100.0f},
        {0, 3, 1, 800.0f, 2.0f, 48000.0f},   {1, 1, 0, 300.0f, 8.0f, 44100.0f},
        {1, 3, 0, 5000.0f, 0.7f, 96000.0f},  {1, 2, 1, 1500.0f, 1.5f, 44100.0f},
        {2, 0, 0, 1000.0f, 2.0f, 44100.0f},  {2, 3, 1, 700.0f, 3.0f, 44100.0f},
        {2, 2, 0, 3000.0f, 1.0f, 48000.0f},  {3, 3, 0, 1200.0f, 2.0f, 44100.0f},
        {3, 1, 1, 400.0f, 1.0f, 44100.0f},
        // Above 0.45·rate the design frequency is held.
        {0, 1, 0, 20000.0f, 1.0f, 22050.0f},
    };
    constexpr int32_t kSize = 16384;
    std::string requests;
    std::vector<std::vector<int32_t>> bins;
    int32_t i = 0;
    for (const Case& c : cases) {
        ModFilterEngine filter;
        eqtest::prepare(filter, c.rate, 1);
        filter.setParameter(0, c.cutoff, 0);
        filter.setParameter(1, c.q, 0);
        filter.setParameter(2, float(c.poles), 0);
        filter.setParameter(3, float(c.mode), 0);
        filter.setParameter(4, float(c.analog), 0);
        eqtest::runSilence(filter, 800);
        filter.reset();
        // Below the analog flavour's clipper knee.
        const std::vector<float> h = eqtest::impulseResponse(filter, 0, 0, kSize, 0.1f);
        for (float v : h)
            ASSERT_TRUE(std::isfinite(v));
        bins.push_back(eqtest::logBins(kSize, c.rate, 40));
        std::vector<float> hz;
        for (int32_t k : bins.back())
            hz.push_back(float(double(k) * c.rate / kSize));
        const std::string key = "c" + std::to_string(i++);
        requests += "modf " + key + " " + num(c.rate) + " " + std::to_string(c.mode) + " " +
                    std::to_string(c.poles) + " " + std::to_string(c.analog) + " " +
                    num(filter.lastCutoff()) + " " + num(c.q) + " " + std::to_string(hz.size()) +
                    " " + eqtest::nums(hz) + "\n";
        requests += eqtest::fftRequest(key + "_fft", h, bins.back());
    }
    const eqtest::Reference ref = eqtest::runReference(requests);
    EQTEST_REQUIRE_REFERENCE(ref);
    for (size_t c = 0; c < std::size(cases); ++c) {
        const std::string key = "c" + std::to_string(c);
        const auto& expected = ref.at(key);
        const auto& measured = ref.at(key + "_fft");
        ASSERT_EQ(expected.size(), bins[c].size()) << key;
        ASSERT_EQ(measured.size(), bins[c].size()) << key;
        for (size_t p = 0; p < expected.size(); ++p)
            EXPECT_TRUE(eqtest::levelsAgree(measured[p], expected[p], 0.06))
                << key << " mode " << cases[c].mode << " poles " << cases[c].poles << " analog "
                << cases[c].analog << " bin " << bins[c][p] << ": " << measured[p] << " dB, expected "
                << expected[p];
    }
}

TEST(ModFilterTest, StageCountsFollowPolesAndMode)
{
    struct Case
    {
        int32_t mode, poles, analog, stages;
    };
    const Case cases[] = {{0, 0, 0, 1}, {0, 3, 0, 2}, {2, 3, 0, 4}, {3, 3, 0, 4},
                          {2, 2, 1, 3}, {3, 1, 1, 2}, {1, 2, 0, 2}};
    for (const Case& c : cases) {
        ModFilterEngine filter;
        eqtest::prepare(filter, 44100.0f, 1);
        filter.setParameter(2, float(c.poles), 0);
        filter.setParameter(3, float(c.mode), 0);
        filter.setParameter(4, float(c.analog), 0);
        eqtest::runSilence(filter, 1);
        EXPECT_EQ(filter.stageCount(), c.stages) << c.mode << " " << c.poles << " " << c.analog;
    }
    // Poles 0 in low-pass mode is first order: b2 = a2 = 0.
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 1);
    filter.setParameter(2, 0.0f, 0);
    filter.setParameter(3, 0.0f, 0);
    eqtest::runSilence(filter, 1);
    EXPECT_EQ(filter.stage(0).b2, 0.0f);
    EXPECT_EQ(filter.stage(0).a2, 0.0f);
}

struct Sweep
{
    float low = 1e9f, high = 0.0f;
};

Sweep sweepOver(ModFilterEngine& filter, int32_t blocks)
{
    Sweep s;
    for (int32_t b = 0; b < blocks; ++b) {
        eqtest::runSilence(filter, 1);
        s.low = std::min(s.low, filter.lastCutoff());
        s.high = std::max(s.high, filter.lastCutoff());
    }
    return s;
}

TEST(ModFilterTest, LfoSweepsSixOctavesWithinTheCutoffRange)
{
    struct Case
    {
        int32_t type;
        float centre, polarity, low, high;
    };
    const Case cases[] = {
        {1, 100.0f, 0.0f, 100.0f, 6400.0f},  // free LFO, up six octaves
        {1, 1000.0f, 1.0f, 20.0f, 1000.0f},  // down: 1000/64 is held at 20 Hz
        {4, 500.0f, 0.0f, 500.0f, 20000.0f},  // synced LFO, 32 kHz held at 20 kHz
    };
    for (const Case& c : cases) {
        ModFilterEngine filter;
        eqtest::prepare(filter, 44100.0f, 1);
        filter.setParameter(0, c.centre, 0);
        filter.setParameter(5, float(c.type), 0);
        filter.setParameter(6, 100.0f, 0);
        filter.setParameter(7, c.polarity, 0);
        filter.setParameter(9, 5.0f, 0);  // LFO Speed, Hz
        filter.setParameter(11, 8.0f, 0);  // a quarter note: 2 Hz at 120 BPM
        eqtest::runSilence(filter, 1000);  // centre and depth settle
        const Sweep s = sweepOver(filter, 3000);
        EXPECT_NEAR(s.low, c.low, c.low * 0.01f) << c.type << " " << c.centre;
        EXPECT_NEAR(s.high, c.high, c.high * 0.01f) << c.type << " " << c.centre;
    }
}

TEST(ModFilterTest, SequenceClockKeepsItsSpeedInSecondsAtEveryRate)
{
    for (float rate : {44100.0f, 96000.0f, 22050.0f}) {
        ModFilterEngine filter;
        eqtest::prepare(filter, rate, 1);
        filter.setParameter(5, 3.0f, 0);
        filter.setParameter(6, 100.0f, 0);
        filter.setParameter(13, 9.0f, 0);
        filter.setParameter(14, 9.0f, 0);  // one pass per 9 s: steps of 0.28 s
        // Blocks between two wraps of the clock.
        int32_t previousPhase = filter.sequenceClock(0).phase;
        int64_t firstWrap = -1, blocks = 0;
        double seconds = 0.0;
        while (blocks < int64_t(30.0 * rate / 16.0)) {
            eqtest::runSilence(filter, 1);
            ++blocks;
            const int32_t phase = filter.sequenceClock(0).phase;
            if (phase < previousPhase) {
                if (firstWrap < 0) {
                    firstWrap = blocks;
                } else {
                    seconds = double(blocks - firstWrap) * 16.0 / rate;
                    break;
                }
            }
            previousPhase = phase;
        }
        EXPECT_NEAR(seconds, 9.0, 0.01) << rate;
    }
}

TEST(ModFilterTest, SequenceStepsJoinLinearly)
{
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 1);
    filter.setParameter(0, 100.0f, 0);
    filter.setParameter(5, 3.0f, 0);
    filter.setParameter(6, 100.0f, 0);
    filter.setParameter(13, 6.0f, 0);  // 12 steps: 1 0 0 0 1 0 1 0 0 0 1 0
    filter.setParameter(14, 0.3f, 0);
    eqtest::runSilence(filter, 1000);
    // Every cutoff lies on the line between two neighbouring steps: 100 Hz
    // times 2^(6·s) with 0 ≤ s ≤ 1, reaching both ends.
    const Sweep s = sweepOver(filter, 3000);
    EXPECT_NEAR(s.low, 100.0f, 1.0f);
    EXPECT_NEAR(s.high, 6400.0f, 100.0f);
}

TEST(ModFilterTest, SongPositionInBeatsSetsTheSyncedPhasesByBars)
{
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 1);
    filter.setParameter(11, 3.0f, 0);   // LFO 2: 1 bar
    filter.setParameter(15, 3.0f, 0);   // sequence clock 2: 2 bars
    filter.setSongPosition(6.0);        // a bar and a half
    // Half-way through the LFO's bar: phase 0; three quarters through the
    // sequence clock's two bars: a quarter cycle past 0.
    EXPECT_NEAR(double(filter.lfo(1).phase), 0.0, 2.0);
    EXPECT_NEAR(double(filter.sequenceClock(1).phase), 0.25 * 4294901760.0, 2.0);
    filter.setSongPosition(8.0);  // the start of bar 3
    EXPECT_EQ(filter.lfo(1).phase, kLfoCycleStart);

    // Tempo: a bar at 120 BPM lasts 2 s, at 60 BPM 4 s.
    const int32_t at120 = filter.lfo(1).increment;
    filter.setTempo(60.0f);
    EXPECT_NEAR(double(filter.lfo(1).increment), at120 / 2.0, 1.0);
    EXPECT_EQ(filter.lfo(1).increment, int32_t(17895424.0f / 1.0f * 60.0f * (16.0f / 44100.0f)));
}

TEST(ModFilterTest, EnvelopeOpensTheFilterWithTheInputLevel)
{
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 1);
    filter.setParameter(0, 200.0f, 0);
    filter.setParameter(5, 2.0f, 0);
    filter.setParameter(6, 50.0f, 0);
    eqtest::runSilence(filter, 800);
    EXPECT_NEAR(filter.lastCutoff(), 200.0f, 0.1f);
    // A 0.05 RMS tone above the detector's 400 Hz: 0.05·0.5·80 = 2 octaves.
    for (int64_t b = 0; b < 2000; ++b) {
        dsp::SignalBuffer in[2], out[2];
        for (int n = 0; n < 16; ++n)
            in[0][n] = float(0.05 * std::sqrt(2.0) * std::sin(2.0 * M_PI * 5000.0 * double(b * 16 + n) / 44100.0));
        filter.process(out, in, 0);
    }
    EXPECT_NEAR(filter.envelope(), 0.05f, 0.003f);
    // d = envelope · depth · 80 octaves.
    EXPECT_NEAR(filter.lastCutoff(), 200.0f * std::exp2(40.0f * filter.envelope()), 1.0f);
}

TEST(ModFilterTest, BackToDigitalClearsTheShelfMemories)
{
    // Two engines with the same history; one switches to digital and back.
    ModFilterEngine kept, switched;
    for (ModFilterEngine* f : {&kept, &switched}) {
        eqtest::prepare(*f, 44100.0f, 1);
        f->setParameter(4, 1.0f, 0);
        f->setParameter(3, 1.0f, 0);
        eqtest::impulseResponse(*f, 0, 0, 64, 0.1f);
    }
    switched.setParameter(4, 0.0f, 0);
    switched.setParameter(4, 1.0f, 0);
    const std::vector<float> a = eqtest::impulseResponse(kept, 0, 0, 16, 0.1f);
    const std::vector<float> b = eqtest::impulseResponse(switched, 0, 0, 16, 0.1f);
    EXPECT_NE(a, b);
    // Digital to analog keeps them: no difference from a switch the other way.
    ModFilterEngine again;
    eqtest::prepare(again, 44100.0f, 1);
    again.setParameter(3, 1.0f, 0);
    again.setParameter(4, 1.0f, 0);
    eqtest::impulseResponse(again, 0, 0, 64, 0.1f);
    again.setParameter(4, 1.0f, 0);  // unchanged flavour
    EXPECT_EQ(eqtest::impulseResponse(again, 0, 0, 16, 0.1f), a);
}

TEST(ModFilterTest, OutputLevelAndResetAndRefusedRows)
{
    ModFilterEngine filter;
    eqtest::prepare(filter, 44100.0f, 2);
    filter.setParameter(3, 0.0f, 0);  // low-pass at 1 kHz passes DC
    filter.setParameter(8, -40.0f, 0);
    eqtest::runSilence(filter, 1000);
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 400; ++b) {
        for (int n = 0; n < 16; ++n)
            in[0][n] = in[1][n] = 1.0f;
        filter.process(out, in, 0);
    }
    EXPECT_NEAR(out[0][15], 0.01f, 1e-4f);
    EXPECT_NEAR(out[1][15], 0.01f, 1e-4f);
    // The off position of "Out Level" silences (the stages' memories die
    // away below any audible level).
    filter.setParameterNormalized(8, 0.0f, 0);
    eqtest::runSilence(filter, 1000);
    filter.process(out, in, 0);
    EXPECT_LT(std::fabs(out[0][15]), 1e-30f);

    filter.reset();
    EXPECT_EQ(filter.lfo(0).phase, kLfoCycleStart + filter.lfo(0).increment);
    EXPECT_EQ(filter.envelope(), 0.0f);

    // Waveforms outside 0..4 keep the old one.
    filter.setParameter(10, 3.0f, 0);
    EXPECT_EQ(filter.lfo(0).waveform, 3);
    EXPECT_EQ(filter.lfo(1).waveform, 3);
    EXPECT_EQ(filter.setParameter(16, 0.0f, 0), -1.0f);
    EXPECT_EQ(filter.setParameterNormalized(-1, 0.0f, 0), -1000.0f);
}

}  // namespace

}  // namespace mod_filter_test
