// What a groove block on the drum song track lets its readers see without
// editing it: the loops it plays from, its percussion pads and its accents.
// MidiDrumContainer implements it and keeps every edit; code that only reads
// a block (the rhythm engine's grid, the Songwright taking a block as its
// source, the kit page showing a block's accent) takes this, and code that
// holds a MidiDrumContainer without its header reads it through queryOf.
//
// Threads: the thread that edits the block (the GUI's, or the amount thread
// for the blocks it changes). The audio thread plays a block through
// MidiContainer and never reads it through this.
#pragma once

#include <memory>
#include <vector>

#include "midi/Accent.h"

struct BlockOrigin;
class LoopContainer;
class MidiDrumContainer;
class MidiDrumContainerListener;
class MidiLoop;
class PieceLookup;
class PieceMapping;

class DrumBlockQuery
{
public:
    virtual ~DrumBlockQuery() = default;

    // Where the block sits on the track, with its name and browser path.
    virtual const LoopContainer& placement() const = 0;
    // Where its groove comes from (the name, file and browser path of the
    // placement) for readers that need no more of it.
    virtual const BlockOrigin& origin() const = 0;
    // What the block plays: the groove rebuilt with all of its settings.
    virtual MidiLoop* getPlayingLoop() const = 0;
    // The groove as loaded and edited, before the block's settings apply.
    virtual MidiLoop* getGrooveLoop() const = 0;
    // What the block shows on the track as a loop of its own from 0, with
    // the block's transpose and velocity offset; none without a playing loop.
    virtual std::unique_ptr<MidiLoop> visibleSection() const = 0;
    // The hits the last amount change added or took away; none before one.
    virtual const MidiLoop* getMoreLessLoop() const = 0;
    // The notes of the percussion pads, as the kit gave them when the block
    // was made.
    virtual const std::vector<int>& getPercussionLoopNotes() const = 0;
    // Whether the block's accents play.
    virtual bool playsAccents() const = 0;
    virtual const std::vector<Accent>& getAccents() const = 0;
    // The kit the block was made for and the instruments it asks about; none
    // when the block has none.
    virtual const PieceMapping* getPieceMapping() const = 0;
    // The same kit for readers of its names and notes only.
    virtual const PieceLookup* getPieceLookup() const = 0;
    virtual MidiDrumContainerListener* getListener() const = 0;
};

// The block as its readers see it; defined with the block.
const DrumBlockQuery& queryOf(const MidiDrumContainer& block);
