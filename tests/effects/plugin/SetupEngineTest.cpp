// The setup engine: switches at block starts, ring-out in spillover slots,
// retirement and deletion on the message thread.
#include "effects/plugin/SetupEngine.h"
#include "tests/effects/plugin/EngineProcessor.h"
#include "tests/effects/plugin/TestSetup.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using testplugin::stereoLayout;
using testplugin::TestSetup;
using testplugin::ThreadMarks;

using testplugin::kBlock;
using testplugin::kRate;

// Runs `work` on a thread marked as the audio thread, and waits for it.
void onAudioThread(const std::function<void()>& work)
{
    std::thread audio([&] {
        // ThreadMarks keeps the id of the current audio thread, which lets a test ask whether a
        // setup was deleted there.
        ThreadMarks::audioThread() = std::this_thread::get_id();
        work();
        // Cleared before the thread ends, because a later thread may be given the same id and
        // would then pass for the audio thread.
        ThreadMarks::audioThread() = std::thread::id{};
    });
    audio.join();
}

class SetupEngineTest : public MessageLoopTest
{
protected:
    // Renders `blocks` blocks of `input`; answers the left output's last sample.
    float render(qz::SetupEngine& engine, int blocks, double rate = kRate, float input = 0.0f)
    {
        // The output samples are not initialised here, so `blocks` must be at least 1 for the
        // answer to mean anything.
        juce::AudioBuffer<float> in(2, kBlock), out(2, kBlock);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(in.getWritePointer(c), input, kBlock);
        for (int b = 0; b < blocks; ++b)
            engine.process(in.getArrayOfReadPointers(), out.getArrayOfWritePointers(), kBlock, stereoLayout(), rate);
        return out.getSample(0, kBlock - 1);
    }

    void load(qz::SetupEngine& engine, TestSetup* setup)
    {
        // Setting and committing back to back makes the setup current before this returns, so no
        // audio callback has to be running.
        engine.setPendingSetup(setup, 2);
        engine.commitPending(nullptr);
    }

    bool deletedGrowsBy(int before, int count)
    {
        // Deletions happen on the message thread, so the loop must be pumped for the count to
        // move. Callers pass the count they saw earlier and not an absolute number, since
        // ThreadMarks is shared by the whole program.
        return pumpUntil([&] { return ThreadMarks::deleted().load() == before + count; });
    }
};

TEST_F(SetupEngineTest, FiveLoadsKeepTheFourLatestRetiredRingingAndCollectTheOldest)
{
    qz::SetupEngine engine(nullptr, 4, 1);
    EXPECT_EQ(engine.getSpilloverSlot(3).name, "spilloverSlot3");
    load(engine, testplugin::makeRingingSetup(1.0f));
    render(engine, 1);
    const int before = ThreadMarks::deleted().load();
    onAudioThread([&] {
        for (int i = 1; i <= 5; ++i)
        {
            // The gains are 2, 4, 8, 16 and 32 after the first setup's 1. With powers of two every
            // combination has its own sum: 62 is the five latest, and 63 would mean the first
            // still rings.
            engine.setPendingSetup(testplugin::makeRingingSetup(static_cast<float>(1 << i)), 2);
            engine.commitPending(nullptr);
            render(engine, 1);
        }
    });
    EXPECT_EQ(engine.getNumRinging(), 4);
    EXPECT_TRUE(deletedGrowsBy(before, 1)) << "the first setup is collected";
    EXPECT_EQ(render(engine, 1), 2.0f + 4.0f + 8.0f + 16.0f + 32.0f) << "current and four ringing";
    EXPECT_EQ(ThreadMarks::deletedOnAudioThread().load(), 0);
}

TEST_F(SetupEngineTest, WithoutSpilloverSlotsTheReplacedSetupIsCollectedAtOnce)
{
    qz::SetupEngine engine(nullptr, 0, 1);
    load(engine, testplugin::makeRingingSetup(1.0f));
    const int before = ThreadMarks::deleted().load();
    onAudioThread([&] {
        engine.setPendingSetup(testplugin::makeRingingSetup(0.5f), 2);
        engine.commitPending(nullptr);
    });
    EXPECT_TRUE(deletedGrowsBy(before, 1));
    // The old setup would add its 1.0 and give 1.5 if it were still heard.
    EXPECT_EQ(render(engine, 1), 0.5f);
}

TEST_F(SetupEngineTest, ASilentTailIsRetiredAtTheNextCheckAndARateChangeRetiresAllAtTheNextBlock)
{
    qz::SetupEngine engine(nullptr, 4, 1);
    load(engine, testplugin::makeRingingSetup(1.0f));         // rings for ever
    // 0.99 to the power of 920 is about 0.0001, the level at which the tail counts as silent.
    load(engine, testplugin::makeRingingSetup(1.0f, 0.99f));  // silent after ~920 samples
    // The current setup adds nothing itself, so the output is the sum of the tails alone.
    load(engine, testplugin::makeRingingSetup(0.0f));
    EXPECT_EQ(engine.getNumRinging(), 2);
    render(engine, 1);
    EXPECT_EQ(engine.getNumRinging(), 2) << "still sounding at the first check";
    render(engine, 11);  // one check period: 4800 samples
    EXPECT_EQ(engine.getNumRinging(), 1) << "the silent tail is retired within a tenth of a second";
    EXPECT_EQ(render(engine, 1), 1.0f);

    qz::SetupEngine other(nullptr, 4, 1);
    load(other, testplugin::makeRingingSetup(0.0f));
    load(other, testplugin::makeRingingSetup(1.0f));
    load(other, testplugin::makeRingingSetup(1.0f));
    EXPECT_EQ(other.getNumRinging(), 2);
    // One block at another rate is enough: the tail of 1.0 is still sounding, yet both slots must
    // be empty.
    render(other, 1, 44100.0);
    EXPECT_EQ(other.getNumRinging(), 0);
}

TEST_F(SetupEngineTest, SpilloverInputIsSilenceOrTheLiveInput)
{
    for (const bool fromSilence : {true, false})
    {
        qz::SetupEngine engine(nullptr, 1, 1);
        engine.setSpilloverFromSilence(fromSilence);
        load(engine, testplugin::makeRingingSetup(0.0f));
        load(engine, testplugin::makeRingingSetup(0.0f));
        // Current: 0.25 input through gain 1; ringing: tail 0 from silence, or the input again.
        EXPECT_FLOAT_EQ(render(engine, 1, kRate, 0.25f), fromSilence ? 0.25f : 0.5f) << fromSilence;
    }
}

TEST_F(SetupEngineTest, RetirementsBeyondTheFullGarbageQueueWaitAndAreNeverLost)
{
    const int before = ThreadMarks::deleted().load();
    {
        qz::SetupEngine engine(nullptr, 0, 1);
        load(engine, testplugin::makeRingingSetup(1.0f));
        std::vector<TestSetup*> incoming;
        // Built up front on the test thread, so the marked thread only switches setups.
        for (int i = 0; i < 70; ++i)
            incoming.push_back(testplugin::makeRingingSetup(1.0f));
        // The message thread waits in the join during all 70 switches, so nothing is collected
        // meanwhile: 63 retirements fill the queue and 7 overflow.
        onAudioThread([&] {
            for (TestSetup* setup : incoming)
            {
                engine.setPendingSetup(setup, 2);
                engine.commitPending(nullptr);
            }
        });
        EXPECT_EQ(engine.getOverflowCount(), 70 - 63);
        EXPECT_EQ(engine.getNumOverflowing(), 7);
        EXPECT_TRUE(deletedGrowsBy(before, 63));
        onAudioThread([&] { render(engine, 1); });  // the next check queues the rest
        EXPECT_EQ(engine.getNumOverflowing(), 0);
        EXPECT_TRUE(deletedGrowsBy(before, 70));
        EXPECT_EQ(engine.getLostCount(), 0);
    }
    // The engine has gone out of scope and taken its current setup with it: 70 replaced and 1
    // current make 71.
    EXPECT_EQ(ThreadMarks::deleted().load(), before + 71);
    EXPECT_EQ(ThreadMarks::deletedOnAudioThread().load(), 0);
}

}  // namespace

namespace {

using testplugin::AudioDriver;
using testplugin::EngineProcessor;

TEST_F(SetupEngineTest, ALoadWhileAudioRunsSwitchesAtTheNextBlock)
{
    EngineProcessor processor(4);
    processor.load(testplugin::makeRingingSetup(1.0f));  // no audio yet: taken over after the time-out
    AudioDriver driver(processor, 64);
    // Audio must be seen running before the timed load, or it would wait for the time-out like the
    // first one.
    driver.waitBlocks(2);
    const auto start = std::chrono::steady_clock::now();
    processor.load(testplugin::makeRingingSetup(2.0f));
    EXPECT_LT(millisecondsSince(start), 200.0) << "run by the audio thread, not after the time-out";
    EXPECT_TRUE(processor.engine.commitJob.isAudioThreadActive());
    // A second block makes sure that `lastSample` comes from one rendered wholly after the switch:
    // 2.0 from the new setup plus 1.0 ringing.
    driver.waitBlocks(2);
    EXPECT_EQ(processor.lastSample.load(), 3.0f) << "the new setup and the old one ringing";
    EXPECT_EQ(processor.switches.load(), 2);
}

TEST_F(SetupEngineTest, WithTheAudioCallbackStoppedALoadReturnsAfterTheTimeOut)
{
    EngineProcessor processor(4);
    TestSetup* first = testplugin::makeRingingSetup(1.0f);
    const auto start = std::chrono::steady_clock::now();
    processor.load(first);
    const double waited = millisecondsSince(start);
    // The lower bound shows that the load did wait for audio; the upper one leaves room for a busy
    // machine.
    EXPECT_GE(waited, 250.0);
    EXPECT_LT(waited, 1000.0);
    EXPECT_EQ(processor.engine.getCurrentSetup(), first);

    const auto again = std::chrono::steady_clock::now();
    TestSetup* second = testplugin::makeRingingSetup(1.0f);
    processor.load(second);
    EXPECT_LT(millisecondsSince(again), 50.0) << "later loads run under the callback lock at once";
    EXPECT_EQ(processor.engine.getCurrentSetup(), second);
}

TEST_F(SetupEngineTest, AFinishedSpilloverStopsWithinATenthOfASecondAndIsDeletedOnTheMessageThread)
{
    EngineProcessor processor(4);
    AudioDriver driver(processor, 64);
    driver.waitBlocks(1);
    processor.load(testplugin::makeRingingSetup(1.0f, 0.999f));  // silent after ~9200 samples
    const int before = ThreadMarks::deleted().load();
    processor.load(testplugin::makeRingingSetup(0.0f));
    const int64_t loadedAt = processor.blocks.load();
    ASSERT_TRUE(pumpUntil([&] { return processor.engine.getNumRinging() == 0; }, 5000));
    // Ring time is counted in rendered samples and not by the clock, so the driver's pace does not
    // matter.
    const double ringSeconds = static_cast<double>(processor.blocks.load() - loadedAt) * 64 / 48000.0;
    // About 0.19 s of tail, up to 0.1 s until the next check and 0.01 s of slack, roughly 0.30 s
    // in all.
    EXPECT_LT(ringSeconds, 9200.0 / 48000.0 + 0.1 + 0.01);
    const auto retiredAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(deletedGrowsBy(before, 1));
    EXPECT_LT(millisecondsSince(retiredAt), 100.0) << "the dispatcher polls every 20 ms";
    EXPECT_EQ(ThreadMarks::deletedOnAudioThread().load(), 0);
}

}  // namespace
