// Our layer across a real library boundary: the test synth, built on it as a
// shared library, loaded and driven by the test host.
#include "tools/testhost/BlockScript.h"
#include "tools/testhost/MidiScript.h"
#include "tools/testhost/TestHost.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "tools/testhost/Transport.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstPinProperties.h"
#include "platform/vst2/VstStrings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using testhost::RenderPlan;
using testhost::RenderResult;
using testhost::TestHost;

// The path of the shared library under test, supplied by the build as a macro.
constexpr const char* kSynth = MAROVIA_TESTSYNTH;

// The synth copies its whole report into the local struct, so the result is a snapshot that must
// be fetched again after further calls. With kTestSynthAskHost the synth first asks the host and
// fills in the host fields. If the request is not answered, the zeros remain.
TestSynthReport reportOf(TestHost& host, intptr_t request = kTestSynthReport)
{
    TestSynthReport report{};
    host.dispatch(effVendorSpecific, kTestSynthIndex, request, &report);
    return report;
}

// Turns the three little scripts into a render plan. Empty texts stand for no events and no
// transport changes.
RenderPlan planOf(int64_t frames, const char* blocks, const char* midi = "", const char* transport = "")
{
    RenderPlan plan;
    plan.frames = frames;
    std::string error;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(testhost::parseBlockScript(blocks, plan.blockSizes, error)) << error;
    EXPECT_TRUE(testhost::parseMidiScript(midi, plan.midi, error)) << error;
    EXPECT_TRUE(testhost::parseTransportScript(transport, plan.transport, error)) << error;
    return plan;
}

// Every test starts with a freshly loaded and started synth. Tests that need another one, or other
// options, change the options and call startHost again.
struct SynthFixture : ::testing::Test
{
    testhost::HostOptions options = [] {
        testhost::HostOptions o;
        o.sampleRate = 48000.0;
        o.blockSize = 1024;
        return o;
    }();
    std::unique_ptr<TestHost> host;

    void SetUp() override { startHost(); }

    void startHost()
    {
        // The new host is built before the assignment destroys the old one, so for a moment both
        // exist. The options go in here, so a later change to them needs another startHost.
        host = std::make_unique<TestHost>(options);
        ASSERT_TRUE(host->load(kSynth)) << host->error();
        ASSERT_TRUE(host->start()) << host->error();
    }

    RenderResult render(const RenderPlan& plan)
    {
        RenderResult result;
        EXPECT_TRUE(host->render(plan, result)) << host->error();
        return result;
    }
};

TEST_F(SynthFixture, HostSetUpReachesThePlugIn)
{
    EXPECT_FALSE(host->loadedThroughLegacyEntry());
    AEffect* effect = host->effect();
    EXPECT_EQ(effect->uniqueID, kTestSynthIndex);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    // Compared as a whole, so an extra flag, such as one for an editor, fails as well as a missing
    // one.
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks);

    // The counters were raised by the fixture's own load and start, so each must stand at exactly
    // one.
    TestSynthReport report = reportOf(*host);
    EXPECT_EQ(report.opens, 1);
    EXPECT_EQ(report.resumes, 1);
    EXPECT_EQ(report.starts, 1);
    EXPECT_EQ(report.sampleRate, 48000.0f);
    EXPECT_EQ(report.blockSize, 1024);
    EXPECT_EQ(report.legacyEntry, 0);
    EXPECT_EQ(host->callCount(audioMasterWantMidi), 1) << "resume asks the host for events";

    host->stop();
    // Fetched again, since the earlier report is a copy that the stop did not touch.
    report = reportOf(*host);
    EXPECT_EQ(report.stops, 1);
    EXPECT_EQ(report.suspends, 1);
}

TEST_F(SynthFixture, TextsCrossTheBoundaryWithinTheirLimits)
{
    // The synth writes all 55 characters; what arrives must be the beginning, cut at the limit.
    EXPECT_EQ(host->queryText(effGetEffectName), std::string("Marovia Test Synth, a name beyond thirty-two characters").substr(0, kVstMaxEffectNameLen));
    EXPECT_EQ(host->queryText(effGetVendorString), "Marovia");
    EXPECT_EQ(host->queryText(effGetProductString).size(), kVstMaxProductStrLen);
    EXPECT_EQ(host->queryText(effGetParamName, 0), "Gain");
    // The synth's "Parameter with a long name", cut after eight characters.
    EXPECT_EQ(host->queryText(effGetParamName, 1), "Paramete");
    // The synth would name any index other than 0 "Parameter with a long name", so an empty text
    // shows that the index was stopped before it got there.
    EXPECT_EQ(host->queryText(effGetParamName, 2), "") << "past the last parameter";
    // "A program name longer than twenty-four", cut after 24 characters.
    EXPECT_EQ(host->queryText(effGetProgramNameIndexed, 1), "A program name longer th");

    host->dispatch(effSetProgramName, 0, 0, const_cast<char*>("Program renamed by the host, long"));
    EXPECT_EQ(host->queryText(effGetProgramName), "Program renamed by the h");

    VstPinProperties pin;
    // Filled with a visible letter, so that a missing terminator is not hidden by zeros that were
    // there before.
    std::memset(&pin, 'x', sizeof(pin));
    ASSERT_EQ(host->dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    // The synth fills all 64 bytes of the label; the last one has to give way to the terminator,
    // which leaves 63 characters.
    EXPECT_EQ(std::string(pin.label), std::string("Test synth output 1 with a label longer than the sixty-four characters").substr(0, 63));
    // The synth's eight bytes "TS123456" lose the last one in the same way.
    EXPECT_STREQ(pin.shortLabel, "TS12345");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    // The synth itself accepts any index, so the 0 comes from the check in front of it.
    EXPECT_EQ(host->dispatch(effGetOutputProperties, 2, 0, &pin), 0) << "only two outputs";
}

TEST_F(SynthFixture, CanDoAndOtherAnswersArriveUnchanged)
{
    struct Row
    {
        const char* text;
        intptr_t answer;
    };
    // The synth answers 1 for texts on its list and -1 for the rest, so "bypass" and the empty
    // text both give -1.
    for (const Row& row : {Row{"receiveVstEvents", 1}, Row{"receiveVstTimeInfo", 1}, Row{"sendVstMidiEvent", 1},
                           Row{"bypass", -1}, Row{"", -1}}) {
        EXPECT_EQ(host->dispatch(effCanDo, 0, 0, const_cast<char*>(row.text)), row.answer) << row.text;
        // Shows that the text itself arrived, which the answer alone would not prove for the two
        // rows with -1.
        EXPECT_STREQ(reportOf(*host).lastCanDo, row.text);
    }
    EXPECT_EQ(host->dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host->dispatch(effGetVendorVersion), 1234);
    EXPECT_EQ(host->dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host->dispatch(effGetNumMidiInputChannels), 16);
    EXPECT_EQ(host->dispatch(effSetBypass, 0, 1), 1);
    EXPECT_EQ(reportOf(*host).bypass, 1);

    void* chunk = nullptr;
    // "test synth state" has 16 characters, and the synth counts the terminator too.
    ASSERT_EQ(host->dispatch(effGetChunk, 0, 0, &chunk), 17);
    EXPECT_STREQ(static_cast<const char*>(chunk), "test synth state");

    AEffect* effect = host->effect();
    // Called through the struct's function pointer. The synth stores whatever it is given, so a
    // stored 1.0 shows that 1.5 was limited on the way.
    effect->setParameter(effect, 0, 1.5f);
    EXPECT_EQ(reportOf(*host).lastParameterValue, 1.0f);
    EXPECT_EQ(effect->getParameter(effect, 0), 1.0f);
}

TEST_F(SynthFixture, PlugInSeesTheHostThroughTheKit)
{
    // The synth puts these questions to the host during the request, so the answers are already in
    // the report that comes back.
    TestSynthReport report = reportOf(*host, kTestSynthAskHost);
    EXPECT_EQ(report.hostVersion, 2400);
    EXPECT_EQ(report.hostCanDoSupplyIdle, 0);
    EXPECT_EQ(report.hostProcessLevel, kVstProcessLevelUser);
    EXPECT_EQ(report.hostVendorVersion, 1);
    EXPECT_EQ(report.hostNeedIdle, 0);
    EXPECT_STREQ(report.hostVendor, "Marovia");
    EXPECT_STREQ(report.hostProduct, "marovia-testhost");

    // Takes effect only through the startHost below. The vendor name of 100 letters then has to
    // arrive cut to the interface's limit.
    options.supplyIdle = true;
    options.vendor = std::string(100, 'B');
    startHost();
    report = reportOf(*host, kTestSynthAskHost);
    EXPECT_EQ(report.hostCanDoSupplyIdle, 1);
    EXPECT_EQ(report.hostNeedIdle, 1);
    EXPECT_EQ(std::string(report.hostVendor), std::string(kVstMaxVendorStrLen, 'B'));
}

// The expected outputs, built from the event list alone.
void expectNotesAt(const RenderResult& result, const std::vector<testhost::ScheduledEvent>& midi, int64_t frames)
{
    // Expected output 0. Velocities are added up, as in the synth, so two notes on one frame give
    // their sum.
    std::vector<float> impulses(static_cast<size_t>(frames), 0.0f);
    std::vector<float> held(static_cast<size_t>(frames), 0.0f);
    for (const auto& event : midi) {
        // A note-on with velocity 0 changes nothing here, while the synth takes it as a note-off,
        // so event lists given to this function must not contain one.
        if ((event.bytes[0] & 0xF0) == 0x90 && event.bytes[2] > 0) {
            impulses[static_cast<size_t>(event.frame)] += event.bytes[2] / 127.0f;
            // Fills to the end of the render and lets later events overwrite the rest, so the list
            // has to be in frame order.
            std::fill(held.begin() + event.frame, held.end(), event.bytes[1] / 128.0f);
        } else if ((event.bytes[0] & 0xF0) == 0x80) {
            // Ends the sounding note whatever number the event carries. The synth releases only
            // the note it holds, so each note-off in a list must match that note.
            std::fill(held.begin() + event.frame, held.end(), 0.0f);
        }
    }
    ASSERT_EQ(result.outputs.size(), 2u);
    for (int64_t i = 0; i < frames; ++i) {
        // Exact equality holds because the synth forms the same float quotients. ASSERT stops at
        // the first wrong frame, so one shift does not print thousands of lines.
        ASSERT_EQ(result.outputs[0][static_cast<size_t>(i)], impulses[static_cast<size_t>(i)]) << "frame " << i;
        ASSERT_EQ(result.outputs[1][static_cast<size_t>(i)], held[static_cast<size_t>(i)]) << "frame " << i;
    }
}

TEST_F(SynthFixture, NotesLandOnTheirFrameWhateverTheBlocks)
{
    // Events on the first and last frame of blocks, and inside them.
    const char* midi = "0:90 24 7f; 99:80 24 00; 100:90 26 40; 163:90 28 20; 164:80 28 00; 1187:90 2a 10;"
                       "1188:90 2b 01; 1289:80 2b 00; 2999:90 30 7f";
    // With 100,64,1024 the blocks start at 0, 100, 164 and 1188, so events at 99, 163 and 1187
    // fall on last frames and those at 100, 164 and 1188 on first frames. The other lists move the
    // borders, and the output must not change.
    for (const char* blocks : {"100,64,1024", "1", "37,1,1000", "1024", "512*2,7"}) {
        SCOPED_TRACE(blocks);
        // The synth's event counter runs on for its whole life: a second round on the same
        // instance would report 18 events and not 9.
        startHost();
        RenderPlan plan = planOf(3000, blocks, midi);
        RenderResult result = render(plan);
        expectNotesAt(result, plan.midi, plan.frames);
        EXPECT_EQ(result.overruns(), 0);

        // The echo comes back at the frames the events were sent for.
        ASSERT_EQ(result.pluginEvents.size(), plan.midi.size());
        for (size_t i = 0; i < plan.midi.size(); ++i) {
            EXPECT_EQ(result.pluginEvents[i].frame, plan.midi[i].frame);
            EXPECT_EQ(result.pluginEvents[i].midiData[1], plan.midi[i].bytes[1]);
        }
        EXPECT_EQ(reportOf(*host).eventsReceived, static_cast<int32_t>(plan.midi.size()));
    }
}

TEST_F(SynthFixture, WritesPastTheBlockAreSeenInTheBlocksThatMadeThem)
{
    // Blocks that shrink and grow: the marker past each must be whole again
    // wherever a longer block or a stray write left something else.
    const char* blocks = "1024,100,1,640";
    // The synth now writes three frames past the end of its last output in every block, until told
    // otherwise.
    host->dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthOverrun, nullptr, 3.0f);
    // The frames are the sum of 1024, 100, 1 and 640, so each size is used once and four blocks
    // result.
    RenderResult result = render(planOf(1765, blocks));
    ASSERT_EQ(result.blocks.size(), 4u);
    for (const testhost::BlockReport& block : result.blocks)
        EXPECT_TRUE(block.overrun) << "block at " << block.start;

    host->dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthOverrun, nullptr, 0.0f);
    result = render(planOf(1765, blocks));
    // The same instance and the same blocks, now without stray writes: nothing may be left over
    // from the first render.
    EXPECT_EQ(result.overruns(), 0);

    // Only the block that strayed is reported.
    host->dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthOverrun, nullptr, 1.0f);
    result = render(planOf(100, "100"));
    host->dispatch(effVendorSpecific, kTestSynthIndex, kTestSynthOverrun, nullptr, 0.0f);
    // Three more blocks on the same host after the stray write is switched off; the earlier result
    // must keep its one report and the new one must have none.
    RenderResult after = render(planOf(300, "100"));
    EXPECT_EQ(result.overruns(), 1);
    EXPECT_EQ(after.overruns(), 0);
}

TEST_F(SynthFixture, SysExReachesThePlugIn)
{
    // The SysEx counts among the two events received but makes no sound. The note's velocity 64
    // hex is 100, which must appear on frame 20.
    RenderResult result = render(planOf(256, "64", "10:f0 7e 7f 06 01 f7; 20:90 3c 64"));
    TestSynthReport report = reportOf(*host);
    EXPECT_EQ(report.eventsReceived, 2);
    EXPECT_EQ(report.sysexReceived, 1);
    EXPECT_EQ(result.outputs[0][20], 100.0f / 127.0f);
}

struct TimeRow
{
    const char* what;
    const char* transport;
    // Bits that must be on; those in the next field must be off, and bits named in neither are not
    // looked at.
    int32_t flagsSet;
    int32_t flagsClear;
    double ppq;
    double tempo;
    double barStart;
};

// 48000 frames at 48 kHz in blocks of 480; the synth keeps the last block's
// time info: the block at frame 47520, one second less ten milliseconds in.
TEST_F(SynthFixture, TimeInfoReachesThePlugInBlockByBlock)
{
    // Frame 47520 lies 0.99 seconds in, which at 120 is 1.98 quarters. Stopping at 24000 freezes
    // the position at 1.0; bars of one quarter put the bar start at 1.0; the loop from 1 to 1.5
    // folds 1.98 back to 1.48. Changes placed at 47520 fall on the start of the last block, where
    // the changed flag must still be seen.
    const std::vector<TimeRow> table = {
        {"playing at 120", "0:play,tempo=120", kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid, kVstTransportChanged, 1.98, 120.0, 0.0},
        {"stopped", "0:tempo=120", kVstTempoValid, kVstTransportPlaying, 0.0, 120.0, 0.0},
        {"stopped after a quarter", "0:play,tempo=120; 24000:stop", kVstPpqPosValid, kVstTransportPlaying | kVstTransportChanged, 1.0, 120.0, 0.0},
        {"bars of one quarter", "0:play,tempo=120,sig=1/4", kVstBarsValid | kVstTimeSigValid, 0, 1.98, 120.0, 1.0},
        {"loop", "0:play,tempo=120,loop=1-1.5", kVstTransportCycleActive | kVstCyclePosValid, 0, 1.48, 120.0, 0.0},
        {"jump", "0:play; 47520:pos=16", kVstTransportChanged | kVstTransportPlaying, 0, 16.0, 120.0, 16.0},
        {"recording starts", "0:play; 47520:rec", kVstTransportChanged | kVstTransportRecording, 0, 1.98, 120.0, 0.0},
        {"NaN tempo from the host", "0:play,tempo=nan", kVstPpqPosValid, kVstTempoValid, 0.0, 120.0, 0.0},
        {"tempo 0 from the host", "0:play,tempo=0", kVstPpqPosValid, kVstTempoValid, 0.0, 120.0, 0.0},
        {"bad signature from the host", "0:sig=4/0", 0, kVstTimeSigValid, 0.0, 120.0, 0.0},
    };
    for (const TimeRow& row : table) {
        SCOPED_TRACE(row.what);
        // A new synth per row, so the report cannot hold time info left by the row before.
        startHost();
        render(planOf(48000, "480", "", row.transport));
        // Binding a reference to a member of the returned report keeps the whole temporary alive
        // until the end of the loop body.
        const VstTimeInfo& time = reportOf(*host).lastTime;
        EXPECT_EQ(time.flags & row.flagsSet, row.flagsSet);
        EXPECT_EQ(time.flags & row.flagsClear, 0);
        // Positions are computed and get a tolerance; tempo and sample rate must come through
        // exactly.
        EXPECT_NEAR(time.ppqPos, row.ppq, 1e-9);
        EXPECT_EQ(time.tempo, row.tempo);
        EXPECT_NEAR(time.barStartPos, row.barStart, 1e-9);
        EXPECT_EQ(time.sampleRate, 48000.0);
    }
}

TEST_F(SynthFixture, BlocksWithoutTimeInfoReachThePlugInAsNone)
{
    render(planOf(4800, "480", "", "0:play; 960:notime; 2880:time"));
    // Blocks of 480 start at 960, 1440, 1920 and 2400 within the gap; the one at 2880 has time
    // info again.
    EXPECT_EQ(reportOf(*host).timeInfoMissing, 4);
    EXPECT_NE(reportOf(*host).lastTime.flags & kVstTransportPlaying, 0) << "asked again after the gap";
}

// The entries, called directly: both refuse a host without a version; main and
// MAIN are one function and mark a legacy host.
struct EntryRow
{
    const char* symbol;
    intptr_t version;
    bool effect;
    int32_t legacy;
};

// The callback has no argument for test data, so the version to answer lies here and must be set
// before an entry is called.
intptr_t entryVersion = 0;
intptr_t versionOnlyHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? entryVersion : 0;
}

TEST(TestSynthEntries, RefuseAHostWithoutVersionAndMarkLegacyHosts)
{
    // Loaded locally, so the library's "main" does not enter the global symbol lookup; the entries
    // are found through the handle.
    void* library = dlopen(kSynth, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(dlsym(library, "main"), dlsym(library, "MAIN"));
    // The order of the rows matters. The synth's legacy mark is set by the first call of a legacy
    // entry, even a refused one, and stays for as long as the library is loaded. So the rows
    // expecting 0 come before "main", and the last row expects 1 although it uses VSTPluginMain.
    for (const EntryRow& row : {EntryRow{"VSTPluginMain", 0, false, 0}, EntryRow{"VSTPluginMain", 2400, true, 0},
                                EntryRow{"main", 0, false, 0}, EntryRow{"MAIN", 2400, true, 1},
                                EntryRow{"VSTPluginMain", 1, true, 1}}) {
        SCOPED_TRACE(std::string(row.symbol) + " version " + std::to_string(row.version));
        auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, row.symbol));
        ASSERT_NE(entry, nullptr);
        entryVersion = row.version;
        AEffect* effect = entry(&versionOnlyHost);
        EXPECT_EQ(effect != nullptr, row.effect);
        if (!effect)
            continue;
        TestSynthReport report{};
        effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthReport, &report, 0.0f);
        EXPECT_EQ(report.legacyEntry, row.legacy);
        // Closed while the library is still loaded, since the effect's code lies in it.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    dlclose(library);
}

TEST(TestSynthEntries, TestHostReportsARefusal)
{
    testhost::HostOptions options;
    // The synth takes 0 as no version and returns null, which the host has to turn into an error
    // text and no effect.
    options.version = 0;
    TestHost host(options);
    EXPECT_FALSE(host.load(kSynth));
    EXPECT_EQ(host.effect(), nullptr);
    EXPECT_NE(host.error().find("no effect"), std::string::npos) << host.error();
}

}  // namespace
