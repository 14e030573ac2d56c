// The instrument links the effects framework for its effect chains but is no
// framework product: its hooks create nothing, and loading and playing it
// brings up no plug-in core and no framework resources.
#include "platform/vst2/AudioEffect.h"
#include "tests/tools/testhost/bounce/BounceKit.h"
#include "effects/plugin/PluginCore.h"
#include "effects/plugin/PluginHooks.h"
#include "effects/runtime/PluginResources.h"
#include "tools/testhost/TestHost.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

AEffect* instrumentEntry(audioMasterCallback host)
{
    AudioEffect* effect = createInstrument(host);
    return effect ? effect->getAeffect() : nullptr;
}

float peak(const testhost::RenderResult& result)
{
    float level = 0.0f;
    for (const auto& output : result.outputs)
        for (const float sample : output)
            level = std::max(level, std::abs(sample));
    return level;
}

TEST(InstrumentHooks, AnswerNullAndPlayingTheInstrumentCreatesNoCore)
{
    EXPECT_EQ(qz::createPluginResources(), nullptr);
    EXPECT_EQ(qz::createPluginSetup(), nullptr);

    testsupport::TempDir home;
    bouncetest::installKit(home.path(), bouncetest::bounceKit(), "Kick");
    testhost::HostOptions options;
    options.sampleRate = 44100.0;
    options.blockSize = 512;
    {
        testhost::TestHost host(options);
        ASSERT_TRUE(host.loadEntry(&instrumentEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        // The kit loads in the background: play the Kick until it sounds.
        float level = 0.0f;
        for (int attempt = 0; attempt < 50 && level == 0.0f; ++attempt)
        {
            testhost::RenderPlan plan;
            plan.frames = 8192;
            plan.midi = {{0, {0x90, 36, 100}}, {4096, {0x80, 36, 0}}};
            testhost::RenderResult result;
            ASSERT_TRUE(host.render(plan, result)) << host.error();
            level = peak(result);
            if (level == 0.0f)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_GT(level, 0.0f) << "the instrument played the kit";
        EXPECT_EQ(qz::PluginCore::getNumRegisteredCores(), 0);
        EXPECT_EQ(qz::getPluginResources(), nullptr);
        host.stop();
        host.unload();
    }
    EXPECT_EQ(qz::PluginCore::getNumRegisteredCores(), 0);
    EXPECT_EQ(qz::getPluginResources(), nullptr);
}

}  // namespace
