// The arrangement of a song: an ordered row of groove blocks with the song's
// time signature, grid, loop area, play head and an undo history of edits.
// SongTrack holds the row and its editing; SongMidiTrack adds what makes the
// row playable (the play position, the loop area, start and stop, the
// recording of takes) and the chunk text the track is stored in.
//
// Positions, lengths and times are beats (quarter notes); a bar is numerator
// x 4 / denominator beats.
//
// Threads: every change of the row runs on the GUI thread under an edit
// level. The first level waits until the audio thread has finished its block,
// and the song sequencer does not play the track while the level is above 0,
// so edits of the row and block playback never overlap. The play flags and
// positions shared with the audio thread are atomics (relaxed: each is a
// value of its own; the edit level orders the row).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ChunkReader.h"
#include "foundation/UndoHistory.h"

class LoopContainer;
class MidiContainer;
class MidiLoop;
class SequencerPlug;
class TextStream;

// What the track tells the view that shows it: the bars of its blocks and the
// grid. The song editor's SongTrackView implements it; the track side stays
// an interface so the MIDI library links no widget kit.
class SongTrackViewInterface
{
public:
    virtual ~SongTrackViewInterface() = default;
    virtual void clearRects() = 0;
    virtual void addRect(MidiContainer* block, int index, const std::string& name) = 0;
    virtual void removeRect(MidiContainer* block) = 0;
    virtual void renameRects() = 0;
    // mode 1: down to the grid; 2: up to the grid; otherwise the nearest line.
    virtual double snapToGrid(double time, int mode) = 0;
};

class SongTrack : public UndoObject, public ChunkReader
{
public:
    // Undo kinds carry a block index and a write mode in seven bits each; the
    // value 127 in either field means "all" (-1). An index that does not fit
    // stores the whole track, so undo never restores one block over another.
    static constexpr uint32_t kUndoAll = 127;
    static uint32_t undoKind(int index, int mode);
    static int undoKindIndex(uint32_t kind);
    static int undoKindMode(uint32_t kind);

    explicit SongTrack(SequencerPlug* plug);
    ~SongTrack() override;
    SongTrack(const SongTrack&) = delete;
    SongTrack& operator=(const SongTrack&) = delete;

    // UndoObject: the state of a kind is the chunk text of its block (or of
    // the whole track); reading it back applies it.
    void writeUndoState(TextStream& out, uint32_t kind) override;
    void readUndoState(ConfigFile& text, uint32_t kind) override;

    // Takes the block and inserts it by mode: 0 pushes later blocks back,
    // 1 overwrites what it covers, 2 merges the overlapped blocks into it.
    // False (the block deleted) for any other mode.
    virtual bool insertContainer(MidiContainer* block, int mode);
    virtual void removeContainer(int /*index*/) {}
    virtual void moveContainer(int index, double position, int mode);
    virtual void selectContainer(int index);
    virtual void splitContainer(int /*index*/, double /*position*/) {}
    virtual void setContainerEnd(int index, float position);
    virtual void setPlaying(bool on);
    virtual bool isPlaying() const { return playing.load(std::memory_order_relaxed) != 0; }
    virtual void renameLoop(int /*index*/, const std::string& /*name*/) {}
    // A new block holding the part after the position; none in the base.
    [[nodiscard]] virtual MidiContainer* splitOffTail(MidiContainer* /*block*/, double /*position*/) { return nullptr; }
    virtual void cutContainerEnd(int index, double position);
    virtual void clear();
    virtual void writeChunk(TextStream& /*out*/, int /*index*/, int /*mode*/) {}
    virtual void readState(const std::string& text);
    virtual void refreshContainers();
    virtual void mergeContainers(int /*first*/, int /*last*/, MidiContainer* /*block*/) {}

    // Row queries (beats).
    MidiContainer* findContainerAt(double position) const;
    int findContainerIndexAt(double position) const;
    double getFreeSpaceAfter(const MidiContainer* block, double position, const MidiContainer* ignore) const;
    double snapToBlockEnd(double position) const;
    double snapToBlockStart(double position) const;
    double getTrackEnd() const { return trackEnd; }
    int containerCount() const { return static_cast<int>(containers.size()); }
    // The block at the index in the row; none outside it.
    MidiContainer* containerAt(int index) const;
    // Whether any block's loop holds events. A loaded structure that does
    // (the library's structures and the user's saved tracks) goes onto the
    // song track as it is, without a source groove to fill it.
    bool carriesGrooves() const;
    // The same block as its placement on the track (position, length, name,
    // selection), for callers that do not read its loop.
    const LoopContainer* placementAt(int index) const;
    int indexOf(const MidiContainer* block) const;
    // The block takes the old one's name and place; the old one is deleted.
    void replaceContainer(MidiContainer* block, int index);

    // Loop area.
    void setLoopArea(double start, double end);
    void setLoopActive(bool on);
    void setLoopToContainer(int index);
    bool isLoopActive() const { return loopActive.load(std::memory_order_relaxed) != 0; }
    double getLoopStart() const { return loopStart.load(std::memory_order_relaxed); }
    double getLoopEnd() const { return loopEnd.load(std::memory_order_relaxed); }
    void setRelocated(bool flag) { relocated.store(flag ? 1 : 0, std::memory_order_relaxed); }
    // Plays until the position, then stops.
    void setStopPosition(double position);

    // Undo.
    void addUndoStep(uint32_t kind, bool continues, const std::string& description);
    void undo();
    void redo();
    void dropLastUndo();
    void notifyUndoCounts();

    void setView(SongTrackViewInterface* newView) { view = newView; }
    SongTrackViewInterface* getView() const { return view; }
    int32_t editDepthNow() const { return editDepth.load(std::memory_order_acquire); }
    double getPlayHeadPosition() const { return playHeadPosition.load(std::memory_order_relaxed); }
    void setPlayHeadPosition(double x) { playHeadPosition.store(x, std::memory_order_relaxed); }
    void setPlaybackSuspended(bool on) { playbackSuspended.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool isPlaybackSuspended() const { return playbackSuspended.load(std::memory_order_relaxed) != 0; }
    MidiContainer* getCurrentBlock() const { return currentBlock; }

    // One level of change of the row: the first waits for the audio thread.
    // audioBlockSeen() is false when that wait timed out, so the audio thread
    // may still be inside the track; a caller that rewrites the row refuses.
    class EditLevel
    {
    public:
        explicit EditLevel(SongTrack& track);
        ~EditLevel();
        EditLevel(const EditLevel&) = delete;
        EditLevel& operator=(const EditLevel&) = delete;
        bool audioBlockSeen() const { return audioBlockSeen_; }

    private:
        SongTrack& track_;
        bool audioBlockSeen_ = true;
    };

    // The song's meter: a bar is numerator x 4 / denominator beats.
    double barLength() const { return numerator * 4.0 / denominator; }

    std::string name = "New Song";
    int numerator = 4;
    int denominator = 4;
    int gridResolution = 16;   // grid steps per whole note; a multiple of 3 shows triplets
    int startNumber = 1;       // the number of the first bar (0 or 1)

protected:
    // The row after a change: track end and the blocks' cursors.
    void updateTrackEnd();
    void tellViewAdded(MidiContainer* block, int index);
    void tellViewRemoved(MidiContainer* block);
    // Takes the block out of the row without deleting it.
    MidiContainer* takeOut(int index);
    // Deletes the block at index (its bar dropped first).
    void deleteAt(int index);

    std::vector<MidiContainer*> containers;   // owned, in order of start position
    SongTrackViewInterface* view = nullptr;            // not owned
    SequencerPlug* plug = nullptr;            // tempo source and instrument; not owned
    std::atomic<double> playHeadPosition{0.0};
    double trackEnd = 0.0;
    std::atomic<double> lastPlayedPosition{-1.0};   // -1: playback locates first
    double blockLength = 0.0;                      // beats of the audio block being played
    std::atomic<uint8_t> playing{0};
    std::atomic<uint8_t> playbackSuspended{0};
    MidiContainer* currentBlock = nullptr;
    std::atomic<int32_t> editDepth{0};

    std::atomic<uint8_t> loopActive{0};
    std::atomic<uint8_t> wrapped{0};
    std::atomic<uint8_t> relocated{0};
    std::atomic<double> loopStart{0.0};
    std::atomic<double> loopEnd{0.0};
    std::atomic<double> stopPosition{-1.0};   // -1: none
};
