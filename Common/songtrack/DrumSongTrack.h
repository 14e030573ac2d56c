// The drum song track: every block is a MidiDrumContainer. Adds recording into
// a block, split, copy, merge, duplicate, stretching all blocks, removal of
// unmatched notes, the undo texts of its kind words, its chunk reader and the
// guarded playback call of the audio thread.
//
// Undo kind word: bits 0-10 scope (0 whole track, 1 one block, 3 time
// signature), bits 11-17 block index, bits 18-24 the block text's part.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "songtrack/MVSongMidiTrack.h"

class BlockEventBuffer;
class DrumSongTrackEditor;
class MidiDrumContainerListener;
class PieceLookup;
class PieceMapping;
class PieceVendor;
struct VstTimeInfo;

class DrumSongTrack : public MVSongMidiTrack
{
public:
    // A "MidiLoop" index may lie at most this far past the blocks there are;
    // a text naming a farther one is refused rather than filling the gap.
    static constexpr int kMaxBlockGap = 1024;
    static constexpr uint32_t kScopeTrack = 0;
    static constexpr uint32_t kScopeBlock = 1;
    static constexpr uint32_t kScopeTimeSig = 3;

    // listener and editor are not owned; either may be none.
    DrumSongTrack(SequencerPlug* plug, MidiDrumContainerListener* listener, DrumSongTrackEditor* editor);
    ~DrumSongTrack() override;

    int handleEntry(ReaderContext& ctx) override;
    void writeUndoState(TextStream& out, uint32_t kind) override;
    void writeBlockText(TextStream& out, MidiContainer& block, int mode) override;
    void setPlaying(bool on) override;

    // The state text a kind word selects; label tells what it covers.
    void describeUndo(TextStream& out, std::string& label, uint32_t kind);
    // Records an undo step of one block's part (the whole track when the
    // block's index does not fit the kind word).
    void addBlockUndoStep(int index, int part, bool continues, const std::string& description);

    virtual void splitBlock(int index, double position, int mode);
    // A new block (owned by the caller) holding the block from the position on.
    [[nodiscard]] virtual MidiDrumContainer* copyBlockFrom(MidiDrumContainer& block, double position);
    virtual void setBlockEnd(int index, double position, int mode);
    virtual MidiDrumContainer* mergeBlocks(int first, int last, MidiDrumContainer* target);
    virtual void recordLoop(const MidiLoop& loop, double position);
    // A finished take (owned from here on) becomes a drum block through
    // recordLoop, so that the track's views show it as any other block.
    void addLoopAt(MidiLoop* loop, double position) override;
    virtual MidiDrumContainer* blockAt(int index) const { return drumBlockAt(index); }
    // Audio thread: one host block of playback under the guard; the song
    // sequencer's call (playBlock) comes here.
    virtual void process(const VstTimeInfo* timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset);
    void playBlock(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset) override;
    // Audio thread: a song that follows the host starts and stops with the
    // host's transport (the play position is the host's all along).
    void transportChanged(bool hostPlaying) override;

    void setPieceVendor(PieceVendor* vendor);
    PieceVendor* getPieceVendor() const { return pieceVendor; }
    // The same vendor as its readers read it.
    const PieceMapping* getPieceMapping() const { return pieceMapping; }
    // The same vendor for readers of its names and notes only.
    const PieceLookup* getPieceLookup() const;
    MidiDrumContainerListener* getListener() const { return listener; }
    DrumSongTrackEditor* getEditor() const { return editor; }
    void removeUnmatchedNotes(MidiLoop& loop);
    bool insertBlock(MidiDrumContainer* block, int mode);
    void duplicateBlockAt(int index, double position, int mode, bool fitToGap);
    void appendToClipboard(MidiDrumContainer& block, bool placeAfterLast);
    int clearClipboard();
    void stretchAllBlocks(double factor, int velocityOffset);
    void clearAll() override;
    void appendBlocksAsEvents(int first, int last, MidiLoop& target);
    // A new block (owned by the caller) with two empty 4/4 loops.
    [[nodiscard]] MidiDrumContainer* makeBlock() const;
    void resetTrack();
    // Takes the first block out of the row without deleting it (the caller
    // owns it then).
    [[nodiscard]] MidiContainer* takeOutFront();

protected:
    MidiDrumContainerListener* listener = nullptr;   // not owned
    DrumSongTrackEditor* editor = nullptr;           // not owned
    PieceVendor* pieceVendor = nullptr;              // not owned
    const PieceMapping* pieceMapping = nullptr;      // pieceVendor as a mapping
    std::atomic<uint8_t> clearQueuedEvents{0};
    std::atomic<int8_t> lastHostPlaying{-1};   // the host's play state last told (-1: none yet)
};
