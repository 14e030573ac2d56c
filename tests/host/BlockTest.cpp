// The engine's block with the test synth builds: every frame rendered, the
// outputs folded by parity or passed through, MIDI input placed by its age
// and filtered by input and channel, the plug-in's own events never played
// back, and settings that would be divided by refused.
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostTestSupport.h"
#include "host/MidiHost.h"
#include "host/PlugSlot.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Folded ramp: the sum of the synth's outputs k < count of the given parity.
double foldedRamp(int parity, int count, int64_t frame)
{
    // Parity 0 starts at output 0 and parity 1 at output 1. With 32 outputs, parity 1 adds outputs
    // 1, 3, 5 up to 31; with two outputs each side is a single ramp.
    double sum = 0.0;
    for (int k = parity; k < count; k += 2)
        sum += testSynthRamp(k, frame);
    return sum;
}

TEST(Block, EveryFrameOfABlockLongerThanTheBuffersIsRendered)
{
    // No audio host is attached: process() is called directly, and the engine splits the block by
    // itself.
    solohost engine;
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH);
    synth.request(kTestSynthRamp, 1.0f);
    EngineOutputs out(3000);
    engine.process(out.data(), nullptr, 3000);
    for (int64_t f = 0; f < 3000; ++f) {
        // Exact equality also checks the seam: frame 2048 is the first of the second piece and
        // must continue the ramp, not restart it.
        ASSERT_EQ(out.buffers[0][size_t(f)], testSynthRamp(0, f)) << "frame " << f;
        ASSERT_EQ(out.buffers[1][size_t(f)], testSynthRamp(1, f)) << "frame " << f;
    }
    EXPECT_EQ(engine.blockCount(), 2) << "2048 frames, then 952";
    EXPECT_EQ(synth.report().framesRendered, 3000);
    // Outputs whose route is off are left as they were.
    EXPECT_EQ(out.buffers[2][0], -7.0f);
}

TEST(Block, OutputsFoldByParityOrPassThroughWithMultiOut)
{
    struct Row
    {
        const char* what;
        const char* synth;
        int outputs;
        bool multiOut;
    };
    const Row rows[] = {
        {"mono synth folded", MAROVIA_TESTSYNTH_MONO, 1, false},
        {"stereo synth folded", MAROVIA_TESTSYNTH, 2, false},
        {"32-output synth folded", MAROVIA_TESTSYNTH_32, 32, false},
        {"32-output synth, multi-out", MAROVIA_TESTSYNTH_32, 32, true},
        {"stereo synth, multi-out", MAROVIA_TESTSYNTH, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        solohost engine;
        FixedRateListener listener;
        AudioHost audio(&listener);
        // The host is declared after the engine and so is destroyed first, which is why the engine
        // has to let go of it at the end of each row.
        engine.setAudioHost(&audio);
        // An output is written only while its route is on, so multi-out needs all routes enabled
        // before the comparison can cover every buffer.
        if (row.multiOut)
            for (int i = 0; i < AudioHost::kRoutes; ++i)
                audio.setRouteEnabled(i, true);
        engine.setMultiOut(row.multiOut);
        {
            // The inner scope destroys the synth, and with it its place in the engine, before the
            // audio host is detached.
            SynthInEngine synth(engine, row.synth);
            synth.request(kTestSynthRamp, 1.0f);
            EngineOutputs out(512);
            engine.process(out.data(), nullptr, 512);
            // Folded output reaches only the first two buffers, so only those are compared; with
            // multi-out every route is.
            for (int i = 0; i < (row.multiOut ? AudioHost::kRoutes : 2); ++i) {
                for (int64_t f = 0; f < 512; ++f) {
                    // With the 32-output synth folded, buffer 0 expects the sum of outputs 0, 2 up
                    // to 30. The mono synth is a case of its own: parity 1 would find no output to
                    // add, yet both sides carry its single ramp. The stereo synth with multi-out
                    // expects ramps in buffers 0 and 1 and silence from 2 on.
                    double expected = 0.0;
                    if (row.multiOut)
                        // A mono plug-in's second buffer repeats its first; outputs it lacks are silent.
                        expected = i < std::max(2, row.outputs) ? testSynthRamp(row.outputs == 1 ? 0 : i, f) : 0.0;
                    else
                        expected = row.outputs == 1 ? testSynthRamp(0, f) : foldedRamp(i % 2, row.outputs, f);
                    // A tolerance is needed because up to 16 outputs are added, and the engine's
                    // sum may round differently from the expected one in double precision.
                    ASSERT_NEAR(out.buffers[size_t(i)][size_t(f)], expected, 1e-6) << "output " << i << " frame " << f;
                }
            }
        }
        engine.setAudioHost(nullptr);
    }
}

// The two idle states differ in what they leave behind: an empty engine writes zeros to every
// output, while one with processing switched off does not touch the buffers, so whatever they held
// stays there.
TEST(Block, WithoutAPlugInOrWithProcessingOff)
{
    solohost engine;
    EngineOutputs empty(300);
    engine.process(empty.data(), nullptr, 300);
    for (const auto& buffer : empty.buffers)
        ASSERT_EQ(buffer, std::vector<float>(300, 0.0f)) << "no plug-in: silence on every output";

    SynthInEngine synth(engine, MAROVIA_TESTSYNTH);
    engine.setProcessingEnabled(false);
    EngineOutputs untouched(300);
    engine.process(untouched.data(), nullptr, 300);
    EXPECT_EQ(untouched.buffers[0], std::vector<float>(300, -7.0f)) << "processing off: buffers as they were";
    // The plug-in was not called either, so its own state does not advance while processing is
    // off.
    EXPECT_EQ(synth.report().blocks, 0);
    engine.setProcessingEnabled(true);
    engine.process(untouched.data(), nullptr, 300);
    EXPECT_EQ(synth.report().blocks, 1);
}

TEST(Block, APlugInWithInputsReadsSilence)
{
    // A real effect with two inputs, from Debian's dpf-plugins-vst.
    const char* effect = "/usr/lib/vst/3BandEQ-vst.so";
    // Checks that the file is there and readable. Where it is not, the test is skipped, since the
    // effect belongs to the system and not to the test builds.
    if (access(effect, R_OK) != 0)
        GTEST_SKIP() << effect << " is not installed";
    solohost engine;
    SynthInEngine eq(engine, effect);
    ASSERT_NE(eq.effect(), nullptr);
    // Makes sure the effect does have inputs, without which the test would prove nothing.
    ASSERT_EQ(eq.effect()->numInputs, 2);
    EngineOutputs out(512);
    engine.process(out.data(), nullptr, 512);
    // Silence in, silence out (the equaliser keeps a denormal guard far below hearing).
    for (int side = 0; side < 2; ++side)
        for (float v : out.buffers[size_t(side)])
            ASSERT_LT(std::fabs(v), 1e-30f);
}

// The synth in the engine with MIDI input: a fake PortMidi clock at 1000 ms
// and an audio host listener at 48 kHz (48 frames per millisecond).
struct MidiBlock : ::testing::Test
{
    // Members are declared in the order they depend on each other: the input device takes the
    // address of the fake PortMidi and the audio host that of the listener. The engine comes after
    // all of them and is destroyed before them.
    FakePortMidi portMidi{{{"In", true}}};
    CMidiInDevice midi{MidiInputOptions{&portMidi}};
    FixedRateListener listener{48000.0};
    AudioHost audio{&listener};
    solohost engine;
    std::unique_ptr<SynthInEngine> synth;

    void SetUp() override
    {
        // The clock stands still at 1000 unless a test moves it, so a message stamped 995 is
        // exactly 5 ms old in every block.
        portMidi.now = 1000;
        // The input is not opened in these tests. Messages go straight into the engine with
        // pushMidiInput(), each with its own time stamp.
        engine.setMidiInDevice(&midi);
        engine.setAudioHost(&audio);
        synth = std::make_unique<SynthInEngine>(engine, MAROVIA_TESTSYNTH);
    }
    void TearDown() override
    {
        // The synth leaves while the engine still has its devices; the engine drops its pointers
        // to them afterwards.
        synth.reset();
        engine.setAudioHost(nullptr);
        engine.setMidiInDevice(nullptr);
    }
    // Runs one block of n frames; answers the events the synth received.
    std::vector<VstMidiEvent> block(int n = 256)
    {
        EngineOutputs out(n);
        engine.process(out.data(), nullptr, n);
        const TestSynthReport report = synth->report();
        // The vector copies the range of received events, so it stays valid after the local report
        // is gone.
        return {report.recent, report.recent + report.recentCount};
    }
};

TEST_F(MidiBlock, MessagesLandByTheirAgeClampedToTheBlock)
{
    struct Row
    {
        int32_t age;          // milliseconds before now (negative: after now)
        int32_t deltaFrames;  // for a 256-frame block
    };
    // delta = 256 - age × 48, clamped to 0 … 255.
    const Row rows[] = {{10, 0}, {6, 0}, {5, 16}, {2, 160}, {0, 255}, {-5, 255}};
    // The key number 36 + i marks each message so that its order can be checked later. At 5 ms the
    // place is 256 - 240 = 16; at 6 ms it would be -32 and becomes 0. A message of age 0 would
    // land at 256, one past the end, and becomes 255, as does one 5 ms in the future.
    for (size_t i = 0; i < std::size(rows); ++i)
        ASSERT_TRUE(engine.pushMidiInput({packMidiMessage(0x90, uint8_t(36 + i), 100), 1000 - rows[i].age}));
    const std::vector<VstMidiEvent> events = block();
    ASSERT_EQ(events.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(events[i].deltaFrames, rows[i].deltaFrames) << "age " << rows[i].age;
        EXPECT_EQ(uint8_t(events[i].midiData[1]), 36 + i) << "in the order they came";
        EXPECT_EQ(events[i].flags, kVstMidiEventIsRealtime);
        EXPECT_EQ(events[i].byteSize, 32);
    }
    // A second block without new messages must leave the synth's total unchanged; otherwise the
    // first one had left messages to be delivered again.
    block();
    EXPECT_EQ(synth->report().eventsReceived, int32_t(std::size(rows))) << "the FIFO was emptied";
}

TEST_F(MidiBlock, InputsAndChannelsFilterAsTheDeviceMaskSays)
{
    // The channel is the bit number plus 1: bit 9 is channel 10, which is the low half of status
    // 0x99.
    engine.setChannelMask(1 << 9, 0);   // channel 10 only
    struct Row
    {
        uint8_t status;
        uint8_t input;
        bool heard;
    };
    const Row rows[] = {
        {0x99, 0, true},    // channel 10, first input
        {0x99, 7, true},    // the last of inputs 0 to 7
        {0x99, 8, false},   // input 8 is past the device mask
        {0x99, 16, false},
        {0x99, 17, true},   // input 17 always passes
        {0x90, 17, true},   // on any channel
        {0x90, 0, false},   // channel 1 is masked
    };
    // Every message is accepted here, also those that will not be heard: the filter works when the
    // block is rendered, not when the message is pushed.
    for (const Row& row : rows)
        ASSERT_TRUE(engine.pushMidiInput({packMidiMessage(row.status, 40, 90, row.input), 1000}));
    // System messages never enter the FIFO.
    EXPECT_FALSE(engine.pushMidiInput({packMidiMessage(0xF8, 0, 0), 1000}));
    EXPECT_FALSE(engine.pushMidiInput({packMidiMessage(0xF0, 1, 2), 1000}));
    const std::vector<VstMidiEvent> events = block();
    std::vector<std::pair<int, int>> heard;
    // The number of the input travels in the fourth byte of the message and reaches the synth with
    // the event, so status and input together identify a row.
    for (const VstMidiEvent& event : events)
        heard.emplace_back(uint8_t(event.midiData[0]), uint8_t(event.midiData[3]));
    std::vector<std::pair<int, int>> expected;
    // The expected list keeps the order of the rows, so the comparison also checks that filtering
    // does not reorder messages.
    for (const Row& row : rows)
        if (row.heard)
            expected.emplace_back(row.status, row.input);
    EXPECT_EQ(heard, expected);
}

TEST_F(MidiBlock, TheFifoHolds2047Messages)
{
    // The FIFO takes one message fewer than kFifoSize, so the last push that succeeds is number
    // kFifoSize - 1.
    for (int i = 0; i < solohost::kFifoSize - 1; ++i)
        ASSERT_TRUE(engine.pushMidiInput({packMidiMessage(0x90, 60, 1), 1000})) << i;
    EXPECT_FALSE(engine.pushMidiInput({packMidiMessage(0x90, 61, 1), 1000})) << "a full FIFO drops the message";
    // The synth echoes what it receives unless told not to. Without the echo it sends none of
    // these notes back, and the count concerns the input alone.
    synth->request(kTestSynthEcho, 0.0f);
    EngineOutputs out(256);
    engine.process(out.data(), nullptr, 256);
    // One block empties the full FIFO, and the refused note 61 is not among the events delivered.
    EXPECT_EQ(synth->report().eventsReceived, solohost::kFifoSize - 1);
}

TEST_F(MidiBlock, ThePlugInsOwnEventsAreNeverPlayedBack)
{
    // Bit 0 is channel 1. Of the two events sent below, one would therefore pass the filter if it
    // came back and the other would not, so the mask alone cannot explain why neither does.
    engine.setChannelMask(1 << 0, 0);   // channel 1 only
    // From its processing, the synth sends one event on channel 1 and one on the masked channel 2.
    TestSynthHostCall send;
    send.opcode = audioMasterProcessEvents;
    send.place = HostCallPlace::Process;
    send.pointer = HostCallPointer::Events;
    send.numEvents = 2;
    send.midi[0][0] = 0x90, send.midi[0][1] = 50, send.midi[0][2] = 100;
    send.midi[1][0] = 0x91, send.midi[1][1] = 51, send.midi[1][2] = 100;
    // With the place set to Process the call is only prepared here. The synth makes it during the
    // next block, which is why its result is read after block().
    synth->call(send);
    // It also echoes the MIDI it receives.
    ASSERT_TRUE(engine.pushMidiInput({packMidiMessage(0x90, 60, 100), 1000}));
    // The one event is the note pushed from outside.
    EXPECT_EQ(block().size(), 1u);
    TestSynthReport report = synth->report();
    EXPECT_EQ(report.lastCall.done, 1);
    EXPECT_EQ(report.lastCall.result, 0);
    EXPECT_EQ(engine.pluginEventQueueCount(), 0) << "the queue is empty after the block";
    // Takes the total after the first block. An event that came back would raise it in one of the
    // next three, and the echo would then keep it going round.
    const int32_t received = report.eventsReceived;
    for (int i = 0; i < 3; ++i)
        block();
    EXPECT_EQ(synth->report().eventsReceived, received) << "neither the echo nor the sent events came back";
    EXPECT_EQ(engine.refusedPluginEvents(), 0);

    // From another thread the queue is refused, and the events are counted.
    send.place = HostCallPlace::Thread;
    EXPECT_EQ(synth->call(send).result, 0);
    send.place = HostCallPlace::Now;
    synth->call(send);
    // Two calls with two events each, one from another thread and one made at once, outside the
    // synth's processing, add up to 4. The queue takes events only during processing.
    EXPECT_EQ(engine.refusedPluginEvents(), 4);
    EXPECT_EQ(engine.pluginEventQueueCount(), 0);
}

TEST(Block, KeysReachTheEditorAsVirtualKeysWithModifiers)
{
    solohost engine;
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH);
    struct Row
    {
        HostKeyEvent key;
        int32_t virtualKey;
        float modifiers;
    };
    // Each flag of the key event adds its own part to the modifiers: the first 1, the second 2,
    // the third 12, and all three together 15. Key 65 has no virtual key and gives 0, so the
    // editor has to go by the key code itself.
    const Row rows[] = {
        {{9}, 2, 0.0f},     {{32}, 7, 0.0f},   {{127}, 22, 0.0f}, {{314}, 11, 0.0f},
        {{315}, 12, 0.0f},  {{316}, 13, 0.0f}, {{317}, 14, 0.0f}, {{65}, 0, 0.0f},
        {{65, true}, 0, 1.0f}, {{65, false, true}, 0, 2.0f}, {{65, false, false, true}, 0, 12.0f},
        {{314, true, true, true}, 11, 15.0f},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(engine.keyDown(0, row.key));
        TestSynthReport report = synth.report();
        EXPECT_EQ(report.keyOpcode, effEditKeyDown);
        // The key code goes out unchanged in the index, the virtual key in the value and the
        // modifiers in the float argument.
        EXPECT_EQ(report.keyIndex, row.key.keyCode);
        EXPECT_EQ(report.keyValue, row.virtualKey) << row.key.keyCode;
        EXPECT_EQ(report.keyOpt, row.modifiers) << row.key.keyCode;
        EXPECT_TRUE(engine.keyUp(0, row.key));
        EXPECT_EQ(synth.report().keyOpcode, effEditKeyUp);
    }
    // Any other slot answers false, so the caller can tell that the key was not taken.
    EXPECT_FALSE(engine.keyDown(1, rows[0].key)) << "only slot 0";
}

TEST(Block, SamplesForQuartersRoundHalvesAwayFromZero)
{
    solohost engine;
    struct Row
    {
        double tempo, rate, quarters;
        int64_t samples;
    };
    // The result is quarters * 60 / tempo * rate, rounded. At 120 bpm and 1 Hz a quarter is
    // exactly half a sample, which makes the halves easy to reach: 0.5 gives 1 and 1.5 gives 2,
    // and likewise -0.5 gives -1 and -1.5 gives -2. Adding 0.5 and rounding down would turn -0.5
    // into 0, and rounding to even would turn 0.5 into 0. At 0.9 quarters the value 0.45 goes to
    // 0.
    const Row rows[] = {
        {120.0, 48000.0, 1.0, 24000}, {120.0, 1.0, 1.0, 1},   {120.0, 1.0, -1.0, -1},
        {120.0, 1.0, 3.0, 2},         {120.0, 1.0, 0.9, 0},   {60.0, 44100.0, 0.25, 11025},
        {90.0, 44100.0, 1.0, 29400},  {120.0, 1.0, -3.0, -2},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(engine.setTempo(row.tempo));
        ASSERT_TRUE(engine.setSampleRate(row.rate));
        EXPECT_EQ(engine.samplesForQuarters(row.quarters), row.samples)
            << row.tempo << " bpm, " << row.rate << " Hz, " << row.quarters << " quarters";
    }
}

TEST(Block, ValuesThatWouldBeDividedByAreRefused)
{
    SongLogCapture log;
    solohost engine;
    // Every ordered comparison with NaN is false, so a check for "zero or less" alone would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double tempo : {0.0, -20.0, nan})
        EXPECT_FALSE(engine.setTempo(tempo));
    for (double rate : {0.0, -48000.0, nan})
        EXPECT_FALSE(engine.setSampleRate(rate));
    engine.setTimeSignature(0, 4);
    // A signature with one bad part is refused whole: the numerator must stay 4 and not become 3.
    engine.setTimeSignature(3, 0);
    engine.setTimeSigNumerator(0);
    engine.setTimeSigDenominator(-2);
    engine.setBeatLength(0.0f);
    engine.setBeatLength(float(nan));
    // After all the refusals the engine still has its starting values: 120 bpm, 44100 Hz, 4/4 and
    // a beat length of 1.
    const VstTimeInfo info = engine.getTimeInfo();
    EXPECT_EQ(info.tempo, 120.0);
    EXPECT_EQ(info.sampleRate, 44100.0);
    EXPECT_EQ(info.timeSigNumerator, 4);
    EXPECT_EQ(info.timeSigDenominator, 4);
    EXPECT_EQ(engine.getBeatLength(), 1.0f);
    const std::string errors = log.errors();
    EXPECT_NE(errors.find("tempo 0 refused"), std::string::npos) << errors;
    EXPECT_NE(errors.find("time signature 3/0 refused"), std::string::npos) << errors;

    // The plug-in's vendor codes go through the same checks.
    SynthInEngine synth(engine, MAROVIA_TESTSYNTH);
    // Sends one vendor call from the synth to the host. Taking an array of five characters lets
    // only codes of four letters and the closing zero compile.
    auto vendor = [&](const char (&code)[5], float opt) {
        TestSynthHostCall call;
        call.opcode = audioMasterVendorSpecific;
        call.index = vstFourCC("brwk");
        call.value = vstFourCC(code);
        call.opt = opt;
        synth.call(call);
    };
    vendor("tsdn", 0.5f);   // truncate(0.6) = 0
    vendor("tsnm", 0.2f);   // truncate(0.7) = 0
    vendor("temp", -1.0f);
    vendor("temp", float(nan));
    // A negative volume is refused as well, and the metronome stays at 1.
    vendor("smvl", -0.5f);
    EXPECT_EQ(engine.getTimeSigDenominator(), 4);
    EXPECT_EQ(engine.getTimeSigNumerator(), 4);
    EXPECT_EQ(engine.getTempo(), 120.0);
    EXPECT_EQ(engine.getMetronomeVolume(), 1.0f);
    vendor("tsdn", 8.0f);
    EXPECT_EQ(engine.getTimeSigDenominator(), 8);
    // The beat length follows the denominator: 4 / 8 = 0.5 of a quarter. An accepted value shows
    // that the earlier calls did reach the engine and were turned down there.
    EXPECT_EQ(engine.getBeatLength(), 0.5f);
}

}  // namespace
