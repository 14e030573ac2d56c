// Private copies of song blocks for a background changer: the GUI thread
// copies the selected blocks before the worker starts, the worker edits only
// the copies, and the GUI thread swaps the results back at collection. A
// block the user edited meanwhile keeps the user's edit (its text no longer
// matches the one taken with the copy), so no block is ever shared across
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MidiDrumContainer;
class SongTrack;

class BlockWorkCopies
{
public:
    BlockWorkCopies() = default;
    ~BlockWorkCopies();
    BlockWorkCopies(const BlockWorkCopies&) = delete;
    BlockWorkCopies& operator=(const BlockWorkCopies&) = delete;

    // GUI thread: copies of the blocks, in their order.
    void take(const std::vector<MidiDrumContainer*>& originals);
    // The copies the worker edits (the originals' order).
    const std::vector<MidiDrumContainer*>& copies() const { return workCopies; }
    // GUI thread: the copy of each original that is still on the track
    // (present) and unedited since take replaces it; answers how many did.
    // With a track, the swap happens while its playback pass stands aside.
    int32_t swapIn(const std::function<bool(const MidiDrumContainer*)>& present, SongTrack* track = nullptr);
    // swapIn of the originals the track still holds; none without a track.
    int32_t swapInOnTrack(SongTrack* track);
    void clear();
    bool empty() const { return workCopies.empty(); }

private:
    std::vector<MidiDrumContainer*> originals;
    std::vector<MidiDrumContainer*> workCopies;   // owned
    std::vector<std::string> texts;
};
