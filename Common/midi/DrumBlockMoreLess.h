// What the rhythm engine takes of a groove block to change how many hits of
// one instrument it plays: the block as its readers see it, the part of its
// loop it shows, its powerhand, the groove with the block's quantize, and the
// exchange of its More/Less loop. MidiDrumContainer implements it; code that
// holds a block without its header reaches it through moreLessOf.
//
// Threads: the thread that changes the block's amounts (the GUI's, or a
// changer thread on its private copies of blocks).
#pragma once

#include <memory>
#include <vector>

class DrumBlockQuery;
struct KitPieceTransform;
class MidiDrumContainer;
class MidiLoop;

class DrumBlockMoreLess
{
public:
    virtual ~DrumBlockMoreLess() = default;

    virtual const DrumBlockQuery& reading() const = 0;
    // Loop times (beats): where the shown part begins and ends, and where the
    // loop material ends.
    virtual double visibleStart() const = 0;
    virtual double visibleEnd() const = 0;
    virtual double materialEnd() const = 0;
    // The powerhand first; empty when the block has none.
    virtual const std::vector<KitPieceTransform>& getTransforms() const = 0;
    // The target's hits moved towards the grid of each instrument's quantize.
    virtual void applyInstrumentQuantize(MidiLoop& target) = 0;
    // The source's MidiLoop::markHitPositions with the block's listener; the
    // mask cleared without one.
    virtual void markHitPositions(const MidiLoop& source, int instrument, double from, double to,
                                  std::vector<bool>& mask) const = 0;
    // The loop becomes the block's More/Less loop and the former one comes
    // back in its place. Taken under the block's rebuild lock, so a rebuild
    // never reads a loop being exchanged.
    virtual void swapMoreLessLoop(std::unique_ptr<MidiLoop>& loop) = 0;
};

// The block's More/Less edits; defined with the block.
DrumBlockMoreLess& moreLessOf(MidiDrumContainer& block);
