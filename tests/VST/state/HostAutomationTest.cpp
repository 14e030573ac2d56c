// The host's ten automation parameters through the real Marovia.so: each
// drives the kit's knob of its number (here the kit's knob file makes knob 1
// the kick microphone's fader), automation of it is heard in the render, a
// value the host sets reads back as set, also for a knob that drives
// nothing, and the names and texts are the ones hosts show.
#include <cmath>
#include <gtest/gtest.h>

#include "platform/vst2/AEffect.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"

namespace {

using testsupport::TempDir;

float peakOf(const std::vector<float>& samples, int64_t from, int64_t to)
{
    float peak = 0.0f;
    for (int64_t i = from; i < to && i < int64_t(samples.size()); ++i)
        peak = std::max(peak, std::fabs(samples[size_t(i)]));
    return peak;
}

}  // namespace

TEST(HostAutomation, TheTenParametersDriveTheKitsKnobsAndReadBackAsSet)
{
    TempDir folder;
    testkit::KitSpec spec;
    spec.pads = {"Kick", "Snare"};
    spec.mics = {{"Kick", 0.3f, 0}, {"Snare", 0.3f, 0}};
    spec.layers = 1;
    spec.takes = 1;
    spec.frames = 4410;
    spec.ownFoldersOnly = true;   // the kick sounds on its own microphone alone
    ASSERT_TRUE(testkit::installAddOnLibrary(folder.path(), spec, "MVX2_KnobKit", "Knob Kit", true));
    // Knob 1: the kick microphone's fader (editor parameter 19, channel 0)
    // over its whole range.
    testsupport::writeFile(folder.file("MVX2_KnobKit/knobconf"),
                           "knob 0 {\nname \"Kick\"\ndef 0.75\ntarget 0 19 mics {\nix 0 0 0 0\n}\n}\n");
    testhost::HostOptions options;
    options.offline = true;
    options.blockSize = 512;
    testhost::TestHost host(options);
    ASSERT_TRUE(host.load(MAROVIA_PLUGIN)) << host.error();
    ASSERT_TRUE(host.start()) << host.error();
    AEffect* effect = host.effect();
    ASSERT_EQ(effect->numParams, 10);
    EXPECT_EQ(host.queryText(effGetParamName, 0), "Ctrl 1");
    EXPECT_EQ(host.queryText(effGetParamName, 9), "Ctrl 10");

    // Automation: 0 dB, then off, then +6 dB (the fader's -36 to +12 dB).
    testhost::RenderPlan plan;
    plan.frames = 4 * 22050;
    plan.blockSizes = {512};
    for (int i = 0; i < 4; ++i)
        plan.midi.push_back({int64_t(i) * 22050 + 1000, {0x90, 36, 100}});
    std::string error;
    ASSERT_TRUE(testhost::parseParameterScript("0:0=0.75; 22050:0=0; 44100:0=0.875; 66150:0=0.75", plan.parameters,
                                               error))
        << error;
    testhost::RenderResult result;
    ASSERT_TRUE(host.render(plan, result)) << host.error();
    const auto& out = result.outputs[0];
    const float unity = peakOf(out, 0, 22050), off = peakOf(out, 22050, 44100);
    const float louder = peakOf(out, 44100, 66150), again = peakOf(out, 66150, 88200);
    ASSERT_GT(unity, 0.01f);
    EXPECT_EQ(off, 0.0f) << "the fader off";
    EXPECT_NEAR(20.0 * std::log10(louder / unity), 6.0, 0.1) << "6 dB up";
    EXPECT_NEAR(again, unity, 1e-4f);

    // Read back as set: a knob with its target and one that drives nothing.
    for (int32_t index : {0, 5})
        for (float value : {0.0f, 0.3f, 0.875f, 1.0f}) {
            effect->setParameter(effect, index, value);
            EXPECT_NEAR(effect->getParameter(effect, index), value, 1e-3f) << "Ctrl " << index + 1 << " at " << value;
        }
    host.stop();
    host.unload();
}
