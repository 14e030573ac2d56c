// The VST2 host the instrument sees inside the AAX wrapper: the time request
// answered from the AAX transport, MIDI to the output node, automation and
// gestures as AAX parameter requests, window sizes to the editor's view
// container, and a host that answers nothing else.
#include "platform/aax/AAX_CEffectGUI.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "tests/Common/AAX/AaxTestRig.h"
#include "platform/vst2/VstOpcodes.h"

#include <cstring>
#include <vector>

namespace {

// A record whose every field tells whether it was written.
VstTimeInfo untouchedRecord()
{
    VstTimeInfo record;
    // The value -7 is one that no test in the document expects as a real answer, so a field still
    // holding it was left alone. The flags start at -7 too: a callback that only OR-ed its bits in
    // would leave the high bits set and miss the exact flag comparisons below.
    record.samplePos = record.sampleRate = record.nanoSeconds = record.ppqPos = record.tempo = -7.0;
    record.barStartPos = record.cycleStartPos = record.cycleEndPos = -7.0;
    record.timeSigNumerator = record.timeSigDenominator = record.smpteOffset = record.smpteFrameRate = -7;
    record.samplesToNextClock = record.flags = -7;
    return record;
}

// A rig whose wrapper holds the host's transport (taken by one render call).
struct TransportRig : RichRig
{
    TransportRig()
    {
        // A constructor cannot use the ASSERT macros, so a rig without an instance skips the
        // render call and the tests check the wrapper themselves.
        if (instance)
            host.renderCall({instance}, 16);
    }
    // This is the fake host's live state, not a copy. Changes made through the reference show in
    // the next fillTimeInfo call, with no further render call needed.
    fakeaax::TransportState& state() { return host.transport().state(); }
};

}  // namespace

TEST(AaxHostCallback, BeforeAnyRenderTheTimeRequestAnswersAnAllZeroRecord)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    // The value ~0 sets every request bit, so nothing is zero merely because it was not asked for.
    const auto answer = rig.instrument->askHost(audioMasterGetTime, 0, ~0);
    // The answer is the address of the wrapper's own record, passed as an integer, so it stays
    // tied to the wrapper's lifetime.
    ASSERT_EQ(answer, reinterpret_cast<intptr_t>(&rig.wrapper->timeInfo()));
    const VstTimeInfo zero{};
    EXPECT_EQ(std::memcmp(&rig.wrapper->timeInfo(), &zero, sizeof(zero)), 0);
}

TEST(AaxHostCallback, TheTimeRequestIsAnsweredFromTheAaxTransport)
{
    TransportRig rig;
    ASSERT_NE(rig.wrapper, nullptr);
    fakeaax::TransportState& state = rig.state();
    state.ticksPerQuarter = 960;
    // A beat of as many ticks as a quarter keeps the host's tempo unscaled: 120 beats a minute are
    // 120 quarters.
    state.ticksPerBeat = 960;
    state.tempo = 120.0;
    state.playing = true;
    state.sampleLocation = 88200;
    // With 960 ticks a quarter, tick 1920 is quarter 2.0, the ppqPos expected further down.
    state.tickPosition = 1920;

    // Only the tempo is asked for: the positions stay as they were.
    VstTimeInfo record = untouchedRecord();
    EXPECT_TRUE(rig.wrapper->fillTimeInfo(kVstTempoValid, record));
    EXPECT_EQ(record.tempo, 120.0);
    // The playing flag comes back although only the tempo was requested; it reports the
    // transport's state, not the validity of a field.
    EXPECT_EQ(record.flags, kVstTransportPlaying | kVstTempoValid);
    EXPECT_EQ(record.ppqPos, -7.0);
    EXPECT_EQ(record.samplePos, -7.0);
    EXPECT_EQ(record.barStartPos, -7.0);
    EXPECT_EQ(record.timeSigNumerator, -7);

    // The record starts afresh before each call, so a value left by the previous one cannot
    // satisfy a check.
    record = untouchedRecord();
    rig.wrapper->fillTimeInfo(kVstTempoValid | kVstPpqPosValid, record);
    EXPECT_EQ(record.ppqPos, 2.0);
    // The sample position comes along with the ppq request; the tempo request alone left it
    // untouched.
    EXPECT_EQ(record.samplePos, 88200.0);
    EXPECT_EQ(record.tempo, 120.0);
    EXPECT_EQ(record.flags, kVstTransportPlaying | kVstTempoValid | kVstPpqPosValid);
    EXPECT_EQ(record.sampleRate, -7.0) << "not the callback's to write";

    // 6/8: the beat is an eighth, so the host's 120 are 60 quarters a minute.
    state.numerator = 6;
    state.denominator = 8;
    // The ticks per beat are changed together with the denominator so that both describe an
    // eighth: 120 * 480 / 960 = 60.
    state.ticksPerBeat = 480;
    record = untouchedRecord();
    rig.wrapper->fillTimeInfo(kVstTempoValid | kVstTimeSigValid, record);
    EXPECT_EQ(record.tempo, 60.0);
    EXPECT_EQ(record.timeSigNumerator, 6);
    EXPECT_EQ(record.timeSigDenominator, 8);
}

TEST(AaxHostCallback, TheBarStartIsGivenOnlyWhilePlaying)
{
    // Each case gives a metre and a tick position; barStart is the expected start of the current
    // bar in quarters.
    struct Case
    {
        int32_t numerator, denominator;
        int64_t tick;           // 960 a quarter
        bool playing;
        double barStart;        // -7: not given
    };
    for (const Case& c : {Case{4, 4, 5280, true, 4.0}, Case{6, 8, 3840, true, 3.0}, Case{3, 4, 2879, true, 0.0},
                          Case{4, 4, 5280, false, -7.0}}) {
        // A new rig for each case keeps transport state from leaking into the next one.
        TransportRig rig;
        ASSERT_NE(rig.wrapper, nullptr);
        fakeaax::TransportState& state = rig.state();
        state.ticksPerQuarter = 960;
        state.numerator = c.numerator;
        state.denominator = c.denominator;
        // In 4/4 a bar has 3840 ticks, so tick 5280 (quarter 5.5) lies in the bar that starts at
        // 4.0. In 6/8 it has 6 * 480 = 2880, so tick 3840 lies in the bar from 3.0. In 3/4 it has
        // 2880 as well, and tick 2879 is the last one of the bar from 0.0.
        state.tickPosition = c.tick;
        state.playing = c.playing;
        VstTimeInfo record = untouchedRecord();
        rig.wrapper->fillTimeInfo(kVstPpqPosValid | kVstBarsValid | kVstTimeSigValid, record);
        EXPECT_NEAR(record.barStartPos, c.barStart, 1e-9) << c.numerator << "/" << c.denominator << " " << c.tick;
        // The flag and the field must agree: a stopped transport leaves the field unwritten and
        // the flag clear.
        EXPECT_EQ((record.flags & kVstBarsValid) != 0, c.barStart != -7.0);
        // The ppq position is given in the stopped case as well; only the bar start depends on
        // playing.
        EXPECT_EQ(record.ppqPos, double(c.tick) / 960.0);
    }
}

TEST(AaxHostCallback, LoopsAndFailedTransportQueriesAreAnsweredAsTheirFlagsSay)
{
    TransportRig rig;
    ASSERT_NE(rig.wrapper, nullptr);
    fakeaax::TransportState& state = rig.state();
    state.ticksPerQuarter = 960;
    state.looping = true;
    // In quarters the loop runs from 960 / 960 = 1.0 to 3840 / 960 = 4.0.
    state.loopStart = 960;
    state.loopEnd = 3840;
    VstTimeInfo record = untouchedRecord();
    rig.wrapper->fillTimeInfo(kVstCyclePosValid, record);
    EXPECT_EQ(record.cycleStartPos, 1.0);
    EXPECT_EQ(record.cycleEndPos, 4.0);
    EXPECT_EQ(record.flags, kVstCyclePosValid | kVstTransportCycleActive);

    // Tempo, location and loop refused: zeros without their flags. Ticks per
    // quarter refused: 960000 is assumed.
    state.failing = fakeaax::kQueryTempo | fakeaax::kQuerySampleLocation | fakeaax::kQueryLoop;
    record = untouchedRecord();
    rig.wrapper->fillTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstCyclePosValid, record);
    EXPECT_EQ(record.tempo, 0.0);
    EXPECT_EQ(record.samplePos, 0.0);
    EXPECT_EQ(record.ppqPos, 0.0);
    EXPECT_EQ(record.cycleStartPos, 0.0);
    // The ppq flag is missing too, although the failing mask does not name the tick position: with
    // the sample location refused, neither position is marked valid.
    EXPECT_EQ(record.flags, 0);

    // This replaces the mask, so the queries refused above answer again.
    state.failing = fakeaax::kQueryTicksPerQuarter;
    // At the assumed 960000 ticks a quarter this is 2.0; the 960 still set in the state would give
    // 2000.
    state.tickPosition = 1920000;
    record = untouchedRecord();
    rig.wrapper->fillTimeInfo(kVstPpqPosValid, record);
    EXPECT_EQ(record.ppqPos, 2.0);
}

TEST(AaxHostCallback, TheInstrumentsMidiGoesToTheOutputNodeWithoutItsSysEx)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    fakeaax::FakeInstance& instance = *rig.instance;
    // The instrument echoes each block's MIDI behind a SysEx event.
    for (uint32_t at : {5u, 40u, 41u}) {
        AAX_CMidiPacket note;
        note.mTimestamp = at;
        note.mLength = 3;
        note.mData[0] = 0x90;
        // The second data byte repeats the timestamp, so the posted packets can be checked below
        // for having kept their own time and data together.
        note.mData[1] = uint8_t(at);
        note.mData[2] = 99;
        instance.queuePacket(note);
    }
    ASSERT_TRUE(rig.host.renderCall({rig.instance}, 64));
    const auto& posted = instance.outputNode()->posted();
    // A SysEx event that got through would raise this count above the three queued notes.
    ASSERT_EQ(posted.size(), 3u);
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].packet.mLength, 3u);
        EXPECT_EQ(posted[i].packet.mData[0], 0x90);
        EXPECT_EQ(posted[i].packet.mData[1], posted[i].packet.mTimestamp);
        EXPECT_FALSE(posted[i].packet.mIsImmediate);
    }
    EXPECT_EQ(posted[0].packet.mTimestamp, 5u);

    // The first refused post ends the list.
    instance.outputNode()->clearPosted();
    // With room for one packet, the first post succeeds, the second is refused and the third is
    // not tried. That is why one refusal is counted below and not two.
    instance.outputNode()->setPostLimit(1);
    for (uint32_t at : {1u, 2u, 3u}) {
        AAX_CMidiPacket note;
        note.mTimestamp = at;
        note.mLength = 3;
        note.mData[0] = 0x80;
        instance.queuePacket(note);
    }
    ASSERT_TRUE(rig.host.renderCall({rig.instance}, 64));
    EXPECT_EQ(instance.outputNode()->posted().size(), 1u);
    EXPECT_EQ(instance.outputNode()->refusedPosts(), 1);

    // Outside a render call there is no node to send to.
    instance.outputNode()->clearPosted();
    // The event is a complete, well-formed note-on, so the answer 0 comes from the missing node
    // and not from a malformed list.
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(event);
    event.midiData[0] = char(0x90);
    VstEventsArray<1> list;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    list.numEvents = 1;
    EXPECT_EQ(rig.instrument->askHost(audioMasterProcessEvents, 0, 0, list.list()), 0);
    EXPECT_TRUE(instance.outputNode()->posted().empty());
}

TEST(AaxHostCallback, AutomationAndGesturesBecomeRequestsForTheInstrumentsParameters)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    using Kind = fakeaax::AutomationRequest::Kind;
    AaxTestInstrument& instrument = *rig.instrument;
    // The order touch, value, release is checked below, since the requests must arrive as the
    // instrument made them.
    instrument.askHost(audioMasterBeginEdit, 3);
    instrument.askHost(audioMasterAutomate, 3, 0, nullptr, 0.4f);
    instrument.askHost(audioMasterEndEdit, 3);
    // Indices beyond the instrument's parameters are ignored.
    for (int32_t index : {-1, 10, 11}) {
        instrument.askHost(audioMasterAutomate, index, 0, nullptr, 0.9f);
        instrument.askHost(audioMasterBeginEdit, index);
        instrument.askHost(audioMasterEndEdit, index);
    }
    const auto& requests = rig.instance->automation().requests();
    // The nine calls with indices out of range came before this count, so a single one let through
    // would show here.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, Kind::Touch);
    EXPECT_EQ(requests[1].kind, Kind::SetValue);
    EXPECT_EQ(requests[2].kind, Kind::Release);
    for (const auto& request : requests)
        EXPECT_STREQ(request.identifier, "pm03");
    EXPECT_FLOAT_EQ(float(requests[1].value), 0.4f);

    // The host answers the value request; the instrument hears it back.
    rig.host.applyAutomation();
    // The value request waits in the fake host until applyAutomation; only then do the instrument
    // and the AAX parameter take the new value, and both are checked.
    EXPECT_EQ(rig.report().lastParameterIndex, 3);
    EXPECT_FLOAT_EQ(rig.report().lastParameterValue, 0.4f);
    EXPECT_FLOAT_EQ(float(rig.instance->parameters()->GetParameterByID("pm03")->GetNormalizedValue()), 0.4f);
}

TEST(AaxHostCallback, TheHostIsProToolsByAvidAndAnswersNothingElse)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    AaxTestInstrument& instrument = *rig.instrument;
    EXPECT_EQ(instrument.askHost(audioMasterVersion), 2200);
    char text[80];
    // The filler shows how far the callback writes: "Avid" and its terminator take bytes 0 to 4,
    // so byte 5 must still be 'x'.
    std::memset(text, 'x', sizeof(text));
    instrument.askHost(audioMasterGetVendorString, 0, 0, text);
    EXPECT_STREQ(text, "Avid");
    EXPECT_EQ(text[5], 'x') << "five bytes written";
    instrument.askHost(audioMasterGetProductString, 0, 0, text);
    EXPECT_STREQ(text, "ProTools");
    for (int32_t opcode : std::vector<int32_t>{audioMasterCanDo, audioMasterVendorSpecific, audioMasterGetSampleRate,
                           audioMasterGetBlockSize, audioMasterGetCurrentProcessLevel, audioMasterIdle, 99})
        EXPECT_EQ(instrument.askHost(opcode, 0, 0, const_cast<char*>("sendVstEvents")), 0) << opcode;
    // The count is taken first because only the increase matters; reports made while the instance
    // was set up do not disturb the check.
    const int32_t reports = rig.instance->controller().latencyReports();
    // The answer is 0 as for the opcodes above, yet this call has an effect: it makes the wrapper
    // report the latency again.
    EXPECT_EQ(instrument.askHost(audioMasterIOChanged), 0);
    EXPECT_EQ(rig.instance->controller().latencyReports(), reports + 1);
    EXPECT_EQ(rig.instance->controller().latency(), 64);

    // The temporary instrument of the description was answered nothing at all.
    fakeaax::FakeAaxHost host;
    ASSERT_TRUE(host.loadEntry(&describeEffects));
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    // The product's latest report is read after the second host's describe, so it belongs to the
    // temporary instrument, while rig.report() still tells of the rig's own.
    const TestProductReport& temporary = aaxTestProduct()->latest();
    EXPECT_EQ(temporary.constructorVersion, 0);
    EXPECT_EQ(temporary.constructorTime, 0);
    EXPECT_EQ(temporary.constructorCanDo, 0);
    EXPECT_STREQ(temporary.constructorVendor, "");
    // These were recorded in the instrument's constructor, so the wrapper must be able to answer
    // the callback before construction has finished.
    EXPECT_EQ(rig.report().constructorVersion, 2200);
    EXPECT_STREQ(rig.report().constructorVendor, "Avid");
}

namespace {

// A container that accepts every size and keeps them in order, so a test can tell both whether a
// request arrived and what it held.
class SizeRecorder final : public AAX_IViewContainer
{
public:
    int32_t GetType() override { return 1; }
    void* GetPtr() override { return this; }
    AAX_Result SetViewSize(AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    std::vector<AAX_Point> sizes;
};

}  // namespace

TEST(AaxHostCallback, WindowSizesGoToTheEditorsViewContainerWhileTheEditorIsOpen)
{
    RichRig rig;
    ASSERT_NE(rig.instrument, nullptr);
    // Declared before the GUI object, the container is destroyed after it, so the GUI object's
    // pointer to it stays valid.
    SizeRecorder container;
    // The plain base class stands in for the effect's own GUI object, so the test registers the
    // editor and opens it by hand and can try each step separately.
    AAX_CEffectGUI gui;
    gui.Initialize(rig.wrapper);
    gui.SetViewContainer(&container);

    // Initialize and SetViewContainer alone do not register the GUI object, so this request finds
    // no editor; the one after registerEditor finds an editor that is not open.
    rig.instrument->askHost(audioMasterSizeWindow, 800, 600);
    rig.wrapper->registerEditor(&gui);
    rig.instrument->askHost(audioMasterSizeWindow, 800, 600);
    EXPECT_TRUE(container.sizes.empty()) << "neither without an editor nor while it is closed";

    AEffect* effect = rig.wrapper->effect();
    effect->dispatcher(effect, effEditOpen, 0, 0, &container, 0.0f);
    rig.instrument->askHost(audioMasterSizeWindow, 800, 600);
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(container.sizes[0].horz, 800.0f);
    EXPECT_EQ(container.sizes[0].vert, 600.0f);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    // The GUI object is destroyed before the rig, so it is unregistered here to leave the wrapper
    // no pointer to a dead object.
    rig.wrapper->registerEditor(nullptr);
    rig.instrument->askHost(audioMasterSizeWindow, 400, 300);
    EXPECT_EQ(container.sizes.size(), 1u);
}
