// The stereo echo (294): delay times free and synced, the change cycle's
// fade-out, wait and fade-in measured on the output, the loop's tone
// controls and the repeat spacing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/delay/StereoEchoEngine.h"

namespace stereo_echo_test {

namespace {

enum Row : int32_t {
    kDry = 0, kWet = 1, kDelayL = 2, kDecayL = 3, kBass = 6, kHigh = 7, kReverse = 8, kDelayLSync = 9,
    kDelayLBpm = 10,
};

constexpr float kRate = 44100.0f;

std::unique_ptr<StereoEchoEngine> echo(int32_t channels = 1)
{
    auto e = std::make_unique<StereoEchoEngine>();
    enginetest::prepare(*e, kRate, channels);
    e->setParameterNormalized(kDry, 0.0f, 0);  // the off end: wet only
    return e;
}

// Runs `blocks` blocks of a steady 1 kHz sine; answers the wet RMS of each.
std::vector<float> runSine(StereoEchoEngine& e, int blocks, int64_t& clock)
{
    std::vector<float> rms;
    for (int b = 0; b < blocks; ++b, ++clock) {
        dsp::SignalBuffer in = enginetest::sineBlock(1000.0f, 0.5f, kRate, clock);
        dsp::SignalBuffer out[2];
        e.process(out, &in, 0);
        double s = 0.0;
        for (int i = 0; i < 16; ++i)
            s += double(out[0][i]) * out[0][i];
        rms.push_back(float(std::sqrt(s / 16.0)));
    }
    return rms;
}

}  // namespace

TEST(StereoEcho, FreeAndSyncedTimesGiveTheSameDelay)
{
    auto e = echo();
    e->setParameter(kDelayL, 0.5f, 0);
    EXPECT_EQ(e->channel(0).delaySamples(), 22050);
    e->setParameter(kDelayL, 0.3f, 0);
    e->setParameter(kDelayLBpm, 10.0f, 0);  // a quarter note
    e->setParameter(kDelayLSync, 1.0f, 0);
    e->setTempo(120.0f);
    EXPECT_EQ(e->channel(0).delaySamples(), 22050);
    e->setTempo(100.0f);
    EXPECT_EQ(e->channel(0).delaySamples(), int32_t(0.6f * kRate));
}

// Every note length at every tempo and rate of the table gives the delay
// that the stored decimals give (not the exact fractions: a third is
// 0.333333 of a whole note, and the delay truncates).
TEST(StereoEcho, SyncedDelaysFollowTheStoredNoteDecimals)
{
    if (!testsupport::havePythonModules("numpy"))
        GTEST_SKIP() << "numpy missing";
    const float kRates[] = {44100.0f, 48000.0f, 96000.0f};
    const float kTempos[] = {90.0f, 120.0f, 133.0f};
    std::string requests;
    for (float rate : kRates)
        for (float tempo : kTempos)
            requests += "syncdelay d" + std::to_string(int(rate)) + "_" + std::to_string(int(tempo)) + " "
                        + testsupport::referenceNumber(rate) + " " + testsupport::referenceNumber(tempo) + "\n";
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/echo_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (float rate : kRates) {
        for (float tempo : kTempos) {
            const auto& expected = answers.at("d" + std::to_string(int(rate)) + "_" + std::to_string(int(tempo)));
            ASSERT_EQ(expected.size(), 16u);
            auto e = std::make_unique<StereoEchoEngine>();
            enginetest::prepare(*e, rate, 2);
            e->setParameter(kDelayLSync, 1.0f, 0);
            e->setTempo(tempo);
            for (int32_t note = 0; note < 16; ++note) {
                e->setParameter(kDelayLBpm, float(note), 0);
                EXPECT_EQ(e->channel(0).delaySamples(), int32_t(expected[size_t(note)]))
                    << rate << " Hz, " << tempo << " BPM, note " << note;
            }
        }
    }
}

TEST(StereoEcho, AChangeFadesOutWaitsAndFadesIn)
{
    auto e = echo();
    int64_t clock = 0;
    // A new engine's echo comes in after its first cycle: 0.1 + 0.18 + 0.1 s.
    std::vector<float> start = runSine(*e, 1200, clock);
    int firstFull = -1;
    for (int b = 400; b < int(start.size()) && firstFull < 0; ++b)  // after the dry path's glide
        if (start[b] > 0.98f * start.back())
            firstFull = b;
    EXPECT_NEAR(firstFull * 16.0f / kRate, 0.38f, 0.02f);
    ASSERT_EQ(e->channel(0).state(), StereoEchoChannel::kIdle);

    // A setter while steady: the line keeps its delay until the fade-out ends.
    const int32_t before = e->channel(0).lineDelay();
    e->setParameter(kDelayL, 0.2f, 0);
    EXPECT_EQ(e->channel(0).state(), StereoEchoChannel::kFadingOut);
    EXPECT_EQ(e->channel(0).lineDelay(), before);
    const std::vector<float> rms = runSine(*e, 1000, clock);
    int silentFrom = -1, silentTo = -1;
    // Silent: 100 dB down (the output low-pass rings out below that).
    for (int b = 0; b < int(rms.size()); ++b) {
        if (rms[b] < 1e-5f * rms[0] && silentFrom < 0)
            silentFrom = b;
        if (rms[b] < 1e-5f * rms[0])
            silentTo = b;
    }
    ASSERT_GT(silentFrom, 0);
    // 0.1 s of fade-out (276 blocks), 498 silent blocks, 0.1 s of fade-in.
    EXPECT_NEAR(silentFrom, 276, 2);
    EXPECT_NEAR(silentTo - silentFrom + 1, 499, 2);
    EXPECT_GT(rms[silentFrom / 2], 0.3f * rms[0]);  // still sounding half-way down
    EXPECT_EQ(e->channel(0).lineDelay(), int32_t(0.2f * kRate));
    // The echo comes back as fade²: a quarter of its level half-way (138
    // blocks); the repeats, whose regeneration fades in too, come a little early.
    int quarter = silentTo;
    while (quarter < int(rms.size()) && rms[quarter] < 0.25f * rms[0])
        ++quarter;
    EXPECT_NEAR(quarter - silentTo, 138, 20);

    // Inside the wait a second change moves the line at once, with no new fade.
    e->setParameter(kDelayL, 0.25f, 0);
    runSine(*e, 300, clock);
    ASSERT_GE(e->channel(0).state(), StereoEchoChannel::kWaitFirst);
    e->setParameter(kDelayL, 0.3f, 0);
    EXPECT_EQ(e->channel(0).lineDelay(), int32_t(0.3f * kRate));
    EXPECT_GE(e->channel(0).state(), StereoEchoChannel::kWaitFirst);
    // Reverse switches at once in the wait too.
    e->setParameter(kReverse, 1.0f, 0);
    EXPECT_TRUE(e->channel(0).reverseActive());
}

TEST(StereoEcho, HighAndBassShapeTheLoop)
{
    auto e = echo();
    // "High" + 9 indexes the corner table, interpolated between entries.
    const struct { float high, hz; } cases[] = {{-9.0f, 1000.0f}, {-5.5f, 4250.0f}, {-4.5f, 5750.0f},
                                                {-1.0f, 15000.0f}, {0.0f, 18000.0f}};
    for (const auto& c : cases) {
        e->setParameter(kHigh, c.high, 0);
        EXPECT_FLOAT_EQ(e->channel(0).highCutHz(), c.hz) << c.high;
        EXPECT_FLOAT_EQ(e->channel(1).highCutHz(), c.hz) << c.high;
    }
    e->setParameter(kBass, 9.0f, 0);
    EXPECT_NEAR(e->channel(0).toneFilter().magnitudeAt(10.0f), 1.7f, 0.01f);
    EXPECT_NEAR(e->channel(0).toneFilter().magnitudeAt(4000.0f), 1.0f, 0.05f);
    EXPECT_NEAR(e->channel(0).bassCompensation(), 1.0f / 1.7f, 1e-5f);
    e->setParameter(kBass, -9.0f, 0);
    EXPECT_NEAR(e->channel(0).toneFilter().magnitudeAt(10.0f), 0.3f, 0.01f);
    EXPECT_EQ(e->channel(0).bassCompensation(), 1.0f);
    // 18 kHz low-pass on the output: −3 dB-ish at the corner, flat below.
    EXPECT_NEAR(e->channel(0).outputFilter().magnitudeAt(1000.0f), 1.0f, 0.01f);
}

TEST(StereoEcho, RepeatsComeEveryTruncatedDelay)
{
    auto e = echo();
    e->setParameter(kDelayL, 0.0123f, 0);
    e->setParameter(kDecayL, 6.0f, 0);
    dsp::SignalBuffer silence, out[2];
    for (int b = 0; b < 1100; ++b)  // past the first cycle
        e->process(out, &silence, 0);
    std::vector<float> y;
    for (int b = 0; b < 200; ++b) {
        dsp::SignalBuffer in;
        if (b == 0)
            in[0] = 1.0f;
        e->process(out, &in, 0);
        y.insert(y.end(), out[0].samples(), out[0].samples() + 16);
    }
    const int d = int(0.0123f * kRate);
    ASSERT_EQ(e->channel(0).delaySamples(), d);
    float previous = 2.0f;
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        int best = r * d - 20;
        for (int i = r * d - 20; i < r * d + 20; ++i)
            if (std::fabs(y[i]) > std::fabs(y[best]))
                best = i;
        // The output low-pass and the tone filter shift each peak by a sample or two.
        EXPECT_NEAR(best, r * d, 3);
        EXPECT_LT(std::fabs(y[best]), previous);
        previous = std::fabs(y[best]);
    }
}

TEST(StereoEcho, WithOneOutputOnlyTheLeftChannelRuns)
{
    auto e = echo(1);
    dsp::SignalBuffer in = enginetest::constant(0.3f), out[2];
    out[1] = enginetest::constant(7.0f);
    for (int b = 0; b < 100; ++b)
        e->process(out, &in, 0);
    EXPECT_EQ(out[1][0], 7.0f);
    auto s = echo(2);
    s->setParameter(4, 0.3f, 0);  // DelayR
    EXPECT_EQ(s->channel(1).delaySamples(), int32_t(0.3f * kRate));
    EXPECT_EQ(s->channel(0).delaySamples(), int32_t(0.1f * kRate));
}

}  // namespace stereo_echo_test
