// The tape echo TA_ECHOTAPE and the filter echo TA_ECHOFILTER on their
// shared core: repeat spacing, tempo sync, the tape-like slew of the delay,
// the bounded loop, the mix controls, the rack's echo amount, reverse
// segments and the emphasis pair, measured by numpy and scipy on renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effects/engines/EffectEngines.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "tools/enginerun/EngineRunner.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"
#include "effects/engines/delay/EchoEngine.h"

namespace echo_engine_test {

namespace {

using enginetest::prepare;

const std::string kScript = "/tests/effects/engines/data/echo_reference.py";

template <class Engine>
std::unique_ptr<Engine> echoAt(float rate, int32_t channels = 2)
{
    auto engine = std::make_unique<Engine>();
    prepare(*engine, rate, channels);
    return engine;
}

testsupport::ReferenceAnswers ask(const std::string& requests)
{
    return testsupport::runPythonReference(testsupport::sourceDir() + kScript, requests);
}

TEST(EchoEngine, RepeatsComeEveryTimeTimesRate)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    struct Case
    {
        int32_t id;
        double rate, seconds;
    };
    // The loop's low-pass adds its group delay to the spacing: the tape's
    // 3 kHz tone about 2.3 samples at 44.1 kHz, and 5 at 96 kHz, where the
    // filter echo is opened to 18 kHz instead.
    const Case cases[] = {{131, 44100.0, 0.25}, {133, 48000.0, 0.3}, {133, 96000.0, 0.1}};
    std::string requests;
    int i = 0;
    for (const Case& c : cases) {
        enginerun::RunOptions options;
        options.effectId = c.id;
        options.sampleRate = c.rate;
        const int64_t at = int64_t(c.rate);  // one second in: the delay has settled
        options.frames = at + int64_t(c.rate * c.seconds * 6);
        options.source = "impulse=" + std::to_string(at);
        options.parameters = {{0, "Time", c.seconds, false}, {0, "Regen", 80.0, false}, {0, "Mix", 100.0, false}};
        if (c.id == 133)
            options.parameters.push_back({0, "Center", 18000.0, false});
        const auto result = enginerun::runEngine(options);
        ASSERT_TRUE(result.ok) << result.error;
        const std::string file = dir.file("echo" + std::to_string(i) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, result.output));
        const int32_t expected = int32_t(c.seconds * c.rate);
        requests += "period p" + std::to_string(i) + " " + file + " 2 " + std::to_string(at) + " " +
                    std::to_string(expected / 2) + " " + std::to_string(expected * 3 / 2) + "\n";
        ++i;
    }
    const auto answers = ask(requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    i = 0;
    for (const Case& c : cases) {
        const auto& found = answers.at("p" + std::to_string(i++));
        EXPECT_NEAR(found.at(0), std::trunc(c.seconds * c.rate), 1.0) << c.id << " at " << c.rate << ": " << found.at(0);
        EXPECT_GT(found.at(1), 0.9);
    }
}

TEST(EchoEngine, SyncedNotesFollowTheTempo)
{
    struct Case
    {
        int32_t noteRow, syncRow;
        float index, tempo, seconds;
        bool spread;
    };
    const Case cases[] = {
        {10, 11, 15.0f, 120.0f, 2.0f, false},           // a whole note
        {10, 11, 0.0f, 120.0f, 2.0f / 48.0f, false},    // a thirty-second triplet: 0.0417 s
        {10, 11, 7.0f, 90.0f, 240.0f / 8.0f / 90.0f, false},
        {13, 14, 11.0f, 120.0f, 0.5f, true},            // spread: a quarter
    };
    for (const Case& c : cases) {
        auto echo = echoAt<TapeEchoEngine>(44100.0f);
        echo->setTempo(c.tempo);
        echo->setParameter(c.noteRow, c.index, 0);
        echo->setParameter(c.syncRow, 1.0f, 0);
        const float got = c.spread ? echo->core().targetSpread() : echo->core().targetTime();
        EXPECT_NEAR(got, c.seconds, 1e-5f) << c.index << " at " << c.tempo;
    }
    // The same tempo again starts no time change.
    auto echo = echoAt<TapeEchoEngine>(44100.0f);
    echo->setParameter(18, 1.0f, 0);  // Reverse: time changes run as a fade cycle
    dsp::SignalBuffer in[2], out[2];
    for (int b = 0; b < 300; ++b)
        echo->process(out, in, 0);
    ASSERT_EQ(echo->core().timeChangeState(), 0);
    echo->setTempo(120.0f);
    EXPECT_EQ(echo->core().timeChangeState(), 0);
    echo->setTempo(100.0f);
    EXPECT_EQ(echo->core().timeChangeState(), 1);

    // The rows' names as given, the repeated ones included.
    EngineInfo info;
    const EngineParamSpec* rows = echo->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 19);
    EXPECT_STREQ(rows[10].name, "sync_speed");
    EXPECT_STREQ(rows[11].name, "sync_speed");
    EXPECT_STREQ(rows[13].name, "sync_spread");
    EXPECT_STREQ(rows[14].name, "sync_spread");
    EXPECT_EQ(info.group, 4);
    EXPECT_EQ(info.reserved, 16384 + 2097152);
}

// A longer time lets the delay grow by at most 16 samples a block (the
// repeats slow toward a standstill), a shorter one shrinks it by 48 (up to
// four times the speed): a repeated 1 kHz tone bends like tape.
TEST(EchoEngine, TimeChangesSlewTheDelayAndBendThePitch)
{
    const float rate = 44100.0f;
    auto echo = echoAt<TapeEchoEngine>(rate);
    echo->setParameter(0, 0.1f, 0);
    echo->setParameter(5, 100.0f, 0);  // Mix: all wet
    dsp::SignalBuffer in[2], out[2];
    int64_t block = 0;
    std::vector<float> wet;
    auto play = [&]() {
        in[0] = enginetest::sineBlock(1000.0f, 0.1f, rate, block++);
        in[1] = in[0];
        echo->process(out, in, 0);
        wet.insert(wet.end(), out[0].samples(), out[0].samples() + 16);
        return echo->core().slewedDelay();
    };
    for (int b = 0; b < 400; ++b)
        play();
    ASSERT_EQ(echo->core().slewedDelay(), 4410 - 16);

    // Zero crossings per 1024 samples: the repeats' frequency.
    auto frequencyAt = [&](size_t end) {
        int crossings = 0;
        for (size_t n = end - 1024; n + 1 < end; ++n)
            crossings += (wet[n] < 0.0f) != (wet[n + 1] < 0.0f);
        return crossings * rate / 2.0f / 1024.0f;
    };

    echo->setParameter(0, 1.0f, 0);
    int32_t last = echo->core().slewedDelay();
    bool steps = true;
    float lowest = 1e9f;
    while (echo->core().slewedDelay() < 44084) {
        const int32_t now = play();
        steps = steps && (now - last == 16 || now == 44084);
        last = now;
        if (wet.size() > 8192)
            lowest = std::min(lowest, frequencyAt(wet.size()));
    }
    EXPECT_TRUE(steps);
    for (int b = 0; b < 100; ++b)
        play();
    EXPECT_EQ(echo->core().slewedDelay(), 44084);
    EXPECT_LT(lowest, 150.0f);

    echo->setParameter(0, 0.1f, 0);
    last = echo->core().slewedDelay();
    float highest = 0.0f;
    bool falls = true;
    while (echo->core().slewedDelay() > 4394) {
        const int32_t now = play();
        falls = falls && (now - last == -48 || now == 4394);
        last = now;
        highest = std::max(highest, frequencyAt(wet.size()));
    }
    EXPECT_TRUE(falls);
    EXPECT_LE(highest, 4000.0f * 1.03f);
    EXPECT_GT(highest, 3000.0f);
    std::printf("tape slew: lowest repeat %.0f Hz while rising, highest %.0f Hz while falling\n", lowest, highest);
}

TEST(EchoEngine, FullRegenerationStaysBoundedAndTheSweepInRange)
{
    // Sixty seconds of white noise into a loop with gain 1.
    struct Case
    {
        int32_t id;
        float limit;  // the clipper's
    };
    for (const Case& c : {Case{131, 0.6f}, Case{133, 1.2f}}) {
        const float rate = 44100.0f;
        std::unique_ptr<EchoEngine> echo;
        if (c.id == 131)
            echo = echoAt<TapeEchoEngine>(rate);
        else
            echo = echoAt<FilterEchoEngine>(rate);
        echo->setParameter(0, 0.05f, 0);
        echo->setParameter(1, 100.0f, 0);
        echo->setParameter(5, 100.0f, 0);
        if (c.id == 133) {
            echo->setParameter(2, 10.0f, 0);     // Speed
            echo->setParameter(3, 18000.0f, 0);  // Center: with 3 octaves it asks for 144 kHz
            echo->setParameter(4, 3.0f, 0);
        } else {
            echo->setParameter(3, 100.0f, 0);    // Wow/Flut
            echo->setParameter(4, 100.0f, 0);    // Dist
        }
        uint32_t seed = 12345;
        float peak = 0.0f, lowestSweep = 1e9f, highestSweep = 0.0f;
        dsp::SignalBuffer in[2], out[2];
        for (int b = 0; b < int(60 * rate / 16); ++b) {
            for (int n = 0; n < 16; ++n) {
                seed = seed * 1664525u + 1013904223u;
                in[0][n] = float(int32_t(seed)) * (0.5f / 2147483648.0f);
                in[1][n] = -in[0][n];
            }
            echo->process(out, in, 0);
            peak = std::max(peak, enginetest::peakOf(out, 2));
            lowestSweep = std::min(lowestSweep, echo->core().sweepFrequency());
            highestSweep = std::max(highestSweep, echo->core().sweepFrequency());
        }
        EXPECT_LE(peak, c.limit) << c.id;
        EXPECT_GE(lowestSweep, 100.0f) << c.id;
        EXPECT_LE(highestSweep, 0.45f * rate) << c.id;
        std::printf("effect %d, regeneration 1, 60 s of noise: peak %.3f (clipper %.1f), sweep %.0f..%.0f Hz\n",
                    c.id, peak, c.limit, lowestSweep, highestSweep);
    }
}

// The envelope routed to time at a negative amount lengthens the delay with
// the input's level: full scale asks for far more than the line holds, and
// the delay stops at its top instead of wrapping onto old audio.
TEST(EchoEngine, ALoudInputNeverPushesTheDelayPastTheLine)
{
    auto echo = echoAt<TapeEchoEngine>(44100.0f);
    echo->setParameter(0, 2.7f, 0);      // Time
    echo->setParameter(6, 1.0f, 0);      // Dest: time
    echo->setParameter(7, -100.0f, 0);   // Amount
    dsp::SignalBuffer in[2], out[2];
    for (int n = 0; n < 16; ++n)
        in[0][n] = in[1][n] = (n % 2 == 0) ? 1.0f : -1.0f;
    // The delay climbs 16 samples a block from 0.1 s: 17000 blocks reach the top.
    for (int b = 0; b < 17000; ++b)
        echo->process(out, in, 0);
    EXPECT_EQ(echo->core().slewedDelay(), TapeEchoCore::kLongestDelay);
    EXPECT_LE(echo->core().lineDelay(0), float(TapeEchoCore::kLineLength - 1));
    EXPECT_LE(echo->core().lineDelay(1), float(TapeEchoCore::kLineLength - 2));
}

// What only parameters set has a defined start: the tape's tone without
// flutter or emphasis, the filter echo's remembered centre without sweep.
TEST(EchoEngine, ConstructorsStartFromDefinedSettings)
{
    TapeEchoEngine tape;
    EXPECT_EQ(tape.core().sweepCentre, 3000.0f);
    EXPECT_EQ(tape.core().lfoToFrequency, 0.0f);
    EXPECT_EQ(tape.core().lfoToTime, 0.0f);
    EXPECT_EQ(tape.core().emphasisDb(), 0.0f);
    const dsp::FirstOrderCoefficients e = tape.core().emphasis();
    EXPECT_EQ(e.b0, 1.0f);
    EXPECT_EQ(e.b1 + e.a1, 0.0f);
    FilterEchoEngine filter;
    EXPECT_EQ(filter.core().sweepCentre, 3500.0f);
    EXPECT_EQ(filter.core().lfoToFrequency, 0.0f);
    EXPECT_EQ(filter.rememberedDepth(), 0.0f);
    EXPECT_EQ(filter.core().emphasisDb(), 18.0f);
    // Depth keeps the remembered centre, and Center the remembered depth.
    filter.setParameter(4, 2.0f, 0);
    filter.setParameter(3, 1000.0f, 0);
    EXPECT_EQ(filter.core().lfoToFrequency, 2.0f);
    EXPECT_EQ(filter.core().sweepCentre, 1000.0f);
}

TEST(EchoEngine, MixControlsSetWetAndDry)
{
    struct Case
    {
        int32_t row;
        float value;
        float offset;
        float wet, dry;
    };
    const Case cases[] = {
        {12, 100.0f, 0.0f, 1.42f, 1.0f},  // WetDry: the dry stays at unity
        {5, 100.0f, 0.0f, 1.0f, 0.0f},    // Mix: the dry follows 1 − wet
        {5, 30.0f, 0.0f, 0.3f, 0.7f},
        {5, 30.0f, -0.5f, 0.0f, 0.7f},    // an offset below −wet silences the echo
        {5, 30.0f, 0.2f, 0.5f, 0.7f},
    };
    for (const Case& c : cases) {
        auto echo = echoAt<TapeEchoEngine>(44100.0f);
        echo->setParameter(c.row, c.value, 0);
        echo->setParameter(EchoEngine::kMixOffsetRow, c.offset, 0);
        EXPECT_NEAR(echo->core().wetTarget(), c.wet, 1e-6f) << c.row << " " << c.value << " " << c.offset;
        EXPECT_NEAR(echo->core().dryTarget(), c.dry, 1e-6f) << c.row << " " << c.value << " " << c.offset;
    }
    // Silenced: nothing but the dry signal comes out.
    auto echo = echoAt<TapeEchoEngine>(44100.0f);
    echo->setParameter(0, 0.05f, 0);
    echo->setParameter(5, 30.0f, 0);
    echo->setParameter(16, 0.0f, 0);  // Dry 0
    echo->setParameter(EchoEngine::kMixOffsetRow, -0.5f, 0);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.5f), enginetest::constant(0.5f)}, out[2];
    for (int b = 0; b < 2000; ++b)
        echo->process(out, in, 0);
    EXPECT_EQ(enginetest::peakOf(out, 2), 0.0f);
}

TEST(EchoEngine, TheRacksEchoAmountReachesMixOffsetOfBothEngines)
{
    registerEffectEngines();
    EffectRack rack;
    rack.setFormat(44100.0f, 2, 2);
    rack.applyDelayOffset(-0.2f);
    auto* tape = static_cast<EchoEngine*>(rack.insertEngine(131, 1, 0, false, "echo"));
    auto* filter = static_cast<EchoEngine*>(rack.insertEngine(133, 2, 0, false, "echo"));
    ASSERT_NE(tape, nullptr);
    ASSERT_NE(filter, nullptr);
    dsp::SignalBuffer in[2], out[2];
    rack.processBlock(out, in, 0);
    EXPECT_FLOAT_EQ(tape->core().mixOffset(), -0.2f);
    EXPECT_FLOAT_EQ(filter->core().mixOffset(), -0.2f);
    rack.applyDelayOffset(0.4f);
    rack.processBlock(out, in, 0);
    EXPECT_FLOAT_EQ(tape->core().mixOffset(), 0.4f);
    EXPECT_FLOAT_EQ(filter->core().mixOffset(), 0.4f);
    clearEngineCreators();
}

TEST(EchoEngine, ReversePlaysEachSegmentBackwards)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    const double rate = 44100.0;
    const double seconds = 0.25;
    const int32_t length = int32_t(seconds * rate) & ~1;
    enginerun::RunOptions options;
    options.effectId = 131;
    // Reverse from a block boundary on: the segments start there.
    const int64_t start = 16000;
    options.frames = start + 7 * length;
    options.source = "sweep=150-700:0.1";  // low and quiet: the loop's filters and clipper leave it alone
    options.parameters = {{0, "Time", seconds, false}, {0, "Mix", 100.0, false}, {start, "Reverse", 1.0, false}};
    const auto result = enginerun::runEngine(options);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("in.f32"), result.input));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("out.f32"), result.output));
    const auto answers = ask("reverse r " + dir.file("in.f32") + " " + dir.file("out.f32") + " 2 " +
                             std::to_string(start) + " " + std::to_string(length) + " 1 5\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& v = answers.at("r");
    ASSERT_EQ(v.size(), 20u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(v[4 * k], 0.97) << "segment " << k + 1;                // backwards
        EXPECT_LT(v[4 * k + 1], 0.7) << "segment " << k + 1;             // not forwards
        EXPECT_LT(v[4 * k + 2], 0.25 * v[4 * k + 3]) << "segment " << k + 1;  // faded in
        EXPECT_GT(v[4 * k + 3], 0.9) << "segment " << k + 1;
    }
}

TEST(EchoEngine, EmphasisAndDeEmphasisCancel)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    auto echo = echoAt<TapeEchoEngine>(44100.0f);
    echo->setParameter(4, 100.0f, 0);  // Dist
    EXPECT_FLOAT_EQ(echo->core().emphasisDb(), 36.0f);
    const dsp::FirstOrderCoefficients e = echo->core().emphasis();
    const dsp::FirstOrderCoefficients d = echo->core().section(1);
    using testsupport::referenceNumber;
    const auto answers = ask("flat f 44100 " + referenceNumber(e.b0) + " " + referenceNumber(e.b1) + " " +
                             referenceNumber(e.a1) + " " + referenceNumber(d.b0) + " " + referenceNumber(d.b1) +
                             " " + referenceNumber(d.a1) + "\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    EXPECT_LT(std::fabs(answers.at("f").at(0)), 0.05);
    EXPECT_LT(std::fabs(answers.at("f").at(1)), 0.05);
    // The emphasis itself is no pass-through.
    EXPECT_GT(std::fabs(e.b0 - 1.0f) + std::fabs(e.b1) + std::fabs(e.a1), 0.1f);
}

// Presets and crossfaders address the catalog's "time" and "spread": their
// synced note and switch land on rows 10/11 and 13/14 (both named
// "sync_speed" or "sync_spread"), the free value on row 0 or 2.
TEST(EchoEngine, APresetAndACrossfaderReachTheSyncRowsThroughTheCatalog)
{
    SharedRes::initialise();
    {
        Preset preset;
        ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_ECHOTAPE"));
        EffectRack* rack = preset.getRack();
        auto play = [&]() {
            dsp::SignalBuffer in[2], out[2];
            rack->processBlock(out, in, 0);
        };
        play();
        auto* tape = dynamic_cast<TapeEchoEngine*>(rack->engineAt(0, 0));
        ASSERT_NE(tape, nullptr);
        const ParamAddress time = ParamAddress::slot(0, 0, "time");
        const ParamAddress spread = ParamAddress::slot(0, 0, "spread");
        ASSERT_TRUE(preset.setParameterNormalized(time, tape->setParameter(0, 0.75f, 1)));
        play();
        EXPECT_NEAR(tape->core().targetTime(), 0.75f, 1e-5f);
        ASSERT_TRUE(preset.setParameterSynced(time, true));
        ASSERT_TRUE(preset.setParameterSynced(spread, true));
        play();
        // The catalog's synced defaults: time 1/4 (index 10), spread 1/64 (0), at 120 BPM.
        EXPECT_NEAR(tape->core().targetTime(), 0.5f, 1e-5f);
        EXPECT_NEAR(tape->core().targetSpread(), 2.0f / 64.0f, 1e-5f);

        // A crossfader over the synced note: its top end picks the whole note.
        ASSERT_TRUE(preset.insertXfader(0, Xfader::kFader));
        ASSERT_TRUE(preset.insertXfaderInterpolation(0, 0, time, 0.0f, 1.0f, 0.0f, true));
        ASSERT_TRUE(preset.setXfaderValue(0, 1.0f));
        play();
        EXPECT_NEAR(tape->core().targetTime(), 2.0f, 1e-5f);
    }
    SharedRes::deleteInstance();
}

}  // namespace

}  // namespace echo_engine_test
