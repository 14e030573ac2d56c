// What a groove block on the drum song track asks about the current kit: its
// instruments (the kit's pieces followed by the percussion pads), their notes
// and articulations, and their display names. The editor answers.
#pragma once

#include <string>
#include <vector>

class MidiLoop;

class MidiDrumContainerListener
{
public:
    virtual ~MidiDrumContainerListener() = default;

    // The note of the articulation named like note's articulation, in the
    // instrument that plays targetNote; -1 when none.
    virtual int matchingNoteInInstrument(int note, int targetNote) = 0;
    // Display text of the piece that plays the note; " -" when none does.
    virtual std::string noteDisplayName(int note, bool useKeyLookup, bool withInstrumentName) = 0;
    // The articulation that plays the note; empty when none.
    virtual std::string articulationOfNote(int note) = 0;
    // The note of the instrument's articulation of that name; -1 when none.
    virtual int noteOfArticulation(int instrument, const std::string& name) = 0;
    // Instrument index of the note; -1 when no instrument plays it.
    virtual int instrumentOfNote(int note) = 0;
    // One flag per instrument: a note-on above velocity 0 in [from, to) (beats).
    virtual std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) = 0;
    // Appends the notes of every articulation (all) or of the first one.
    virtual void notesOfInstrument(int instrument, std::vector<int>& notes, bool all) = 0;
    // The note of the index-th articulation; -1 when out of range.
    virtual int noteOfPad(int instrument, int index) = 0;
    // Instruments, the percussion pads included.
    virtual int instrumentCount() = 0;
    virtual int percussionLoopCount() { return 3; }
    virtual int instrumentIndexByName(const std::string& name) = 0;
    // Empty when out of range.
    virtual std::string instrumentName(int index) = 0;
    virtual int unusedQuery() { return -1; }
    // velocity + delta kept to 1..127 (0 stays 0); stepped velocities are
    // codes of 21 steps per articulation group.
    virtual int adjustVelocity(int delta, int velocity, bool stepped) = 0;
    virtual bool isBlockEditing() { return false; }
    virtual std::vector<int> percussionLoopNotes() { return {2, 3}; }
    virtual int firstPercussionNote() { return 1; }
    // Notes 2 and 3 whose velocity code selects an articulation above 1.
    virtual bool hasMultipleArticulationVelocities(int note, int velocity) = 0;
    // The song view holds an amount other than 0.5 for the instrument of the
    // block at that track position, and no More/Less hit of it.
    virtual bool pieceSettingUnused(int instrument, double blockStart) = 0;
};
