// A groove loop in vector form: time-ordered events in one array, with the
// timing edits, note and controller edits and measures that work on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "midi/MidiLoopBase.h"
#include "midi/MidiMessage.h"

class MidiDrumContainerListener;
class MidiLoopL;
class PieceLookup;

class MidiLoopVector : public MidiLoopBase
{
public:
    // An element position in the array; any position at or after the end
    // (noCursor included) is the end.
    using Cursor = std::size_t;
    static constexpr Cursor noCursor = std::numeric_limits<std::size_t>::max();

    std::vector<MidiMessage> events;
};

class MidiLoop : public MidiLoopCommon<MidiLoopVector>
{
public:
    explicit MidiLoop(int numerator = 4, int denominator = 4, int midiClocksPerClick = 24,
                      int thirtySecondsPerQuarter = 8);
    // The events of a list loop in list order; meta records are dropped, a
    // meta event stays as a bare 0xFF event with its type in data1.
    explicit MidiLoop(const MidiLoopL& list);

    // Events, length, playStart, lengthFinal, numerator and denominator of the
    // other loop; clocks per click and 32nds per quarter stay.
    void copyFrom(const MidiLoop& other);
    // The events from `from` up to `to` (beats; to <= 0: the rounded length)
    // moved to start at 0, in a new loop of length to - from with lengthFinal
    // set. Note-offs at `to` are kept, note-offs at `from` dropped. With a
    // cursor the scan starts there and the cursor is left where it ended.
    std::unique_ptr<MidiLoop> copyRange(double from, double to, Cursor* scanCursor = nullptr) const;
    // Sets lengthFinal when the last instant lies before length or holds
    // only note-offs and controllers; never clears it.
    void updateLengthFinal();
    void sortEvents();
    // Appends copies of the other loop's events, sorts, updates lengthFinal
    // and keeps the larger length.
    void mergeFrom(const MidiLoop& other);
    // Moves the other loop's events behind this loop's rounded length (the
    // other loop is changed) and appends them; no sort.
    void appendLoop(MidiLoop& other);
    // data2 of the last controller `controller` strictly before `time`, or -1.
    int16_t lastControllerValueBefore(double time, int controller) const;
    // A new 4/4 loop of length 0 with the events ordered by time alone; events
    // at one time keep their array order. A loop of fewer than 2 events is
    // returned itself. With deleteInput the input is deleted otherwise.
    static MidiLoop* sortByTime(MidiLoop* loop, bool deleteInput);

    // Timing edits.
    void quantize(double grid, int lowNote, int highNote, int channel, double wrapLength);
    double detectGrid(int lowNote, int highNote, int channel, double snapLimit) const;
    // The same over the note-ons whose note is set in the mask.
    double detectGrid(const std::array<bool, 128>& notes, int channel, double snapLimit) const;
    void stretchWithFeel(double factor, int tempo);
    bool stretch(double factor);
    void scaleTime(double factor);
    void shiftTime(double offset);
    void setLength(double newLength);
    void repeatToLength(double newLength, double period = -1.0);
    bool trimLeadingBars();
    bool recalcLength(bool wholeBars);
    // Delays the note-ons of a note range (and channel; -1 any) that lie on
    // off-beat positions of a grid (notes per whole note: 8 swings eighths,
    // 16 sixteenths) by 4 / (3 grid) x amount beats, their note-offs along;
    // a grid of -1 is estimated from the loop. An amount of 0 changes nothing.
    void applySwing(double grid, double amount, int lowNote, int highNote, int channel);

    // Note and controller edits.
    void transpose(int delta, int lowNote, int highNote);
    void offsetVelocities(int delta, int lowNote, int highNote);
    int insertEvent(double time, int status, int data1, int data2);
    int addNote(double time, int note, int velocity, double duration, int channel);
    void addHitAt(double time, int note, int velocity);
    int removeNote(double noteOnTime, double noteOffTime, int note, int channel);
    Cursor cutNoteRange(double from, double to, int note);
    void removeControllers(double from, double to);
    void removePolyAftertouch(double from, double to);
    void removeChannelPressure(double from, double to, int channel);
    int removeControllerRange(double from, double to, int controller, bool restore);
    void binarizeAftertouch();
    void fixOverlappingNotes();
    void balanceNoteOffs();
    void removeDuplicateEvents();
    // Makes recorded input fit to become a block: repeated and out-of-loop
    // events go, pressure curves become choke switches, orphaned note-offs
    // go and notes still held end 0.001 beat before the loop's end.
    void tidyRecordedEvents();

    // Kit-piece edits of the song blocks. An instrument is an index of the
    // listener's instruments.
    // Removes the instrument's events with from <= time < from + length (to
    // the loop's end when length is 0); nothing for a negative instrument.
    void removePieceEvents(int instrument, double from, double length, MidiDrumContainerListener& listener);
    // Appends the source's events of the instrument with from <= time < to,
    // stopping at the first source event after to, then sorts.
    void copyPieceEvents(const MidiLoop& source, double from, double to, int instrument,
                         MidiDrumContainerListener& listener);
    // Appends the source's events whose vendor piece is `piece` with
    // from <= time < to, then sorts.
    void copyPieceEventsOfPiece(const MidiLoop& source, int piece, const PieceLookup& vendor, double from, double to);
    // Where the instrument's note-ons with from <= time < to (to < 0: the
    // loop's length) fall on the 32nd-note grid from `from`: the slot of a hit
    // is floor((time - from + 1/16) x 8). Both clear the bits first and keep
    // their size. hitPattern marks nothing for an instrument the listener
    // does not have and stops at the first slot beyond the bits;
    // markHitPositions walks the events in their order and stops at the first
    // event at or after the window's end or the first slot beyond the mask.
    void hitPattern(int instrument, double from, double to, MidiDrumContainerListener& listener,
                    std::vector<bool>& bits) const;
    void markHitPositions(int instrument, double from, double to, MidiDrumContainerListener& listener,
                          std::vector<bool>& mask) const;
    // Removes poly aftertouch and channel pressure with from <= time <= to
    // (to not above 0: to the end).
    void removePressureEvents(double from, double to);

    // Measures.
    double computeIntensity() const;
    int averageVelocity(float from, float to) const;
    int topVelocityAverage() const;
    // The integer mean of the k = int(0.3 n + 1) loudest of the n hits; 0
    // without hits.
    int averageTopVelocity() const { return topVelocityAverage(); }
    bool hasNotesInRange(int lowNote, int highNote, int channel) const;
    bool hasControllers() const;
    bool hasAftertouch() const;

private:
    // Inserts after every event at or before `time`; answers the position.
    Cursor insertAfterTime(const MidiMessage& message);
    template <class Predicate>
    void removeKindInRange(double from, double to, Predicate matches);
};

// The nearest of the n grid steps within t's beat: truncate(n t + 0.5) -
// n truncate(t); n when t rounds up to the next beat. Odd steps are off-beats.
int gridStepInBeat(double time, int stepsPerBeat);
