// Making a groove block for the drum song track from a groove: the block's
// loops, who it asks about instruments and kit, and where it comes from and
// sits. Code that makes blocks and hands them on (to a track, the clipboard,
// a file) needs no more than this header; code that goes on to read or edit
// the block includes MidiDrumContainer.h.
#pragma once

#include <string>

#include "midi/DrumBlockPtr.h"
#include "foundation/StringList.h"

class MidiDrumContainerListener;
class MidiLoop;
class PieceVendor;

struct DrumBlockSetup
{
    // Not owned; either may be none.
    MidiDrumContainerListener* listener = nullptr;
    PieceVendor* vendor = nullptr;
    std::string name;
    StringList browserPathParts;
    std::string fileName;
    // The part type; -1 keeps the block's own.
    int type = -1;
    // Where the block's loop time 0 sits on the track (beats).
    double offset = 0.0;
};

// The block over the two loops, which it retains as its constructor does
// (the playing loop first, then the groove as loaded and edited).
DrumBlockPtr makeDrumBlock(MidiLoop* playingLoop, MidiLoop* grooveLoop, const DrumBlockSetup& setup);
