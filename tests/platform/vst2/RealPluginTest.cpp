// Our records and the test host against plug-ins no one here wrote: Debian's
// DPF builds (dpf-plugins-vst). If a record's layout or an opcode were wrong,
// these would not load, not sound, or sound at the wrong frame.
#include "tools/testhost/BlockScript.h"
#include "tools/testsignal/InputSignal.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/TestHost.h"
#include "platform/vst2/VstOpcodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using testhost::RenderPlan;
using testhost::RenderResult;
using testhost::TestHost;

const std::string kPlugins = "/usr/lib/vst/";

double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

double peak(const std::vector<float>& samples, size_t from, size_t to)
{
    double most = 0.0;
    for (size_t i = from; i < to; ++i)
        most = std::max(most, std::fabs(static_cast<double>(samples[i])));
    return most;
}

struct Rendered
{
    bool ok = false;
    std::string entryPoint;
    AEffect record{};
    std::vector<std::string> parameterNames;
    RenderResult result;
};

Rendered renderPlugin(const std::string& file, const char* blocks, int64_t frames, const char* midi, const char* input)
{
    Rendered rendered;
    testhost::HostOptions options;
    options.sampleRate = 48000.0;
    TestHost host(options);
    RenderPlan plan;
    plan.frames = frames;
    std::string error;
    if (!testhost::parseBlockScript(blocks, plan.blockSizes, error) || !testhost::parseMidiScript(midi, plan.midi, error)
        || !plan.input.parse(input, error)) {
        ADD_FAILURE() << error;
        return rendered;
    }
    if (!host.load(kPlugins + file)) {
        ADD_FAILURE() << host.error() << " (is dpf-plugins-vst installed?)";
        return rendered;
    }
    rendered.entryPoint = host.loadedThroughLegacyEntry() ? "main" : "VSTPluginMain";
    rendered.record = *host.effect();
    for (int32_t i = 0; i < host.effect()->numParams; ++i)
        rendered.parameterNames.push_back(host.queryText(effGetParamName, i));
    rendered.ok = host.start() && host.render(plan, rendered.result);
    host.stop();
    host.unload();
    return rendered;
}

TEST(RealPlugins, KarsSoundsFromTheFrameOfItsNote)
{
    const int64_t frames = 20000;
    std::vector<std::vector<float>> first;
    for (const char* blocks : {"100,64,1024", "1024", "37", "1,999"}) {
        SCOPED_TRACE(blocks);
        // Kars draws its noise from the C library's rand(): every render starts it alike.
        std::srand(1);
        Rendered kars = renderPlugin("Kars-vst.so", blocks, frames, "4800:90 3c 64; 12000:80 3c 00", "silence");
        ASSERT_TRUE(kars.ok);
        EXPECT_EQ(kars.entryPoint, "main") << "DPF exports only the legacy entry";
        EXPECT_NE(kars.record.flags & effFlagsIsSynth, 0);
        ASSERT_EQ(kars.result.outputs.size(), 1u);
        const std::vector<float>& out = kars.result.outputs[0];
        EXPECT_EQ(peak(out, 0, 4800), 0.0) << "silent before the note";
        EXPECT_NE(out[4800], 0.0f) << "sounds on the note's own frame";
        EXPECT_GT(rms(out, 4800, 9600), 0.05);
        EXPECT_EQ(kars.result.processAllocations(1).allocations, 0);
        // Sample-accurate events: every cut of the blocks gives the same samples.
        if (first.empty())
            first = kars.result.outputs;
        else
            EXPECT_EQ(kars.result.outputs, first);
    }
}

TEST(RealPlugins, EffectsProcessTheHostsAudio)
{
    // A flat three-band EQ passes a sine unchanged.
    Rendered eq = renderPlugin("3BandEQ-vst.so", "100,64,1024", 48000, "", "sine=1000:0.5");
    ASSERT_TRUE(eq.ok);
    ASSERT_EQ(eq.record.numInputs, 2);
    ASSERT_EQ(eq.result.outputs.size(), 2u);
    for (const auto& channel : eq.result.outputs)
        EXPECT_NEAR(rms(channel, 4800, 48000), 0.5 / std::sqrt(2.0), 1e-3);
    ASSERT_GT(eq.parameterNames.size(), 3u);
    EXPECT_EQ(eq.parameterNames[0], "Low");

    // A reverb is silent until its impulse and rings after it.
    Rendered verb = renderPlugin("MVerb-vst.so", "256", 48000, "", "impulse=1000");
    ASSERT_TRUE(verb.ok);
    for (const auto& channel : verb.result.outputs) {
        EXPECT_LT(peak(channel, 0, 1000), 1e-6);
        EXPECT_GT(rms(channel, 1000, 48000), 1e-4);
    }

    // A panner keeps sound in both channels.
    Rendered pan = renderPlugin("PingPongPan-vst.so", "512,100", 48000, "", "sine=500:0.5");
    ASSERT_TRUE(pan.ok);
    for (const auto& channel : pan.result.outputs)
        EXPECT_GT(rms(channel, 0, 48000), 0.05);
    EXPECT_EQ(pan.result.overruns(), 0);
}

}  // namespace
