// The channels' output stage TA_OUTPUT: its constant-power pan and balance
// table, the volume glide, the channel schemes, a level measured by sox on a
// rendered file, and its place at the end of every preset's rack.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/enginerun/EngineRunner.h"
#include "effects/core/EffectRack.h"
#include "tests/effects/engines/EngineTestSupport.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"
#include "tests/support/TestSupport.h"
#include "effects/engines/utility/OutputEngine.h"

namespace output_engine_test {

namespace {

using enginetest::makeEngine;
using enginetest::prepare;

OutputEngine& asOutput(EffectEngine& engine)
{
    return static_cast<OutputEngine&>(engine);
}

TEST(OutputEngine, PanPositionsPickTheirRowsOfTheConstantPowerTable)
{
    struct Case
    {
        float pan;        // plain, −50..50 (NaN: give `position` instead)
        float position;
        float left, right;
    };
    const float root2 = std::sqrt(2.0f);
    const Case cases[] = {
        {-50.0f, 0.0f, root2, 0.0f},
        {0.0f, 0.5f, 1.0f, 1.0f},
        {50.0f, 1.0f, 0.0f, root2},
        {NAN, 0.5f + 1.0f / 128.0f, 62.0f / 64.0f, std::sqrt(2.0f - 62.0f * 62.0f / 4096.0f)},  // row 65
    };
    for (const Case& c : cases) {
        auto engine = makeEngine(OutputEngine::kEffectId);
        ASSERT_NE(engine, nullptr);
        prepare(*engine, 44100.0f, 2);
        if (std::isnan(c.pan))
            engine->setParameterNormalized(OutputEngine::kPan, c.position, 0);
        else
            EXPECT_FLOAT_EQ(engine->setParameter(OutputEngine::kPan, c.pan, 0), c.position);
        EXPECT_NEAR(asOutput(*engine).leftGain().target, c.left, 1e-6f) << c.position;
        EXPECT_NEAR(asOutput(*engine).rightGain().target, c.right, 1e-6f) << c.position;
    }

    const dsp::PanLawRow* table = OutputEngine::panLawTable();
    for (int i = 0; i <= 128; ++i)
        EXPECT_NEAR(table[i].a * table[i].a + table[i].b * table[i].b, 2.0f, 1e-6f) << i;
    EXPECT_EQ(table[127].a, 0.0f);
    EXPECT_EQ(table[128].b, table[127].b);
}

TEST(OutputEngine, VolumeAtTheBottomGlidesToExactSilence)
{
    auto engine = makeEngine(OutputEngine::kEffectId);
    prepare(*engine, 44100.0f, 2);
    EXPECT_FLOAT_EQ(engine->setParameterNormalized(OutputEngine::kVolume, 0.0f, 0), -1000.0f);
    dsp::SignalBuffer in[2] = {enginetest::constant(1.0f), enginetest::constant(1.0f)};
    dsp::SignalBuffer out[2];
    engine->process(out, in, 0);
    EXPECT_GT(out[0][0], 0.9f);  // a glide, not a step
    for (int block = 0; block < 600; ++block)
        engine->process(out, in, 0);
    EXPECT_EQ(out[0][15], 0.0f);
    EXPECT_EQ(out[1][15], 0.0f);

    // +12 dB at the top of the range.
    engine->setParameter(OutputEngine::kVolume, 12.0f, 0);
    EXPECT_NEAR(asOutput(*engine).leftGain().target, std::pow(10.0f, 0.6f), 1e-5f);
}

TEST(OutputEngine, ChannelSchemes)
{
    // One output: only channel 0 is written, whatever the inputs, at the
    // plain volume (no pan law).
    auto mono = makeEngine(OutputEngine::kEffectId);
    prepare(*mono, 44100.0f, 1);
    mono->setSampleRate(44100.0f, 2, 1);
    mono->setParameter(OutputEngine::kPan, -50.0f, 0);
    dsp::SignalBuffer in[2] = {enginetest::constant(0.5f), enginetest::constant(0.25f)};
    dsp::SignalBuffer out[2] = {enginetest::constant(7.0f), enginetest::constant(7.0f)};
    mono->process(out, in, 0);
    EXPECT_FLOAT_EQ(out[0][3], 0.5f);
    EXPECT_EQ(out[1][3], 7.0f);

    // A mono input onto two outputs is panned; a stereo pair is balanced.
    for (int32_t inputs : {1, 2}) {
        auto engine = makeEngine(OutputEngine::kEffectId);
        prepare(*engine, 44100.0f, 2);
        engine->setSampleRate(44100.0f, inputs, 2);
        engine->setParameter(OutputEngine::kPan, 50.0f, 0);
        for (int block = 0; block < 800; ++block)
            engine->process(out, in, 0);
        EXPECT_NEAR(out[0][0], 0.0f, 1e-6f) << inputs;
        EXPECT_NEAR(out[1][0], (inputs == 2 ? 0.25f : 0.5f) * std::sqrt(2.0f), 1e-5f) << inputs;
    }
}

// sox, not our own arithmetic, measures the level: a mono sine panned hard
// left comes out 3.01 dB louder on the left than it went in.
TEST(OutputEngine, SoxMeasuresThreeDecibelsOnTheHardPannedSide)
{
    ASSERT_TRUE(testsupport::haveProgram("sox"));
    testsupport::TempDir dir;
    enginerun::RunOptions options;
    options.effectId = OutputEngine::kEffectId;
    options.inputChannels = 1;
    options.outputChannels = 2;
    options.source = "sine=1000:0.5";
    options.frames = 44100;
    options.parameters.push_back({0, "Pan", -50.0, false});
    options.outputPath = dir.file("panned.wav");
    const enginerun::RunResult result = enginerun::runEngine(options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.latency, 0);

    auto soxRms = [](const std::string& command) {
        // sox writes its statistics to standard error.
        const testsupport::CommandResult run = testsupport::runCommand(command + " 2>&1");
        double rms = -1.0;
        const size_t at = run.output.find("RMS     amplitude:");
        if (at != std::string::npos)
            std::sscanf(run.output.c_str() + at, "RMS     amplitude: %lf", &rms);
        return rms;
    };
    // The first tenth of a second holds the glide from the centre.
    const std::string trimmed = "sox " + testsupport::shellQuote(options.outputPath) + " -n trim 0.1 remix ";
    const double left = soxRms(trimmed + "1 stat");
    const double right = soxRms(trimmed + "2 stat");
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(20.0 * std::log10(left / (0.5 / std::sqrt(2.0))), 3.0103, 0.01);
    EXPECT_LT(right, 1e-4);
}

TEST(OutputEngine, EveryPresetRackEndsInTheOutputStage)
{
    SharedRes::initialise();
    {
        Preset preset;
        ASSERT_TRUE(preset.hasRack());
        EffectRack* rack = preset.getRack();
        EXPECT_EQ(rack->effectIdAt(Preset::kOutputChannel, Preset::kOutputEngineSlot), OutputEngine::kEffectId);
        EffectEngine* engine = rack->engineAt(Preset::kOutputChannel, Preset::kOutputEngineSlot);
        ASSERT_NE(engine, nullptr);
        EXPECT_NE(dynamic_cast<OutputEngine*>(engine), nullptr);
    }
    SharedRes::deleteInstance();
}

}  // namespace

}  // namespace output_engine_test
