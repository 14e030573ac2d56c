// The instruments of a rhythm-engine fixture, as both the song block and the
// engine ask for them: instrument i plays mainNotes[i]; with a layout every
// note of piece i belongs to instrument i (the layout's pieces are the
// instruments). Header only: the tests, the ThreadSanitizer test and the
// benchmarks share it.
#pragma once

#include <string>
#include <vector>

#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNowListener.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"

namespace rhythmtest {

// Maps notes to instrument indexes and back from a small table, and answers both listener
// interfaces with that one mapping. The queries go through instrumentOfNote and
// mainNoteOfInstrument, while the remaining overrides return fixed neutral values. No method
// writes a member after construction, so threads that share an object only read the table.
class TableInstruments : public MidiDrumContainerListener, public MidiNowListener
{
public:
    explicit TableInstruments(std::vector<int> mainNotes) : notes(std::move(mainNotes)) {}
    explicit TableInstruments(const PieceVendor& layout) : byPiece(&layout)
    {
        // Main keys are copied in piece order, so an index from the layout also fits this table.
        // The layout must keep its piece count afterwards.
        for (size_t i = 0; i < layout.pieceCount(); ++i)
            notes.push_back(layout.getPiece(static_cast<int64_t>(i))->mainKey());
    }

    int instrumentOfNote(int note) override
    {
        if (byPiece)
            return byPiece->indexOfPieceByNote(note);
        // Without a layout only exact main notes match, and the first of two equal entries wins:
        // with {36, 38, 42}, note 38 gives 1 and note 40 gives -1.
        for (size_t i = 0; i < notes.size(); ++i)
            if (notes[i] == note)
                return static_cast<int>(i);
        return -1;
    }
    int mainNoteOfInstrument(int instrument) override
    {
        return instrument >= 0 && static_cast<size_t>(instrument) < notes.size() ? notes[static_cast<size_t>(instrument)]
                                                                                   : -1;
    }
    bool stopRequested() override { return false; }
    void markBusy(bool) override {}
    int matchingNoteInInstrument(int, int) override { return -1; }
    std::string noteDisplayName(int, bool, bool) override { return " -"; }
    std::string articulationOfNote(int) override { return {}; }
    int noteOfArticulation(int, const std::string&) override { return -1; }
    std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) override
    {
        std::vector<bool> played(notes.size(), false);
        // The range is half open: a hit at from counts and one at to belongs to the next range.
        // Unknown notes give -1 and must be skipped before the index is cast to size_t.
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.time >= from && e.time < to && instrumentOfNote(e.data1) >= 0)
                played[static_cast<size_t>(instrumentOfNote(e.data1))] = true;
        return played;
    }
    void notesOfInstrument(int instrument, std::vector<int>& out, bool) override
    {
        // Replaces whatever out held. An index out of range yields one entry of -1, not an empty
        // list.
        out = {mainNoteOfInstrument(instrument)};
    }
    int noteOfPad(int instrument, int) override { return mainNoteOfInstrument(instrument); }
    int instrumentCount() override { return static_cast<int>(notes.size()); }
    int percussionLoopCount() override { return 0; }
    int instrumentIndexByName(const std::string&) override { return -1; }
    std::string instrumentName(int) override { return {}; }
    int adjustVelocity(int delta, int velocity, bool) override { return velocity + delta; }
    bool hasMultipleArticulationVelocities(int, int) override { return false; }
    bool pieceSettingUnused(int, double) override { return false; }

private:
    std::vector<int> notes;
    // Not owned: the layout must outlive this object. Null selects the search in notes.
    const PieceVendor* byPiece = nullptr;
};

}  // namespace rhythmtest
