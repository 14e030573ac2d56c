// The stand-in for the editor in the song block tests: a small kit whose
// instruments come from the General MIDI kit-piece layout (kick, snare,
// hi-hat, ride, crash, tom) followed by the three percussion pads, and a
// scripted editor for the drum song track.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "songtrack/ChangerSignal.h"
#include "songtrack/DrumSongTrackEditor.h"
#include "kit/KitPieceProvider.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "kit/PieceVendor.h"

namespace songtest {

// The order of the articulations counts: noteOfPad indexes into it, and notesOfInstrument gives
// the first one when a single note is wanted.
struct Instrument
{
    std::string name;
    std::vector<std::pair<std::string, int>> articulations;   // name, note
};

// Answers the block's questions about the kit by searching one table, so a test can rename or swap
// entries and the next call sees it. A note should belong to one articulation only, because the
// searches stop at the first match.
class TestKitListener : public MidiDrumContainerListener
{
public:
    // The order fixes the instrument indices behind kKick to kShaker. The pads come last, at 6 to
    // 8, and serve percussion slots 0 to 2.
    TestKitListener()
        : instruments{{"Kick", {{"Hit", 36}}},
                      {"Snare", {{"Center", 38}, {"Rimshot", 40}}},
                      {"Hi-Hat", {{"Closed", 42}, {"Open", 46}, {"Pedal", 44}}},
                      {"Ride", {{"Bow", 51}, {"Bell", 53}}},
                      {"Crash", {{"Hit", 49}}},
                      {"Tom", {{"Hit", 45}}},
                      {"One Shot", {{"Hit", 1}}},
                      {"Shaker", {{"Hit", 2}}},
                      {"Tambourine", {{"Hit", 3}}}}
    {
    }

    // Finds the target's instrument and looks there for an articulation of the same name. From 36
    // (Kick "Hit") to target 49 it gives 49; from 42 ("Closed") to target 38 it gives -1, as the
    // snare has no "Closed".
    int matchingNoteInInstrument(int note, int targetNote) override
    {
        const std::string name = articulationOfNote(note);
        const int instrument = instrumentOfNote(targetNote);
        return instrument < 0 ? -1 : noteOfArticulation(instrument, name);
    }
    std::string noteDisplayName(int note, bool, bool) override
    {
        const int i = instrumentOfNote(note);
        // Instrument and articulation joined by a space: 42 gives "Hi-Hat Closed", the label the
        // powerhand tests expect.
        return i < 0 ? std::string(" -") : instruments[static_cast<size_t>(i)].name + " " + articulationOfNote(note);
    }
    std::string articulationOfNote(int note) override
    {
        for (const Instrument& i : instruments)
            for (const auto& [name, n] : i.articulations)
                if (n == note)
                    return name;
        return {};
    }
    int noteOfArticulation(int instrument, const std::string& name) override
    {
        // Takes any index, including the -1 that instrumentOfNote returns for an unknown note.
        if (instrument < 0 || instrument >= instrumentCount())
            return -1;
        for (const auto& [art, n] : instruments[static_cast<size_t>(instrument)].articulations)
            if (art == name)
                return n;
        return -1;
    }
    int instrumentOfNote(int note) override
    {
        for (size_t i = 0; i < instruments.size(); ++i)
            for (const auto& a : instruments[i].articulations)
                if (a.second == note)
                    return static_cast<int>(i);
        return -1;
    }
    std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) override
    {
        std::vector<bool> bits(instruments.size(), false);
        // The window is half open: a hit exactly at `to` belongs to the next one.
        for (const MidiMessage& e : loop.events) {
            const int i = instrumentOfNote(e.data1);
            // The note-on check matters because data1 is looked up for other events too:
            // controller 1 would otherwise count as a hit of One Shot, whose note is 1.
            if (e.isNoteOn() && i >= 0 && e.time >= from && e.time < to)
                bits[static_cast<size_t>(i)] = true;
        }
        return bits;
    }
    void notesOfInstrument(int instrument, std::vector<int>& notes, bool all) override
    {
        if (instrument < 0 || instrument >= instrumentCount())
            return;
        for (const auto& a : instruments[static_cast<size_t>(instrument)].articulations) {
            // Appends without clearing, so a caller can gather several instruments in one vector;
            // an index out of range leaves it as it was.
            notes.push_back(a.second);
            if (!all)
                break;
        }
    }
    int noteOfPad(int instrument, int index) override
    {
        if (instrument < 0 || instrument >= instrumentCount())
            return -1;
        const auto& list = instruments[static_cast<size_t>(instrument)].articulations;
        // A negative or too large index gives -1 rather than reading past the list.
        return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].second : -1;
    }
    int instrumentCount() override { return static_cast<int>(instruments.size()); }
    int instrumentIndexByName(const std::string& name) override
    {
        for (size_t i = 0; i < instruments.size(); ++i)
            if (instruments[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    std::string instrumentName(int index) override
    {
        return index >= 0 && index < instrumentCount() ? instruments[static_cast<size_t>(index)].name : std::string();
    }
    int adjustVelocity(int delta, int velocity, bool) override
    {
        // Velocity 0 stays 0, since a note-on with velocity 0 means note-off. A sounding hit stays
        // within 1 to 127, so lowering it cannot silence it: 10 - 40 gives 1.
        return velocity == 0 ? 0 : std::clamp(velocity + delta, 1, 127);
    }
    // Velocity codes of 21 steps: from 43 on the second articulation sounds.
    bool hasMultipleArticulationVelocities(int note, int velocity) override
    {
        // Only shaker and tambourine answer true: note 2 at velocity 30 does not, at 60 it does.
        // Velocities in the percussion tests fall on both sides of this limit.
        return (note == 2 || note == 3) && velocity >= 43;
    }
    bool pieceSettingUnused(int, double) override { return false; }

    // Positions in the table, not identities: after a test swaps two entries, kKick means whatever
    // stands at index 0. Index 6, One Shot, has no constant.
    static constexpr int kKick = 0, kSnare = 1, kHiHat = 2, kRide = 3, kCrash = 4, kTom = 5, kShaker = 7;
    std::vector<Instrument> instruments;
};

// The General MIDI kit-piece layout of the instrument's resources.
class GmVendor
{
public:
    GmVendor()
    {
        // The list has to be read before a vendor can be fetched from it.
        provider.readVendorList();
        vendor = provider.getVendor(0);
    }
    // A plain pointer obtained from the provider. It is not released here, in contrast to
    // OwnedVendor.
    PieceVendor* get() const { return vendor; }

private:
    KitPieceProvider provider;
    PieceVendor* vendor = nullptr;
};

// A layout made in the test (the vendor is reference counted).
struct OwnedVendor
{
    OwnedVendor() = default;
    // A copy would hold the same pointer, and its destructor would release the vendor a second
    // time.
    OwnedVendor(const OwnedVendor&) = delete;
    OwnedVendor& operator=(const OwnedVendor&) = delete;
    ~OwnedVendor() { vendor->release(); }
    void add(const std::string& name, std::initializer_list<int> notes)
    {
        auto piece = std::make_unique<PieceParser>(name);
        for (int note : notes)
            piece->addNote(note);
        // The piece is moved into the vendor, so it must be complete with its notes before this
        // call.
        vendor->insertPiece(std::move(piece), false);
    }
    PieceVendor* vendor = new PieceVendor();
};

// Keeps what the track asks of its editor, so a test can check positions, stops and relayouts
// afterwards; the answers it gives are fixed, apart from followsHost, which a test may change.
class ScriptedEditor : public DrumSongTrackEditor
{
public:
    void setSongPosition(double position) override { songPositions.push_back(position); }
    void stopPlayback() override { ++stops; }
    bool songFollowsHost() override { return followsHost; }
    void relayoutSongView() override { ++relayouts; }
    bool vetoPlayState(bool) override { return false; }
    std::string portablePath(const std::string& path) override { return path; }
    // Points into this object, so the editor has to outlive whoever uses the signal.
    ChangerSignal* changerSignal() override { return &changer; }

    std::vector<double> songPositions;
    int stops = 0;
    int relayouts = 0;
    bool followsHost = true;
    ChangerSignal changer;
};

// A note-on and its note-off.
inline void addNote(MidiLoop& loop, double time, int note, int velocity, double length = 0.1)
{
    // Both events go to the end of the loop and nothing is sorted. After adding out of time order,
    // call sortEvents unless the disorder is wanted.
    loop.events.push_back(MidiMessage{time, static_cast<uint8_t>(note), 0x90, static_cast<uint8_t>(velocity)});
    loop.events.push_back(MidiMessage{time + length, static_cast<uint8_t>(note), 0x80, 0});
}

// Returns a loop the caller owns, normally handed straight to a block. The length is given rather
// than derived from the hits, so hits may lie before 0.
inline MidiLoop* grooveOf(double length, std::initializer_list<std::pair<double, int>> hits, int velocity = 100)
{
    auto* loop = new MidiLoop(4, 4, 24, 8);
    for (const auto& [time, note] : hits)
        addNote(*loop, time, note, velocity);
    // Needed even for hits given in time order: two hits at 0.0 are stored as on, off at 0.1, on
    // at 0.0.
    loop->sortEvents();
    loop->length = length;
    loop->lengthFinal = 1;
    return loop;
}

// A block over copies of the groove (the groove loop is the block's; the
// playing loop starts as a copy).
inline MidiDrumContainer* blockOf(TestKitListener& kit, PieceVendor* vendor, MidiLoop* groove)
{
    // The playing loop must be a second object, because the block keeps both pointers and edits
    // them separately. A groove may therefore be given to one block only.
    auto* playing = new MidiLoop(groove->numerator, groove->denominator);
    playing->copyFrom(*groove);
    return new MidiDrumContainer(&kit, playing, groove, vendor);
}

// The note events of a loop as (time, status, note, velocity).
struct Ev
{
    double time;
    int status;
    int note;
    int velocity;
    // Member by member, with times compared exactly. Expected times must be values the block
    // produces without rounding error.
    bool operator==(const Ev&) const = default;
};

// Keeps the loop's order and leaves out controllers, pressure and meta events.
inline std::vector<Ev> noteEvents(const MidiLoop& loop)
{
    std::vector<Ev> out;
    for (const MidiMessage& e : loop.events)
        if (e.isNoteEvent())
            out.push_back({e.time, e.status, e.data1, e.data2});
    return out;
}

inline std::vector<Ev> noteOns(const MidiLoop& loop)
{
    std::vector<Ev> out;
    for (const MidiMessage& e : loop.events)
        if (e.isNoteOn())
            out.push_back({e.time, e.status, e.data1, e.data2});
    return out;
}

// A kit, the GM layout and blocks made over them.
struct BlockFixture : ::testing::Test
{
    // Blocks point to the kit and the layout. Both live in the fixture, so they outlast the blocks
    // a test holds in local variables.
    TestKitListener kit;
    GmVendor gm;

    std::unique_ptr<MidiDrumContainer> block(MidiLoop* groove)
    {
        // Takes over the groove, which the test must not delete; its pointer is good only while
        // the block lives.
        return std::unique_ptr<MidiDrumContainer>(blockOf(kit, gm.get(), groove));
    }
};

}  // namespace songtest
