// What a groove's notes say about how it is played: straight or swung, and
// the play styles a drummer would name (shuffle, brushes, cross stick, ghost
// notes). General MIDI has no rimshot note, so no GM groove shows one.
#pragma once

class MidiFile;
class MidiLoop;

namespace groovelib {

struct GrooveFeel
{
    bool swing = false;        // off-beats on the triplet or dotted, not on the half beat
    bool shuffle = false;      // swung eighths through most of the beats
    bool brushes = false;      // the groove asks for the GM "Brush" drum set
    bool crossStick = false;   // side stick (note 37) hits
    bool ghostNotes = false;   // quiet snare hits beside loud ones
};

// General MIDI numbers the judgement reads.
constexpr int kSideStickNote = 37;
constexpr int kSnareNotes[] = {38, 40};
constexpr int kBrushProgram = 40;   // GM level 2 drum set 41, counted from 0

// Ghost notes: at least this many snare hits at or below kGhostVelocity in
// a groove whose loudest snare hit reaches kAccentVelocity.
constexpr int kGhostVelocity = 45;
constexpr int kAccentVelocity = 80;
constexpr int kMinimumGhostNotes = 2;
constexpr int kMinimumSideStickHits = 2;
// Swing: at least this many beats whose off-beat lies on the triplet (2/3
// of the beat, give or take kOffBeatTolerance quarter notes) or is dotted
// (3/4 of the beat with nothing on the half beat or the first sixteenth),
// and more of them than beats played straight; shuffle: swung beats make up
// at least kShuffleShare of the beats the loop plays in.
constexpr int kMinimumSwungBeats = 2;
constexpr double kOffBeatTolerance = 0.03;
constexpr double kShuffleShare = 0.75;

// Judges the loop's note-ons (velocity above 0); swing and shuffle only in
// meters of quarter-note beats (in 6/8 or 12/8 the triplet is the beat's
// own division). Brushes are what the file asks for (asksForBrushSet).
GrooveFeel judgeFeel(const MidiLoop& loop, bool brushSet);

// A program change to the brush set on any channel of the file's tracks
// (a groove loop keeps no program changes, so the raw tracks are read).
bool asksForBrushSet(const MidiFile& file);

}  // namespace groovelib
