// The hall reverb TA_REVHALL and the reverb frame around it: predelay rules,
// the two mix modes, the rack's reverb offset, the faded rebuild, its delay
// table, and its decay and low cut measured by scipy on rendered impulses.
#include <gtest/gtest.h>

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
#include "effects/engines/reverb/HallReverbEngine.h"

namespace hall_reverb_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;
using Row = HallReverbEngine::Row;

std::unique_ptr<HallReverbEngine> hallAt(float rate, int32_t channels = 2)
{
    auto engine = std::make_unique<HallReverbEngine>(1);
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(rate, channels, channels);
    return engine;
}

// The first sample index whose magnitude passes 1e-7, or −1.
int64_t onset(const std::vector<float>& x)
{
    for (size_t n = 0; n < x.size(); ++n)
        if (std::fabs(x[n]) > 1e-7f)
            return int64_t(n);
    return -1;
}

// Where the impulse plays: the dry gain has glided from 1 to exactly 0 by then.
// (The runner's adapter adds noise of 1e-10 to every input.)
constexpr int64_t kImpulseAt = 8192;

// An impulse through the hall alone by the runner (mix mode 1: Wet 100 % is
// all wet, Dry is the output level); `frames` count from the impulse.
enginerun::RunResult wetImpulse(std::vector<enginerun::ParameterSetting> settings, int64_t frames,
                                double rate = 44100.0)
{
    enginerun::RunOptions options;
    options.effectId = HallReverbEngine::kEffectId;
    options.sampleRate = rate;
    options.frames = kImpulseAt + frames;
    options.source = "impulse=" + std::to_string(kImpulseAt);
    options.parameters = {{0, "Dry", 100.0, false}, {0, "Wet", 100.0, false}};
    options.parameters.insert(options.parameters.end(), settings.begin(), settings.end());
    return enginerun::runEngine(options);
}

TEST(HallReverb, PredelayIsAtLeastOneBlockAndHalvesTooLongNotes)
{
    // Predelay 0 s delays the wet path by 16 samples: its onset is that of a
    // 16-sample predelay, and a longer predelay moves it sample for sample.
    const float rate = 44100.0f;
    const auto zero = wetImpulse({{0, "Predelay", 0.0, false}}, 4096);
    const auto sixteen = wetImpulse({{0, "Predelay", 16.0 / rate, false}}, 4096);
    const auto longer = wetImpulse({{0, "Predelay", 1016.0 / rate, false}}, 4096);
    ASSERT_TRUE(zero.ok && sixteen.ok && longer.ok) << zero.error;
    const int64_t start = onset(zero.output[0]) - kImpulseAt;
    ASSERT_GT(start, 16);
    EXPECT_EQ(onset(sixteen.output[0]) - kImpulseAt, start);
    EXPECT_EQ(onset(longer.output[0]) - kImpulseAt - start, 1000);

    struct Case
    {
        float rate, tempo, note;  // note: Predelay BPM index
        int32_t samples;
    };
    const Case cases[] = {
        {96000.0f, 30.0f, 8.0f, 96000},   // 2 beats at 30 BPM: 384000 halved twice
        {44100.0f, 120.0f, 6.0f, 22050},  // a beat at 120 BPM
        {44100.0f, 120.0f, 0.0f, 2756},   // 1/32 note
    };
    for (const Case& c : cases) {
        auto hall = hallAt(c.rate);
        hall->setTempo(c.tempo);
        hall->setParameter(Row::kPredelaySync, 1.0f, 0);
        hall->setParameter(Row::kPredelayBpm, c.note, 0);
        EXPECT_EQ(hall->predelayLeftDelay(), c.samples) << c.rate << " " << c.tempo;
    }
}

TEST(HallReverb, MixModeOneBalancesWetAgainstDryAtTheLevel)
{
    struct Case
    {
        float wet, offset, dry;  // plain values
        float wetLevel, dryLevel;
    };
    const Case cases[] = {
        {100.0f, -0.3f, 100.0f, 0.7f, 0.3f},
        {10.0f, -0.3f, 100.0f, 0.0f, 1.0f},  // fully dry
        {50.0f, 0.0f, 50.0f, 0.25f, 0.25f},
        {80.0f, 0.5f, 100.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        auto hall = hallAt(44100.0f);
        hall->setParameter(Row::kWet, c.wet, 0);
        hall->setParameter(Row::kDry, c.dry, 0);
        hall->setParameter(Row::kMixOffset, c.offset, 0);
        EXPECT_NEAR(hall->frame().wetLevel, c.wetLevel, 1e-6f) << c.wet << " " << c.offset;
        EXPECT_NEAR(hall->frame().dryLevel, c.dryLevel, 1e-6f) << c.wet << " " << c.offset;
    }
}

TEST(HallReverb, TheRacksReverbOffsetReachesMixOffsetAlsoAtInsertion)
{
    registerEffectEngines();
    EffectRack rack;
    rack.setFormat(44100.0f, 2, 2);
    rack.applyReverbOffset(-0.3f);
    // Inserted as a reverb, it receives the rack's offset before it plays.
    auto* inserted =
        static_cast<HallReverbEngine*>(rack.insertEngine(HallReverbEngine::kEffectId, 0, 0, false, "reverb"));
    ASSERT_NE(inserted, nullptr);
    dsp::SignalBuffer in[2], out[2];
    rack.processBlock(out, in, 0);
    EXPECT_FLOAT_EQ(inserted->frame().mixOffset, -0.3f);
    rack.applyReverbOffset(0.25f);
    rack.processBlock(out, in, 0);
    EXPECT_FLOAT_EQ(inserted->frame().mixOffset, 0.25f);
    clearEngineCreators();
}

// A Size change after the first block fades the wet path out over 70 ms,
// rebuilds the tank once and fades back in over 70 ms.
TEST(HallReverb, ASizeChangeFadesOutRebuildsOnceAndFadesIn)
{
    const float rate = 48000.0f;
    auto hall = hallAt(rate);
    EXPECT_NEAR(hall->frame().fadeStep, 0.0047619f, 1e-7f);
    hall->setParameter(Row::kDry, 0.0f, 0);
    hall->setParameter(Row::kWet, 100.0f, 0);
    // Before the first block a Size change applies at once.
    hall->setParameter(Row::kSize, 20.0f, 0);
    EXPECT_EQ(hall->frame().rebuildState, 0);

    dsp::SignalBuffer in[2], out[2];
    int64_t block = 0;
    auto play = [&]() {
        in[0] = enginetest::sineBlock(500.0f, 0.5f, rate, block);
        in[1] = in[0];
        hall->process(out, in, 0);
        ++block;
        return enginetest::peakOf(out, 2);
    };
    for (int i = 0; i < 400; ++i)
        play();
    hall->setParameter(Row::kSize, 20.0f, 0);  // the same Size: no fade
    EXPECT_EQ(hall->frame().rebuildState, 0);

    hall->setParameter(Row::kSize, 70.0f, 0);
    int fadingOut = 0, silent = 0, fadingIn = 0;
    float previous = 1.0f;
    bool monotonic = true;
    while (hall->frame().rebuildState == 1) {
        play();
        ++fadingOut;
        monotonic = monotonic && hall->frame().fadeGain <= previous;
        previous = hall->frame().fadeGain;
    }
    EXPECT_EQ(hall->frame().rebuildState, 2);
    EXPECT_EQ(hall->rebuildCount(), 0);
    EXPECT_EQ(hall->frame().fadeGain, 0.0f);
    // The rebuild falls due; idle performs it, and process does not again.
    hall->idle();
    EXPECT_EQ(hall->rebuildCount(), 1);
    hall->idle();
    while (hall->frame().rebuildState == 3) {
        if (play() == 0.0f)
            ++silent;
        ++fadingIn;
    }
    EXPECT_EQ(hall->rebuildCount(), 1);
    EXPECT_EQ(fadingOut, 210);
    EXPECT_EQ(fadingIn, 210);
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(hall->frame().fadeGain, 1.0f);
    // The tank was emptied: it fills again during the fade-in.
    EXPECT_GE(silent, 1);

    // Without idle, process performs the due rebuild itself, once.
    hall->setParameter(Row::kSize, 30.0f, 0);
    for (int i = 0; i < 420 + 2; ++i)
        play();
    EXPECT_EQ(hall->rebuildCount(), 2);
    EXPECT_EQ(hall->frame().rebuildState, 0);
}

TEST(HallReverb, ShapeSizeAndSpreadSetTheDelayTable)
{
    auto hall = hallAt(44100.0f);
    hall->setParameter(Row::kShape, 50.0f, 0);
    EXPECT_EQ(hall->shapeRow(), 63);
    EXPECT_NEAR(hall->earlyWeight(), 1.015385f, 1e-6f);
    EXPECT_NEAR(hall->lateWeight(), 0.984375f, 1e-6f);
    hall->setParameter(Row::kSize, 100.0f, 0);
    EXPECT_EQ(hall->tankRightDelay2Delay(), 8370);
    EXPECT_EQ(hall->tankRightDelay3Delay(), 5454);

    auto fast = hallAt(192000.0f);
    fast->setParameter(Row::kSpread, 100.0f, 0);
    EXPECT_EQ(fast->spreadLeftBDelay(), HallReverbEngine::kLongestSpread);

    EngineInfo info;
    hall->getParamInfo(info);
    EXPECT_EQ(info.paramCount, 21);
    EXPECT_EQ(info.group, 4);
    EXPECT_TRUE(info.widensToStereo);
    EXPECT_EQ(info.reserved, 16384 + 3932160);
}

TEST(HallReverb, AMonoOutputLeavesTheRightBlockAlone)
{
    auto hall = hallAt(44100.0f, 1);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.25f), enginetest::constant(0.25f)};
    dsp::SignalBuffer out[2] = {enginetest::constant(0.0f), enginetest::constant(9.0f)};
    for (int i = 0; i < 200; ++i)
        hall->process(out, in, 0);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(out[1][n], 9.0f);
    EXPECT_GT(enginetest::peakOf(out, 1), 0.0f);
}

// The tank's decay follows a loop model built from the delay table alone,
// at both ends of Size: RT60 by Schroeder integration (scipy) within 10 %.
TEST(HallReverb, DecayFollowsTheLoopModelOfTheDelayTable)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    struct Case
    {
        float size;  // %
        int64_t frames;
    };
    const Case cases[] = {{0.0f, 3 * 44100}, {100.0f, 9 * 44100}};
    std::string requests;
    for (const Case& c : cases) {
        // Time at position 0.5, damping off, both bands at 1x, no low cut.
        const auto rendered = wetImpulse({{0, "Time", 0.5, true},
                                          {0, "Size", c.size, false},
                                          {0, "Damping", 18000.0, false},
                                          {0, "Low", 1.0, false},
                                          {0, "High", 1.0, false},
                                          {0, "Low Cut", 20.0, false}},
                                         c.frames);
        ASSERT_TRUE(rendered.ok) << rendered.error;
        const std::string file = dir.file("size" + std::to_string(int(c.size)) + ".f32");
        ASSERT_TRUE(enginetest::writeFloat32(file, rendered.output));
        const std::string key = std::to_string(int(c.size));
        requests += "rt60 measured" + key + " " + file + " 44100 2\n";
        requests += "loop model" + key + " 44100 " + std::to_string(c.size / 100.0f) + " 0.5\n";
    }
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/hall_reference.py", requests);
    ASSERT_TRUE(answers.ok()) << answers.error;
    for (const Case& c : cases) {
        const std::string key = std::to_string(int(c.size));
        const double measured = answers.at("measured" + key).at(0);
        const double model = answers.at("model" + key).at(0);
        EXPECT_NEAR(measured / model, 1.0, 0.1) << "Size " << c.size << ": " << measured << " s, model " << model;
        std::printf("hall RT60 at Size %g %%, Time position 0.5: measured %.3f s, loop model %.3f s\n", c.size,
                    measured, model);
    }
}

TEST(HallReverb, LowCutMatchesAFirstOrderHighPass)
{
    ASSERT_TRUE(testsupport::havePythonModules("numpy scipy"));
    testsupport::TempDir dir;
    // A short tail (Time at its bottom) so that both renders hold all of it.
    const std::vector<enginerun::ParameterSetting> common = {{0, "Time", 0.0, true}, {0, "Size", 0.0, false}};
    auto plain = common;
    plain.push_back({0, "Low Cut", 20.0, false});
    auto cut = common;
    cut.push_back({0, "Low Cut", 400.0, false});
    const auto a = wetImpulse(plain, 65536);
    const auto b = wetImpulse(cut, 65536);
    ASSERT_TRUE(a.ok && b.ok) << a.error;
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("a.f32"), a.output));
    ASSERT_TRUE(enginetest::writeFloat32(dir.file("b.f32"), b.output));
    const std::vector<double> freqs = {100.0, 200.0, 400.0, 800.0, 2000.0, 6000.0};
    std::string request = "lowcut cut " + dir.file("a.f32") + " " + dir.file("b.f32") + " 44100 2 400";
    for (double f : freqs)
        request += " " + testsupport::referenceNumber(f);
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/engines/data/hall_reference.py", request + "\n");
    ASSERT_TRUE(answers.ok()) << answers.error;
    const auto& values = answers.at("cut");
    ASSERT_EQ(values.size(), 2 * freqs.size());
    for (size_t i = 0; i < freqs.size(); ++i)
        EXPECT_NEAR(values[i], values[i + freqs.size()], 0.05) << freqs[i] << " Hz";
}

}  // namespace

}  // namespace hall_reverb_test
