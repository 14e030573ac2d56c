// The instrument base: processing states and the hand-over between the GUI
// and the audio thread, the block skeleton, the MIDI output queue, the chunk
// entry, the transport query, folders and idle.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LogCapture.h"
#include "foundation/Log.h"

#include "plugin/Gorvik.h"
#include "plugin/ProductFolders.h"
#include "plugin/ModuleInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/Registry.h"
#include "foundation/KnownFolders.h"
#include "tests/support/TestSupport.h"
#include "foundation/TextStream.h"
#include "foundation/RawConfigFile.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The base with a block body that can be held up and counted.
class TestBase : public Gorvik
{
public:
    // Four outputs, matching the four channels render fills and the four buffers of Block.
    TestBase() : Gorvik(&FakeHost::callback, 1, 10) { setNumOutputs(4); }

    // Counts on entry, so a block that is still being held already shows in renders. The hold
    // comes after the samples are written and keeps the thread inside its block for that long.
    void render(float**, float** outputs, int32_t frames) override
    {
        renders.fetch_add(1);
        // MXCSR belongs to the thread, so the mode has to be read here, on the thread that runs
        // the block.
        renderFlushMode = flushMode();
        if (outputs)
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < frames; ++i)
                    outputs[c][i] = 0.5f;
        const int hold = holdMs.load();
        if (hold > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    }
    // Writes "state 42" and a newline, 9 characters; the chunk test relies on that length.
    void writeState(TextStream& stream) override { stream << "state " << 42 << "\n"; }
    bool applyChunk(RawConfigFile& text) override
    {
        applied.emplace_back(text.text());
        return true;
    }
    void onTransportStarted() override { ++started; }
    void onTransportStopped() override { ++stopped; }
    void onTransportUnsupported() override { ++unsupported; }
    void onTransportSupported() override { ++supportedAgain; }
    // The base runs first, then the call is counted. The result tells the idle thread whether to
    // go on: 0 takes the instance off its list.
    int32_t fxIdle() override
    {
        Gorvik::fxIdle();
        idles.fetch_add(1);
        return keepIdling.load();
    }

    // Runs on the thread that takes hold of the engine. Comparing with isInsideBlock at this very
    // moment shows whether the hand-over came too early.
    void audioThreadHeld() override
    {
        held.fetch_add(1);
        if (isInsideBlock())
            heldInsideBlock.fetch_add(1);
    }
    void midiEvent(int32_t, int32_t, int32_t, int32_t) override { eventFlushMode = flushMode(); }
    // FTZ and DAZ of this thread's MXCSR.
    static unsigned flushMode() { return _mm_getcsr() & 0x8040u; }

    using Gorvik::queueMidiOut;
    int32_t countdown() const { return transportSettleCount(); }
    // These plain fields are written by whichever thread runs the block, without synchronisation.
    // Tests that read them run the block on their own thread; what is read across threads is
    // atomic.
    unsigned renderFlushMode = 0, eventFlushMode = 0;

    std::atomic<int> renders{0};
    std::atomic<int> held{0};            // audioThreadHeld calls
    std::atomic<int> heldInsideBlock{0};   // of them while a block ran
    std::atomic<int> holdMs{0};
    std::atomic<int> idles{0};
    std::atomic<int> keepIdling{1};
    std::vector<std::string> applied;
    int started = 0, stopped = 0, unsupported = 0, supportedAgain = 0;
};

struct Block
{
    static constexpr int kFrames = 64;
    Block()
    {
        for (int c = 0; c < 4; ++c) {
            // 9 is neither the silence of a cleared output nor the 0.5 of a rendered one, so an
            // untouched buffer is recognised.
            buffers[c].assign(kFrames, 9.0f);
            pointers[c] = buffers[c].data();
        }
    }
    void run(TestBase& base) { base.processReplacing(nullptr, pointers, kFrames); }
    std::vector<float> buffers[4];
    float* pointers[4];
};

}  // namespace

TEST(GorvikProcessing, ABlockWhileNotActiveClearsEveryOutputAndCountsButRendersNothing)
{
    FakeHost host;
    TestBase base;
    Block block;
    block.run(base);
    // The block is counted even though nothing was rendered, so the counter tells that the host is
    // calling, not that the engine is sounding.
    EXPECT_EQ(base.blocksCounted(), 1u);
    EXPECT_EQ(base.renders.load(), 0);
    for (const auto& buffer : block.buffers)
        for (float v : buffer)
            ASSERT_EQ(v, 0.0f);

    base.setActive(1);
    block.run(base);
    EXPECT_EQ(base.blocksCounted(), 2u);
    EXPECT_EQ(base.renders.load(), 1);
    EXPECT_EQ(block.buffers[3][10], 0.5f);
}

TEST(GorvikProcessing, BothAudioEntriesFlushDenormalsAndGiveTheHostItsModeBack)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    const unsigned hostMode = _mm_getcsr();
    // Both bits are cleared first, so a set bit seen inside the callbacks can only have come from
    // the entry points.
    _mm_setcsr(hostMode & ~0x8040u);   // a host that leaves denormals on
    Block block;
    block.run(base);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEventsArray<1> list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    base.processEvents(list.list());
    // Read before the test restores its own mode, as this is what the host would find after both
    // calls.
    const unsigned after = TestBase::flushMode();
    _mm_setcsr(hostMode);
    EXPECT_EQ(base.renderFlushMode, 0x8040u);
    EXPECT_EQ(base.eventFlushMode, 0x8040u);
    EXPECT_EQ(after, 0u);
}

TEST(GorvikLogging, EachInstanceHoldsTheDebugLogOpenUnlessTheSettingSaysZero)
{
    FakeHost host;
    testsupport::TempDir logs;
    const std::string previous = logFolder();
    setLogFolder(logs.path());
    // The log has to be closed at the start, or the checks below would see somebody else's hold on
    // it.
    ASSERT_FALSE(debugLogOpen());
    {
        TestBase one;
        EXPECT_TRUE(debugLogOpen());
        {
            TestBase two;
            logDebug("two instances\n");
        }
        EXPECT_TRUE(debugLogOpen());   // counted: the first still holds it
    }
    EXPECT_FALSE(debugLogOpen());
    // Read only after the last instance has gone and the log is closed.
    EXPECT_NE(testsupport::readFile(logs.file("logfile.doc")).find("two instances\n"), std::string::npos);
    ASSERT_TRUE(registryWrite(1, "Logging", "0"));
    {
        TestBase quiet;
        EXPECT_FALSE(debugLogOpen());
    }
    registryWrite(1, "Logging", nullptr);
    // The log folder is shared by the whole process, so it is put back for the tests that follow.
    setLogFolder(previous);
}

TEST(GorvikProcessing, SuspensionsNestAndTheOutermostResumeRestoresTheState)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    EXPECT_TRUE(base.suspendProcessing());
    EXPECT_TRUE(base.suspendProcessing());
    EXPECT_FALSE(base.isActive());
    EXPECT_TRUE(base.resumeProcessing());
    // One of the two suspensions is still in force, so a single resume changes nothing yet.
    EXPECT_FALSE(base.isActive());
    EXPECT_TRUE(base.resumeProcessing());
    EXPECT_TRUE(base.isActive());

    // A suspension that carries a state puts it in force at the outermost resume.
    base.suspendWithState(0);
    base.resumeProcessing();
    EXPECT_FALSE(base.isActive());
}

TEST(GorvikProcessing, NestedFrontLocksLogOnceAndTheLastUnlockSaysSo)
{
    FakeHost host;
    LogCapture log;
    TestBase base;
    base.setActive(1);
    EXPECT_TRUE(base.lockFront());
    EXPECT_TRUE(base.lockFront());
    EXPECT_EQ(base.frontLockDepthNow(), 2);
    base.unlockFront();
    EXPECT_EQ(LogCapture::count(log.debugText(), "Front unlocked\n"), 0);
    base.unlockFront();
    base.unlockFront();   // at depth 0 it only logs
    EXPECT_EQ(base.frontLockDepthNow(), 0);
    EXPECT_EQ(LogCapture::count(log.debugText(), "Front locked\n"), 1);
    // One line from the unlock that brought the depth from 1 to 0, one from the surplus call. The
    // depth stays at 0 and does not go negative, so a later lock would still count from there.
    EXPECT_EQ(LogCapture::count(log.debugText(), "Front unlocked\n"), 2);
}

TEST(GorvikHandOver, WithNoBlockRunningTheWaitReturnsAtOnce)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(base.waitForAudioBlock());   // a host that stopped processing holds nobody up
    EXPECT_TRUE(base.setActive(0));
    // 50 ms is far below the 1000 ms for which a stuck block is waited for, so running into that
    // limit could not pass unnoticed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(GorvikHandOver, AStuckAudioThreadIsReportedAndNotIgnored)
{
    FakeHost host;
    LogCapture log;
    TestBase base;
    base.setActive(1);
    // Longer than the 1000 ms limit by a clear margin, so the block is still running when the wait
    // gives up, yet short enough to end by itself for the join.
    base.holdMs = 1600;
    std::thread audio([&] {
        Block block;
        block.run(base);
    });
    // Without this wait the suspension could come before the block begins, find nobody inside and
    // succeed.
    while (!base.isInsideBlock())
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(base.suspendProcessing());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The bounds lie on both sides of the 1000 ms limit; the upper one stays below the 1600 ms
    // hold, which shows that the wait gave up and did not simply last until the block ended.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 1500ms);
    EXPECT_NE(log.errorText().find("The audio thread did not leave its block within 1000 ms"), std::string::npos);
    EXPECT_EQ(base.held.load(), 0);   // nothing of the engine is touched while the block runs
    audio.join();
    base.resumeProcessing();
}

// What the engine keeps for its own blocks (parts rendered ahead) is brought
// to rest by the holding thread once the audio thread is out, once per hold.
// A front lock lets blocks go on (without events): nothing is touched then.
TEST(GorvikHandOver, EveryHoldHandsTheEngineOverOnceTheBlockHasEnded)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    base.holdMs = 1;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Block block;
        while (!stop.load())
            block.run(base);
    });
    int expected = 0;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(base.lockFront());
        ASSERT_TRUE(base.lockFront());
        // Two nested front locks have added nothing to the count.
        EXPECT_EQ(base.held.load(), expected);
        base.unlockFront();
        base.unlockFront();
        ASSERT_TRUE(base.suspendProcessing());
        ASSERT_TRUE(base.suspendProcessing());   // nested: held already
        // Of the two nested suspensions only the outer one hands the engine over. The setActive(0)
        // below adds a second hand-over, so a round adds 2 and ten rounds make 20.
        EXPECT_EQ(base.held.load(), ++expected);
        base.resumeProcessing();
        base.resumeProcessing();
        ASSERT_TRUE(base.setActive(0));
        EXPECT_EQ(base.held.load(), ++expected);
        base.setActive(1);
        // Gives the audio thread time to start rendering again, so that the next round meets a
        // running block.
        std::this_thread::sleep_for(2ms);
    }
    stop = true;
    audio.join();
    EXPECT_EQ(base.heldInsideBlock.load(), 0);
}

TEST(GorvikHandOver, AfterASuspensionReturnsNoBlockRendersUntilTheResume)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    base.holdMs = 2;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        Block block;
        while (!stop.load())
            block.run(base);
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(base.suspendProcessing());
        // Taken after the suspension has returned; from here to the resume the number must stand
        // still.
        const int renders = base.renders.load();
        // The audio thread keeps calling all the time and may well be inside a block that only
        // clears its outputs. Only being inside while active would be wrong.
        EXPECT_FALSE(base.isInsideBlock() && base.isActive());
        // Longer than two held blocks of 2 ms, so a render that slipped through would have time to
        // be counted.
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(base.renders.load(), renders) << "a block rendered while suspended";
        base.resumeProcessing();
        std::this_thread::sleep_for(3ms);
    }
    stop = true;
    audio.join();
    // Without a single rendered block the checks above would hold for no reason at all.
    EXPECT_GT(base.renders.load(), 0);
}

TEST(GorvikMidiOut, The128thEventSendsTheQueueAtOnceAndThe129thGoesAtTheBlockEnd)
{
    // Sends count events from inside the block, with notes that wrap at 128 and offsets that wrap
    // at 64, so event 128 has note 0 and offset 0.
    struct Emitter : TestBase
    {
        void render(float**, float**, int32_t) override
        {
            for (int i = 0; i < count; ++i)
                queueMidiOut(0x90, i % 128, 100, i % 64);
        }
        int count = 0;
    };
    FakeHost host;
    Emitter base;
    base.setActive(1);
    Block block;
    base.count = 128;
    block.run(base);
    // A single list: the full queue went out at once, and the end of the block sent no empty list
    // after it.
    ASSERT_EQ(host.sentListSizes, std::vector<int32_t>({128}));

    // The host keeps everything it was sent, so the first run has to be cleared away before the
    // next is counted.
    host.sentListSizes.clear();
    host.sent.clear();
    base.count = 129;
    block.run(base);
    ASSERT_EQ(host.sentListSizes, std::vector<int32_t>({128, 1}));
    EXPECT_EQ(host.sent.back().data1, 128 % 128);
    EXPECT_EQ(host.sent.back().deltaFrames, 128 % 64);
    EXPECT_EQ(base.droppedMidiOut(), 0u);
}

TEST(GorvikChunk, NothingIsHandedOutBeforeInitialisationThenTheStateTextWithItsNul)
{
    FakeHost host;
    TestBase base;
    void* data = nullptr;
    EXPECT_EQ(base.getChunk(&data, false), 0);
    base.Initialized();
    const int32_t size = base.getChunk(&data, false);
    // 9 characters of state text and the closing NUL, which counts towards the size.
    ASSERT_EQ(size, 10);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), std::string("state 42\n") + '\0');
}

TEST(GorvikChunk, SetChunkStopsProcessingKeepsTheTextUpToTheNulAndIgnoresNoData)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    // The bytes after the first NUL are there to show that the text ends at it and not at the
    // given size of 10.
    char data[10] = {'a', 'b', 'c', 0, 'x', 'y', 'z', 'q', 'r', 0};
    EXPECT_EQ(base.setChunk(data, 10, false), 1);
    EXPECT_FALSE(base.isActive());
    ASSERT_EQ(base.applied.size(), 1u);
    EXPECT_EQ(base.applied[0], "abc");

    // Without a NUL at the end the bytes are taken as they are.
    char raw[3] = {'k', 'e', 'y'};
    base.setChunk(raw, 3, false);
    ASSERT_EQ(base.applied.size(), 2u);
    EXPECT_EQ(base.applied[1], "key");

    // No data is still answered with 1, but nothing reaches applyChunk, so the count stays at 2.
    EXPECT_EQ(base.setChunk(nullptr, 0, false), 1);
    EXPECT_EQ(base.applied.size(), 2u);
}

TEST(GorvikTransport, StartsAndStopsAreReportedOnceAndSettleForTwoBlocks)
{
    FakeHost host;
    TestBase base;
    base.setActive(1);
    Block block;
    block.run(base);
    // A transport that stands still from the beginning is no change and is not reported.
    EXPECT_EQ(base.started, 0);
    host.time.flags |= kVstTransportPlaying;
    block.run(base);
    EXPECT_EQ(base.started, 1);
    // The block that notices the start sets the countdown to 2 and does not yet count it down; the
    // following two blocks bring it to 1 and 0.
    EXPECT_EQ(base.countdown(), 2);
    block.run(base);
    EXPECT_EQ(base.countdown(), 1);
    block.run(base);
    EXPECT_EQ(base.countdown(), 0);
    EXPECT_EQ(base.started, 1);
    host.time.flags &= ~kVstTransportPlaying;
    block.run(base);
    EXPECT_EQ(base.stopped, 1);
}

TEST(GorvikTransport, OneEmptyAnswerDoesNotSwitchTheQueryOffForGood)
{
    FakeHost host;
    LogCapture log;
    TestBase base;
    base.setActive(1);
    Block block;
    // The host now answers the time query with 0 and not with a pointer.
    host.timeInfo = false;
    block.run(base);
    block.run(base);
    // Two empty answers in a row are one change, so there is one report, while the query itself
    // goes on in each block.
    EXPECT_EQ(base.unsupported, 1);
    const int asked = host.calls(audioMasterGetTime);
    EXPECT_EQ(asked, 2);   // asked every block, once per block

    host.timeInfo = true;
    host.time.flags |= kVstTransportPlaying;
    block.run(base);
    EXPECT_EQ(base.supportedAgain, 1);
    // The first good answer already carries the playing flag, so the return of the query and the
    // start are both reported in the same block.
    EXPECT_EQ(base.started, 1);
    // Lines logged from the audio thread are flushed first, or the count below could miss them.
    base.flushAudioLog();
    EXPECT_EQ(LogCapture::count(log.debugText(), "Host does not support querying for transport status\n"), 1);
}

TEST(GorvikEvents, EventsWhileNotActiveAreDroppedAndStillAnswered)
{
    struct Counting : TestBase
    {
        void midiEvent(int32_t status, int32_t data1, int32_t data2, int32_t delta) override
        {
            seen.push_back({status, data1, data2, delta});
        }
        std::vector<std::array<int32_t, 4>> seen;
    };
    FakeHost host;
    Counting base;
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.deltaFrames = 7;
    note.midiData[0] = char(0x91);
    note.midiData[1] = char(0xBC);   // the top bit goes
    note.midiData[2] = 100;
    VstEventsArray<1> list;
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    // The answer is 1 although the event is thrown away, so the host cannot tell the difference.
    EXPECT_EQ(base.processEvents(list.list()), 1);
    EXPECT_TRUE(base.seen.empty());
    base.setActive(1);
    EXPECT_EQ(base.processEvents(list.list()), 1);
    ASSERT_EQ(base.seen.size(), 1u);
    // 0xBC without its top bit is 0x3C. The status keeps its top bit and its channel and arrives
    // as 0x91, not as a negative char.
    EXPECT_EQ(base.seen[0], (std::array<int32_t, 4>{0x91, 0x3C, 100, 7}));
}

TEST(GorvikEvents, EventsInjectedOnTheGuiThreadPlayBeforeTheNextBlock)
{
    struct Counting : TestBase
    {
        void midiEvent(int32_t status, int32_t data1, int32_t, int32_t) override
        {
            // The third entry tells whether the event came from within a block.
            seen.push_back({status, data1, isInsideBlock() ? 1 : 0});
        }
        std::vector<std::array<int32_t, 3>> seen;
    };
    FakeHost host;
    Counting base;
    EXPECT_FALSE(base.injectMidiEvent(0x90, 60, 100, 0));   // not active: refused
    base.setActive(1);
    std::thread gui([&] {
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(base.injectMidiEvent(0x90, 60 + i, 100, 0));
    });
    gui.join();
    // After the join all ten events are accepted but none has been played: injecting only queues
    // them, and the GUI thread does not call midiEvent itself.
    EXPECT_TRUE(base.seen.empty());
    Block block;
    block.run(base);
    ASSERT_EQ(base.seen.size(), 10u);
    // The last of the ten notes, 60 + 9 = 69, arrives last, so the order is kept. The 0 says that
    // isInsideBlock was not yet true.
    EXPECT_EQ(base.seen[9], (std::array<int32_t, 3>{0x90, 69, 0}));   // as an event from outside the block
}

TEST(GorvikHostFacts, CanDoVendorAndProductAtTheBase)
{
    FakeHost host;
    TestBase base;
    EXPECT_EQ(base.canDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(base.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(base.canDo("sendVstMidiEvent"), -1);
    EXPECT_EQ(base.getNumMidiInputChannels(), 1);
    char text[65] = {};
    EXPECT_TRUE(base.getVendorString(text));
    EXPECT_STREQ(text, "Brantwick");
    EXPECT_FALSE(base.isMakerHost());
    char name[25] = {};
    base.getProgramName(name);
    EXPECT_STREQ(name, "Basic");
    base.setProgramName("A very long program name that is cut");
    base.getProgramName(name);
    // The name is cut to 24 characters, which with the NUL just fills the 25 bytes of the buffer.
    EXPECT_EQ(std::string(name).size(), 24u);
}

TEST(GorvikHostFacts, TheMakersHostIsKnownByItsVendorPrefix)
{
    FakeHost host;
    host.vendor = "Brantwick Software";
    TestBase base;
    EXPECT_TRUE(base.isMakerHost());
    EXPECT_EQ(std::string(base.hostVendorString()), "Brantwick Software");
    // At 120 beats a minute one beat lasts half a second, which is 22050 samples at 44100.
    // Negative beats count backwards with the same scale: half a beat is -11025.
    EXPECT_EQ(base.beatsToSamples(1.0, 120.0), 22050);
    EXPECT_EQ(base.beatsToSamples(1.0, 0.0), 0);   // never divided by a zero tempo
    EXPECT_EQ(base.beatsToSamples(-0.5, 120.0), -11025);
}

// The process-wide folders are made by the first instance and forgotten with the last.
TEST(GorvikFolders, HomeLosesItsTrailingSeparatorButALoneSeparatorStays)
{
    FakeHost host;
    registryWrite(1, "WriteablePath", "/w");
    registryWrite(1, "WriteableComPath", "/c");
    registryWrite(1, "WriteableDocPath", "/d");
    registryWrite(1, "HomePath", "/opt/home/");
    {
        TestBase base;
        EXPECT_EQ(ProductFolders::homePath(), "/opt/home");
        EXPECT_EQ(ProductFolders::sourcePath(), "/opt/home");
        EXPECT_EQ(ProductFolders::writeablePath(), "/w");
        EXPECT_EQ(base.getMidiPath(), "/opt/home/Midi");
    }
    registryWrite(1, "HomePath", "/");
    {
        TestBase base;
        // Taking off the separator here would leave an empty path.
        EXPECT_EQ(ProductFolders::homePath(), "/");
    }
    registryWrite(1, "HomePath", nullptr);
    {
        TestBase base;
        EXPECT_EQ(ProductFolders::homePath(), "UninstalledPlug");
    }
    for (const char* name : {"WriteablePath", "WriteableComPath", "WriteableDocPath"})
        registryWrite(1, name, nullptr);
}

// The installer writes the MIDI library folder under the program's own
// key; settings an older version left have it under the legacy key only.
TEST(GorvikFolders, TheMidiLibraryFolderIsReadUnderTheProgramsKeyThenUnderTheLegacyKey)
{
    FakeHost host;
    const std::string legacy = "SOFTWARE/Brantwick/Grandelle/Marovia";
    struct Row
    {
        const char* ownMidi;
        const char* legacyMidi;
        const char* ownHome;
        const char* legacyHome;
        const char* expected;
    };
    // The order of preference, from the top: own MIDI folder, legacy MIDI folder, own home, legacy
    // home, fixed default. The second row shows that a legacy MIDI folder still goes before the
    // program's own home. From a home folder the path is made by adding /Midi.
    const Row rows[] = {
        {"/own/Midi", "/legacy/Midi", nullptr, nullptr, "/own/Midi"},
        {nullptr, "/legacy/Midi", "/own", nullptr, "/legacy/Midi"},
        {nullptr, nullptr, "/own", "/legacy", "/own/Midi"},
        {nullptr, nullptr, nullptr, "/legacy", "/legacy/Midi"},
        {nullptr, nullptr, nullptr, nullptr, "/opt/Brantwick/Marovia/Midi"},
    };
    for (const Row& row : rows) {
        // All four values are written for every row, including the null ones, so nothing of the
        // row before is left in force.
        registryWrite(1, "MidiPath", row.ownMidi);
        registryWrite(1, "MidiPath", row.legacyMidi, legacy.c_str());
        registryWrite(1, "HomePath", row.ownHome);
        registryWrite(1, "HomePath", row.legacyHome, legacy.c_str());
        TestBase base;
        EXPECT_EQ(base.midiLibraryPath(), row.expected);
    }
    for (const char* name : {"MidiPath", "HomePath"}) {
        registryWrite(1, name, nullptr);
        registryWrite(1, name, nullptr, legacy.c_str());
    }
}

TEST(GorvikFolders, MissingWriteableFoldersFallBackInTheirOrder)
{
    FakeHost host;
    testsupport::TempDir dir;
    // A data folder too long to build a path under, no machine-wide folder:
    // only the documents folder comes from the registry.
    const std::string longData = dir.path() + "/" + std::string(270, 'x');
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    // Afterwards oldData only tells whether the variable was set at all.
    const std::string saved = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", longData.c_str(), 1);
    registryWrite(1, "WriteableDocPath", "/docs");
    registryWrite(1, "HomeWriteable", "0");
    {
        TestBase base;
        EXPECT_EQ(ProductFolders::writeableDocPath(), "/docs");
        EXPECT_EQ(ProductFolders::writeablePath(), "/docs");
        // On a machine that has a common data folder the fallback is not taken, so the check
        // applies only where there is none.
        if (specialFolder(SpecialFolderKind::CommonAppData).empty()) {
            EXPECT_EQ(ProductFolders::writeableComPath(), "/docs");
        }
    }
    // With the data folder usable the folder is built under it and made.
    const std::string data = dir.file("data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    {
        TestBase base;
        // The documents folder is still set to /docs, so this also shows that a usable data folder
        // goes before it.
        EXPECT_EQ(ProductFolders::writeablePath(), data + "/Brantwick/Marovia");
        EXPECT_TRUE(isDirectory(ProductFolders::writeablePath()));
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (oldData)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    registryWrite(1, "WriteableDocPath", nullptr);
}

TEST(GorvikIdle, WithoutALegacyHostTheInstanceIdlesOnTheProcessWideThread)
{
    FakeHost host;
    // The host offers idle calls, but without the legacy flag it is not even asked, as the count
    // of 0 below shows.
    host.canDo = {"supplyIdle"};
    gLegacyHostFlag = 0;
    // Held by pointer so that the test can end each instance at a chosen moment.
    auto first = std::make_unique<TestBase>();
    auto second = std::make_unique<TestBase>();
    EXPECT_FALSE(first->needIdle());
    EXPECT_FALSE(second->needIdle());
    EXPECT_FALSE(first->needIdle());   // registered once
    EXPECT_EQ(host.calls(audioMasterNeedIdle), 0);
    EXPECT_TRUE(Gorvik::idleTimerRunning());
    // Polls for up to 200 x 10 ms = 2 s and leaves as soon as both instances have idled three
    // times, so a slow machine is tolerated without slowing down a fast one.
    for (int i = 0; i < 200 && (first->idles.load() < 3 || second->idles.load() < 3); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GE(first->idles.load(), 3);
    EXPECT_GE(second->idles.load(), 3);

    // An instance whose idle answers 0 leaves the list; the last one stops the thread.
    first->keepIdling = 0;
    for (int i = 0; i < 100 && first->idleIsRegistered(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(first->idleIsRegistered());
    // The second instance is still on the list and keeps the shared thread alive.
    EXPECT_TRUE(Gorvik::idleTimerRunning());
    second.reset();
    first.reset();
    EXPECT_FALSE(Gorvik::idleTimerRunning());
}

TEST(GorvikIdle, ALegacyHostThatSuppliesIdleIsAskedOnceAndThenCallsIdle)
{
    FakeHost host;
    host.canDo = {"supplyIdle"};
    gLegacyHostFlag = 1;
    {
        TestBase base;
        EXPECT_TRUE(base.needIdle());
        EXPECT_TRUE(base.needIdle());
        // The host's answer is kept in the instance: 1 for yes, -1 for no. That is why two
        // requests ask canDo once but send needIdle twice.
        EXPECT_EQ(base.supplyIdleState(), 1);
        EXPECT_EQ(host.calls(audioMasterCanDo), 1);
        EXPECT_EQ(host.calls(audioMasterNeedIdle), 2);
        EXPECT_FALSE(Gorvik::idleTimerRunning());
    }
    // A legacy host without "supplyIdle" gets the thread.
    host.canDo.clear();
    {
        // A new instance asks for itself; the yes given to the one before is not carried over.
        TestBase base;
        EXPECT_FALSE(base.needIdle());
        EXPECT_EQ(base.supplyIdleState(), -1);
        EXPECT_TRUE(Gorvik::idleTimerRunning());
    }
    EXPECT_FALSE(Gorvik::idleTimerRunning());
    // The flag is shared by the whole process and would otherwise change how later tests idle.
    gLegacyHostFlag = 0;
}

TEST(ModuleInfo, TheModuleIsTheFileThatHoldsTheInstrumentsCode)
{
    // Here the instrument is linked into the test program itself.
    const std::string path = modulePath();
    EXPECT_NE(path.find("test_plugin"), std::string::npos) << path;
    // Holds only if the folder comes without a trailing separator and the program is named exactly
    // test_plugin.
    EXPECT_EQ(moduleFolder() + "/test_plugin", path);
    EXPECT_TRUE(isDirectory(moduleFolder()));
}
