// Note records for the editors: a loop turned into notes with a start and an
// end (and a release that takes the sustain pedal into account), the side
// lists of pedal, controller and pressure events, the way back to a loop, and
// a few range operations on note lists.
#pragma once

#include <cstdint>
#include <vector>

class MidiLoop;

class MidiMessageInfo
{
public:
    MidiMessageInfo() = default;
    MidiMessageInfo(int data1, int data2, double start, double end, double release, uint8_t status);
    MidiMessageInfo(const MidiMessageInfo&) = default;
    MidiMessageInfo& operator=(const MidiMessageInfo&) = default;
    virtual ~MidiMessageInfo() = default;

    // The MIDI channel the record keeps in the low nibble of its status.
    int channel() const { return status & 0x0F; }

    int data1 = 0;          // note (controller, first data byte)
    int data2 = 0;          // velocity (value, second data byte)
    double start = 0.0;     // beats
    double end = -1.0;      // beats of the note-off; -1 while unknown
    bool pedalHeld = false; // conversion state: held by the sustain pedal
    bool offSeen = false;   // conversion state: its note-off was read while held
    double release = -1.0;  // beats when it stops sounding, pedal included; -1 while unknown
    uint8_t status = 0x90;  // 0x90 | channel for notes and controllers; the event's status for pressure
    double factor = 1.0;    // carried along for the editors
};

// Records come before others when they start earlier.
bool compareNoteStart(const MidiMessageInfo& a, const MidiMessageInfo& b);

using NoteInfoList = std::vector<MidiMessageInfo>;

class MidiNoteModel
{
public:
    NoteInfoList editorLists[4];        // filled and used by the editors
    NoteInfoList pedalInfos;            // controller 64, in time order
    NoteInfoList controllerInfos;       // every other controller, in time order
    NoteInfoList pressureInfos;         // poly aftertouch and channel pressure
    std::vector<const MidiMessageInfo*> pendingNoteOffs;   // merge state of the way back
    int noteIndex = 0;
    int controllerIndex = 0;
    double nextNoteTime = kNone;
    double nextOffTime = kNone;
    double nextControllerTime = kNone;
    int nextOffIndex = 0;
    NoteInfoList repedalInfos;          // pedal records added around re-pedal times
    double lengthLimit = 0.0;           // beats: end of the last conversion's scan
    int numerator = 4;
    int denominator = 4;

    static constexpr double kNone = 2147483647.0;
};

// The loop as note records (sorted by start) plus the model's side lists.
// holdByPedal: notes held by the sustain pedal release when it lifts;
// keepPedal: pedal events are kept as records; maxLength: -1 for the whole
// loop; keepZeroLength: notes that end where they start give a record.
void midiLoopToNoteInfos(MidiNoteModel& model, NoteInfoList& notes, const MidiLoop& loop, bool holdByPedal,
                         bool keepPedal, float maxLength, bool keepZeroLength);
// The records back into the loop (its events replaced; its length and time
// signature stay). repedalTimes: times at which a held pedal is lifted
// briefly; length -1 derives it.
void noteInfosToMidiLoop(MidiNoteModel& model, NoteInfoList notes, std::vector<double> repedalTimes,
                         MidiLoop& loop, bool sortFirst, double length, bool restorePedal,
                         bool pedalOffAtEnd);
void addControllerInfo(MidiNoteModel& model, int controller, int value, double time);
void addPedalInfo(MidiNoteModel& model, int controller, int value, double time);
// Clears [from, to) of notes: notes sounding across it are cut before it (a
// long tail after it becomes a softer note of its own), notes inside it go.
void removeNoteTimeRange(NoteInfoList& notes, double from, double to);
// Copies the parts of source notes that sound into [from, to) into target.
void copyNoteTails(NoteInfoList& target, const NoteInfoList& source, double from, double to);
// Joins notes cut at `cut` with the notes that continue them after it.
void joinSplitNotes(NoteInfoList& notes, const NoteInfoList& otherNotes, double cut, double until, int interval,
                    bool transposeMatch);
// The model's pedal records in (from, to] replaced by the other model's.
void replacePedalRange(MidiNoteModel& model, const MidiNoteModel& otherModel, double from, double to);
