// The engine runner: its command line, parameters by name or index (also
// part-way through a render) and the WAV files it reads and writes, checked
// with sox.
#include "tools/enginerun/EngineRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/engines/ImpulseResponseFile.h"
#include "effects/engines/eq/MatchingEqEngine.h"
#include "effects/engines/reverb/NonlinearReverbEngine.h"
#include "tests/support/TestSupport.h"

namespace {

using enginerun::RunOptions;

bool parse(std::vector<const char*> args, RunOptions& options, std::string& error)
{
    args.insert(args.begin(), "marovia-engine-run");
    return enginerun::parseArguments(int(args.size()), args.data(), options, error);
}

TEST(EngineRunner, ReadsItsCommandLineAndRefusesNonsense)
{
    RunOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--id", "144", "--rate", "48000", "--channels", "1", "2", "--seconds", "0.5", "--param",
                       "Pan=-50", "--norm", "4800:0=0.25", "--source", "sweep=20-20000"},
                      options, error))
        << error;
    EXPECT_EQ(options.effectId, 144);
    EXPECT_EQ(options.frames, 24000);
    EXPECT_EQ(options.inputChannels, 1);
    ASSERT_EQ(options.parameters.size(), 2u);
    EXPECT_EQ(options.parameters[1].frame, 4800);
    EXPECT_EQ(options.parameters[1].row, "0");
    EXPECT_TRUE(options.parameters[1].normalized);

    const std::vector<std::vector<const char*>> bad = {
        {},                                    // no id
        {"--id", "144", "--rate", "100"},
        {"--id", "144", "--channels", "3", "2"},
        {"--id", "144", "--param", "Pan"},
        {"--id", "144", "--param", "Pan=loud"},
        {"--id", "144", "--source", "tone"},
        {"--id", "144", "--frobnicate"},
        {"--id"},
    };
    for (const auto& args : bad) {
        RunOptions refused;
        error.clear();
        EXPECT_FALSE(parse(args, refused, error)) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

TEST(EngineRunner, RendersByNameAndIndexAndReadsItsOwnFilesBack)
{
    ASSERT_TRUE(testsupport::haveProgram("sox"));
    testsupport::TempDir dir;
    // The output stage at −6 dB from frame 8000 on, a sine in.
    RunOptions first;
    first.effectId = 144;
    first.frames = 44100;
    first.source = "sine=440:0.5";
    first.parameters = {{8000, "Volume", -6.0, false}, {0, "1", 0.0, false}};
    first.outputPath = dir.file("first.wav");
    const auto a = enginerun::runEngine(first);
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_NEAR(a.output[0][4000], a.input[0][4000], 1e-6f);  // unity before the change
    // sox reads the file: the last half second sits 6 dB down.
    const auto stat = testsupport::runCommand("sox " + testsupport::shellQuote(first.outputPath) +
                                              " -n trim 0.5 remix 1 stat 2>&1");
    const size_t at = stat.output.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.output;
    EXPECT_NEAR(std::stod(stat.output.substr(at + 18)), 0.5 * std::pow(10.0, -6.0 / 20.0), 1e-3);

    // Its own file as the input of a second run, with a tail.
    RunOptions second;
    second.effectId = 144;
    second.inputPath = first.outputPath;
    second.tailSeconds = 0.1;
    const auto b = enginerun::runEngine(second);
    ASSERT_TRUE(b.ok) << b.error;
    ASSERT_EQ(b.output[0].size(), 44100u + 4410u);
    EXPECT_FLOAT_EQ(b.output[0][30000], a.output[0][30000]);

    RunOptions unknown = first;
    unknown.outputPath.clear();
    unknown.parameters = {{0, "Loudness", 1.0, false}};
    EXPECT_FALSE(enginerun::runEngine(unknown).ok);
    unknown.effectId = 99999;
    EXPECT_FALSE(enginerun::runEngine(unknown).ok);
    RunOptions missing = second;
    missing.inputPath = dir.file("none.wav");
    EXPECT_FALSE(enginerun::runEngine(missing).ok);
}

// Rows an engine takes but does not describe can be set too: the bass
// cabinets show only "Xpos", and "Tweeter" (row 2) moves their low-pass.
TEST(EngineRunner, SetsTheBassCabinetsUndescribedRows)
{
    for (int32_t id : {282, 284}) {
        SCOPED_TRACE(id);
        RunOptions plain;
        plain.effectId = id;
        plain.frames = 4096;
        plain.source = "noise";
        const auto a = enginerun::runEngine(plain);
        ASSERT_TRUE(a.ok) << a.error;
        for (const char* row : {"Zpos", "Tweeter", "2"}) {
            SCOPED_TRACE(row);
            RunOptions moved = plain;
            moved.parameters = {{0, row, 1.0, false}};
            const auto b = enginerun::runEngine(moved);
            ASSERT_TRUE(b.ok) << b.error;
            double difference = 0.0;
            for (size_t n = 0; n < b.output[0].size(); ++n)
                difference = std::max(difference, double(std::fabs(b.output[0][n] - a.output[0][n])));
            EXPECT_GT(difference, 1e-3);
        }
        RunOptions beyond = plain;
        beyond.parameters = {{0, "3", 1.0, false}};
        EXPECT_FALSE(enginerun::runEngine(beyond).ok);
    }
}

// --ir loads a WAV file into the cabinet as a slot would: an impulse in
// plays that response back.
TEST(EngineRunner, LoadsAnImpulseResponseIntoTheCabinet)
{
    RunOptions options;
    std::string error;
    const std::string wav = testsupport::sourceDir() + "/tests/effects/engines/data/cabinet_ir.wav";
    ASSERT_TRUE(parse({"--id", "290", "--ir", wav.c_str(), "--source", "impulse", "--frames", "4096"}, options,
                      error))
        << error;
    EXPECT_EQ(options.impulsePath, wav);
    const auto run = enginerun::runEngine(options);
    ASSERT_TRUE(run.ok) << run.error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(impulseResponseFromWav(290, wav, bytes, error)) << error;
    std::vector<float> response(bytes.size() / 4);
    std::memcpy(response.data(), bytes.data(), bytes.size());
    for (size_t n = 0; n < response.size(); ++n)
        ASSERT_NEAR(run.output[0][n], response[n], 1e-6f) << n;
    EXPECT_NEAR(run.output[0][response.size() + 10], 0.0f, 1e-6f);

    options.impulsePath = testsupport::sourceDir() + "/tests/effects/engines/data/none.wav";
    EXPECT_FALSE(enginerun::runEngine(options).ok);
    options.effectId = 144;
    options.impulsePath = wav;
    EXPECT_FALSE(enginerun::runEngine(options).ok);
}

// Engines that build on a thread of their own (the matching equaliser's
// designs, the nonlinear reverb's cut responses): a render waits for that
// work, so one input with one set of settings renders the same on every run,
// and a change part-way lands at its own block: the render is the one
// without that change up to its block and departs from it right after.
TEST(EngineRunner, RendersEnginesWithBuildThreadsTheSameOnEveryRun)
{
    struct Case
    {
        const char* name;
        int32_t effectId;
        double rate;
        std::vector<enginerun::ParameterSetting> parameters;
        int64_t firstChange;  // frame of the first part-way setting; -1: none
    };
    const std::vector<Case> cases = {
        {"matching eq, defaults", MatchingEqEngine::kEffectId, 44100.0, {}, -1},
        {"matching eq, another rate, set before the first block", MatchingEqEngine::kEffectId, 48000.0,
         {{0, "Amount", 50.0, false}}, -1},
        {"matching eq, changes part-way", MatchingEqEngine::kEffectId, 48000.0,
         {{0, "Amount", 50.0, false}, {4000, "Smooth", 30.0, false}, {12000, "Amount", 20.0, false}}, 4000},
        {"nonlinear reverb, decay changes part-way", NonlinearReverbEngine::kEffectId, 44100.0,
         {{8000, "Decay", 0.7, true}, {16000, "Decay", 0.2, true}}, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.effectId = c.effectId;
        options.sampleRate = c.rate;
        options.frames = 24000;
        options.source = "noise=3";
        options.parameters = c.parameters;
        const auto first = enginerun::runEngine(options);
        const auto second = enginerun::runEngine(options);
        ASSERT_TRUE(first.ok && second.ok) << first.error << second.error;
        for (size_t ch = 0; ch < first.output.size(); ++ch) {
            const auto& a = first.output[ch];
            const auto& b = second.output[ch];
            ASSERT_EQ(a.size(), b.size());
            EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
                << "channel " << ch << " first differs at frame "
                << std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
        }
        if (c.firstChange < 0)
            continue;
        RunOptions without = options;
        std::erase_if(without.parameters, [&](const auto& s) { return s.frame >= c.firstChange; });
        const auto reference = enginerun::runEngine(without);
        ASSERT_TRUE(reference.ok) << reference.error;
        const auto& a = reference.output[0];
        const auto at = std::mismatch(a.begin(), a.end(), first.output[0].begin()).first - a.begin();
        EXPECT_GE(at, c.firstChange);
        EXPECT_LT(at, c.firstChange + 32);
    }
}

}  // namespace
