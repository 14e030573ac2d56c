// What the song structure fill takes of a groove block to give it the groove
// of its part: where it sits on the track (which the fill moves and renames),
// the loop it plays and the groove it rebuilds from, its powerhand, its
// opening accent and its rebuild. MidiDrumContainer implements it; code that
// holds a block without its header reaches it through structureFillOf.
//
// Threads: the GUI thread.
#pragma once

#include <string>

class LoopContainer;
class MidiDrumContainer;
class MidiLoop;
class StringList;

class DrumBlockStructureFill
{
public:
    virtual ~DrumBlockStructureFill() = default;

    // Where the block sits on the track, with its name, browser path and part
    // type.
    virtual LoopContainer& placement() = 0;
    virtual MidiLoop* getPlayingLoop() const = 0;
    // The block plays the loop (retained), its shown part and material ending
    // at the loop's rounded length, with the origin given.
    virtual void takePlayingLoop(MidiLoop* loop, const StringList& browserPathParts, const std::string& fileName,
                                 const std::string& name) = 0;
    // The loop (retained) becomes the groove the block rebuilds from: with
    // the instrument settings reset and the material end the loop's length,
    // or keeping both.
    virtual void setGrooveLoop(MidiLoop* loop) = 0;
    virtual void setGrooveLoopKeepingSettings(MidiLoop* loop) = 0;
    // The powerhand found in the playing loop, or in the groove when
    // fromGroove.
    virtual void detectLeadingInstrument(bool fromGroove) = 0;
    // A block whose powerhand plays a main-priority piece takes the
    // previous block's powerhand note when the piece that dominates the
    // previous block is of main priority too.
    virtual void followPowerhandOf(const MidiDrumContainer& previous) = 0;
    // The block opens its part: its accents go, the powerhand is found anew,
    // an accent of the note at loop time 0 is added unless the powerhand
    // brought one, and the accents play.
    virtual void accentOpening(int note) = 0;
    virtual void setAccentsOn(bool on) = 0;
    // A rebuild, after which no rectangle shows the block and it plays from
    // its start again.
    virtual void rebuildUnbound() = 0;
};

// The block as the structure fill changes it; defined with the block.
DrumBlockStructureFill& structureFillOf(MidiDrumContainer& block);
