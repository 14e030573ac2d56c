// A hit at every velocity 1-127 on a test kit whose every layer and take has
// its own tone: the tone heard (found by FFT in an independent script) is the
// cell a model of the velocity map predicts.
#include <gtest/gtest.h>

#include "tests/Common/sampler/KitRig.h"
#include "tools/testhost/WavWriter.h"

namespace {

using namespace samplertest;

testkit::KitSpec sweepKit()
{
    testkit::KitSpec spec;
    spec.pads = {"Kick"};
    spec.mics = {{"Kick", 0.3f, 0}};
    spec.layers = 4;
    spec.takesPerLayer = {3, 4, 4, 2};
    spec.frames = 4410;
    return spec;
}

std::string sweep(const std::string& settings, const std::string& takes, bool humanize)
{
    const testkit::KitSpec spec = sweepKit();
    KitRig rig(spec, padConfigFor(spec, settings));
    const int spacing = int(spec.frames) + 100;
    for (int v = 1; v <= 127; ++v) {
        rig.midi(0x90, 36, v, 0);
        rig.midi(0x80, 36, 0, 10);
        rig.render(spacing);
    }
    const std::string wav = rig.dir.file("sweep.wav");
    std::string error;
    EXPECT_TRUE(testhost::writeWavFile(wav, {rig.direct[0]}, 44100.0, error)) << error;
    const std::string script = testsupport::sourceDir() + "/tests/Common/sampler/data/velocity_sweep.py";
    const auto result = testsupport::runCommand(std::string(testsupport::kPython) + " " + testsupport::shellQuote(script) +
                                                " " + testsupport::shellQuote(wav) + " " + std::to_string(spacing) +
                                                " " + takes + " " + (humanize ? "1" : "0"));
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
}

TEST(VelocitySweep, RowsFollowTheRowTableWithoutHumanize)
{
    EXPECT_EQ(sweep(" humanizeoff\n", "3,4,4,2", false), "ok\n");
}

TEST(VelocitySweep, LayersFollowTheLayerTableAndTakesCycle)
{
    EXPECT_EQ(sweep("", "3,4,4,2", true), "ok\n");
}

}  // namespace
