// Rendering an instance: long calls in slices of 1024 frames, the host's MIDI
// before the first slice, the master bypass, and which host channel each
// instrument output feeds, for a batch of one instance or several.
#include "tests/Common/AAX/AaxTestRig.h"

#include <cmath>
#include <vector>

namespace {

// The timestamp is a frame offset into the host's call. The length says how many of the three data
// bytes count, so a short message can still carry a stray byte behind its end.
AAX_CMidiPacket packet(uint32_t timestamp, uint8_t status, uint8_t data1 = 0, uint8_t data2 = 0, uint32_t length = 3)
{
    AAX_CMidiPacket p;
    p.mTimestamp = timestamp;
    p.mLength = length;
    p.mData[0] = status;
    p.mData[1] = data1;
    p.mData[2] = data2;
    return p;
}

// Frames where a channel is not zero.
std::vector<int32_t> sounding(const float* channel, int32_t frames)
{
    // Comparing with exactly 0.0f works because the instrument writes literal zeros between its
    // impulses. An empty list means silence over the whole range.
    std::vector<int32_t> at;
    for (int32_t i = 0; i < frames; ++i)
        if (channel[i] != 0.0f)
            at.push_back(i);
    return at;
}

}  // namespace

TEST(AaxRender, LongCallsAreRenderedInSlicesOf1024WithTheChannelsMovedOn)
{
    struct Case
    {
        int32_t frames;
        std::vector<int32_t> slices;
    };
    // 2500 frames split into 1024 + 1024 + 452, and 1025 leaves a slice of a single frame. A call
    // of 0 frames still reaches the instrument once, with 0 frames.
    for (const Case& c : {Case{2500, {1024, 1024, 452}}, Case{1024, {1024}}, Case{1025, {1024, 1}},
                          Case{100, {100}}, Case{0, {0}}}) {
        // A new rig per case gives a new instrument, whose constructor clears its report, so
        // callCount starts from 0.
        RichRig rig;
        ASSERT_NE(rig.instance, nullptr);
        TestProductReport& report = rig.report();
        ASSERT_TRUE(rig.host.renderCall({rig.instance}, c.frames));
        ASSERT_EQ(report.callCount, int32_t(c.slices.size())) << c.frames;
        int32_t offset = 0;
        for (size_t s = 0; s < c.slices.size(); ++s) {
            EXPECT_EQ(report.calls[s].frames, c.slices[s]) << c.frames << " slice " << s;
            // Addresses are compared, not samples: the third slice of 2500 frames has to write at
            // output(0) + 2048, straight into the host's buffer.
            EXPECT_EQ(report.calls[s].output0, rig.instance->output(0) + offset) << c.frames << " slice " << s;
            offset += c.slices[s];
        }
    }
}

TEST(AaxRender, TheCallsMidiReachesTheInstrumentBeforeTheFirstSlice)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    fakeaax::FakeInstance& instance = *rig.instance;
    TestProductReport& report = rig.report();
    instance.queuePacket(packet(0, 0x90, 36, 127));
    instance.queuePacket(packet(1500, 0x99, 38, 64));
    instance.queuePacket(packet(1600, 0xF0, 0x7D, 0x01));   // system messages stay with the host
    instance.queuePacket(packet(1700, 0xFA, 0, 0, 1));
    instance.queuePacket(packet(1800, 0xC0, 5, 0x55, 2));   // two bytes: the third is none
    instance.queuePacket(packet(2400, 0x90, 40, 0x80 | 100)); // data bytes are kept below 0x80
    instance.queuePacket(packet(9000, 0x80, 36, 0));        // beyond the call: its last frame
    ASSERT_TRUE(rig.host.renderCall({rig.instance}, 2500));

    struct Expected
    {
        uint8_t status, data1, data2;
        int32_t delta;
    };
    // Five of the seven packets, in the order they were queued. 0x80 | 100 is 228 and arrives as
    // 100, and frame 9000 is pulled back to 2500 - 1 = 2499.
    const std::vector<Expected> expected = {
        {0x90, 36, 127, 0}, {0x99, 38, 64, 1500}, {0xC0, 5, 0, 1800}, {0x90, 40, 100, 2400}, {0x80, 36, 0, 2499}};
    ASSERT_EQ(report.eventCount, int32_t(expected.size()));
    for (size_t e = 0; e < expected.size(); ++e) {
        const TestProductEvent& event = report.events[e];
        // The report stores how many render calls came before each event. A 0 even for the note at
        // frame 2400 shows that the MIDI isn't dealt out slice by slice.
        EXPECT_EQ(event.call, 0) << "event " << e << " came after a slice";
        EXPECT_EQ(event.status, expected[e].status) << e;
        EXPECT_EQ(event.data1, expected[e].data1) << e;
        EXPECT_EQ(event.data2, expected[e].data2) << e;
        // The delta counts from the start of the host's call, not of a slice: 1500 is frame 476 of
        // the second slice, 2400 is frame 352 of the third.
        EXPECT_EQ(event.deltaFrames, expected[e].delta) << e;
    }
    // The instrument keeps what lies beyond a slice for the next one: the
    // notes sound at their frames of the host's call.
    EXPECT_EQ(sounding(instance.output(0), 2500), (std::vector<int32_t>{0, 1500, 2400}));
}

TEST(AaxRender, TheMasterBypassSilencesTheInstrumentAndStopsItsMidiButKeepsTheTransport)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    fakeaax::FakeInstance& instance = *rig.instance;
    TestProductReport& report = rig.report();
    rig.host.transport().state().playing = true;
    ASSERT_EQ(instance.setParameter("MasterBypassID", 1.0), AAX_SUCCESS);
    instance.queuePacket(packet(10, 0x90, 36, 100));
    ASSERT_TRUE(rig.host.renderCall({rig.instance}, 512));
    EXPECT_EQ(report.callCount, 1) << "the instrument still renders";
    EXPECT_EQ(report.eventCount, 0);
    // The instrument fills outputs 3 and up with constants whatever MIDI it gets, so silence there
    // can't come from the withheld note alone.
    for (int32_t c = 0; c < instance.outputChannels(); ++c)
        EXPECT_TRUE(sounding(instance.output(c), 512).empty()) << "channel " << c;
    EXPECT_EQ(report.setBypassCalls, 0) << "the instrument has no bypass of its own";
    EXPECT_TRUE(report.hadTime);
    EXPECT_TRUE(report.lastTime.flags & kVstTransportPlaying);

    // Switched on again: MIDI in and out, and the instrument's sound.
    ASSERT_EQ(instance.setParameter("MasterBypassID", 0.0), AAX_SUCCESS);
    instance.queuePacket(packet(10, 0x90, 36, 100));
    ASSERT_TRUE(rig.host.renderCall({rig.instance}, 512));
    // A count of 1 also shows that the note withheld during the bypass was dropped, not kept for
    // later.
    EXPECT_EQ(report.eventCount, 1);
    EXPECT_EQ(sounding(instance.output(0), 512), std::vector<int32_t>{10});
    EXPECT_EQ(instance.outputNode()->posted().size(), 1u);
}

TEST(AaxRender, EveryHostChannelIsFedByItsOutputOrSilenced)
{
    struct Case
    {
        const char* variant;
        int32_t outputs;
        std::vector<int32_t> feedingOutput;   // per host channel; -1: silent
    };
    // Pins: 1-2 main, 3 mono, 4-5 stereo, 6 not answered, then mono, the last stereo.
    std::vector<int32_t> sixteen = {0, 1, 2, 3, 4};
    // Index 5 is left out, as the instrument doesn't answer for that pin. Beside the main pair
    // this makes sixteen stems: output 2, the pair 3 and 4, and fourteen mono ones from 6 to 19.
    // Outputs 20 to 23 feed no channel.
    for (int32_t output = 6; output <= 19; ++output)
        sixteen.push_back(output);
    const std::vector<Case> cases = {
        {"stereo", 24, sixteen},
        // The last stem is stereo with no second output.
        {"stereo", 7, {0, 1, 2, 3, 4, 6, -1}},
        {"mixdown", 24, {0, 1}},
    };
    for (const Case& c : cases) {
        TestProductKnobs knobs;
        knobs.outputs = c.outputs;
        RichRig rig({}, c.variant, knobs);
        ASSERT_NE(rig.instance, nullptr);
        fakeaax::FakeInstance& instance = *rig.instance;
        ASSERT_EQ(instance.outputChannels(), int32_t(c.feedingOutput.size())) << c.variant << c.outputs;
        EXPECT_EQ(rig.wrapper->hostOutputChannels(), instance.outputChannels());
        ASSERT_TRUE(rig.host.renderCall({rig.instance}, 64));
        // Channels 0 and 1 are skipped: without MIDI they carry zeros, which couldn't be told from
        // silence. The mixdown has no others, so there the channel count is what's tested.
        for (size_t channel = 2; channel < c.feedingOutput.size(); ++channel) {
            const int32_t output = c.feedingOutput[channel];
            // Same formula as in the instrument, so the floats match exactly: output index 6 gives
            // 7 / 100 = 0.07.
            const float expected = output < 0 ? 0.0f : float(output + 1) / 100.0f;
            EXPECT_EQ(instance.output(int32_t(channel))[63], expected)
                << c.variant << " with " << c.outputs << " outputs, host channel " << channel;
        }
    }
}

TEST(AaxRender, InstancesOfOneBatchRenderIndependentlyWithoutAllocating)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    fakeaax::FakeInstance* second = rig.host.createInstance(richEffect());
    ASSERT_NE(second, nullptr);
    auto* secondInstrument =
        static_cast<AaxTestInstrument*>(static_cast<DODUDE*>(second->parameters())->instrument());
    ASSERT_EQ(second->setParameter("pm00", 0.5), AAX_SUCCESS);

    rig.instance->queuePacket(packet(100, 0x90, 36, 127));
    second->queuePacket(packet(300, 0x90, 38, 127));
    second->queuePacket(packet(700, 0x80, 38, 0));
    ASSERT_TRUE(rig.host.renderCall({rig.instance, second}, 1024));
    // Brings no new MIDI, so what the outputs hold afterwards comes from the state each instrument
    // kept from the first call.
    ASSERT_TRUE(rig.host.renderCall({rig.instance, second}, 1024));
    if (testhost::AllocationCounter::available()) {
        EXPECT_EQ(rig.host.lastCallAllocations().allocations, 0);
    }

    EXPECT_EQ(rig.report().eventCount, 1);
    EXPECT_EQ(secondInstrument->report().eventCount, 2);
    // The first call's outputs are gone; the notes' held values tell each apart.
    EXPECT_EQ(rig.instance->output(1)[0], 36.0f / 128.0f);
    // Its note-off at frame 700 released note 38, whereas note 36 of the other instance is still
    // held.
    EXPECT_EQ(second->output(1)[0], 0.0f);
    const auto& posted = second->outputNode()->posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].frame, 300);
    EXPECT_EQ(posted[1].frame, 700);
    EXPECT_EQ(rig.instance->outputNode()->posted().size(), 1u);
}
