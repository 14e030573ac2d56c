// The vendor-specific messages between the program and the plug-in (index
// 'brwk'), both ways, through the test synth: what the main window and the
// engine send, and what they do with what the plug-in sends.
#include "tests/host/LinkedFrame.h"
#include "tests/host/FakePortMidi.h"
#include "tests/host/HostTestSupport.h"
#include "tools/testhost/LockCounter.h"
#include "host/PlugSlot.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(VendorProtocol, FourCharacterCodesPutTheFirstCharacterHighest)
{
    // The values are the ASCII codes read from the first character down.
    const std::pair<int32_t, uint32_t> codes[] = {
        {vstFourCC("aset"), 0x61736574u}, {vstFourCC("brwk"), 0x6272776Bu}, {vstFourCC("Whee"), 0x57686565u},
        {vstFourCC("stCA"), 0x73744341u}, {vstFourCC("opnm"), 0x6F706E6Du}, {vstFourCC("splp"), 0x73706C70u},
    };
    // The codes are signed, so they are compared as unsigned values; a mismatch prints the code as
    // text.
    for (const auto& [code, expected] : codes)
        EXPECT_EQ(uint32_t(code), expected) << fourCCText(code);
}

// The linked frame with the messages that reached the plug-in.
struct Linked : LinkedFrame
{
    // The 'brwk' and 'stCA' messages that reached the plug-in since `from`, as "code opt [text]".
    std::vector<std::string> received(int32_t from = 0)
    {
        // Rebuilt from the trace at each call, so a test can ask again later and gets the whole
        // list since `from`, in the order of arrival.
        std::vector<std::string> messages;
        // The count can run past the capacity while the entries cannot, so the smaller of the two
        // bounds the loop.
        for (int32_t i = from; i < std::min(trace.count.load(), TestSynthTrace::kCapacity); ++i) {
            const TestSynthTraceEntry& entry = trace.entries[i];
            // The trace also holds ordinary opcodes, which are no part of the protocol and are
            // skipped.
            if (entry.opcode != effVendorSpecific)
                continue;
            char opt[32];
            // %g drops trailing zeros, so 0.5 reads "0.5" and 10 reads "10"; the expected strings
            // in the tests depend on this form.
            std::snprintf(opt, sizeof(opt), "%g", double(entry.opt));
            std::string text = fourCCText(entry.index) + " " + fourCCText(int32_t(entry.value)) + " " + opt;
            if (entry.text[0] != '\0')
                text += " " + std::string(entry.text);
            messages.push_back(text);
        }
        return messages;
    }

    // The plug-in calls its host with a vendor code; the answered call.
    TestSynthHostCall plugInSends(const char (&code)[5], float opt = 0.0f, HostCallPointer pointer = {},
                                  int32_t index = vstFourCC("brwk"))
    {
        // The number and the text are filled in for each call, but the plug-in's pointer leads to
        // one of them only when `pointer` selects it. The 640 therefore comes back below as a
        // settings page and as a window width, and the text as a project name.
        TestSynthHostCall call;
        call.opcode = audioMasterVendorSpecific;
        call.index = index;
        call.value = vstFourCC(code);
        call.opt = opt;
        call.pointer = pointer;
        call.number = 640;
        std::snprintf(call.text, sizeof(call.text), "%s", "Song \xC3\xA9t\xC3\xA9");
        return synth->call(call);
    }
};

TEST_F(Linked, TheProgramsMessagesReachThePlugInAsTheTableSays)
{
    // Opening the plug-in sends the first two messages of the list below, 'vers' and 'bldn'; the
    // tests that skip this call see neither.
    frame.openPlug(synth->effect());
    frame.sendVendorSpecific(vstFourCC("clr1"), nullptr, 0.0f);
    engine.setMetronomeOn(true);
    engine.setClick1Volume(0.5f);
    engine.setClick2Volume(0.25f);
    frame.setMidiChannel(10);
    frame.sendMidiDeviceCount(2);
    frame.sendVendorSpecific(vstFourCC("mout"), nullptr, 1.0f);
    frame.notifyAudioSettingsChanged();
    frame.sendVendorSpecific(vstFourCC("focu"), nullptr, 0.0f);
    // Each character outside ASCII arrives as one underscore, however many bytes it has: the two
    // bytes of the u with dots and the three of the euro sign each become a single "_".
    frame.sendProjectSaved("/home/J\xC3\xBCrgen/\xE2\x82\xAC song.mrvp");
    // Asking for a name sends 'opnm' with the output's index. With no answer the engine falls back
    // to a name of its own, so this check also puts the "opnm 2" entry in the list.
    EXPECT_EQ(engine.getOutputName(2), "Output(L) 2:") << "the synth leaves 'opnm' unanswered";
    // Only the direction of the wheel goes out: 240 becomes 1, -1 stays -1, and 0 sends nothing,
    // which is why three calls leave two 'stCA' entries.
    frame.sendMouseWheel(240);
    frame.sendMouseWheel(0);
    frame.sendMouseWheel(-1);

    EXPECT_EQ(received(), (std::vector<std::string>{
                              "brwk vers 0 2.2.1",
                              "brwk bldn 0 27019",
                              "brwk clr1 0",
                              "brwk metr 1",
                              "brwk cl1v 0.5",
                              "brwk cl2v 0.25",
                              "brwk mich 10",
                              "brwk mdvc 2",
                              "brwk mout 1",
                              "brwk aset 0",
                              "brwk focu 0",
                              "brwk save 0 /home/J_rgen/_ song.mrvp",
                              "brwk opnm 2",
                              "stCA Whee 1",
                              "stCA Whee -1",
                          }));

    // Without a plug-in nothing goes out.
    frame.setEffect(nullptr);
    // The raw count covers all opcodes, so a call of another kind would show here as well, not
    // just a vendor message.
    const int32_t count = trace.count.load();
    EXPECT_EQ(frame.sendVendorSpecific(vstFourCC("focu"), nullptr, 0.0f), 0);
    frame.sendMouseWheel(120);
    EXPECT_EQ(trace.count.load(), count);
}

TEST_F(Linked, ThePlugInsMessagesChangeTheEngineAndTheWindow)
{
    // The page number travels through the pointer: with it the window gets 640, without it page 0.
    EXPECT_EQ(plugInSends("aset", 0.0f, HostCallPointer::Number).result, 0);
    plugInSends("aset");
    EXPECT_EQ(frame.settingsPages, (std::vector<int32_t>{640, 0}));
    EXPECT_EQ(plugInSends("audi", 0.0f, HostCallPointer::Byte).byte, 0);
    plugInSends("exit");
    EXPECT_TRUE(frame.takeExitRequest());
    EXPECT_FALSE(frame.takeExitRequest()) << "the request is taken once";
    plugInSends("maxi", 1.0f);
    EXPECT_TRUE(frame.maximised);
    plugInSends("maxi", 0.0f);
    EXPECT_FALSE(frame.maximised);
    // The width comes through the pointer and the height in the float, which is rounded and not
    // cut: 479.6 gives 480.
    plugInSends("mnsz", 479.6f, HostCallPointer::Number);
    ASSERT_EQ(frame.minimumSizes.size(), 1u);
    EXPECT_EQ(frame.minimumSizes[0].width, 640);
    EXPECT_EQ(frame.minimumSizes[0].height, 480);
    plugInSends("mout", 1.0f);
    EXPECT_TRUE(engine.getMultiOut());
    plugInSends("mout", 0.0f);
    EXPECT_FALSE(engine.getMultiOut());
    plugInSends("prnm", 0.0f, HostCallPointer::Text);
    EXPECT_EQ(frame.projectNames, (std::vector<std::string>{"Song \xC3\xA9t\xC3\xA9"}));
    plugInSends("smvl", 0.25f);
    EXPECT_EQ(engine.getMetronomeVolume(), 0.25f);
    // The window's answer goes back through the pointer, while the call's own result stays 0 as
    // for the other codes.
    frame.saveAnswer = 2;
    EXPECT_EQ(plugInSends("svqt", 0.0f, HostCallPointer::Number).number, 2);
    plugInSends("temp", 140.0f);
    EXPECT_EQ(engine.getTempo(), 140.0);
    // The beat length follows the denominator, counted in quarter notes: 4 / 8 = 0.5.
    plugInSends("tsdn", 8.0f);
    EXPECT_EQ(engine.getTimeSigDenominator(), 8);
    EXPECT_EQ(engine.getBeatLength(), 0.5f);
    plugInSends("tsnm", 6.6f);   // truncate(7.1)
    EXPECT_EQ(engine.getTimeSigNumerator(), 7);
    // No path comes with 'load', so the window is asked to open an empty name; 'save' arrives as a
    // "save as".
    plugInSends("load");
    plugInSends("save");
    EXPECT_EQ(frame.opened, (std::vector<std::string>{""}));
    EXPECT_EQ(frame.saveAsCalls, 1);
    plugInSends("ppat");
    ASSERT_EQ(dialogs.sequence(), "message");
    EXPECT_EQ(dialogs.shown[0].message.caption, "Marovia Plug-In Path");

    // The transport: 'splp' plays from its position at the next block, 'stop' stops.
    plugInSends("splp", 8.0f);
    // 'splp' alone moves nothing yet; the block processed here starts at position 8 and carries
    // the transport on by its own length.
    EngineOutputs outputs(480);
    engine.process(outputs.data(), nullptr, 480);
    VstTimeInfo time = engine.getTimeInfo();
    EXPECT_NE(time.flags & kVstTransportPlaying, 0);
    EXPECT_NE(time.flags & kVstPpqPosValid, 0);
    // One block of 480 frames is 10 ms, and at 140 beats per minute that is 480 * 140 / 2880000 =
    // 0.0233 quarter notes, so the position reads about 8.0233 after the block.
    EXPECT_NEAR(time.ppqPos, 8.0 + 480.0 * 140.0 / (48000.0 * 60.0), 1e-9);
    plugInSends("stop");
    time = engine.getTimeInfo();
    EXPECT_EQ(time.flags & kVstTransportPlaying, 0);
    EXPECT_EQ(time.flags & kVstPpqPosValid, 0) << "with the metronome off";

    // Every call reached the main window's handler; every answer was 0.
    EXPECT_EQ(frame.vendorCalls.size(), 20u);
    // The window's handler sees the calls that the engine has already acted on too, so a change
    // that stops passing them on breaks the count above.
    for (const TestFrame::VendorCall& call : frame.vendorCalls)
        EXPECT_EQ(call.opcode, audioMasterVendorSpecific);
    // An unknown code is no error: it gets the same 0 as the known ones.
    EXPECT_EQ(plugInSends("what", 1.0f).result, 0);
    EXPECT_EQ(received(), std::vector<std::string>{}) << "none of these is answered with a message";
}

TEST_F(Linked, MetronomeAndChannelRequestsAreAnsweredWithTheHostsOwnMessage)
{
    // With a pointer 'metr' only asks.
    EXPECT_EQ(plugInSends("metr", 1.0f, HostCallPointer::Number).result, 0);
    // The 1.0 in the call would have switched the metronome on; the pointer makes the host ignore
    // it and report the present state, 0 for off.
    EXPECT_FALSE(engine.getMetronomeOn());
    EXPECT_EQ(received(), std::vector<std::string>{});
    // Without one it switches, and the host answers with its own 'metr'.
    EXPECT_EQ(plugInSends("metr", 1.0f).result, 0);
    EXPECT_TRUE(engine.getMetronomeOn());
    // Asked again, now with 0.0, the host reports 1 and leaves the metronome on. The list below
    // still holds a single 'metr', so a question sends no message back.
    EXPECT_EQ(plugInSends("metr", 0.0f, HostCallPointer::Number).result, 1);
    EXPECT_EQ(received(), std::vector<std::string>{"brwk metr 1"});

    // 'mich' sets the window's channel (truncate(opt + 0.1)), every mask, and comes back.
    ASSERT_TRUE(frame.getMidiInput().init());
    ASSERT_TRUE(frame.getMidiInput().openNewDevice({0, 1}));
    // 9.95 + 0.1 = 10.05 is cut to 10, so a float slightly under the channel still finds it.
    // Channels count from 1 and mask bits from 0, which puts channel 10 on bit 9.
    plugInSends("mich", 9.95f);
    EXPECT_EQ(frame.getMidiChannel(), 10u);
    EXPECT_EQ(engine.getSlot(0)->channelMask(), 1u << 9);
    EXPECT_EQ(portMidi.channelMask(0), 1 << 9);
    EXPECT_EQ(portMidi.channelMask(2), 1 << 9);
    plugInSends("mich", 0.0f);
    EXPECT_EQ(frame.getMidiChannel(), 0u);
    EXPECT_EQ(engine.getSlot(0)->channelMask(), 0xFFFFu) << "0: all channels";
    // The MIDI input's mask for all channels is -1, all bits set, where the slot uses 0xFFFF.
    EXPECT_EQ(portMidi.channelMask(2), -1);
    frame.getMidiInput().closeAll();
    EXPECT_EQ(received(), (std::vector<std::string>{"brwk metr 1", "brwk mich 10", "brwk mich 0"}));

    // Another index changes nothing in the engine, reaches the window's handler and is answered 0.
    const size_t calls = frame.vendorCalls.size();
    // Under 'brwk' this call, with 0.0 and no pointer, would switch the metronome off. That it
    // stays on shows that the engine checks the index before the code.
    EXPECT_EQ(plugInSends("metr", 0.0f, {}, vstFourCC("stCA")).result, 0);
    EXPECT_TRUE(engine.getMetronomeOn());
    ASSERT_EQ(frame.vendorCalls.size(), calls + 1);
    EXPECT_EQ(frame.vendorCalls.back().index, vstFourCC("stCA"));
    plugInSends("load", 0.0f, {}, vstFourCC("stCA"));
    EXPECT_TRUE(frame.opened.empty()) << "'load' counts under 'brwk' only";
}

TEST_F(Linked, AProjectNameIsTakenOnlyAsBoundedUtf8)
{
    // Captures the log, because a refused name is reported there and not in the call's result.
    SongLogCapture log;
    const int32_t brwk = vstFourCC("brwk");
    const int32_t prnm = vstFourCC("prnm");
    // 1024 bytes is the longest name taken. One byte more and the name is dropped whole, not
    // shortened, so the window never shows a cut name.
    std::string longest(1024, 'a');
    std::string tooLong(1025, 'a');
    std::string broken = "Caf\xC3";   // a sequence cut short
    // The callback is called directly because plugInSends has one fixed text. The last string ends
    // in 0xC3, which opens a two-byte sequence, so its second byte is missing and the name is
    // refused.
    for (std::string* text : {&longest, &tooLong, &broken})
        solohost::HostCallback(synth->effect(), audioMasterVendorSpecific, brwk, prnm, text->data(), 0.0f);
    EXPECT_EQ(frame.projectNames, std::vector<std::string>{longest});
    EXPECT_NE(log.errors().find("project name from the plug-in ignored"), std::string::npos);
    // A size request without its width is no request.
    solohost::HostCallback(synth->effect(), audioMasterVendorSpecific, brwk, vstFourCC("mnsz"), nullptr, 300.0f);
    // The float still held a height of 300, but half a size is not passed on to the window.
    EXPECT_TRUE(frame.minimumSizes.empty());
}

TEST_F(Linked, APlayPositionFromTheAudioThreadIsHandedOverWithoutALock)
{
    // Built by hand because plugInSends leaves the place at its default. With Process the synth
    // keeps the call and makes it from inside its next block, on the thread that runs the engine.
    TestSynthHostCall call;
    call.opcode = audioMasterVendorSpecific;
    call.index = vstFourCC("brwk");
    call.value = vstFourCC("splp");
    call.opt = 4.0f;
    call.place = HostCallPlace::Process;
    synth->call(call);
    EngineOutputs outputs(256);
    // Armed after the buffers exist and disarmed right after the block, so the count covers the
    // engine's block with the callback nested in it and nothing of the test's own work.
    testhost::LockCounter::arm();
    engine.process(outputs.data(), nullptr, 256);   // the synth sends 'splp' from inside its block
    const int64_t locks = testhost::LockCounter::disarm();
    EXPECT_EQ(locks, 0);
    // Zero locks would also be the count if the synth had not called at all; this proves that the
    // call was made.
    EXPECT_EQ(synth->report().lastCall.done, 1);
    EXPECT_NE(engine.getTimeInfo().flags & kVstTransportPlaying, 0);
    engine.process(outputs.data(), nullptr, 256);
    // This is the time the synth saw during its second block. The position is set but not yet
    // advanced there, so it is exactly 4.0 and needs no tolerance.
    EXPECT_EQ(synth->report().lastTime.ppqPos, 4.0) << "the next block starts at the position";
}

}  // namespace
