// A groove loop in list form: events in a singly linked list whose nodes can
// carry meta records. MIDI file tracks are decoded into and encoded from it,
// and merges relink nodes instead of copying events.
#pragma once

#include "midi/MidiLoopBase.h"
#include "midi/MidiMessage.h"
#include "foundation/Mslist.h"

class MidiLoop;

class MidiLoopList : public Mslist<MidiMessageL>, public MidiLoopBase
{
public:
    using Node = Mslist<MidiMessageL>::Node;
    // A node of the list; none is the end.
    using Cursor = Node*;
    static constexpr Node* noCursor = nullptr;

    MidiLoopList() = default;
    ~MidiLoopList() override = default;   // nodes free their meta records

    // Frees every node and its meta record.
    void clear() { Mslist<MidiMessageL>::clear(); }

protected:
    // Takes the whole chain out of the list, or hands a chain to an empty list.
    Node* takeChain() { return release(); }
    void adoptChain(Node* chain);
};

class MidiLoopL : public MidiLoopCommon<MidiLoopList>
{
public:
    explicit MidiLoopL(int numerator = 4, int denominator = 4, int midiClocksPerClick = 24,
                       int thirtySecondsPerQuarter = 8);
    // The time signature, length, lengthFinal and every event of the loop, in
    // order, without meta records.
    explicit MidiLoopL(const MidiLoop& loop);

    // Moves every node of the other list into this one in time order; at equal
    // times the other list's node comes first. The other list is left empty.
    void mergeFrom(MidiLoopL& other);
    void mergeFrom(const MidiLoop& other);
    // Ends each note `slice` beats before the next grid beat after its start.
    void presliceNotes(double slice);
    // Lengthens notes to at least `noteLength` beats (never past the loop's
    // length); a note without a note-off gets one.
    void setNoteLength(double noteLength);
    // The lengthFinal rule of the vector form, on the list.
    void updateLengthFinal();
};
