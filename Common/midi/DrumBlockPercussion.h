// What the percussion variations take of a groove block to give one of its
// percussion pads another loop: where the block sits, its groove and the
// listener that tells its instruments, how far it shows and plays, and its
// percussion slots. MidiDrumContainer implements it; code that holds a block
// without its header reaches it through percussionOf.
//
// Threads: the GUI thread.
#pragma once

#include <string>

class LoopContainer;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;

class DrumBlockPercussion
{
public:
    virtual ~DrumBlockPercussion() = default;

    // Where the block sits on the track, with its name and browser path.
    virtual const LoopContainer& placement() const = 0;
    // The groove as loaded and edited, before the block's settings apply.
    virtual MidiLoop* getGrooveLoop() const = 0;
    virtual MidiDrumContainerListener* getListener() const = 0;
    // Loop times (beats): where the shown part ends, and where the loop
    // material ends.
    virtual double visibleEnd() const = 0;
    virtual double materialEnd() const = 0;

    // The slots are sized on first use, which forgets the name given then;
    // sized beforehand, a slot keeps the name it is given.
    virtual void preparePercussionSlots() = 0;
    // Pad `index` plays a copy of the source fitted to the loop material, or
    // no loop of its own without one; the name is remembered with a source.
    virtual void setPercussionLoop(int index, const MidiLoop* source, const std::string& name) = 0;
    virtual std::string getPercussionLoopName() const = 0;
    virtual void rebuildLoop() = 0;
};

// The block's percussion slots; defined with the block.
DrumBlockPercussion& percussionOf(MidiDrumContainer& block);
const DrumBlockPercussion& percussionOf(const MidiDrumContainer& block);
