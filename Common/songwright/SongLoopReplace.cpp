#include "songwright/SongLoopReplace.h"

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/DrumBlockGroove.h"
#include "midi/LoopContainer.h"
#include "midi/MidiLoop.h"
#include "foundation/PathUtil.h"
#include "songwright/SongwrightLoops.h"


bool replaceLoops(MRV2SongMidiTrack& track, int partType, const MidiLoop& loop, const StringList& pathParts,
                  const std::string& name, bool selectedOnly,
                  const std::function<std::string(const std::string&)>& fromPortable)
{
    SongTrack::EditLevel level(track);
    if (!level.audioBlockSeen()) {
        logError("Song track: the audio thread did not finish a block; no loop was replaced\n");
        return false;
    }
    const bool wasEnabled = track.playbackEnabled.exchange(false, std::memory_order_seq_cst);
    if (wasEnabled) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(MVSongMidiTrack::kGuardWaitMs);
        while (track.activeProcessCount.load(std::memory_order_seq_cst) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                track.playbackEnabled.store(true, std::memory_order_seq_cst);
                logError("Song track: playback did not leave the track; no loop was replaced\n");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    track.addUndoStep(0, false, "Replace Loop(s)");
    const std::string joined = pathParts.join('/');
    const std::string path = fromPortable ? fromPortable(joined) : joined;
    for (int i = 0; i < track.containerCount(); ++i) {
        MidiDrumContainer* block = track.drumBlockAt(i);
        if (block == nullptr)
            continue;
        DrumBlockGroove& groove = grooveOf(*block);
        const LoopContainer& placed = groove.placement();
        if (selectedOnly ? !placed.isSelected() : placed.type != partType)
            continue;
        // The new groove over the block's length, taken as the block plays it.
        std::unique_ptr<MidiLoop> playing = copyOverRoundedLength(loop);
        if (placed.getLength() > playing->length)
            playing->repeatToLength(placed.getLength());
        std::unique_ptr<MidiLoop> edited = copyOverRoundedLength(*playing);
        groove.replaceGroove(playing.release(), edited.release(), pathParts, fileNameOf(path), name, partType);
        if (selectedOnly) {
            groove.clearAccents();
            groove.detectLeadingInstrument(false);
        }
    }
    if (wasEnabled)
        track.playbackEnabled.store(true, std::memory_order_seq_cst);
    return true;
}
