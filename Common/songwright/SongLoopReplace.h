// Replacing the groove of song blocks with a dragged Songwright suggestion
// ("Replace All <plural> on Track", or the selected blocks).
#pragma once

#include <functional>
#include <string>

#include "foundation/StringList.h"

class MidiLoop;
class MRV2SongMidiTrack;

// Gives every block of that part type (or every selected block) a copy of the
// loop, keeping each block's place and length, as one undo step
// "Replace Loop(s)". The audio thread is kept off the track meanwhile: when
// it cannot be seen leaving the track, nothing is replaced and the answer is
// false (with a log line). The caller redraws the blocks afterwards.
bool replaceLoops(MRV2SongMidiTrack& track, int partType, const MidiLoop& loop, const StringList& pathParts,
                  const std::string& name, bool selectedOnly,
                  const std::function<std::string(const std::string&)>& fromPortable);
