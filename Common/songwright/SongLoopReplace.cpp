#include "songwright/SongLoopReplace.h"

#include <chrono>
#include <thread>

#include "foundation/Log.h"
#include "songtrack/MRV2SongMidiTrack.h"
#include "midi/MidiDrumContainer.h"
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
        if (block == nullptr || (selectedOnly ? !block->isSelected() : block->type != partType))
            continue;
        const double length = block->getLength();
        const double end = block->getEndPosition();
        const double start = block->getStartPosition();
        block->setMidiLoop(copyOverRoundedLength(loop).release());
        block->setBrowserPathParts(pathParts);
        block->FileName = fileNameOf(path);
        block->setName(name);
        block->type = partType;
        block->Offset = start;
        block->StartTime = 0.0;
        MidiLoop* playing = block->getPlayingLoop();
        if (length > playing->length)
            playing->repeatToLength(length);
        block->setGrooveLoop(copyOverRoundedLength(*playing).release());
        block->setEndTime(end);
        block->detectLeadingInstrument(false);
        block->rebuildLoop();
        block->clearGuiBox();
        block->rewind();
        if (selectedOnly) {
            block->clearAccents();
            block->detectLeadingInstrument(false);
        }
    }
    if (wasEnabled)
        track.playbackEnabled.store(true, std::memory_order_seq_cst);
    return true;
}
