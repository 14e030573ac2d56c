// Song track of the song view: chunk keys, playback guard, mute toggle.
#include "songtrack/MVSongMidiTrack.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/Log.h"
#include "foundation/ReaderContext.h"
#include "midi/BlockOrigin.h"
#include "midi/SongLimits.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

MVSongMidiTrack::MVSongMidiTrack(SequencerPlug* plug_) : SongMidiTrack(plug_)
{
    gridResolution = 32;
}

MVSongMidiTrack::~MVSongMidiTrack()
{
    // Frees the clipboard's blocks while the track's other members still exist.
    clipboard.clear();
}

uint32_t MVSongMidiTrack::blockUndoKind(int index, int part)
{
    // Bit 0 marks a block's step, so block 0 still differs from 0, the whole track. The index sits
    // from bit 11 and the part from bit 18: index 2 with part 3 gives 1 + 4096 + 786432 = 790529.
    // A part outside 0 to 126 becomes 127.
    constexpr uint32_t kAll = 127;
    if (index < 0 || index >= static_cast<int>(kAll))
        return 0;   // the whole track
    const uint32_t selector = part >= 0 && part < static_cast<int>(kAll) ? static_cast<uint32_t>(part) : kAll;
    return 1u | static_cast<uint32_t>(index) << 11 | selector << 18;
}

MidiDrumContainer* MVSongMidiTrack::drumBlockAt(int index) const
{
    // Null also when the container exists but is not a drum block.
    return dynamic_cast<MidiDrumContainer*>(containerAt(index));
}

bool MVSongMidiTrack::enterProcess()
{
    // Both sides write their own flag and then read the other's; sequentially consistent order
    // keeps the audio thread and a rewrite from missing each other. After true the caller owes one
    // leaveProcess; after false the count is already taken back and leaveProcess would push it
    // below zero.
    activeProcessCount.fetch_add(1, std::memory_order_seq_cst);
    if (playbackEnabled.load(std::memory_order_seq_cst))
        return true;
    activeProcessCount.fetch_sub(1, std::memory_order_seq_cst);
    return false;
}

void MVSongMidiTrack::writeText(TextStream& out, int blockIndex, int part)
{
    if (blockIndex < 0) {
        // Part -1 writes everything, part 1 the visible area, name and length, part 4 only name
        // and length. A single block's section skips all three, and writeChunk follows in every
        // case.
        if (part == -1 || part == 1) {
            out << "VisibleArea ";
            out.writeExact(visibleStart);
            out << ' ';
            out.writeExact(visibleEnd);
            out.newline();
        }
        if (part == -1 || part == 1 || part == 4) {
            out << "TrackName \"" << escapeQuotes(trackName) << '"';
            out.newline();
            out << "TrackLength ";
            out.writeExact(trackLength.load(std::memory_order_relaxed));
            out.newline();
        }
    }
    writeChunk(out, blockIndex, part);
}

int MVSongMidiTrack::handleEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "VisibleArea") {
        // Both numbers are read before either is judged, so that the reader stands behind the
        // whole entry even if it is rejected. A rejected value leaves the old one in place, and
        // the key still counts as handled.
        const auto start = static_cast<float>(ctx.nextFloat());
        const auto end = static_cast<float>(ctx.nextFloat());
        // What the view shows lies on the song: a wider area would zoom the
        // time bar out to a beat a fraction of a pixel wide.
        if (std::isfinite(start) && std::isfinite(end) && start >= 0.0f && start < end
            && end <= songlimits::kMaxSongBeats) {
            visibleStart = start;
            visibleEnd = end;
        } else {
            logError("Song track: visible area %g..%g ignored\n", start, end);
        }
    } else if (key == "TrackName") {
        trackName = ctx.nextText();
    } else if (key == "TrackLength") {
        const double length = ctx.nextFloat();
        if (std::isfinite(length) && length >= 0.0 && length <= songlimits::kMaxSongBeats)
            trackLength.store(length, std::memory_order_relaxed);
        else
            logError("Song track: length %g ignored\n", length);
    } else {
        // Keys not known here belong to the base class, whose answer is passed on.
        return SongMidiTrack::handleEntry(ctx);
    }
    return 1;
}

bool MVSongMidiTrack::readFromText(const std::string& text)
{
    if (text.empty())
        return true;
    EditLevel level(*this);
    // Nothing has been touched yet at this point, so giving up leaves the track as it was.
    if (!level.audioBlockSeen()) {
        logError("Song track: the audio thread did not finish a block; the song text was not read\n");
        return false;
    }
    const bool wasEnabled = playbackEnabled.exchange(false, std::memory_order_seq_cst);
    // New process calls are now refused; the loop waits for those already counted in. On timeout
    // the flag is set again before returning, otherwise the track would stay silent although its
    // content is unchanged.
    if (wasEnabled) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardWaitMs);
        while (activeProcessCount.load(std::memory_order_seq_cst) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                playbackEnabled.store(true, std::memory_order_seq_cst);
                logError("Song track: playback did not leave the track; the song text was not read\n");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    readState(text);
    playbackEnabled.store(true, std::memory_order_seq_cst);
    return true;
}

void MVSongMidiTrack::requestPlayState(bool on)
{
    // The veto is asked last, so the instrument hears only of requests that would really change
    // the state.
    if (!isPlaybackEnabled() || isPlaying() == on || playStateVetoed(on))
        return;
    setPlaying(on);
    playStateChanged.store(true, std::memory_order_relaxed);
}

void MVSongMidiTrack::toggleMuteOfSelectedBlocks(int index)
{
    const MidiContainer* indexed = containerAt(index);
    if (!indexed)
        return;
    // The indexed block decides for the whole selection: if it is muted, all selected blocks are
    // unmuted, including any that already were. It changes itself only when selected. State and
    // undo name are fixed before the loop, which may flip this very block.
    const bool muteNow = !indexed->mute;
    const std::string description = indexed->mute ? "Unmute Loops" : "Mute Loops";
    EditLevel edit(*this);
    bool first = true;
    for (int i = 0; i < containerCount(); ++i) {
        MidiContainer* block = containers[static_cast<size_t>(i)];
        if (!block->isSelected())
            continue;
        // The undo step is stored before the flag changes, so it holds the old value; only the
        // first block passes false as the second argument.
        addUndoStep(blockUndoKind(i, 3), !first, description);
        first = false;
        block->mute = muteNow;
        // Only muting the block under the playing position raises the flag. The end is exclusive:
        // for a block from 4 to 8, position 4 counts and position 8 does not.
        const double last = getLastPlayedPosition();
        if (muteNow && isPlaying() && block->getStartPosition() <= last && last < block->getEndPosition())
            changed.store(1, std::memory_order_relaxed);
        block->refreshGui();
    }
}

void MVSongMidiTrack::shiftBlocksToStart()
{
    if (containers.empty())
        return;
    EditLevel edit(*this);
    // Read once before the loop, which moves the first block too. All blocks move by the same
    // amount, so gaps stay: starts 8 and 12 become 0 and 4.
    const double shift = containers.front()->getStartPosition();
    for (MidiContainer* block : containers)
        block->setStartPosition(block->getStartPosition() - shift);
    updateTrackEnd();
    refreshContainers();
}

void MVSongMidiTrack::setBrowserPathPartsOfBlocks(const StringList& parts)
{
    for (MidiContainer* block : containers)
        block->setBrowserPathParts(parts);
}

const BlockOrigin* MVSongMidiTrack::onlySelectedOrigin() const
{
    const MidiContainer* only = nullptr;
    for (const MidiContainer* block : containers) {
        if (block == nullptr || !block->isSelected())
            continue;
        // A second selected block makes the answer ambiguous, so the search ends with none. The
        // pointer returned refers to the block itself and is valid only as long as that block
        // lives.
        if (only != nullptr)
            return nullptr;
        only = block;
    }
    return only;
}
