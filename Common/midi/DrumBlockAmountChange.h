// What the amount changer takes of a groove block to change how much of an
// instrument it plays: its loops, the listener and kit it asks about, its
// accents, its shown part and where that begins on the track, the amounts of its instruments with the
// drag amounts and the change pending on one, the note it mostly plays of an
// instrument, its powerhand, its percussion slots and its rebuild.
// MidiDrumContainer implements it; code that holds a block without its header
// reaches it through amountChangeOf.
//
// Instrument -1 is the whole block. Threads: the amount changer thread on its
// private copies of blocks, or the GUI thread.
#pragma once

#include <string>
#include <vector>

class Accent;
struct KitPieceTransform;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;
class PieceLookup;

class DrumBlockAmountChange
{
public:
    virtual ~DrumBlockAmountChange() = default;

    // What the block plays, the groove it rebuilds that from, and the hits
    // the last amount change added or took away (none before one).
    virtual MidiLoop* getPlayingLoop() const = 0;
    virtual MidiLoop* getGrooveLoop() const = 0;
    virtual const MidiLoop* getMoreLessLoop() const = 0;
    // None when the block has none.
    virtual MidiDrumContainerListener* getListener() const = 0;
    virtual const PieceLookup* getPieceLookup() const = 0;
    // Whether the block's accents play.
    virtual bool playsAccents() const = 0;
    virtual const std::vector<Accent>& getAccents() const = 0;
    // Loop times (beats): where the shown part begins and ends, and where the
    // loop material ends.
    virtual double visibleStart() const = 0;
    virtual double visibleEnd() const = 0;
    virtual double materialEnd() const = 0;
    // Where the shown part begins on the track (beats).
    virtual double trackStart() const = 0;

    // 0.5 plays the groove's own hits of the instrument; a negative amount
    // marks a switched-off percussion piece and forgets the percussion
    // loop's name.
    virtual double getIntensity(int index) const = 0;
    virtual void setIntensity(double value, int index) = 0;
    // The instrument takes the pending amount change (amountOffset), which
    // its rebuild leaves out of what it plays.
    virtual void setIntensityTarget(double value, int index) = 0;
    // The pending amount change when it is on the instrument, else 0.
    virtual double pendingChangeOf(int index) const = 0;
    // The instrument's amount as the amount popup took it when its target
    // was set (dragAmounts); -1 when it took none.
    virtual double dragAmountOf(int index) const = 0;
    // The note of the instrument that the shown part of the groove plays
    // most often; -1 when it plays none or without a listener.
    virtual int mostFrequentNote(int instrument) const = 0;

    // The powerhand first; empty when the block has none.
    virtual const std::vector<KitPieceTransform>& getTransforms() const = 0;
    // The powerhand's replacement is written into the loops as the
    // instrument's hits.
    virtual void applyPowerhandPermanently(const std::string& label, int note, int instrument, bool keepOthers) = 0;
    // A block without a powerhand takes the note of the instrument's first
    // pad as one, by articulation. False when the block has one or no
    // listener.
    virtual bool startPowerhandOn(int instrument) = 0;

    // Pad `index` plays a copy of the source, or no loop of its own without
    // one.
    virtual void setPercussionLoop(int index, const MidiLoop* source, const std::string& name) = 0;
    virtual void rebuildLoop() = 0;
};

// The block's amount changes; defined with the block.
DrumBlockAmountChange& amountChangeOf(MidiDrumContainer& block);
const DrumBlockAmountChange& amountChangeOf(const MidiDrumContainer& block);
