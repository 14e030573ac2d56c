// Filling a loaded song structure with grooves: every part gets the source
// groove (blocks of the source's own part type) or the first suggestion for
// its part, fills are chosen by intensity between their neighbours with some
// randomness, outros and endings get an ending, and the first block of each
// part a crash accent.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringList.h"

class MidiDrumContainer;
class MidiLoop;
class MRV2SongMidiTrack;

struct StructureFillInput
{
    // The Songwright's source block (required).
    MidiDrumContainer* source = nullptr;
    // The seven suggestion lists (Intro, Verse, Pre Chorus, Chorus, Bridge,
    // Fill, Ending): path parts and display names.
    std::array<std::vector<StringList>, 7> pathParts;
    std::array<std::vector<std::string>, 7> labels;
    // Reads a groove file ('/'-joined path parts, placeholders allowed); null
    // when it cannot be read.
    std::function<std::unique_ptr<MidiLoop>(const std::string& path)> readLoop;
    // The random source of the fill choice: any non-negative numbers. Tests
    // script it; the editor seeds one generator per run.
    std::function<int()> random;
};

// The suggestion list of a block part type (0 Intro … 7 Ending); 7 (no list)
// for Outro.
int suggestionListOfPartType(int partType);

// Fills the track's blocks in four passes. False when a part's groove could
// not be read or the fill list is empty while the track holds a Fill: the
// fill stops there (blocks done keep their grooves).
bool fillSongStructure(MRV2SongMidiTrack& track, const StructureFillInput& input);
