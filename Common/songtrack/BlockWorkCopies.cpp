/*
 * Keeps three parallel lists with one entry per non-null block: the original pointer, its text at
 * copy time and an owned copy. A worker edits the copies between take and swapIn. swapIn compares
 * each original's present text with the stored one before it moves a result back, then empties the
 * lists, so a second call without a new take swaps nothing.
 */
#include "songtrack/BlockWorkCopies.h"

#include "foundation/Log.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockCopies.h"
#include "midi/DrumBlockPtr.h"
#include "midi/DrumBlockQuery.h"
#include "midi/SongTrack.h"

#include <optional>

BlockWorkCopies::~BlockWorkCopies()
{
    clear();
}

void BlockWorkCopies::take(const std::vector<MidiDrumContainer*>& blocks)
{
    clear();
    for (MidiDrumContainer* block : blocks) {
        // A null is skipped in all three lists, so the copies can be fewer than the blocks passed
        // in.
        if (!block)
            continue;
        originals.push_back(block);
        texts.push_back(blockText(*block));
        workCopies.push_back(workCopyOf(*block).release());
    }
}

int32_t BlockWorkCopies::swapIn(const std::function<bool(const MidiDrumContainer*)>& present, SongTrack* track)
{
    // The audio thread reads a block's times and loops while it plays: the
    // whole block is replaced only while the track's playback stands aside.
    std::optional<SongTrack::EditLevel> edit;
    if (track)
        edit.emplace(*track);
    int32_t swapped = 0;
    for (size_t i = 0; i < originals.size(); ++i) {
        MidiDrumContainer* block = originals[i];
        // Asked before the pointer is dereferenced, as the block may have been deleted since take.
        if (!present(block))
            continue;
        if (blockText(*block) != texts[i]) {
            logDebug("Block '%s' was edited during a change: the change is dropped\n",
                     queryOf(*block).origin().Name.c_str());
            continue;
        }
        takeFromCopy(*block, *workCopies[i]);
        ++swapped;
    }
    clear();
    return swapped;
}

int32_t BlockWorkCopies::swapInOnTrack(SongTrack* track)
{
    return swapIn([track](const MidiDrumContainer* block) { return track && isOnTrack(*block, *track); }, track);
}

void BlockWorkCopies::clear()
{
    for (MidiDrumContainer* copy : workCopies)
        DrumBlockDelete()(copy);
    workCopies.clear();
    originals.clear();
    texts.clear();
}
