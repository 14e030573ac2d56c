#include "songtrack/BlockWorkCopies.h"

#include "foundation/Log.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "midi/SongTrack.h"

#include <optional>
#include "foundation/TextStream.h"

BlockWorkCopies::~BlockWorkCopies()
{
    clear();
}

std::string BlockWorkCopies::textOf(MidiDrumContainer& block)
{
    std::string text;
    {
        TextStream out(text);
        block.writeText(out, -1);
    }
    return text;
}

namespace {

MidiDrumContainer* copyOf(MidiDrumContainer& block)
{
    const MidiLoop* groove = block.getGrooveLoop();
    auto* playing = new MidiLoop(groove ? groove->numerator : 4, groove ? groove->denominator : 4);
    auto* edited = new MidiLoop(playing->numerator, playing->denominator);
    auto* copy = new MidiDrumContainer(block.getListener(), playing, edited, block.getPieceVendor());
    copy->percussionLoops.clear();
    copy->assignFrom(block);
    copy->Name = block.Name;
    copy->type = block.type;
    copy->selected = block.selected;
    // The amounts the popup took when its target was set: the change steps from them.
    copy->dragAmounts = block.dragAmounts;
    // A copy is never shown: its rebuilds notify no rectangle.
    copy->notifyGui = false;
    return copy;
}

}  // namespace

void BlockWorkCopies::take(const std::vector<MidiDrumContainer*>& blocks)
{
    clear();
    for (MidiDrumContainer* block : blocks) {
        if (!block)
            continue;
        originals.push_back(block);
        texts.push_back(textOf(*block));
        workCopies.push_back(copyOf(*block));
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
        if (!present(block))
            continue;
        if (textOf(*block) != texts[i]) {
            logDebug("Block '%s' was edited during a change: the change is dropped\n", block->Name.c_str());
            continue;
        }
        block->percussionLoops.clear();
        block->assignFrom(*workCopies[i]);
        block->rebuildLoop();
        ++swapped;
    }
    clear();
    return swapped;
}

int32_t BlockWorkCopies::swapInOnTrack(SongTrack* track)
{
    return swapIn([track](const MidiDrumContainer* block) { return track && track->indexOf(block) >= 0; }, track);
}

void BlockWorkCopies::clear()
{
    for (MidiDrumContainer* copy : workCopies)
        delete copy;
    workCopies.clear();
    originals.clear();
    texts.clear();
}
