// Reads the hit patterns of a loop: for one kit piece and one bar, a '1' at
// every 32nd-note position that holds a hit of the piece.
#pragma once

#include <string>
#include <vector>

class MidiLoop;
class PieceParser;
class SQLMidiConnectionHelper;

class HitPatternMaker
{
public:
    // services (the editor's) tells the coded articulation hits apart; not
    // owned, and may be null: then no hit is one.
    explicit HitPatternMaker(SQLMidiConnectionHelper* services) : services(services) {}

    // The hit pattern of one top-level piece of a mapping (a groove's group;
    // null: all '0', and the caller, which knows the group, logs it) in the
    // bar that starts at start (beats; the bar length follows from the
    // loop's meter, end is not used): one list entry of n characters. Hits
    // are note-ons with a velocity above 0; one less than 0.02 beats before
    // start counts at start. A coded articulation hit is placed by its
    // release: as far after the release as the release lies after the
    // note-on. The loop is not changed.
    std::vector<std::string> makeHitPatterns(const MidiLoop& loop, const PieceParser* piece, float start,
                                             float end) const;

private:
    SQLMidiConnectionHelper* services;
};
