// The effect chain core: its format and tempo notifications, the process's
// count of cores and the shared resources it keeps alive, preset
// installation against a processing audio thread.
#include "effects/chain/Core.h"
#include "effects/chain/EffectCoreEntry.h"
#include "effects/core/DummyEngine.h"
#include "effects/core/EffectRack.h"
#include "effects/core/EngineFactory.h"
#include "effects/engines/EffectEngines.h"
#include "effects/chain/Preset.h"
#include "effects/chain/SharedRes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/effects/chain/ChainTestSupport.h"
#include "tests/effects/core/EachPassThroughLoop.h"

namespace {

struct FormatCall
{
    bool inputsChanged;
    int32_t inputs;
    bool outputsChanged;
    int32_t outputs;
    bool rateChanged;
    float rate;
};

class RecordingCore : public qz::legacy::CoreBase
{
public:
    void formatChanged(bool ic, int32_t i, bool oc, int32_t o, bool rc, float r) override
    {
        calls.push_back({ic, i, oc, o, rc, r});
    }
    void tempoChanged(float bpm) override { tempos.push_back(bpm); }
    std::vector<FormatCall> calls;
    std::vector<float> tempos;
};

TEST(CoreBase, FormatChangesAreReportedOnceWithTheirFlags)
{
    RecordingCore core;
    EXPECT_EQ(core.getInputs(), 2);
    EXPECT_EQ(core.getOutputs(), 2);
    EXPECT_EQ(core.getSampleRate(), 44100.0f);
    EXPECT_EQ(core.getTempo(), 120.0f);
    EXPECT_EQ(core.getLatency(), 0);

    core.setFormat(2, 2, 44100.0f);
    EXPECT_TRUE(core.calls.empty());
    core.setFormat(2, 2, 48000.0f);
    ASSERT_EQ(core.calls.size(), 1u);
    EXPECT_FALSE(core.calls[0].inputsChanged);
    EXPECT_FALSE(core.calls[0].outputsChanged);
    EXPECT_TRUE(core.calls[0].rateChanged);
    EXPECT_EQ(core.calls[0].rate, 48000.0f);
    core.setFormat(1, 2, 48000.0f);
    ASSERT_EQ(core.calls.size(), 2u);
    EXPECT_TRUE(core.calls[1].inputsChanged);
    EXPECT_EQ(core.calls[1].inputs, 1);
    EXPECT_FALSE(core.calls[1].rateChanged);

    core.setTempo(120.0f);
    EXPECT_TRUE(core.tempos.empty());
    core.setTempo(98.0f);
    core.setTempo(98.0f);
    EXPECT_EQ(core.tempos, std::vector<float>{98.0f});
}

TEST(Core, TheLastCoreTakesTheSharedResourcesWithIt)
{
    SharedRes::deleteInstance();
    Core* first = effectCoreCreate(48000.0f);
    EXPECT_TRUE(SharedRes::hasInstance());
    Core* second = effectCoreCreate(48000.0f);
    EXPECT_EQ(Core::instanceCount(), 2);
    EXPECT_EQ(Core::liveCores(), (std::vector<Core*>{first, second}));

    effectCoreDispatch(first, kCoreDestroy, 0, 0.0f, nullptr);
    EXPECT_TRUE(SharedRes::hasInstance());
    EXPECT_EQ(Core::liveCores(), std::vector<Core*>{second});
    effectCoreDispatch(second, kCoreDestroy, 0, 0.0f, nullptr);
    EXPECT_FALSE(SharedRes::hasInstance());
    EXPECT_EQ(Core::instanceCount(), 0);

    // A core made afterwards builds them again.
    Core* third = effectCoreCreate(44100.0f);
    EXPECT_TRUE(SharedRes::hasInstance());
    EXPECT_EQ(third->getSampleRate(), 44100.0f);
    effectCoreDispatch(third, kCoreDestroy, 0, 0.0f, nullptr);
    EXPECT_FALSE(SharedRes::hasInstance());

    // Without a core, opcode 0 only checks: resources made by a preset alone go.
    SharedRes::getInstance();
    effectCoreDispatch(nullptr, kCoreDestroy, 0, 0.0f, nullptr);
    EXPECT_FALSE(SharedRes::hasInstance());
}

TEST(Core, AFreshCoreHoldsTheDefaultsUntilTheEntrySetsItsRate)
{
    Core core;
    EXPECT_EQ(core.getInputs(), 2);
    EXPECT_EQ(core.getOutputs(), 2);
    EXPECT_EQ(core.getSampleRate(), 44100.0f);
    EXPECT_EQ(core.getTempo(), 120.0f);
    core.withPreset([](Preset& preset) {
        EXPECT_EQ(preset.getRack()->sampleRate, 44100.0f);
        EXPECT_EQ(preset.getRack()->inputs, 2);
    });

    Core* made = effectCoreCreate(96000.0f);
    made->withPreset([](Preset& preset) { EXPECT_EQ(preset.getRack()->sampleRate, 96000.0f); });
    effectCoreDispatch(made, kCoreDestroy, 0, 0.0f, nullptr);

    clearErrorLog();
    Core* fallback = effectCoreCreate(std::nanf(""));
    EXPECT_EQ(fallback->getSampleRate(), 44100.0f);
    EXPECT_NE(errorLogText().find("is not usable"), std::string::npos);
    effectCoreDispatch(fallback, kCoreDestroy, 0, 0.0f, nullptr);
}

// A block with other channel counts plays at once in the rack's format; the
// next command of a control thread builds the rack for the new counts.
TEST(Core, BlocksWithOtherChannelCountsArePlayedThenReformattedByTheNextCommand)
{
    Core* core = effectCoreCreate(48000.0f);
    std::vector<float> left(8192, 0.25f), right(8192, -0.5f);
    float* channels[2] = {left.data(), right.data()};
    EXPECT_TRUE(core->processWithCounts(channels, 1, 2, 8192, nullptr, 0));
    // The mono input fed both rack inputs: both outputs carry it (the empty
    // chain at unity gain once the rack's gains have faded in).
    EXPECT_NEAR(left.back(), 0.25f, 1e-4f);
    EXPECT_NEAR(right.back(), 0.25f, 1e-4f);
    EXPECT_EQ(core->getInputs(), 2);

    EXPECT_EQ(effectCoreDispatch(core, kCoreLatency, 0, 0.0f, nullptr), 0.0f);   // any command
    EXPECT_EQ(core->getInputs(), 1);
    EXPECT_EQ(core->getOutputs(), 2);
    EXPECT_EQ(core->getSampleRate(), 48000.0f);
    core->withPreset([](Preset& preset) {
        EXPECT_EQ(preset.getRack()->inputs, 1);
        EXPECT_EQ(preset.getRack()->outputs, 2);
        EXPECT_EQ(preset.getRack()->sampleRate, 48000.0f);
    });

    // One output for a rack of two: the second goes to scratch, in pieces.
    std::vector<float> mono(3000, 0.125f);
    float* one[1] = {mono.data()};
    EXPECT_TRUE(core->processWithCounts(one, 1, 1, 3000, nullptr, 0));
    EXPECT_NEAR(mono[2999], 0.125f, 1e-4f);
    core->withPreset([](Preset& preset) { EXPECT_EQ(preset.getRack()->outputs, 1); });
    EXPECT_EQ(core->processedBlocks(), 2u);
    effectCoreDispatch(core, kCoreDestroy, 0, 0.0f, nullptr);
}

// Tempo, song position and reset come from any thread, the audio thread
// included, and reach the rack at the next block.
TEST(Core, TempoAndResetReachTheRackAtTheNextBlock)
{
    Core core;
    core.setTempo(97.0f);
    EXPECT_EQ(core.getTempo(), 97.0f);
    std::vector<float> block(16, 0.0f);
    float* channels[2] = {block.data(), block.data()};
    std::thread audio([&] {
        core.setTempo(131.0f);
        core.reset();
        EXPECT_TRUE(core.process(channels, 16, nullptr, 0));
    });
    audio.join();
    EXPECT_EQ(core.getTempo(), 131.0f);
    core.withPreset([](Preset& preset) {
        // The rack's LFOs run at the tempo the core keeps.
        EXPECT_TRUE(preset.getRack()->adapterDirect());
    });
}

// An engine that, when deleted, lets an audio thread process the core that
// replaced its preset and records whether that block was processed.
struct DeletionProbe
{
    Core* core = nullptr;
    std::atomic<int> deleted{0};
    std::atomic<int> processedDuringDeletion{0};
};
DeletionProbe gProbe;

class ProbeEngine : public DummyEngine
{
public:
    ~ProbeEngine() override
    {
        if (gProbe.core == nullptr)
            return;
        gProbe.deleted.fetch_add(1);
        std::thread audio([] {
            std::vector<float> block(16, 0.0f);
            float* channels[2] = {block.data(), block.data()};
            if (gProbe.core->process(channels, 16, nullptr, 0))
                gProbe.processedDuringDeletion.fetch_add(1);
        });
        audio.join();
    }
};

// The old preset is freed after the swap, while the audio thread goes on with
// the new one: blocks processed during the deletion are processed.
TEST(Core, TheOldPresetIsFreedWhileTheAudioThreadPlaysTheNewOne)
{
    constexpr int32_t kProbeId = 182;   // TA_BRANTWICK_COMPR
    const EngineCreator probe{kProbeId, [](int32_t) -> EffectEngine* { return new ProbeEngine; }};
    {
        Core core;   // (the first core registers this build's engines: the probe goes in after it)
        registerEngineCreators({&probe, 1});
        core.withPreset([](Preset& preset) { ASSERT_TRUE(preset.replaceEffect(0, 0, "TA_BRANTWICK_COMPR")); });
        gProbe.core = &core;
        EXPECT_TRUE(core.installPreset(std::make_unique<Preset>()));
        EXPECT_GE(gProbe.deleted.load(), 1);
        EXPECT_EQ(gProbe.processedDuringDeletion.load(), gProbe.deleted.load());
        gProbe.core = nullptr;
    }
    clearEngineCreators();
    registerEffectEngines();
}

// A control thread inside the core holds nothing the audio thread needs:
// the block is processed (here the input level of -6 dB set before).
TEST(Core, AControlThreadInsideTheCoreNeverHoldsTheAudioThreadBack)
{
    Core core;
    core.withPreset([](Preset& preset) { preset.getRack()->setParameter(0, -1, 0, -6.0f, 0); });
    std::vector<float> block(16 * 200, 0.5f);
    float* channels[2] = {block.data(), block.data()};
    core.withPreset([&](Preset&) {
        std::thread audio([&] { EXPECT_TRUE(core.process(channels, int32_t(block.size()), nullptr, 0)); });
        audio.join();
    });
    EXPECT_NEAR(block.back(), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-3f);
    EXPECT_EQ(core.processedBlocks(), 1u);
}

// With no audio thread taking changes, the rack's queue fills; the change that
// does not fit makes the core build the rack again from the preset, which
// holds every value (the last one included).
TEST(Core, ARackThatDroppedChangesIsBuiltAgainFromThePreset)
{
    Core core;
    EffectRack* before = core.withPreset([](Preset& p) { return p.getRack(); });
    for (uint32_t n = 0; n <= RackCommandQueue::kCapacity; ++n)
        effectCoreDispatch(&core, kCoreSetParameter, 20, float(n % 100) / 100.0f, nullptr);
    core.withPreset([before](Preset& p) {
        EXPECT_NE(p.getRack(), before);
        EXPECT_EQ(p.getRack()->droppedCommands(), 0u);
        EXPECT_TRUE(p.getRack()->audioThreadAttached());
    });
    EXPECT_FLOAT_EQ(effectCoreDispatch(&core, kCoreGetParameter, 20, 0.0f, nullptr), 0.24f);
    // The new rack plays as a core given only the last volume does.
    Core reference;
    effectCoreDispatch(&reference, kCoreSetParameter, 20, 0.24f, nullptr);
    std::vector<float> a(4096, 0.5f), b(4096, 0.5f);
    float* aChannels[2] = {a.data(), a.data()};
    float* bChannels[2] = {b.data(), b.data()};
    EXPECT_TRUE(core.processWithCounts(aChannels, 1, 1, 4096, nullptr, 0));
    EXPECT_TRUE(reference.processWithCounts(bChannels, 1, 1, 4096, nullptr, 0));
    EXPECT_EQ(a, b);
    EXPECT_LT(a.back(), 0.45f);
}

TEST(Core, InstallingThePresetInPlaceChangesNothing)
{
    Core core;
    Preset* current = nullptr;
    core.withPreset([&](Preset& preset) { current = &preset; });
    EXPECT_TRUE(core.installPreset(std::unique_ptr<Preset>(current)));
    core.withPreset([&](Preset& preset) { EXPECT_EQ(&preset, current); });
    EXPECT_FALSE(core.installPreset(nullptr));
}

// An empty chain, its output stage in force, passes a microphone's channel
// (or a pair's) through in one loop; a core handed a side-chain always plays
// its rack's blocks. Both must give every sample the same, through the
// start-up glides, an output volume moved while playing and a stretch so loud
// that the output stage's runaway guard silences it, with either loop.
TEST(Core, AnEmptyChainPassesItsChannelsThroughSampleForSampleAsItsBlocksWould)
{
    struct Case
    {
        const char* name;
        int32_t channels;
        bool loud;
    };
    const Case cases[] = {{"mono", 1, false}, {"stereo", 2, false}, {"mono, too loud", 1, true},
                          {"stereo, too loud", 2, true}};
    constexpr int32_t kBlock = 256, kFrames = 188 * kBlock;
    forEachPassThroughLoop([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::mt19937 random(7);
            std::normal_distribution<float> noise(0.0f, 0.1f);
            std::vector<float> in[2];
            for (std::vector<float>& channel : in) {
                for (int32_t n = 0; n < kFrames; ++n)
                    channel.push_back(n % 997 == 0 ? 1e-7f : noise(random));
                if (c.loud)
                    for (int32_t n = 20000; n < 20480; ++n)
                        channel[size_t(n)] *= 1e6f;
            }
            const std::vector<float> sidechain(kBlock, 0.0f);
            std::vector<float> out[2][2];
            uint64_t passed[2] = {}, blocks[2] = {}, resets[2] = {};
            for (int r = 0; r < 2; ++r) {
                Core* core = effectCoreCreate(48000.0f);
                core->setFormat(c.channels, c.channels, 48000.0f);
                for (int32_t ch = 0; ch < c.channels; ++ch)
                    out[r][ch] = in[ch];
                for (int32_t at = 0; at < kFrames; at += kBlock) {
                    if (at == 24064)  // the output stage's volume: a glide, then settled again
                        effectCoreDispatch(core, kCoreSetParameter, 35, 0.6f, nullptr);
                    float* channels[2] = {out[r][0].data() + at, c.channels > 1 ? out[r][1].data() + at : nullptr};
                    float* side[1] = {const_cast<float*>(sidechain.data())};
                    ASSERT_TRUE(core->processWithCounts(channels, c.channels, c.channels, kBlock,
                                                        r == 0 ? nullptr : side, r == 0 ? 0 : 1));
                }
                core->withPreset([&](Preset& p) {
                    passed[r] = p.getRack()->blocksPassedThrough();
                    blocks[r] = p.getRack()->blocksProcessed();
                    resets[r] = p.getRack()->engineResets();
                });
                effectCoreDispatch(core, kCoreDestroy, 0, 0.0f, nullptr);
            }
            EXPECT_EQ(passed[1], 0u);
            EXPECT_GT(passed[0], blocks[0] / 2);
            EXPECT_EQ(resets[0], resets[1]);
            EXPECT_EQ(resets[0] > 0, c.loud);
            for (int32_t ch = 0; ch < c.channels; ++ch) {
                EXPECT_EQ(0, std::memcmp(out[0][ch].data(), out[1][ch].data(), sizeof(float) * size_t(kFrames))) << ch;
                // The volume moved: the stage is in the signal path.
                EXPECT_LT(std::fabs(out[0][ch].back()), std::fabs(in[ch].back()) * 0.5f) << ch;
            }
        }
    });
}

}  // namespace
