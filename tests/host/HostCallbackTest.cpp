// The engine's answers to a plug-in's host callback, asked by the test synth
// across the library boundary as a real plug-in asks them.
#include "host/HostFrameLink.h"
#include "tests/host/HostTestSupport.h"
#include "host/PlugSlot.h"
#include "tests/Common/midi/SongLogCapture.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kSynth = MAROVIA_TESTSYNTH;

// Records what the engine hands the main window.
struct RecordingFrame : HostFrameLink
{
    void resizeToEditor(int32_t slot, int32_t width, int32_t height) override
    {
        resizes.push_back({slot, width, height});
    }
    void onVendorSpecific(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float) override
    {
        // The value is narrowed to 32 bits, which is enough for the four-character codes these
        // tests send.
        vendorCalls.push_back({opcode, index, int32_t(value)});
    }
    void runAudioSettings(int32_t page) override { settingsPages.push_back(page); }
    void requestExit() override {}
    void maximize(bool) override {}
    void setMidiChannel(int32_t) override {}
    // The first field is a filler 0, so that width and height land in b and c as they do in
    // resizes.
    void setMinClientSize(int32_t width, int32_t height) override { minSizes.push_back({0, width, height}); }
    void showPlugInPath() override {}
    void setProjectName(const char*) override {}
    // The 'svqt' test looks for this 7 in the plug-in's int, so the two must change together.
    int32_t askSaveChanges() override { return 7; }

    struct Triple
    {
        int32_t a, b, c;
    };
    std::vector<Triple> resizes, vendorCalls, minSizes;
    std::vector<int32_t> settingsPages;
};

// Fills the whole buffer with 'X' before any text goes in, so a test can tell the bytes the engine
// wrote from those it left alone. With a null text all of it stays 'X'.
TestSynthHostCall textCall(int32_t opcode, const char* text)
{
    TestSynthHostCall call;
    call.opcode = opcode;
    call.pointer = HostCallPointer::Text;
    std::memset(call.text, 'X', sizeof(call.text));
    if (text != nullptr)
        std::snprintf(call.text, sizeof(call.text), "%s", text);
    return call;
}

TEST(HostCallback, AnswersEveryOpcodeAsTheTableSays)
{
    // One engine and one synth serve all rows in order, so a row that changes state must be undone
    // by a later one, as "end edit" does for "begin edit". No frame is set, which the size window
    // row relies on.
    solohost engine(HostIdentity{"Marovia", "", ""});
    SynthInEngine synth(engine, kSynth);
    struct Row
    {
        const char* what;
        int32_t opcode;
        const char* text;   // null: no pointer
        intptr_t answer;
    };
    const Row rows[] = {
        {"automate", audioMasterAutomate, nullptr, 0},
        {"version", audioMasterVersion, nullptr, 2400},
        {"current id (unhandled)", audioMasterCurrentId, nullptr, 0},
        {"idle", audioMasterIdle, nullptr, 0},
        {"want MIDI", audioMasterWantMidi, nullptr, 1},
        {"need idle", audioMasterNeedIdle, nullptr, 1},
        {"size window without a main window", audioMasterSizeWindow, nullptr, 0},
        {"process level (unhandled)", audioMasterGetCurrentProcessLevel, nullptr, 0},
        {"vendor version", audioMasterGetVendorVersion, nullptr, 1},
        {"canDo sizeWindow", audioMasterCanDo, "sizeWindow", 1},
        {"canDo MaroviaStarted", audioMasterCanDo, "MaroviaStarted", 0},
        {"canDo MaroviaStopped", audioMasterCanDo, "MaroviaStopped", 0},
        {"canDo sendVstEvents", audioMasterCanDo, "sendVstEvents", 0},
        {"begin edit", audioMasterBeginEdit, nullptr, 0},
        {"end edit", audioMasterEndEdit, nullptr, 0},
        {"opcode 99", 99, nullptr, 0},
    };
    for (const Row& row : rows) {
        // A row without text sends a default call instead of one from textCall, so its opcode has
        // to be filled in afterwards.
        TestSynthHostCall call = row.text != nullptr ? textCall(row.opcode, row.text) : TestSynthHostCall{};
        call.opcode = row.opcode;
        const TestSynthHostCall answered = synth.call(call);
        // Many rows expect 0, so the result alone would not show that the call was carried out.
        EXPECT_EQ(answered.done, 1) << row.what;
        EXPECT_EQ(answered.result, row.answer) << row.what;
    }
}

TEST(HostCallback, VendorAndProductStringsKeepTheVstBounds)
{
    // An application name longer than the 64 bytes a product string may take.
    const std::string longName(100, 'n');
    solohost engine(HostIdentity{longName, "", ""});
    SynthInEngine synth(engine, kSynth);

    const TestSynthHostCall vendor = synth.call(textCall(audioMasterGetVendorString, nullptr));
    EXPECT_EQ(vendor.result, 1);
    // Nine letters and the terminator make ten bytes; memcmp covers the terminator too, where a
    // string comparison would stop at it.
    EXPECT_EQ(std::memcmp(vendor.text, "Brantwick\0", 10), 0);
    EXPECT_EQ(vendor.text[10], 'X') << "exactly ten bytes are written";

    const TestSynthHostCall product = synth.call(textCall(audioMasterGetProductString, nullptr));
    EXPECT_EQ(product.result, 1);
    // The 100 letters are cut to 63, and the terminator at index 63 fills the 64 bytes exactly.
    EXPECT_EQ(std::string(product.text, 63), std::string(63, 'n'));
    EXPECT_EQ(product.text[63], '\0');
    EXPECT_EQ(product.text[64], 'X') << "nothing beyond the 64 bytes";
}

TEST(HostCallback, TheProductStringIsTheApplicationName)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    SynthInEngine synth(engine, kSynth);
    synth.request(kTestSynthAskHost, 0.0f, nullptr);
    // Starts out empty, so a field the synth does not fill in fails its comparison below.
    TestSynthReport report{};
    synth.request(kTestSynthAskHost, 0.0f, &report);
    EXPECT_EQ(report.hostVersion, 2400);
    EXPECT_STREQ(report.hostVendor, "Brantwick");
    EXPECT_STREQ(report.hostProduct, "Marovia");
    EXPECT_EQ(report.hostVendorVersion, 1);
    EXPECT_EQ(report.hostNeedIdle, 1);
}

TEST(HostCallback, TimeInformationHasTheDefaults)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    SynthInEngine synth(engine, kSynth, 48000.0);
    TestSynthHostCall call;
    call.opcode = audioMasterGetTime;
    const TestSynthHostCall answered = synth.call(call);
    // The result is an address carried as an integer. ASSERT ends the test on a null one, because
    // the next lines read through it.
    ASSERT_NE(answered.result, 0);
    const auto* info = reinterpret_cast<const VstTimeInfo*>(answered.result);
    EXPECT_EQ(info->sampleRate, 48000.0);
    EXPECT_EQ(info->tempo, 120.0);
    EXPECT_EQ(info->ppqPos, 0.0);
    EXPECT_EQ(info->timeSigNumerator, 4);
    EXPECT_EQ(info->timeSigDenominator, 4);
    EXPECT_EQ(info->smpteFrameRate, 1);
    // The flags are compared as a whole, so one bit more or less fails the test.
    EXPECT_EQ(info->flags, 0x2C01);
}

TEST(HostCallback, EditGesturesMarkTheSlotAndRefuseKeys)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    SynthInEngine synth(engine, kSynth);
    TestSynthHostCall call;
    call.opcode = audioMasterBeginEdit;
    synth.call(call);
    EXPECT_TRUE(engine.getSlot(0)->editing());
    // The key is offered between begin and end, while the slot counts as being edited; the engine
    // must answer that it did not take it.
    EXPECT_FALSE(engine.keyDown(0, HostKeyEvent{32}));
    call.opcode = audioMasterEndEdit;
    synth.call(call);
    EXPECT_FALSE(engine.getSlot(0)->editing());
}

TEST(HostCallback, SizeWindowReachesTheMainWindowForSlotZeroOnly)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    RecordingFrame frame;
    engine.setFrame(&frame);
    SynthInEngine synth(engine, kSynth);
    TestSynthHostCall call;
    call.opcode = audioMasterSizeWindow;
    // The width travels in index and the height in value, and they come out as b and c of the
    // recorded triple behind the slot number.
    call.index = 640;
    call.value = 480;
    EXPECT_EQ(synth.call(call).result, 1);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].a, 0);
    EXPECT_EQ(frame.resizes[0].b, 640);
    EXPECT_EQ(frame.resizes[0].c, 480);
    // An instance that is not in the slot is not answered.
    engine.removePlug(0);
    // The synth can still call after it has left the slot, so the 0 is the engine's answer to an
    // instance it no longer holds. The count below shows that the frame was not asked again.
    EXPECT_EQ(synth.call(call).result, 0);
    EXPECT_EQ(frame.resizes.size(), 1u);
}

TEST(HostCallback, VendorPointersAreCheckedAndEveryCallReachesTheMainWindow)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    RecordingFrame frame;
    engine.setFrame(&frame);
    SynthInEngine synth(engine, kSynth);
    // Sends a vendor call with fixed contents: number 3 and opt 250.4 serve as the page for 'aset'
    // and as width and height for 'mnsz'. The pointer kind decides whether the plug-in passes an
    // address at all.
    auto vendor = [&](const char (&code)[5], HostCallPointer pointer, int32_t index = vstFourCC("brwk")) {
        TestSynthHostCall call;
        call.opcode = audioMasterVendorSpecific;
        call.index = index;
        call.value = vstFourCC(code);
        call.pointer = pointer;
        call.number = 3;
        call.opt = 250.4f;
        return synth.call(call);
    };
    // Null pointers are ignored where a pointer is written or read.
    for (const char* code : {"audi", "mnsz", "svqt"}) {
        // The loop variable is a plain pointer, so the four letters and their terminator are
        // copied into an array of five, the shape the lambda above takes as well.
        char text[5];
        std::memcpy(text, code, 5);
        TestSynthHostCall call;
        call.opcode = audioMasterVendorSpecific;
        call.index = vstFourCC("brwk");
        call.value = vstFourCC(text);
        EXPECT_EQ(synth.call(call).result, 0) << code;
    }
    // Without a pointer there is no width to read, so 'mnsz' must not pass a size on.
    EXPECT_TRUE(frame.minSizes.empty());
    // 'aset' without a page opens page 0; with one, that page.
    vendor("aset", HostCallPointer::None);
    vendor("aset", HostCallPointer::Number);
    // The order counts: the call without a pointer gave 0, the one with a number gave 3.
    EXPECT_EQ(frame.settingsPages, (std::vector<int32_t>{0, 3}));
    // 'audi' writes 0 into the byte, 'svqt' the main window's answer into the int.
    EXPECT_EQ(vendor("audi", HostCallPointer::Byte).byte, 0);
    EXPECT_EQ(vendor("svqt", HostCallPointer::Number).number, 7);
    vendor("mnsz", HostCallPointer::Number);
    ASSERT_EQ(frame.minSizes.size(), 1u);
    EXPECT_EQ(frame.minSizes[0].b, 3);
    // The height comes from opt and loses its fraction, 250.4 becoming 250.
    EXPECT_EQ(frame.minSizes[0].c, 250);
    // Another index changes nothing but still reaches the main window.
    EXPECT_EQ(vendor("metr", HostCallPointer::None, vstFourCC("stCA")).result, 0);
    EXPECT_FALSE(engine.getMetronomeOn());
    // Three calls with null pointers, two 'aset', and one each of 'audi', 'svqt', 'mnsz' and
    // 'metr' make nine. A call added above changes this number.
    EXPECT_EQ(frame.vendorCalls.size(), 9u);
    EXPECT_EQ(frame.vendorCalls.back().a, audioMasterVendorSpecific);
    EXPECT_EQ(frame.vendorCalls.back().b, vstFourCC("stCA"));
}

TEST(HostCallback, OutputNamesComeFromThePlugInElseFromTheirPair)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    SynthInEngine synth(engine, kSynth);
    // The test synth leaves 'opnm' unanswered.
    EXPECT_EQ(engine.getOutputName(0), "Output(L) 1:");
    EXPECT_EQ(engine.getOutputName(1), "Output(R) 1:");
    EXPECT_EQ(engine.getOutputName(2), "Output(L) 2:");
    // Two outputs make a pair: the pair number is the index halved, rounded down, plus one, and
    // odd indexes are the right side. Index 31 gives 15 + 1 = 16 and "R".
    EXPECT_EQ(engine.getOutputName(31), "Output(R) 16:");
    // An answer that fills all 64 bytes is cut to 63 before it is read.
    synth.request(kTestSynthNames, 1.0f);
    // Output 0 had its fallback name a moment ago, so this also shows that a name is not fixed by
    // the first query.
    EXPECT_EQ(engine.getOutputName(0), "Kick L");
    EXPECT_EQ(engine.getOutputName(5), std::string(63, 'N'));
}

TEST(HostCallback, WithoutAnEngineTheCallbackLogsAndAnswersZero)
{
    // Must exist before the call, so that the message falls into the capture. No engine may be
    // alive in this test.
    SongLogCapture log;
    EXPECT_EQ(solohost::HostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_NE(log.errors().find("Host error: no host present"), std::string::npos);
}

TEST(HostCallback, ASecondEngineThrowsOne)
{
    solohost engine(HostIdentity{"Marovia", "", ""});
    // The constructor throws a plain int, so only a handler for int catches it. An object whose
    // constructor throws is never destroyed, so no destructor of the second engine runs.
    try {
        solohost second;
        FAIL() << "a second engine was made";
    } catch (int code) {
        EXPECT_EQ(code, 1);
    }
    // The first one still answers.
    EXPECT_EQ(solohost::HostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
}

}  // namespace
