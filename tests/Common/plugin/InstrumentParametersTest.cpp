// The parameter model inside the instrument: MIDI learn and e-drum mappings on
// the MIDI entry, the host parameters, and the knobs, all driving the same
// parameter objects.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/ParamTestSupport.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using paramtest::TestParameter;

// Drives a whole instrument through its plugin entry points and checks that MIDI controllers, host
// parameters and knobs reach the same parameter objects. The Instrument subclass registers a
// volume parameter under id 20 and a knob parameter under id 29, and records the frame at which
// the volume is set. MIDI events are queued with events() and take effect in the following
// block(), so a test calls them in that order after start(). Notes that reach a probed key are
// collected as hits, which shows the key and value left after mapping.
struct ProbeHit
{
    // A note-on stores its velocity as the value; a note-off stores -1 - velocity, so a release at
    // velocity 0 is -1 and can't be mistaken for a note-on.
    int32_t key, value;
    bool operator==(const ProbeHit&) const = default;
};
using ProbeHits = std::vector<ProbeHit>;

class Instrument;

class ParameterKeyProbe : public MidiTarget
{
public:
    explicit ParameterKeyProbe(Instrument& owner) : owner_(owner) {}
    const char* name() const override { return "probe"; }
    // Defined after Instrument, which is still an incomplete type here.
    Pad* noteOn(int32_t velocity, int32_t) override;
    Pad* noteOff(int32_t velocity) override;

private:
    Instrument& owner_;
};

// The editor's knob parameter: ix1 selects a knob, the value is its position.
class InstrumentKnobParameter : public MLParameterBase
{
public:
    // Holds a reference, so the knobs must outlive this parameter.
    explicit InstrumentKnobParameter(PresetParamUser& knobs) : MLParameterBase("Knob", nullptr), knobs_(knobs) {}
    void setValue(float value, const ParamIndex& index, int32_t flags) override
    {
        knobs_.setKnob(index.ix1, value, flags);
    }
    float getValue(const ParamIndex& index) const override { return knobs_.knobValue(index.ix1); }

private:
    PresetParamUser& knobs_;
};

class Instrument : public Zod2Idiz
{
public:
    Instrument() : Zod2Idiz(&FakeHost::callback)
    {
        allocBlockBuffers(512);
        auto volume = std::make_unique<TestParameter>("Volume", std::make_shared<dBPFunc>(-60.0f, 12.0f, true));
        // Keeps the frame within the block at which a set arrives, so a test can check its timing
        // as well as its value.
        volume->onSet = [this](float, const ParamIndex&) { setFrames.push_back(currentFrame()); };
        volumeParam = volume.get();
        registry().add(20, std::move(volume));
        registry().add(29, std::make_unique<InstrumentKnobParameter>(presetKnobs()));
    }

    bool hasPads() override { return true; }

    void start()
    {
        open();
        setSampleRate(44100.0f);
        setBlockSize(512);
        resume();
        // The pointers are taken after assign, which may reallocate a buffer; resizing one later
        // would leave its pointer dangling.
        for (auto& buffer : buffers)
            buffer.assign(512, 0.0f);
        for (int k = 0; k < 32; ++k)
            pointers[k] = buffers[size_t(k)].data();
    }
    void block() { processReplacing(nullptr, pointers, 512); }
    // Each entry is status, first data byte, second data byte and frame offset in the block:
    // {0xB0, 7, 127, 100} is controller 7 at 127 on frame 100. A list may hold at most the 64
    // events that the array has room for.
    void events(std::initializer_list<std::array<int32_t, 4>> list)
    {
        std::vector<VstMidiEvent> records;
        for (const auto& e : list) {
            VstMidiEvent m{};
            m.type = kVstMidiType;
            m.byteSize = sizeof(VstMidiEvent);
            m.deltaFrames = e[3];
            for (int i = 0; i < 3; ++i)
                m.midiData[i] = char(e[size_t(i)]);
            records.push_back(m);
        }
        // The event pointers are taken only once records is complete, because push_back can move
        // its elements. They are valid until this method returns.
        VstEventsArray<64> array;
        array.numEvents = int32_t(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            array.events[i] = reinterpret_cast<VstEvent*>(&records[i]);
        processEvents(array.list());
    }
    // Keys may lie above the MIDI range: 128 + 4 is where the mapped pedal arrives.
    void probeKeys(std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
            setKeyTarget(key, &probe);
    }
    ActionBinding binding(int32_t id, int ix1, int32_t reversed = 0)
    {
        // The parameter pointer stays null here, so the target is named by id alone: 20 for the
        // volume, 29 for the knob.
        return ActionBinding(std::make_unique<ParamAction>(ParamIndex{ix1, 0, 0, 0}), nullptr, id, reversed);
    }

    using ParameterPlug::noGestures;

    TestParameter* volumeParam = nullptr;
    std::vector<int32_t> setFrames;
    // Only stores the reference, so passing *this while the instrument is still under construction
    // is fine.
    ParameterKeyProbe probe{*this};
    ProbeHits hits;
    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

Pad* ParameterKeyProbe::noteOn(int32_t velocity, int32_t)
{
    // The call carries no key, so it is read from the instrument's lastKey.
    owner_.hits.push_back({owner_.lastKey, velocity});
    return nullptr;
}

Pad* ParameterKeyProbe::noteOff(int32_t velocity)
{
    owner_.hits.push_back({owner_.lastKey, -1 - velocity});
    return nullptr;
}

TEST(InstrumentParameters, ALearnedControllerDrivesItsParameterAtTheEventsFrame)
{
    FakeHost host;
    Instrument instrument;
    instrument.start();
    instrument.block();
    instrument.armLearn(instrument.binding(20, 3));
    // Three values of the same controller complete the learning. They come on channel 6 (0xB5),
    // while the event sent afterwards is on channel 1 (0xB0) and still drives the parameter.
    instrument.events({{0xB5, 7, 64, 0}, {0xB5, 7, 70, 1}, {0xB5, 7, 90, 2}});
    instrument.block();
    ASSERT_FALSE(instrument.learning());
    ASSERT_NE(instrument.target(7), nullptr);
    EXPECT_TRUE(instrument.setFrames.empty());   // learning took the three values

    instrument.events({{0xB0, 7, 127, 100}});
    instrument.block();
    EXPECT_FLOAT_EQ(instrument.volumeParam->normalizedAt(3), 1.0f);
    // Timed to the sample, behind the event latency like every event.
    EXPECT_EQ(instrument.setFrames, std::vector<int32_t>{100 + instrument.eventLatency()});
}

TEST(InstrumentParameters, HostParametersReadWriteAndHearOfChangesMadeElsewhere)
{
    FakeHost host;
    Instrument instrument;
    instrument.start();
    EXPECT_EQ(instrument.getParameter(2), 0.0f);
    instrument.hostBindings.bind(2, instrument.binding(20, 1));
    instrument.setParameter(2, 60.0f / 72.0f);
    EXPECT_NEAR(instrument.volumeParam->getValue(ParamIndex{1, 0, 0, 0}), 1.0f, 1e-5f);
    EXPECT_NEAR(instrument.getParameter(2), 60.0f / 72.0f, 1e-6f);
    char text[32];
    instrument.getParameterDisplay(2, text);
    EXPECT_STREQ(text, "0.0 dB");
    EXPECT_EQ(host.calls(audioMasterAutomate), 0);   // the host's own change is not echoed

    // From here the parameter reports its changes to the instrument, which passes those of bound
    // instances on to the host.
    instrument.volumeParam->setListener(&instrument);
    instrument.volumeParam->apply(0.0f, ParamIndex{1, 0, 0, 0}, 0);
    EXPECT_EQ(host.calls(audioMasterBeginEdit), 1);
    EXPECT_EQ(host.calls(audioMasterAutomate), 1);
    EXPECT_EQ(host.calls(audioMasterEndEdit), 1);
    EXPECT_EQ(instrument.getParameter(2), 0.0f);
    instrument.setParameter(2, 0.5f);   // the host's own change is still not echoed
    EXPECT_EQ(host.calls(audioMasterAutomate), 1);
    instrument.volumeParam->apply(1.0f, ParamIndex{2, 0, 0, 0}, 0);   // another instance
    EXPECT_EQ(host.calls(audioMasterAutomate), 1);
    // With this set, a change is still automated but without the begin and end calls around it, so
    // the begin count stays at 1.
    instrument.noGestures = 1;
    instrument.volumeParam->apply(1.0f, ParamIndex{1, 0, 0, 0}, 0);
    EXPECT_EQ(host.calls(audioMasterAutomate), 2);
    EXPECT_EQ(host.calls(audioMasterBeginEdit), 1);
}

TEST(InstrumentParameters, AControllerMovesAKnobAndTheKnobMovesItsTargets)
{
    FakeHost host;
    Instrument instrument;
    instrument.start();
    auto& target = instrument.presetKnobs().knob(0).targets.emplace_back();
    target.parameterId = 20;
    target.action = std::make_unique<ParamAction>(ParamIndex{5, 0, 0, 0});
    target.curve = 0.5f;
    // Controller 21 moves knob 0 through parameter 29, and the knob then moves instance 5 of the
    // volume. Value 64 puts the knob at 64/127, about 0.504, and the curve of 0.5 turns that into
    // about 0.379 at the volume.
    instrument.setSlot(21, instrument.binding(29, 0));
    instrument.events({{0xB0, 21, 64, 0}});
    instrument.block();
    const float position = 64.0f / 127.0f;
    EXPECT_NEAR(instrument.volumeParam->normalizedAt(5), 0.5f * position * position + 0.5f * position, 1e-4f);
    EXPECT_NEAR(instrument.presetKnobs().knobValue(0), position, 2e-4f);
}

TEST(InstrumentParameters, EDrumMappingsAreLoadedAndMapIncomingNotes)
{
    FakeHost host;
    Instrument instrument;
    instrument.start();
    ASSERT_EQ(instrument.eDrumTables.mappings.count(), 13u);
    EXPECT_EQ(instrument.eDrumMapIndex.load(), 0);
    EXPECT_EQ(instrument.extraMapIndex.load(), -1);
    // Key 12 catches the note when no mapping is selected; 8, 7 and 132 are where the mapping
    // sends note 12, note 100 and controller 1.
    instrument.probeKeys({7, 8, 12, 128 + 4});
    instrument.block();

    instrument.events({{0x90, 12, 100, 0}});
    instrument.block();
    EXPECT_EQ(instrument.hits, (ProbeHits{{12, 100}}));   // no mapping selected
    instrument.hits.clear();

    // Selection 0 means no mapping, so table positions are shifted by one; the pedal curve below
    // is selected by its plain position.
    instrument.selectMapping(instrument.eDrumTables.mappings.findIndex("Generic (CC Hi-Hat)") + 1);
    instrument.selectPedalCurve(instrument.eDrumTables.pedalCurves.findIndex("Curve 4 (Open More)"));
    EXPECT_EQ(instrument.selectedMapping()->id, "generic_id");
    instrument.events({{0x90, 12, 100, 0}, {0x90, 100, 90, 1}, {0xB0, 1, 80, 2}, {0xB0, 1, 20, 3}});
    instrument.block();
    // Controller 1 arrives as the pedal, bent by the curve: 80 to 37, 20 to 0 (a release).
    EXPECT_EQ(instrument.hits, (ProbeHits{{8, 100}, {7, 90}, {132, 37}, {132, -1}}));
}

}  // namespace
