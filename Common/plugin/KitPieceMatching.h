// Matching kit pieces across sound libraries: groups of MIDI notes that are
// the same articulation in different note layouts (rides, crashes, toms),
// and the side of the kit a cymbal or tom stands on, so a drum taken from
// another library can be mirrored to the side of the piece it replaces.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

class InstrumentSetup;

struct EquivalentNoteGroup
{
    std::vector<std::string> words;          // a piece name beginning with one of them belongs here
    std::vector<std::bitset<128>> noteSets;  // each set: one articulation in several layouts
};

// The process-wide list, built once (the first instrument that opens builds
// it; later calls find it built).
const std::vector<EquivalentNoteGroup>& equivalentNoteGroups();
// The first group one of whose words begins the piece name (ASCII case
// ignored); null when none does.
const EquivalentNoteGroup* equivalentNoteGroup(std::string_view pieceName);

// Side 1 or 2 of the kit, 0 when undecided. A ride is side 2; other cymbals
// are numbered by their number text, else by the first digit of their name:
// 1 to 3 side 1, 4 and above side 2, 0 or none undecided.
int cymbalSide(std::string_view pieceName, std::string_view numberText);
// "Floortom…" side 2; "Racktom…" side 1 when its first digit is below 3 (or
// it has none), else 0; other toms compare their first digit with the middle
// of the library's toms (library may be null: a middle of 2.5).
int tomSide(std::string_view pieceName, const InstrumentSetup* library);
