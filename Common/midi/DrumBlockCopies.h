// Copies of a groove block that code changes apart from the track (a changer
// thread's private blocks), the text that tells whether the block was edited
// meanwhile, and the way a finished copy goes back into its block.
//
// Threads: the GUI thread; a copy may then be changed on another thread while
// nothing else touches it.
#pragma once

#include <string>

#include "midi/DrumBlockPtr.h"

class MidiDrumContainer;
class SongTrack;

// A copy of the block with its groove, settings and edits, its name, part
// type and selection, and the amounts an amount change steps from. No
// rectangle shows it: its rebuilds notify none.
DrumBlockPtr workCopyOf(MidiDrumContainer& block);
// The block takes the copy's loops, settings and edits and rebuilds.
void takeFromCopy(MidiDrumContainer& block, MidiDrumContainer& copy);
// The block's chunk text with every part: equal texts, equal blocks.
std::string blockText(MidiDrumContainer& block);
// Whether the track still holds the block: a copy goes back only into a
// block still on its track.
bool isOnTrack(const MidiDrumContainer& block, const SongTrack& track);
