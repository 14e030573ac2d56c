// The layer's dispatcher, record entry points and host callbacks, driven in
// process through the effect record as a host would.
#include "tests/platform/vst2/RecordingEffect.h"

#include "platform/vst2/VstStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

namespace {

// Every test starts with its own fake host and a new effect with its record. The members
// initialise in declaration order, and record is read out of effect, so effect has to stay above
// it. Tests either go through record, as a host does, or use effect directly to set up state and
// inspect the results.
struct EffectFixture : ::testing::Test
{
    FakeHost host;
    RecordingEffect* effect = new RecordingEffect(&FakeHost::callback);
    AEffect* record = effect->getAeffect();

    // Closes through the dispatcher instead of deleting, because effClose on the record already
    // destroys the effect. A test that has closed the effect itself must null record first, or
    // this body would call through freed memory. The host member outlives this body, so callbacks
    // made while closing still find it.
    ~EffectFixture() override
    {
        if (record)
            record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    }

    // Goes through the function pointer in the record, so the entry point's own checks are part of
    // what is tested. Calling effect->dispatcher skips that step, and the two differ for effClose:
    // only the route through the record deletes the effect.
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }
    // Swapping with an empty vector also clears the log, so each check sees only the calls made
    // since the previous take. A take that is left out lets old entries leak into the next
    // comparison.
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(effect->calls);
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(EffectFixture, RecordCarriesTheIdentitySetUp)
{
    // The first character lands in the highest byte: 'g' 0x67, 'v' 0x76, 'k' 0x6B and 'e' 0x65
    // give the 0x67766B65 expected below.
    effect->setUniqueID(vstFourCC("gvke"));
    effect->setNumInputs(0);
    effect->setNumOutputs(32);
    effect->isSynth();
    effect->programsAreChunks();
    EXPECT_EQ(record->magic, 0x56737450);
    EXPECT_EQ(record->uniqueID, 0x67766B65);
    EXPECT_EQ(record->numInputs, 0);
    EXPECT_EQ(record->numOutputs, 32);
    EXPECT_EQ(record->numPrograms, 2);
    EXPECT_EQ(record->numParams, 3);
    // Compares the whole word, so a stray flag fails the test too. effFlagsCanReplacing is set
    // without this test asking for it, while the other two come from isSynth and
    // programsAreChunks.
    EXPECT_EQ(record->flags, effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks);
    EXPECT_EQ(record->object, effect);
    EXPECT_EQ(AudioEffect::fromAeffect(record), effect);

    // A negative channel count is stored as 0, so code that loops over the record's channels does
    // not see a negative bound.
    effect->setNumOutputs(-4);
    EXPECT_EQ(record->numOutputs, 0);
    effect->programsAreChunks(false);
    EXPECT_EQ(record->flags & effFlagsProgramChunks, 0);
}

// One dispatcher call with its expected effects: the arguments, the log entries it must leave and
// the value the host gets back.
struct Routing
{
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    bool textBuffer;      // pass a 256-byte text buffer as ptr
    Calls expected;
    intptr_t answer;
};

TEST_F(EffectFixture, EveryOpcodeReachesItsVirtual)
{
    // The editor opcodes need an editor to reach; without one a key press is refused with 0, as
    // the refusal table below checks.
    effect->addEditor();
    // The rows run in order on one effect, so effGetProgram with its answer of 1 follows the row
    // that selects program 1. The log prints integers in decimal, which is why 0x62727771 shows up
    // as 1651668849. For effGetProgramNameIndexed the value comes before the index, so index 1 and
    // value 7 read "7 1".
    const std::vector<Routing> table = {
        {effOpen, 0, 0, 0, false, {"open"}, 0},
        {effSetProgram, 0, 1, 0, false, {"setProgram 1"}, 0},
        {effGetProgram, 0, 0, 0, false, {"getProgram"}, 1},
        {effGetProgramName, 0, 0, 0, true, {"getProgramName"}, 1},
        {effGetParamLabel, 2, 0, 0, true, {"getParameterLabel 2"}, 1},
        {effGetParamDisplay, 1, 0, 0, true, {"getParameterDisplay 1"}, 1},
        {effGetParamName, 0, 0, 0, true, {"getParameterName 0"}, 1},
        {effSetSampleRate, 0, 0, 48000.0f, false, {"setSampleRate 48000"}, 1},
        {effSetBlockSize, 0, 256, 0, false, {"setBlockSize 256"}, 1},
        {effMainsChanged, 0, 1, 0, false, {"resume"}, 0},
        {effMainsChanged, 0, 0, 0, false, {"suspend"}, 0},
        {effEditOpen, 0, 0, 0, true, {"editor.open"}, 1},
        {effEditIdle, 0, 0, 0, false, {"editor.idle"}, 0},
        {effEditClose, 0, 0, 0, false, {"editor.close"}, 0},
        {effCanBeAutomated, 2, 0, 0, false, {"canParameterBeAutomated 2"}, 1},
        {effGetProgramNameIndexed, 1, 7, 0, true, {"getProgramNameIndexed 7 1"}, 1},
        {effGetInputProperties, 0, 0, 0, true, {"getInputProperties 0"}, 1},
        {effGetOutputProperties, 1, 0, 0, true, {"getOutputProperties 1"}, 1},
        {effGetPlugCategory, 0, 0, 0, false, {"getPlugCategory"}, kPlugCategSynth},
        {effSetBypass, 0, 1, 0, false, {"setBypass 1"}, 1},
        {effGetEffectName, 0, 0, 0, true, {"getEffectName"}, 1},
        {effGetVendorString, 0, 0, 0, true, {"getVendorString"}, 1},
        {effGetProductString, 0, 0, 0, true, {"getProductString"}, 1},
        {effGetVendorVersion, 0, 0, 0, false, {"getVendorVersion"}, 2210},
        {effVendorSpecific, 0x62727771, 0x6D696368, 2.5f, false, {"vendorSpecific 1651668849 1835623272 2.5"}, 7},
        {effGetTailSize, 0, 0, 0, false, {"getTailSize"}, 4410},
        {effIdle, 0, 0, 0, false, {"fxIdle"}, 1},
        {effGetParameterProperties, 1, 0, 0, true, {"getParameterProperties 1"}, 1},
        {effGetVstVersion, 0, 0, 0, false, {"getVstVersion"}, 2400},
        {effEditKeyDown, 65, 3, 2.0f, false, {"editor.onKeyDown 65 3 2"}, 1},
        {effEditKeyUp, 66, 0, 0, false, {"editor.onKeyUp 66 0 0"}, 1},
        {effSetEditKnobMode, 0, 2, 0, false, {"editor.setKnobMode 2"}, 1},
        {effGetMidiKeyName, 9, 0, 0, true, {"getMidiKeyName 9"}, 1},
        {effStartProcess, 0, 0, 0, false, {"startProcess"}, 1},
        {effStopProcess, 0, 0, 0, false, {"stopProcess"}, 1},
        {effGetNumMidiInputChannels, 0, 0, 0, false, {"getNumMidiInputChannels"}, 16},
        {effGetNumMidiOutputChannels, 0, 0, 0, false, {"getNumMidiOutputChannels"}, 1},
        {effClose, 0, 0, 0, false, {"close"}, 0},
    };
    for (const Routing& row : table) {
        char buffer[256] = {};
        // Calls the method directly because the last row is effClose. Sent through the record, it
        // would delete the effect and the takeCalls that follows would read a dead object; here it
        // only logs "close" and answers 0.
        intptr_t answer = effect->dispatcher(row.opcode, row.index, row.value, row.textBuffer ? buffer : nullptr, row.opt);
        EXPECT_EQ(takeCalls(), row.expected) << "opcode " << row.opcode;
        EXPECT_EQ(answer, row.answer) << "opcode " << row.opcode;
    }
}

TEST_F(EffectFixture, OpcodesWithArgumentsPassThemOn)
{
    dispatch(effSetProgramName, 0, 0, const_cast<char*>("Rock kit"));
    char ok[] = "0.75";
    EXPECT_EQ(dispatch(effString2Parameter, 1, 0, ok), 1);
    // A null text is passed on for a valid index, unlike the other text opcodes, which refuse
    // null. An index outside the parameters is still stopped before the virtual.
    EXPECT_EQ(dispatch(effString2Parameter, 1, 0, nullptr), 1);   // "can you?"
    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")), -1);
    int input = 0;
    int output = 0;
    // This opcode carries two pointers: the input arrangement travels in value as an integer and
    // the output arrangement in ptr. The ints only supply two non-null addresses, and the log
    // shows "in out" when both arrive.
    dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output);
    EXPECT_EQ(takeCalls(), (Calls{"setProgramName Rock kit", "string2parameter 1 0.75", "string2parameter 1 (null)",
                                  "canDo receiveVstTimeInfo", "setSpeakerArrangement in out"}));

    void* data = nullptr;
    // The host passes the address of its own pointer, which the effect points at its data, and the
    // answer is the size. Index 1 asks for a single preset and index 0 for the whole bank, which
    // the log shows as "preset 1" and "preset 0".
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 5);
    EXPECT_STREQ(static_cast<const char*>(data), "chunk!");
    char state[] = "state";
    EXPECT_EQ(dispatch(effSetChunk, 0, 5, state), 1);
    EXPECT_EQ(takeCalls(), (Calls{"getChunk preset 1", "setChunk 5 data preset 0"}));

    effect->chunkSize = 0;
    // Starts from a non-null pointer so that the null below proves the dispatcher cleared it. With
    // a chunk size of 0 the host must not be left holding an old address.
    data = state;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
}

TEST_F(EffectFixture, EditorRectComesFromTheEditor)
{
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);   // no editor yet
    EXPECT_EQ(record->flags & effFlagsHasEditor, 0);
    effect->addEditor();
    // Adding an editor also raises the flag in the record, which is where a host looks before it
    // asks for a rectangle.
    EXPECT_NE(record->flags & effFlagsHasEditor, 0);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 420);
    EXPECT_EQ(rect->bottom, 310);
}

TEST_F(EffectFixture, CloseDeletesTheEffect)
{
    // The counter is static and also grows when other tests' fixtures close their effects, so only
    // the difference from this starting value means anything.
    const int before = RecordingEffect::destroyed;
    EXPECT_EQ(dispatch(effClose), 1);
    // Keeps the fixture's destructor from closing an effect that is already gone.
    record = nullptr;
    EXPECT_EQ(RecordingEffect::destroyed, before + 1);
}

// An opcode that writes text, and the number of characters it may write before the terminator.
struct TextLimit
{
    int32_t opcode;
    int32_t index;
    size_t limit;
};

TEST_F(EffectFixture, TextsForTheHostAreCutToTheirLimits)
{
    const std::vector<TextLimit> table = {
        {effGetProgramName, 0, kVstMaxProgNameLen},       {effGetProgramNameIndexed, 0, kVstMaxProgNameLen},
        {effGetParamLabel, 0, kVstMaxParamStrLen},        {effGetParamDisplay, 0, kVstMaxParamStrLen},
        {effGetParamName, 0, kVstMaxParamStrLen},         {effGetEffectName, 0, kVstMaxEffectNameLen},
        {effGetVendorString, 0, kVstMaxVendorStrLen},     {effGetProductString, 0, kVstMaxProductStrLen},
    };
    for (const TextLimit& row : table) {
        char buffer[256];
        // Filling with 'x' leaves no zero in the buffer, so any terminator found later was written
        // by the call. The length must equal the limit exactly, which puts the zero at
        // buffer[limit], and the 'x' at limit + 1 shows that nothing was written beyond it. A text
        // shorter than the limit would fail the length check, so the recording effect has to offer
        // long ones.
        std::memset(buffer, 'x', sizeof(buffer));
        dispatch(row.opcode, row.index, 0, buffer);
        EXPECT_EQ(strnlen(buffer, sizeof(buffer)), row.limit) << "opcode " << row.opcode;
        EXPECT_EQ(buffer[row.limit + 1], 'x') << "opcode " << row.opcode << " wrote past its limit";
    }

    char longName[300];
    std::memset(longName, 'N', sizeof(longName));   // not even terminated within 256
    longName[299] = 0;
    dispatch(effSetProgramName, 0, 0, longName);
    // The getters above are still in the log, so only the last entry belongs to this call. The 299
    // letters arrive cut to kVstMaxProgNameLen, which means the virtual gets a shortened copy and
    // not the host's pointer.
    EXPECT_EQ(takeCalls().back(), "setProgramName " + std::string(kVstMaxProgNameLen, 'N'));

    VstPinProperties pin;
    std::memset(&pin, 'x', sizeof(pin));
    ASSERT_EQ(dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    // Here the limit is the field itself: a label fills all but the last byte, which holds the
    // terminator, so a long text cannot run on into the next field.
    EXPECT_EQ(strnlen(pin.label, sizeof(pin.label)), sizeof(pin.label) - 1);
    EXPECT_EQ(strnlen(pin.shortLabel, sizeof(pin.shortLabel)), sizeof(pin.shortLabel) - 1);
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);

    MidiKeyName key{};
    // The key number is input that the host fills in, while the name is output. The check after
    // the call makes sure that writing the name leaves the number alone.
    key.thisKeyNumber = 36;
    ASSERT_EQ(dispatch(effGetMidiKeyName, 0, 0, &key), 1);
    EXPECT_EQ(strnlen(key.keyName, sizeof(key.keyName)), sizeof(key.keyName) - 1);
    EXPECT_EQ(key.thisKeyNumber, 36);
}

// A call that must be answered with 0 and leave no log entry; what names the row when a check
// fails.
struct Refusal
{
    const char* what;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
    bool buffer;
};

TEST_F(EffectFixture, UnsafeHostInputNeverReachesAVirtual)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The bounds are half-open and follow the effect's own counts: with 2 programs, program 2 is
    // refused, and with 3 parameters, index 3 is refused. The huge block has no bits set in its
    // low 32, so it has to be judged at full width before it is narrowed to an int. No editor is
    // added in this test, which the key row depends on.
    const std::vector<Refusal> table = {
        {"program below range", effSetProgram, 0, -1, 0, false},
        {"program above range", effSetProgram, 0, 2, 0, false},
        {"null program name", effSetProgramName, 0, 0, 0, false},
        {"null program name out", effGetProgramName, 0, 0, 0, false},
        {"parameter -1", effGetParamName, -1, 0, 0, true},
        {"parameter past the end", effGetParamDisplay, 3, 0, 0, true},
        {"null parameter text", effGetParamLabel, 0, 0, 0, false},
        {"rate 0", effSetSampleRate, 0, 0, 0.0f, false},
        {"negative rate", effSetSampleRate, 0, 0, -44100.0f, false},
        {"NaN rate", effSetSampleRate, 0, 0, nan, false},
        {"infinite rate", effSetSampleRate, 0, 0, inf, false},
        {"absurd rate", effSetSampleRate, 0, 0, 1e12f, false},
        {"block 0", effSetBlockSize, 0, 0, 0, false},
        {"negative block", effSetBlockSize, 0, -64, 0, false},
        {"huge block", effSetBlockSize, 0, intptr_t(1) << 40, 0, false},
        {"null rect", effEditGetRect, 0, 0, 0, false},
        {"null chunk out", effGetChunk, 0, 0, 0, false},
        {"null events", effProcessEvents, 0, 0, 0, false},
        {"automatable -1", effCanBeAutomated, -1, 0, 0, false},
        {"string to parameter 99", effString2Parameter, 99, 0, 0, true},
        {"null indexed name", effGetProgramNameIndexed, 0, 0, 0, false},
        {"input pin past the end", effGetInputProperties, 1, 0, 0, true},
        {"output pin -1", effGetOutputProperties, -1, 0, 0, true},
        {"null pin", effGetOutputProperties, 0, 0, 0, false},
        {"null canDo", effCanDo, 0, 0, 0, false},
        {"null parameter properties", effGetParameterProperties, 0, 0, 0, false},
        {"parameter properties 3", effGetParameterProperties, 3, 0, 0, true},
        {"null key name", effGetMidiKeyName, 0, 0, 0, false},
        {"key without editor", effEditKeyDown, 65, 0, 0, false},
        {"unknown opcode", 9999, 0, 0, 0, true},
    };
    for (const Refusal& row : table) {
        char buffer[256] = "untouched";
        EXPECT_EQ(dispatch(row.opcode, row.index, row.value, row.buffer ? buffer : nullptr, row.opt), 0) << row.what;
        // An answer of 0 alone proves little, since some accepted opcodes answer 0 as well. The
        // empty log is what shows that the virtual was not called.
        EXPECT_EQ(takeCalls(), Calls{}) << row.what;
    }
    // After all the bad rates and block sizes, the stored values are still the ones the effect
    // started with, so a refused value is not kept either.
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getBlockSize(), 1024);

    // An empty or negative event list is not a list.
    VstEvents empty{};
    empty.numEvents = -3;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &empty), 0);
    EXPECT_EQ(takeCalls(), Calls{});

    // A chunk of impossible size is handed on as no data.
    char state[] = "state";
    dispatch(effSetChunk, 0, -5, state);
    // A size without data is turned into size 0 as well, so in both cases setChunk sees null and 0
    // together. Unlike the refusals above, these calls do reach the virtual.
    dispatch(effSetChunk, 0, 5, nullptr);
    EXPECT_EQ(takeCalls(), (Calls{"setChunk 0 null preset 0", "setChunk 0 null preset 0"}));
}

TEST_F(EffectFixture, ForeignOrMissingRecordsAreIgnored)
{
    EXPECT_EQ(record->dispatcher(nullptr, effOpen, 0, 0, nullptr, 0.0f), 0);
    // The copy keeps the real object pointer, so only the magic can be the reason for the refusal.
    AEffect forged = *record;
    forged.magic = 0;
    EXPECT_EQ(record->dispatcher(&forged, effOpen, 0, 0, nullptr, 0.0f), 0);
    // Restoring the magic isolates the second check: a genuine-looking record without an object
    // must be turned away before the object is used.
    forged.magic = kEffectMagic;
    forged.object = nullptr;
    EXPECT_EQ(record->dispatcher(&forged, effOpen, 0, 0, nullptr, 0.0f), 0);
    record->setParameter(nullptr, 0, 0.5f);
    EXPECT_EQ(record->getParameter(nullptr, 0), 0.0f);
    record->processReplacing(nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(takeCalls(), Calls{});
}

// Values are clamped to 0..1, so 1.5 arrives as 1 and -0.5 as 0. Indices -1 and 3 lie outside the
// three parameters and are dropped. NaN is dropped too, since it has no order and cannot be
// clamped by comparison. Reading index 3 answers 0 without a call, which is why the log holds a
// single getParameter.
TEST_F(EffectFixture, HostParameterCallsAreCheckedAndClamped)
{
    record->setParameter(record, 1, 0.25f);
    record->setParameter(record, 2, 1.5f);
    record->setParameter(record, 0, -0.5f);
    record->setParameter(record, -1, 0.5f);
    record->setParameter(record, 3, 0.5f);
    record->setParameter(record, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(record->getParameter(record, 3), 0.0f);
    EXPECT_EQ(record->getParameter(record, 1), 0.5f);
    EXPECT_EQ(takeCalls(), (Calls{"setParameter 1 0.25", "setParameter 2 1", "setParameter 0 0", "getParameter 1"}));
}

TEST_F(EffectFixture, AudioCallsWithUnusableBuffersAreRefused)
{
    float in[64];
    float left[64];
    float right[64];
    // The arrays match the effect's one input and two outputs. The refusals below take away one
    // pointer, or the frame count, at a time.
    float* inputs[] = {in};
    float* outputs[] = {left, right};
    float* holed[] = {left, nullptr};
    float* noInput[] = {nullptr};

    record->processReplacing(record, inputs, outputs, 64);
    EXPECT_EQ(takeCalls(), Calls{"processReplacing 64"});
    EXPECT_EQ(effect->refusedBlocks(), 0u);

    // Starts from 1 so that a 0 afterwards can only come from the refused call. Checking the last
    // frame shows that the whole block was silenced.
    std::fill(std::begin(left), std::end(left), 1.0f);
    record->processReplacing(record, inputs, holed, 64);
    EXPECT_EQ(left[63], 0.0f) << "the usable channel of a refused block is silenced";
    record->processReplacing(record, inputs, nullptr, 64);
    record->processReplacing(record, nullptr, outputs, 64);
    record->processReplacing(record, noInput, outputs, 64);
    record->processReplacing(record, inputs, outputs, -1);
    // The buffer was zeroed by the calls above and is refilled, because process adds to what the
    // host already has there. Silencing it would wipe out other signals, so a refused accumulating
    // call writes nothing.
    std::fill(std::begin(left), std::end(left), 1.0f);
    record->process(record, inputs, holed, 64);
    EXPECT_EQ(left[0], 1.0f) << "an accumulating call leaves the host's buffers alone";
    EXPECT_EQ(takeCalls(), Calls{});
    // Six refusals: a null output channel, null outputs, null inputs, a null input channel, a
    // negative frame count and the accumulating call. A block of 0 frames, tried next, does not
    // count as one.
    EXPECT_EQ(effect->refusedBlocks(), 6u);

    record->processReplacing(record, inputs, outputs, 0);   // nothing to do, nothing wrong
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(effect->refusedBlocks(), 6u);

    double din[8];
    double dl[8];
    double dr[8];
    double* dinputs[] = {din};
    double* doutputs[] = {dl, dr};
    record->processDoubleReplacing(record, dinputs, doutputs, 8);
    record->process(record, inputs, outputs, 8);
    EXPECT_EQ(takeCalls(), (Calls{"processDoubleReplacing 8", "process 8"}));
}

TEST_F(EffectFixture, EventListsReachThePlugInWithoutHoles)
{
    VstMidiEvent events[5]{};
    for (int i = 0; i < 5; ++i)
        events[i].deltaFrames = i * 10;
    // VstEvents as a host lays it out, but with room for five pointers. The first two members must
    // keep the order and types of the real header, because the dispatcher receives only a void
    // pointer and reads it as VstEvents.
    struct
    {
        int32_t numEvents;
        intptr_t reserved;
        VstEvent* events[5];
    } list{5, 0, {}};
    for (int i = 0; i < 5; ++i)
        list.events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(effect->lastEventDeltas, (std::vector<int32_t>{0, 10, 20, 30, 40}));

    // The count stays at 5 with null entries in the middle and at the end. The effect must receive
    // the remaining events closed up and in order, so deltas 10 and 40 go missing and 0, 20, 30
    // remain.
    list.events[1] = nullptr;
    list.events[4] = nullptr;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(effect->lastEventDeltas, (std::vector<int32_t>{0, 20, 30}));

    // Longer than the layer takes: the first kMaxHostEvents pass.
    const int count = AudioEffectX::kMaxHostEvents + 100;
    std::vector<VstMidiEvent> many(static_cast<size_t>(count));
    // Two pointer-sized units hold the header, the count with its padding and the reserved field,
    // and one more unit follows for each event. Using intptr_t elements also gives the block the
    // alignment the pointers need.
    std::vector<intptr_t> storage(2 + static_cast<size_t>(count));
    auto* big = reinterpret_cast<VstEvents*>(storage.data());
    big->numEvents = count;
    for (int i = 0; i < count; ++i) {
        // Each delta equals its own position, so a last delta of kMaxHostEvents - 1 shows that the
        // list was cut at its end and that its start was kept.
        many[static_cast<size_t>(i)].deltaFrames = i;
        eventPointers(big)[i] = reinterpret_cast<VstEvent*>(&many[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, big), 1);
    EXPECT_EQ(effect->lastEventCount, AudioEffectX::kMaxHostEvents);
    EXPECT_EQ(effect->lastEventDeltas.back(), AudioEffectX::kMaxHostEvents - 1);
}

// A call from the effect to its host and the opcode, index, value and opt that the host must see.
// The call is a std::function because some rows capture local buffers.
struct HostCall
{
    const char* what;
    std::function<void(RecordingEffect&)> call;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

TEST_F(EffectFixture, KitOperationsCallTheHostWithTheirOpcodes)
{
    char text[kVstMaxVendorStrLen + 1];
    VstMidiEvent event{};
    VstEventsArray<1> list;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    list.numEvents = 1;
    // Some lambdas hold text and list by reference, so both must outlive the loop below. Several
    // rows expect 1, which is what the fake host answers unless told otherwise. The resume row
    // names AudioEffectX explicitly to run the layer's own version and not the recording override.
    const std::vector<HostCall> table = {
        {"getTimeInfo", [](RecordingEffect& e) { e.getTimeInfo(kVstTempoValid | kVstPpqPosValid); }, audioMasterGetTime, 0, kVstTempoValid | kVstPpqPosValid, 0},
        {"sendVstEventsToHost", [&](RecordingEffect& e) { EXPECT_TRUE(e.sendVstEventsToHost(list.list())); }, audioMasterProcessEvents, 0, 0, 0},
        {"hostVendorSpecific", [](RecordingEffect& e) { EXPECT_EQ(e.hostVendorSpecific(0x6272776B, 0x74656D70, nullptr, 140.0f), 1); }, audioMasterVendorSpecific, 0x6272776B, 0x74656D70, 140.0f},
        {"canHostDo", [](RecordingEffect& e) { EXPECT_EQ(e.canHostDo("supplyIdle"), 1); }, audioMasterCanDo, 0, 0, 0},
        {"needIdle", [](RecordingEffect& e) { EXPECT_TRUE(e.needIdle()); }, audioMasterNeedIdle, 0, 0, 0},
        {"getHostVendorString", [&](RecordingEffect& e) { EXPECT_TRUE(e.getHostVendorString(text)); }, audioMasterGetVendorString, 0, 0, 0},
        {"getHostProductString", [&](RecordingEffect& e) { EXPECT_TRUE(e.getHostProductString(text)); }, audioMasterGetProductString, 0, 0, 0},
        {"getHostVendorVersion", [](RecordingEffect& e) { EXPECT_EQ(e.getHostVendorVersion(), 1); }, audioMasterGetVendorVersion, 0, 0, 0},
        {"beginEdit", [](RecordingEffect& e) { EXPECT_TRUE(e.beginEdit(7)); }, audioMasterBeginEdit, 7, 0, 0},
        {"setParameterAutomated", [](RecordingEffect& e) { e.setParameterAutomated(2, 0.25f); }, audioMasterAutomate, 2, 0, 0.25f},
        {"endEdit", [](RecordingEffect& e) { EXPECT_TRUE(e.endEdit(7)); }, audioMasterEndEdit, 7, 0, 0},
        {"ioChanged", [](RecordingEffect& e) { EXPECT_TRUE(e.ioChanged()); }, audioMasterIOChanged, 0, 0, 0},
        {"updateDisplay", [](RecordingEffect& e) { EXPECT_TRUE(e.updateDisplay()); }, audioMasterUpdateDisplay, 0, 0, 0},
        {"sizeWindow", [](RecordingEffect& e) { EXPECT_TRUE(e.sizeWindow(640, 480)); }, audioMasterSizeWindow, 640, 480, 0},
        {"getCurrentProcessLevel", [](RecordingEffect& e) { EXPECT_EQ(e.getCurrentProcessLevel(), 1); }, audioMasterGetCurrentProcessLevel, 0, 0, 0},
        {"resume asks for events", [](RecordingEffect& e) { e.AudioEffectX::resume(); }, audioMasterWantMidi, 0, 1, 0},
        {"getMasterVersion", [](RecordingEffect& e) { EXPECT_EQ(e.getMasterVersion(), 1); }, audioMasterVersion, 0, 0, 0},
        {"getCurrentUniqueId", [](RecordingEffect& e) { e.getCurrentUniqueId(); }, audioMasterCurrentId, 0, 0, 0},
        {"masterIdle", [](RecordingEffect& e) { e.masterIdle(); }, audioMasterIdle, 0, 0, 0},
        {"updateSampleRate", [](RecordingEffect& e) { e.updateSampleRate(); }, audioMasterGetSampleRate, 0, 0, 0},
        {"updateBlockSize", [](RecordingEffect& e) { e.updateBlockSize(); }, audioMasterGetBlockSize, 0, 0, 0},
    };
    for (const HostCall& row : table) {
        // Cleared before the row and not after it, so calls from setup or an earlier row do not
        // count, and the last row's call is still there for the check after the loop.
        host.calls.clear();
        row.call(*effect);
        // Has to stop the test on failure, because the next line reads element 0. Exactly one call
        // also means that no operation asks the host twice.
        ASSERT_EQ(host.calls.size(), 1u) << row.what;
        const FakeHost::Call& call = host.calls[0];
        EXPECT_EQ(call.opcode, row.opcode) << row.what;
        EXPECT_EQ(call.index, row.index) << row.what;
        EXPECT_EQ(call.value, row.value) << row.what;
        EXPECT_EQ(call.opt, row.opt) << row.what;
    }
    EXPECT_EQ(host.calls[0].opcode, audioMasterGetBlockSize);
}

TEST_F(EffectFixture, HostAnswersAreBoundedAndNormalised)
{
    host.text = std::string(150, 'V');
    // The 8 spare bytes leave room for the terminator and for the guard character checked below,
    // so an overrun would show up inside the array.
    char vendor[kVstMaxVendorStrLen + 8];
    std::memset(vendor, 'x', sizeof(vendor));
    EXPECT_TRUE(effect->getHostVendorString(vendor));
    EXPECT_EQ(strnlen(vendor, sizeof(vendor)), kVstMaxVendorStrLen);
    EXPECT_EQ(vendor[kVstMaxVendorStrLen + 1], 'x');

    // Host answers are reduced to their sign: 5 becomes 1 and -9 becomes -1. A null question gives
    // 0 even while the host would still answer -9.
    host.answer = 5;
    EXPECT_EQ(effect->canHostDo("sizeWindow"), 1);
    host.answer = -9;
    EXPECT_EQ(effect->canHostDo("sizeWindow"), -1);
    EXPECT_EQ(effect->canHostDo(nullptr), 0);

    host.answer = 96000;
    EXPECT_EQ(effect->updateSampleRate(), 96000.0);
    // Zero and negative answers are not taken as settings: the rate stays at the 96000 accepted
    // just before, and the block size stays at its initial 1024 after -256.
    host.answer = 0;
    EXPECT_EQ(effect->updateSampleRate(), 96000.0) << "a host without an answer keeps the rate";
    host.answer = -256;
    EXPECT_EQ(effect->updateBlockSize(), 1024);

    EXPECT_FALSE(effect->sendVstEventsToHost(nullptr));
}

TEST(EffectWithoutHost, KitOperationsAnswerNothing)
{
    // Lives on the stack and is destroyed at the end of the scope, so it must not be sent effClose
    // through its record, which would delete it.
    RecordingEffect effect(nullptr);
    char text[kVstMaxProductStrLen + 1] = "kept?";
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    EXPECT_EQ(effect.canHostDo("supplyIdle"), 0);
    EXPECT_FALSE(effect.needIdle());
    EXPECT_FALSE(effect.getHostProductString(text));
    // The buffer is emptied even though the call fails, so a caller that ignores the result does
    // not go on to show old text.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(effect.getMasterVersion(), 0);
    effect.setParameterAutomated(0, 0.5f);
    // Without a host there is nobody to notify, yet the parameter is still set on the effect
    // itself.
    EXPECT_EQ(effect.calls, (Calls{"setParameter 0 0.5"}));
}

// One way of damaging a good time record, the validity flag that must be dropped for it, and a
// test that the bad field now holds a usable value.
struct TimeCase
{
    const char* what;
    std::function<void(VstTimeInfo&)> spoil;
    // Zero for fields that have no validity flag here, namely the sample position and the sample
    // rate; these are only replaced, and the flags stay as they were.
    int32_t clearedFlag;
    std::function<bool(const VstTimeInfo&)> neutral;
};

TEST_F(EffectFixture, TimeInfoFromTheHostIsMadeSafe)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VstTimeInfo good{};
    good.samplePos = 96000;
    good.sampleRate = 48000;
    good.ppqPos = 4.0;
    good.tempo = 90.0;
    good.barStartPos = 4.0;
    good.cycleStartPos = 0.0;
    good.cycleEndPos = 8.0;
    good.timeSigNumerator = 3;
    good.timeSigDenominator = 4;
    good.flags = kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid
                 | kVstCyclePosValid | kVstTimeSigValid;

    host.time = good;
    const VstTimeInfo* seen = effect->getTimeInfo(0);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(std::memcmp(seen, &good, sizeof(good)), 0) << "a sound record passes unchanged";

    // A bad field gets a neutral value besides losing its flag, so a plug-in that reads it without
    // looking at the flags still gets a finite number. The time signature is replaced as a pair: 3
    // over 0 comes back as 4 over 4, not as 3 over 4.
    const std::vector<TimeCase> table = {
        {"NaN tempo", [&](VstTimeInfo& t) { t.tempo = nan; }, kVstTempoValid, [](const VstTimeInfo& t) { return t.tempo == 120.0; }},
        {"tempo 0", [](VstTimeInfo& t) { t.tempo = 0.0; }, kVstTempoValid, [](const VstTimeInfo& t) { return t.tempo == 120.0; }},
        {"negative tempo", [](VstTimeInfo& t) { t.tempo = -90.0; }, kVstTempoValid, [](const VstTimeInfo& t) { return t.tempo == 120.0; }},
        {"absurd tempo", [](VstTimeInfo& t) { t.tempo = 1e9; }, kVstTempoValid, [](const VstTimeInfo& t) { return t.tempo == 120.0; }},
        {"infinite position", [&](VstTimeInfo& t) { t.ppqPos = inf; }, kVstPpqPosValid, [](const VstTimeInfo& t) { return t.ppqPos == 0.0; }},
        {"NaN bar start", [&](VstTimeInfo& t) { t.barStartPos = nan; }, kVstBarsValid, [](const VstTimeInfo& t) { return t.barStartPos == 0.0; }},
        {"NaN cycle end", [&](VstTimeInfo& t) { t.cycleEndPos = nan; }, kVstCyclePosValid, [](const VstTimeInfo& t) { return t.cycleEndPos == 0.0; }},
        {"denominator 0", [](VstTimeInfo& t) { t.timeSigDenominator = 0; }, kVstTimeSigValid, [](const VstTimeInfo& t) { return t.timeSigDenominator == 4 && t.timeSigNumerator == 4; }},
        {"negative numerator", [](VstTimeInfo& t) { t.timeSigNumerator = -3; }, kVstTimeSigValid, [](const VstTimeInfo& t) { return t.timeSigNumerator == 4; }},
        {"NaN nanoseconds", [&](VstTimeInfo& t) { t.nanoSeconds = nan; }, kVstNanosValid, [](const VstTimeInfo& t) { return t.nanoSeconds == 0.0; }},
        {"NaN sample position", [&](VstTimeInfo& t) { t.samplePos = nan; }, 0, [](const VstTimeInfo& t) { return t.samplePos == 0.0; }},
        {"sample rate 0", [](VstTimeInfo& t) { t.sampleRate = 0.0; }, 0, [](const VstTimeInfo& t) { return t.sampleRate == 44100.0; }},
    };
    for (const TimeCase& row : table) {
        // Each row starts from the intact record, so exactly one thing is wrong at a time. The
        // flags check then proves that the other fields keep their validity.
        host.time = good;
        row.spoil(host.time);
        seen = effect->getTimeInfo(0);
        ASSERT_NE(seen, nullptr) << row.what;
        EXPECT_EQ(seen->flags, good.flags & ~row.clearedFlag) << row.what;
        EXPECT_TRUE(row.neutral(*seen)) << row.what;
    }

    // When the host has no time to give, the effect must get null and not the record left from the
    // previous call.
    host.giveTime = false;
    EXPECT_EQ(effect->getTimeInfo(0), nullptr);
    host.giveTime = true;
    EXPECT_NE(effect->getTimeInfo(0), nullptr) << "one empty answer does not stop the next";
}

}  // namespace
