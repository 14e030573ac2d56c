// The instrument's processing road: the MIDI entry (input channel, program
// and bank changes, e-drum choke, events from inside the block), the tempo
// choice, the metronome, pad auditions and the host-parameter refusal.
#include "tests/Common/plugin/FakeHost.h"
#include "tests/Common/plugin/LogCapture.h"

#include "sampler/KeyEventQueue.h"
#include "foundation/Registry.h"
#include "plugin/Zod2Idiz.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Hit
{
    int32_t key, value, frame;
    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& h)
{
    return out << "{" << h.key << ", " << h.value << ", " << h.frame << "}";
}
using Hits = std::vector<Hit>;

// Every event plays the instrument's event latency after its host frame.
Hits later(Hits hits, int32_t frames)
{
    for (Hit& h : hits)
        h.frame += frames;
    return hits;
}

class TestInstrument;

class KeyProbe : public MidiTarget
{
public:
    explicit KeyProbe(TestInstrument& owner) : owner_(owner) {}
    const char* name() const override { return "probe"; }
    Pad* noteOn(int32_t velocity, int32_t) override;
    Pad* noteOff(int32_t velocity) override;

private:
    TestInstrument& owner_;
};

class ChokeMap : public EDrumMap
{
public:
    ChokeMap() { chokeByAftertouch = 1; }
    bool transformEvent(int32_t&, int32_t&, int32_t&) override { return false; }
};

class TestInstrument : public Zod2Idiz
{
public:
    TestInstrument() : Zod2Idiz(&FakeHost::callback) { allocBlockBuffers(blockSize); }

    bool hasPads() override { return true; }
    float boundValue(int32_t index) override { return 0.25f + 0.05f * float(index); }
    void applyBinding(int32_t index, float value) override { applied.push_back({index, int32_t(value * 100), 0}); }
    void playClick(int32_t key) override { clicks.push_back({key, 0, currentFrame()}); }
    Pad* playPad(Pad* pad, int32_t, int32_t velocity, bool) override
    {
        auditions.push_back({1, velocity, 0});
        return pad;
    }
    Pad* releasePad(Pad* pad, int32_t, int32_t, bool) override
    {
        auditions.push_back({0, 0, 0});
        return pad;
    }
    int32_t padPublishedKey(Pad*) override { return 38; }
    int32_t padKey(Pad*) override { return 38; }   // kPad stands for a pad that is not there
    void playerProcessBlock(bool playing, int32_t frames) override
    {
        for (const Hit& e : playerEvents)
            midiEvent(e.key, e.value, 100, e.frame);
        playerEvents.clear();
        Zod2Idiz::playerProcessBlock(playing, frames);
    }
    EDrumMap* eDrumMap(int32_t index) override { return index == 1 ? &chokeMap : nullptr; }

    void start(int32_t blockFrames = 512)
    {
        open();
        setSampleRate(44100.0f);
        setBlockSize(blockFrames);
        resume();
        for (auto& buffer : buffers)
            buffer.assign(size_t(blockFrames), 0.0f);
        for (int k = 0; k < 32; ++k)
            pointers[k] = buffers[size_t(k)].data();
    }
    void block(int32_t frames) { processReplacing(nullptr, pointers, frames); }
    void events(std::initializer_list<std::array<int32_t, 4>> list)
    {
        std::vector<VstMidiEvent> records;
        for (const auto& e : list) {
            VstMidiEvent m{};
            m.type = kVstMidiType;
            m.byteSize = sizeof(VstMidiEvent);
            m.deltaFrames = e[3];
            m.midiData[0] = char(e[0]);
            m.midiData[1] = char(e[1]);
            m.midiData[2] = char(e[2]);
            records.push_back(m);
        }
        VstEventsArray<64> array;
        array.numEvents = int32_t(records.size());
        for (size_t i = 0; i < records.size(); ++i)
            array.events[i] = reinterpret_cast<VstEvent*>(&records[i]);
        processEvents(array.list());
    }
    void probeKeys(std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
            setKeyTarget(key, &probe);
    }

    using MV2BaseClass::eDrumMapIndex;
    using SongTrackPlug::libraryNames;
    using SongTrackPlug::currentLibrary;

    KeyProbe probe{*this};
    ChokeMap chokeMap;
    Hits hits, clicks, auditions, applied, playerEvents;
    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

Pad* KeyProbe::noteOn(int32_t velocity, int32_t)
{
    owner_.hits.push_back({owner_.lastKey, velocity, owner_.currentFrame()});
    return nullptr;
}

Pad* KeyProbe::noteOff(int32_t velocity)
{
    owner_.hits.push_back({owner_.lastKey, velocity, owner_.currentFrame()});
    return nullptr;
}

Pad* const kPad = reinterpret_cast<Pad*>(uintptr_t(0x1000));

}  // namespace

TEST(InstrumentMidi, TheInputChannelFilterDropsHostEventsOfOtherChannelsOnly)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    instrument.probeKeys({60, 61, 62});
    instrument.setMidiOutEnabled(true);
    instrument.midiInChannel = 3;
    instrument.playerEvents = {{0x95, 62, 40}};   // the groove player, inside the block
    instrument.events({{0x95, 60, 100, 10}, {0x93, 61, 100, 20}});
    instrument.block(512);
    EXPECT_EQ(instrument.hits, later({{61, 100, 20}, {62, 100, 40}}, instrument.eventLatency()));
    ASSERT_EQ(host.sent.size(), 1u);   // the player's note also goes out, channel bits removed
    EXPECT_EQ(host.sent[0].status, 0x90);
    EXPECT_EQ(host.sent[0].data1, 62);
    EXPECT_EQ(host.sent[0].deltaFrames, 40);
}

TEST(InstrumentMidi, NothingReachesTheSamplerBeforeProcessingIsOn)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.probeKeys({60});
    instrument.events({{0x90, 60, 100, 0}});
    instrument.open();
    instrument.setBlockSize(512);
    for (auto& buffer : instrument.buffers)
        buffer.assign(512, 1.0f);
    for (int k = 0; k < 32; ++k)
        instrument.pointers[k] = instrument.buffers[size_t(k)].data();
    instrument.block(512);
    EXPECT_TRUE(instrument.hits.empty());
    EXPECT_EQ(instrument.buffers[31][100], 0.0f);
    EXPECT_EQ(instrument.blocksCounted(), 1u);
}

TEST(InstrumentPrograms, BankAndProgramChangesBecomeRequestsAndParametersKeepTheirValues)
{
    FakeHost host;
    registryWrite(1, "MidiProgramChange", "1");
    TestInstrument instrument;
    instrument.start();
    registryWrite(1, "MidiProgramChange", nullptr);
    ASSERT_FALSE(instrument.ignoresProgramChanges());
    instrument.libraryNames.addName("A", std::nullopt);
    instrument.libraryNames.addName("B", std::nullopt);
    instrument.currentLibrary = 0;

    instrument.events({{0xB0, 0, 3, 0}});   // beyond the libraries: dropped
    instrument.block(512);
    EXPECT_EQ(instrument.pendingBankNow(), -1);
    instrument.events({{0xB0, 0, 2, 0}, {0xC0, 5, 0, 1}, {0xC0, 6, 0, 2}});
    instrument.block(512);
    EXPECT_EQ(instrument.pendingBankNow(), 2);
    EXPECT_EQ(instrument.pendingProgramNow(), 5);   // the first program change wins
    EXPECT_TRUE(instrument.isBusy());

    // While the change is pending the host is refused, but reads the real values.
    EXPECT_FLOAT_EQ(instrument.getParameter(3), 0.4f);
    instrument.setParameter(3, 0.9f);
    EXPECT_TRUE(instrument.applied.empty());
    char text[32] = "x";
    instrument.getParameterDisplay(3, text);
    EXPECT_STREQ(text, "");

    // Idle carries them out: a bank that does not select and a program beyond
    // the list change nothing and are consumed.
    instrument.fxIdle();
    EXPECT_EQ(instrument.pendingBankNow(), -1);
    instrument.fxIdle();
    EXPECT_EQ(instrument.pendingProgramNow(), -1);
    EXPECT_FALSE(instrument.isBusy());
    instrument.setParameter(3, 0.9f);
    EXPECT_EQ(instrument.applied, (Hits{{3, 90, 0}}));
}

TEST(InstrumentPrograms, IgnoredProgramChangesGoOnToTheSampler)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    ASSERT_TRUE(instrument.ignoresProgramChanges());
    instrument.libraryNames.addName("A", std::nullopt);
    instrument.libraryNames.addName("B", std::nullopt);
    instrument.events({{0xB0, 0, 2, 0}, {0xC0, 5, 0, 1}});
    instrument.block(512);
    EXPECT_EQ(instrument.pendingBankNow(), -1);
    EXPECT_EQ(instrument.pendingProgramNow(), -1);
    EXPECT_FALSE(instrument.isBusy());
}

TEST(InstrumentMidi, AnEDrumMapWithAftertouchChokeDeliversStrongPressureAndThenZero)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    instrument.probeKeys({256 + 49});
    instrument.block(512);
    instrument.block(512);
    instrument.eDrumMapIndex = 1;
    instrument.events({{0xA0, 49, 100, 10}});
    instrument.block(512);
    EXPECT_EQ(instrument.hits, later({{305, 100, 10}, {305, 0, 10}}, instrument.eventLatency()));
    instrument.hits.clear();
    instrument.events({{0xA0, 49, 64, 10}});   // not above half: once
    instrument.block(512);
    EXPECT_EQ(instrument.hits, later({{305, 64, 10}}, instrument.eventLatency()));
}

TEST(InstrumentLosses, WhatTheAudioThreadDroppedIsReportedOnceAtIdle)
{
    LogCapture log;
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    instrument.probeKeys({60});
    instrument.block(512);
    // A storm of note-ons in one block: the sampler's queue keeps what fits.
    const int capacity = KeyEventQueue::kChunkEntries * KeyEventQueue::kChunks;
    for (int i = 0; i < capacity + 10; ++i)
        instrument.Sampler::processMidiEvent(0x90, 60, 100, i % 512, 1.0f, false);
    instrument.fxIdle();
    instrument.fxIdle();
    EXPECT_EQ(LogCapture::count(log.errorText(), "Audio thread: 10 key events dropped"), 1) << log.errorText();
}

TEST(InstrumentTempo, TheTempoIsChosenAfreshEveryBlock)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    host.time.tempo = 100.0;
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 100.0f);
    // The song sequencer's record keeps the last tempo the host gave: an
    // answer without a tempo, or with a broken one, leaves it in force.
    host.time.flags &= ~kVstTempoValid;   // one answer without a tempo
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 100.0f);
    host.time.flags |= kVstTempoValid;
    host.time.tempo = 90.0;
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 90.0f);
    host.time.tempo = std::nan("");       // a broken answer is never used
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 90.0f);
    host.timeInfo = false;                // no answer at all: the sequencer's own clock at 120
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 120.0f);
    host.timeInfo = true;
    host.time.tempo = 140.0;
    instrument.block(512);
    EXPECT_FLOAT_EQ(instrument.tempoNow(), 140.0f);
}

TEST(InstrumentMetronome, ClicksFallOnTheBeatWithTheBarKeyOnTheFirstBeat)
{
    struct Row
    {
        double ppq;   // where the block's output is heard (the host compensates the latency)
        int32_t numerator, denominator;
        Hits expected;   // the frames the clicks are heard at
        bool late = false;   // heard the instrument's latency late
    };
    // 120 beats per minute at 44.1 kHz: 22050 frames per quarter note. A
    // click is heard on the frame of its beat: it is played the latency early.
    const Row rows[] = {
        {0.9, 4, 4, {{126, 0, 2205}}},
        {3.9, 4, 4, {{127, 0, 2205}}},
        {5.9, 6, 8, {{127, 0, 2205}}},    // 6/8: bars of 3 quarters, beats of an eighth
        {5.4, 6, 8, {{126, 0, 2205}}},
        // On a beat at the start: there was no block to play it early in, so
        // it plays at once, the latency late.
        {2.0, 4, 4, {{126, 0, 0}}, true},
        {4.0, 4, 4, {{127, 0, 0}}, true},
        {1.001, 4, 4, {}},                // the next beat is a quarter away: beyond this block
    };
    for (const Row& row : rows) {
        FakeHost host;
        TestInstrument instrument;
        instrument.start(4096);
        instrument.setClickEnabled(true);
        ASSERT_GT(instrument.getAeffect()->initialDelay, 0);
        host.time.flags |= kVstTransportPlaying;
        host.time.ppqPos = row.ppq;
        host.time.timeSigNumerator = row.numerator;
        host.time.timeSigDenominator = row.denominator;
        instrument.block(4096);
        EXPECT_EQ(instrument.clicks, later(row.expected, row.late ? instrument.getAeffect()->initialDelay : 0)) << "at " << row.ppq;
    }
}

TEST(InstrumentMetronome, AStoppedTransportDoesNotClick)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start(4096);
    instrument.setClickEnabled(true);
    host.time.ppqPos = 2.0;
    instrument.block(4096);
    instrument.block(4096);
    EXPECT_TRUE(instrument.clicks.empty());
    EXPECT_TRUE(instrument.clickSoundsLoaded());
}

TEST(InstrumentAuditions, AHitPlaysItsPadAndSendsItsKeyAndAReleaseFollows)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    instrument.setMidiOutEnabled(true);
    instrument.queuePadAudition(kPad, 100);
    instrument.block(512);
    instrument.queuePadAudition(kPad, 0);
    instrument.block(512);
    instrument.block(512);
    EXPECT_EQ(instrument.auditions, (Hits{{1, 100, 0}, {0, 0, 0}}));
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].status, 144);
    EXPECT_EQ(host.sent[0].data1, 38);
    EXPECT_EQ(host.sent[0].data2, 100);
    EXPECT_EQ(host.sent[1].status, 128);
}

TEST(InstrumentAuditions, PadVelocitiesCarryTheArticulation)
{
    struct Row
    {
        int32_t velocity, index;
        bool on;
        int32_t code, decoded, decodedIndex;
    };
    const Row rows[] = {
        {127, 2, true, 62, 127, 2},
        {0, 2, true, 0, 0, 0},
        {64, 1, true, 32, 67, 1},   // 21 + trunc(64 / 6.35) + 1; step 11 -> trunc(10.5 x 6.35 + 0.5)
        {1, 0, true, 1, 3, 0},
        {90, 3, false, 90, 90, 0},
    };
    for (const Row& row : rows) {
        const int32_t code = Zod2Idiz::encodePadVelocity(row.velocity, row.index, row.on);
        EXPECT_EQ(code, row.code) << row.velocity;
        int32_t index = -1;
        EXPECT_EQ(Zod2Idiz::decodePadVelocity(code, row.on, &index), row.decoded) << row.velocity;
        EXPECT_EQ(index, row.decodedIndex) << row.velocity;
    }
}

TEST(InstrumentIdentity, TheProductAnswersWhatItCanDo)
{
    FakeHost host;
    TestInstrument instrument;
    EXPECT_EQ(instrument.canDo("sendVstMidiEvent"), 1);
    EXPECT_EQ(instrument.canDo("receiveVstTimeInfo"), 1);
    EXPECT_EQ(instrument.canDo("bypass"), -1);
    EXPECT_EQ(instrument.getVendorVersion(), 2210);
    char name[32] = {};
    instrument.getParameterName(9, name);
    EXPECT_STREQ(name, "Ctrl 10");
    EXPECT_TRUE(instrument.clickSample(0) && instrument.clickSample(1));
}

TEST(InstrumentStates, AKitChangedWhileProcessingHoldsTheLoaderUntilGoActiveEndsIt)
{
    FakeHost host;
    TestInstrument instrument;
    instrument.start();
    ASSERT_TRUE(instrument.isActive());
    instrument.GoConstruction();
    instrument.GoConstruction();   // nested: one hold
    EXPECT_TRUE(instrument.constructionInProgress());
    EXPECT_EQ(instrument.loadHold, 1);
    instrument.GoActive();
    EXPECT_FALSE(instrument.constructionInProgress());
    EXPECT_EQ(instrument.loadHold, 0);
    EXPECT_TRUE(instrument.isActive());
    // Switching off ends a construction too.
    instrument.GoConstruction();
    EXPECT_TRUE(instrument.GoUnActive());
    EXPECT_FALSE(instrument.constructionInProgress());
    EXPECT_FALSE(instrument.isActive());
}

TEST(InstrumentIdentity, TheStandaloneProgramHearsTheMasterVolume)
{
    for (const char* product : {"Marovia", "Marovia2"}) {
        FakeHost host;
        host.product = product;
        TestInstrument instrument;
        instrument.start();
        instrument.setMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(instrument.songTrackGain(), 0.5f);
        EXPECT_EQ(host.calls(audioMasterVendorSpecific), std::string(product) == "Marovia" ? 1 : 0) << product;
    }
}
