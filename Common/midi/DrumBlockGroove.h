// What code that gives a groove block another groove or kit takes of it:
// where it sits, its loops, its shown part, the kit it asks about, the
// powerhand it finds in its groove, its accents, and the exchange of the
// groove itself. MidiDrumContainer implements it; code that holds a block
// without its header reaches it through grooveOf.
//
// Threads: the GUI thread, or a tool's own thread on blocks no track plays.
#pragma once

#include <string>

class LoopContainer;
class MidiDrumContainer;
class MidiLoop;
class PieceVendor;
class StringList;

class DrumBlockGroove
{
public:
    virtual ~DrumBlockGroove() = default;

    // Where the block sits on the track, with its name and browser path.
    virtual const LoopContainer& placement() const = 0;
    // What the block plays, and the groove it rebuilds that from.
    virtual MidiLoop* getPlayingLoop() const = 0;
    virtual MidiLoop* getGrooveLoop() const = 0;
    // Loop times (beats) where the shown part begins and ends.
    virtual double visibleStart() const = 0;
    virtual double visibleEnd() const = 0;
    // The block shows the beats from where its shown part begins, and a
    // rebuild plays that far.
    virtual void showLength(double beats) = 0;

    virtual PieceVendor* getPieceVendor() const = 0;
    // A different vendor, or force, remaps the block's instruments and
    // rebuilds it; none only forgets the vendor.
    virtual void setPieceVendor(PieceVendor* vendor, bool force) = 0;
    // The powerhand found in the playing loop, or in the groove when
    // fromGroove.
    virtual void detectLeadingInstrument(bool fromGroove) = 0;
    virtual void clearAccents() = 0;
    // The block plays the two loops (both retained, the playing loop first)
    // from where it starts on the track to where it ends there, with the
    // origin and part type given and a powerhand found anew; its rectangle
    // lets it go.
    virtual void replaceGroove(MidiLoop* playingLoop, MidiLoop* grooveLoop, const StringList& browserPathParts,
                               const std::string& fileName, const std::string& name, int partType) = 0;
};

// The block's groove and kit changes; defined with the block.
DrumBlockGroove& grooveOf(MidiDrumContainer& block);
