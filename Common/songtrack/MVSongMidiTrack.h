// The song track as the song view needs it: visible area, track length and
// name, the block clipboard, the mute toggle of selected blocks, the playback
// guard used while the track is rewritten from text, and its chunk keys.
//
// Threads: the audio thread's process calls count themselves in
// activeProcessCount before they test playbackEnabled, so a rewrite that has
// cleared playbackEnabled and seen the count at 0 cannot be entered by a call
// that tested the flag earlier. The rewrite also holds an edit level, whose
// wait for the audio thread must succeed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiDrumContainer.h"
#include "midi/SongMidiTrack.h"

struct BlockOrigin;
class StringList;

class MVSongMidiTrack : public SongMidiTrack
{
public:
    static constexpr double kDefaultTrackLength = 800.0;   // beats
    // A rewrite waits at most this long for the audio thread to leave (ms).
    static constexpr int kGuardWaitMs = 2000;

    explicit MVSongMidiTrack(SequencerPlug* plug);
    ~MVSongMidiTrack() override;

    int handleEntry(ReaderContext& ctx) override;
    // The track (blockIndex < 0) or one block's section with a part selector.
    virtual void writeText(TextStream& out, int blockIndex, int part);
    // Rewrites the track from chunk text under the playback guard. False (the
    // track unchanged, a line in the log) when the audio thread could not be
    // seen leaving the track.
    virtual bool readFromText(const std::string& text);
    virtual void requestPlayState(bool on);
    // Veto of the instrument; none here.
    virtual bool playStateVetoed(bool /*on*/) { return false; }

    void setPlaybackEnabled(bool on) { playbackEnabled.store(on, std::memory_order_seq_cst); }
    bool isPlaybackEnabled() const { return playbackEnabled.load(std::memory_order_seq_cst); }
    void toggleMuteOfSelectedBlocks(int index);
    void shiftBlocksToStart();
    // Every block comes from the groove at these browser path parts.
    void setBrowserPathPartsOfBlocks(const StringList& parts);
    // Where the groove of the selected block comes from when it is the only
    // one selected, else none.
    const BlockOrigin* onlySelectedOrigin() const;
    MidiDrumContainer* drumBlockAt(int index) const;

    int32_t dropMode = 1;
    std::atomic<bool> playbackEnabled{true};
    std::atomic<bool> playStateChanged{false};
    double visibleStart = 0.0;
    double visibleEnd = 65.0;
    // Grown by the audio thread when playback passes the end.
    std::atomic<double> trackLength{kDefaultTrackLength};
    std::vector<std::unique_ptr<MidiDrumContainer>> clipboard;
    std::string trackName;
    std::atomic<int32_t> activeProcessCount{0};
    bool loopSelectedBlocks = false;
    int32_t editTool = 0;

protected:
    // Counts an audio-thread call in; false (not counted) while playback is
    // disabled.
    bool enterProcess();
    void leaveProcess() { activeProcessCount.fetch_sub(1, std::memory_order_seq_cst); }
    // Undo kind of one block's part; a block index beyond the word's seven
    // bits stores the whole track instead.
    static uint32_t blockUndoKind(int index, int part);
};
