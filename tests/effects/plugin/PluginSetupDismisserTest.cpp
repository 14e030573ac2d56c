// Replaced setups ringing out through the dismisser, and their deletion on
// the message thread.
#include "effects/plugin/PluginSetupDismisser.h"
#include "tests/effects/plugin/TestSetup.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testplugin::makeRingingSetup;
using testplugin::stereoLayout;
using testplugin::TestSetup;
using testplugin::ThreadMarks;

using testplugin::kBlock;
using testplugin::kRate;

// Retires setups into a dismisser, renders blocks through it and watches both the mixed output and
// the number of setups deleted. Rendering drives the ends of tails, by silence, by age or by a
// changed format, while deletion waits for the message loop. Tests therefore render first and pump
// afterwards, comparing the deletion counter with a reading taken earlier.
class DismisserTest : public MessageLoopTest
{
protected:
    // Renders `blocks` blocks of silence; answers the left output's last sample.
    float render(qz::PluginSetupDismisser& dismisser, int blocks,
                 const juce::AudioProcessor::BusesLayout& layout = stereoLayout(), double rate = kRate)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // Ringing setups are mixed into the output, so a block left uncleared would add up: a
            // steady 0.5 would read 1.0 after two blocks.
            out.clear();
            dismisser.render(out.getArrayOfWritePointers(), in.getArrayOfReadPointers(), kBlock, layout, rate);
        }
        return out.getSample(0, kBlock - 1);
    }

    juce::AudioBuffer<float> in{2, kBlock};
    juce::AudioBuffer<float> out{2, kBlock};

    // A new AudioBuffer holds uninitialised samples, so the input is silent only after this.
    void SetUp() override { in.clear(); }
};

TEST_F(DismisserTest, ASetupFinishedAtRetirementIsNeverRenderedAndGoesAtTheNextUpdate)
{
    qz::PluginSetupDismisser dismisser(4);
    TestSetup* silent = makeRingingSetup(0.0f);
    // The counter runs on across setups and tests, so it is only compared with its value just
    // before. The reads of the silent setup below have to precede pumpUntil, which lets it be
    // deleted.
    const int deletedBefore = ThreadMarks::deleted().load();
    dismisser.retire(silent);
    EXPECT_EQ(silent->retiredCalls, 1);
    EXPECT_EQ(render(dismisser, 1), 0.0f);
    EXPECT_EQ(silent->getSamplesProcessed(), 0);
    EXPECT_TRUE(pumpUntil([&] { return ThreadMarks::deleted().load() == deletedBefore + 1; }));
}

TEST_F(DismisserTest, ARingingSetupIsMixedInAndCutAfterThirtySecondsOfAudio)
{
    qz::PluginSetupDismisser dismisser(4);
    TestSetup* ringing = makeRingingSetup(0.5f);
    dismisser.retire(ringing);
    // Integer division rounds down, so 29 times this plus the first block stays short of the
    // limit. The later 1.2 seconds then carry the age past 30 s and over one more check.
    const int blocksPerSecond = static_cast<int>(kRate) / kBlock;
    EXPECT_EQ(render(dismisser, 1), 0.5f);
    EXPECT_EQ(render(dismisser, 29 * blocksPerSecond), 0.5f);
    EXPECT_EQ(dismisser.getNumRinging(), 1);
    const int deletedBefore = ThreadMarks::deleted().load();
    render(dismisser, blocksPerSecond + blocksPerSecond / 5);
    EXPECT_EQ(render(dismisser, 1), 0.0f) << "cut within a check period after 30 s";
    EXPECT_EQ(dismisser.getNumRinging(), 0);
    EXPECT_TRUE(pumpUntil([&] { return ThreadMarks::deleted().load() == deletedBefore + 1; }));
}

TEST_F(DismisserTest, ATailThatFallsSilentEndsAtTheNextCheck)
{
    qz::PluginSetupDismisser dismisser(4);
    dismisser.retire(makeRingingSetup(1.0f, 0.99f));  // below 1e-4 after ~920 samples
    render(dismisser, 3);
    EXPECT_EQ(dismisser.getNumRinging(), 1) << "silent since block 2, checked every tenth of a second";
    // Nine more blocks make twelve since retirement, which has to reach the check that the first
    // three did not.
    render(dismisser, 9);
    EXPECT_EQ(dismisser.getNumRinging(), 0);
}

TEST_F(DismisserTest, ALayoutOrRateChangeEndsRingingSetupsAtTheNextBlock)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    struct Case { juce::AudioProcessor::BusesLayout layout; double rate; };
    // Each case changes one thing and keeps the other, so a layout change and a rate change must
    // each end the tail alone. The render before it sets the format to differ from.
    for (const Case& c : {Case{mono, kRate}, Case{stereoLayout(), 44100.0}})
    {
        qz::PluginSetupDismisser dismisser(4);
        dismisser.retire(makeRingingSetup(0.5f));
        EXPECT_EQ(render(dismisser, 1), 0.5f);
        const int deletedBefore = ThreadMarks::deleted().load();
        EXPECT_EQ(render(dismisser, 1, c.layout, c.rate), 0.0f);
        EXPECT_EQ(dismisser.getNumRinging(), 0);
        EXPECT_TRUE(pumpUntil([&] { return ThreadMarks::deleted().load() == deletedBefore + 1; }));
    }
}

TEST_F(DismisserTest, WithEveryEntryRingingTheEarliestRetiredIsEvicted)
{
    qz::PluginSetupDismisser dismisser(2);
    TestSetup* first = makeRingingSetup(0.1f);
    TestSetup* second = makeRingingSetup(0.2f);
    dismisser.retire(first);
    render(dismisser, 2);
    dismisser.retire(second);
    render(dismisser, 2);
    const int deletedBefore = ThreadMarks::deleted().load();
    TestSetup* third = makeRingingSetup(0.4f);
    dismisser.retire(third);
    EXPECT_TRUE(pumpUntil([&] { return ThreadMarks::deleted().load() == deletedBefore + 1; }));
    // 0.2 + 0.4 = 0.6 tells the outcomes apart: losing the second instead would give 0.5, and
    // refusing the third 0.3.
    EXPECT_FLOAT_EQ(render(dismisser, 1), 0.6f) << "the second and third ring on";
}

TEST_F(DismisserTest, RenderFromSilenceChoosesTheSetupsInput)
{
    qz::PluginSetupDismisser dismisser(1);
    TestSetup* setup = makeRingingSetup(0.0f);
    setup->engine.tail = 1.0f;  // ringing, so it is kept at retirement
    dismisser.retire(setup);
    in.clear();
    for (int i = 0; i < kBlock; ++i)
        in.setSample(0, i, 0.25f), in.setSample(1, i, 0.25f);
    // The input holds 0.25 here, so exactly 1.0 shows that it did not reach the setup. After the
    // switch the same input comes out as 0.25.
    EXPECT_FLOAT_EQ(render(dismisser, 1), 1.0f) << "from silence: only the tail";
    dismisser.setRenderFromSilence(false);
    EXPECT_FLOAT_EQ(render(dismisser, 1), 0.25f) << "live input passes through the setup";
}

TEST_F(DismisserTest, ABlockThatFindsTheEntriesBusyRendersNothingAndIsCounted)
{
    qz::PluginSetupDismisser dismisser(1);
    TestSetup* slow = makeRingingSetup(0.5f);
    // A handshake between the threads: inside tells that the holder has entered the engine,
    // release lets it leave.
    std::atomic<bool> inside{false}, release{false};
    slow->engine.duringProcess = [&] {
        inside = true;
        while (! release.load())
            std::this_thread::yield();
    };
    dismisser.retire(slow);
    // One render holds the entries inside the setup; a second must not wait for it.
    std::thread holder([&] { render(dismisser, 1); });
    // Without this wait the second render could take the entries first, and nothing would be
    // contended.
    while (! inside.load())
        std::this_thread::yield();
    // The holder is still using the fixture's output buffer, so this thread needs its own. The
    // input is only read, so both can share it.
    juce::AudioBuffer<float> other(2, kBlock);
    other.clear();
    dismisser.render(other.getArrayOfWritePointers(), in.getArrayOfReadPointers(), kBlock, stereoLayout(), kRate);
    // These checks must not return early: leaving the test with the holder unjoined would end the
    // program in the thread's destructor.
    EXPECT_EQ(dismisser.getContendedBlocks(), 1);
    EXPECT_EQ(other.getMagnitude(0, kBlock), 0.0f);
    release = true;
    holder.join();
    // Replaced only after the join, when no thread can still be running the callback.
    slow->engine.duringProcess = nullptr;
    EXPECT_EQ(render(dismisser, 1), 0.5f);
    EXPECT_EQ(dismisser.getContendedBlocks(), 1);
}

}  // namespace
