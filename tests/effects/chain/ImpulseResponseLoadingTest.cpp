// Impulse responses from WAV files, loaded into a slot as a user's preset
// holds them and played by the slot's engine in its rack; data an engine
// cannot play is refused with a log line before it gets there.
#include "effects/runtime/Effect.h"
#include "effects/core/EffectRack.h"
#include "effects/runtime/EngineParameters.h"
#include "effects/runtime/Parameter.h"
#include "effects/chain/Preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/effects/chain/ChainTestSupport.h"
#include "effects/dsp/CodedAudio.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"
#include "effects/dsp/WavFile.h"

namespace impulse_response_loading_test {

namespace {

constexpr float kRate = 44100.0f;

std::string engineData(const char* name)
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/" + name;
}

// Mono noise through the preset's rack (the input chain and everything after
// it), channel 0 of the output.
std::vector<float> play(Preset& preset, const std::vector<float>& input)
{
    EffectRack& rack = *preset.getRack();
    rack.attachAudioThread();
    std::vector<float> left(input), right(input), output;
    constexpr int kBlock = 256;
    for (size_t at = 0; at + kBlock <= input.size(); at += kBlock) {
        const float* ins[2] = {input.data() + at, input.data() + at};
        float* outs[2] = {left.data() + at, right.data() + at};
        rack.processHost(outs, ins, kBlock, false, nullptr, 0);
    }
    left.resize(input.size() / kBlock * kBlock);
    return left;
}

bool writeFloats(const std::string& path, const std::vector<float>& x)
{
    std::vector<uint8_t> bytes(x.size() * sizeof(float));
    std::memcpy(bytes.data(), x.data(), bytes.size());
    testsupport::writeBytes(path, bytes);
    return true;
}

TEST(ImpulseResponseLoading, ACabinetResponseFromAWavFilePlaysAsThatResponse)
{
    if (!testsupport::havePythonModules("numpy scipy.io"))
        GTEST_SKIP() << "numpy or scipy missing";
    clearErrorLog();
    Preset preset;
    preset.getRack()->setFormat(kRate, 2, 2);
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_CABIR"));
    ASSERT_TRUE(preset.loadImpulseResponse(0, 0, engineData("cabinet_ir.wav")));
    // Kept in the preset as the engine reads it: plain floats at 44.1 kHz.
    const juce::MemoryBlock stored = preset.getEffectParameter(0, 0, "ir")->getRawData();
    EXPECT_EQ(stored.getSize(), 2047u * sizeof(float));

    std::mt19937 random(17);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    std::vector<float> input(size_t(kRate / 2));
    for (float& x : input)
        x = noise(random);
    const std::vector<float> output = play(preset, input);
    EXPECT_EQ(preset.getRack()->engineResets(), 0u);

    testsupport::TempDir dir;
    writeFloats(dir.file("in.f32"), input);
    writeFloats(dir.file("out.f32"), output);
    const std::string request = "cabinet c " + engineData("cabinet_ir.wav") + " " + dir.file("in.f32") + " "
                                + dir.file("out.f32") + " " + std::to_string(preset.getRack()->getLatency()) + "\n";
    const auto answers = testsupport::runPythonReference(
        testsupport::sourceDir() + "/tests/effects/chain/data/impulse_reference.py", request);
    ASSERT_TRUE(answers.ok()) << answers.error;
    std::printf("cabinet through the rack: gain %.4f dB, rest %.1f dB\n", answers.at("c")[0], answers.at("c")[1]);
    EXPECT_NEAR(answers.at("c")[0], 0.0, 0.05);   // dB: the slot's level is 0 dB
    EXPECT_LT(answers.at("c")[1], -90.0);         // dB: nothing but that convolution
    EXPECT_EQ(errorLogText(), "");
}

// The convolution reverb takes its response as a coded stream, which the
// cabinet refuses: each slot gets the form its own engine reads.
TEST(ImpulseResponseLoading, EachEngineGetsTheFormItReads)
{
    clearErrorLog();
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_REVIR"));
    ASSERT_TRUE(preset.replaceEffect(0, 1, "TA_CABIR"));
    ASSERT_TRUE(preset.loadImpulseResponse(0, 0, engineData("room_ir.wav")));
    const juce::MemoryBlock coded = preset.getEffectParameter(0, 0, "ir")->getRawData();
    const auto* words = static_cast<const uint32_t*>(coded.getData());
    EXPECT_EQ(words[0], 2u);       // two channels
    EXPECT_EQ(words[1], 17640u);   // frames: 0.4 s at 44.1 kHz
    EXPECT_TRUE(Preset::isAcceptableRawData("TA_REVIR", "ir", coded));
    EXPECT_FALSE(Preset::isAcceptableRawData("TA_CABIR", "ir", coded));

    const juce::MemoryBlock before = preset.getEffectParameter(0, 1, "ir")->getRawData();
    EXPECT_FALSE(preset.setParameterData(0, 1, "ir", coded));
    EXPECT_NE(errorLogText().find("no data that \"ir\" of TA_CABIR takes"), std::string::npos) << errorLogText();
    EXPECT_EQ(preset.getEffectParameter(0, 1, "ir")->getRawData(), before);
}

// Files and data that hold no response the cabinet can play: refused with a
// log line, the slot keeps what it had.
TEST(ImpulseResponseLoading, ABadResponseIsRefusedWithALogLine)
{
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("text.wav"), "RIFF but not really\n");
    {
        dsp::WavFile silent;
        ASSERT_EQ(silent.openWrite(dir.file("silent.wav").c_str(), 44100, 1, 2, 0), 0);
        const std::vector<int16_t> zeros(500, 0);
        silent.writeFrames(zeros.data(), 500);
        ASSERT_EQ(silent.close(), 0);
    }
    struct FileCase
    {
        std::string path;
        const char* logged;
    };
    const FileCase files[] = {
        {dir.file("missing.wav"), "cannot read"},
        {dir.file("text.wav"), "cannot read"},
        {dir.file("silent.wav"), "holds silence"},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct DataCase
    {
        const char* what;
        std::vector<float> samples;
    };
    const DataCase data[] = {
        {"empty", {}},
        {"a NaN", {0.5f, nan, 0.1f}},
        {"an infinity", {0.5f, std::numeric_limits<float>::infinity()}},
        {"a sample of 1e20", {0.5f, 1e20f}},
        {"longer than 16384 samples", std::vector<float>(16385, 0.01f)},
    };
    Preset preset;
    ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_CABIR"));
    ASSERT_TRUE(preset.replaceEffect(0, 1, "TA_BRANTWICK_COMPR"));
    const juce::MemoryBlock kept = preset.getEffectParameter(0, 0, "ir")->getRawData();
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.path);
        clearErrorLog();
        EXPECT_FALSE(preset.loadImpulseResponse(0, 0, c.path));
        EXPECT_NE(errorLogText().find(c.logged), std::string::npos) << errorLogText();
        EXPECT_EQ(preset.getEffectParameter(0, 0, "ir")->getRawData(), kept);
    }
    for (const DataCase& c : data) {
        SCOPED_TRACE(c.what);
        clearErrorLog();
        EXPECT_FALSE(preset.setParameterData(0, 0, "ir", juce::MemoryBlock(c.samples.data(), c.samples.size() * 4)));
        EXPECT_NE(errorLogText().find("refused"), std::string::npos);
        EXPECT_EQ(preset.getEffectParameter(0, 0, "ir")->getRawData(), kept);
    }
    clearErrorLog();
    EXPECT_FALSE(preset.loadImpulseResponse(0, 1, engineData("cabinet_ir.wav")));
    EXPECT_NE(errorLogText().find("plays no impulse response"), std::string::npos) << errorLogText();
}

}  // namespace

}  // namespace impulse_response_loading_test
