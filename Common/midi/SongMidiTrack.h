// The playable song track: block playback for one audio block with the loop
// area, relocation after jumps of the host's position, a stop position and
// silencing of sounding notes when the row changes; recording of incoming
// MIDI into takes that become new blocks; note edits of the current block;
// the track's chunk text.
//
// Threads: playBlock, allNotesOffIfChanged and recordEvent run on the audio
// thread; recordingIdle, setRecording and the row edits on the GUI thread.
// Recorded events pass from the audio thread through a single-producer,
// single-consumer ring; the idle call and the end of recording take them out
// (one at a time, under a lock of their own that the audio thread never
// takes). Each event carries the number of the recording it belongs to, so
// one that was on its way when a recording ended never joins the next.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/MidiMessage.h"
#include "midi/SongTrack.h"
#include "midi/SongTransport.h"
#include "foundation/SpscRing.h"

class BlockEventBuffer;
class MidiLoopL;
struct VstTimeInfo;

class SongMidiTrack : public SongTrack, public SongTransport
{
public:
    static constexpr int32_t kRecordCapacity = 256;   // events the ring holds between two idle calls
    static constexpr double kJumpBack = 0.05;         // beats: a smaller step back is no jump
    static constexpr double kJumpAheadFrames = 16384.0;
    static constexpr double kNoteOffDelay = 0.125;    // beats of a recorded hit without note-off
    static constexpr int kMaxBlocks = 100000;         // a chunk text naming more is refused

    explicit SongMidiTrack(SequencerPlug* plug);
    ~SongMidiTrack() override;

    // SongTrack
    void removeContainer(int index) override;
    void moveContainer(int index, double position, int mode) override;
    void setContainerEnd(int index, float position) override;
    void setPlaying(bool on) override;
    void renameLoop(int index, const std::string& name) override;
    void clear() override;
    void writeChunk(TextStream& out, int index, int mode) override;
    void refreshContainers() override;
    int handleEntry(ReaderContext& ctx) override;

    // SongTransport (setPlaying, setRecording, isRecording and isStopPending
    // are the track's own): the play flag and the loop area are SongTrack's.
    bool isPlaying() const override { return SongTrack::isPlaying(); }
    bool isLoopActive() const override { return SongTrack::isLoopActive(); }
    void setLoopActive(bool on) override { SongTrack::setLoopActive(on); }

    virtual bool addContainer(MidiContainer* block, int mode);
    // A new block over the loop (one reference) at the position.
    virtual void addLoopAt(MidiLoop* loop, double position);
    virtual void addNote(int note, int velocity, double position, double length, int channel);
    virtual void eraseNote(int note, double position, double length, int channel);
    // The track's events of the next frames frames, from frame offset on.
    // Audio thread.
    virtual void playBlock(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& events, int32_t offset);
    virtual void sendAllNotesOff(BlockEventBuffer& events, int32_t offset) { allNotesOffIfChanged(events, offset); }
    virtual void clearAll() { clear(); }
    // The host's transport started or stopped; the derived track follows it.
    virtual void transportChanged(bool /*hostPlaying*/) {}
    virtual void recordingIdle();
    virtual void setPreviewContainer(MidiContainer* block) { previewBlock.store(block, std::memory_order_release); }
    // Controller 123 at the offset when the row changed or a stop is pending.
    virtual void allNotesOffIfChanged(BlockEventBuffer& events, int32_t offset);
    // The lines of one block's "MidiLoop" section (the braces are written
    // around them).
    virtual void writeBlockText(TextStream& out, MidiContainer& block, int mode);

    // The play head for a host position (the loop area folded in); the MIDI
    // entry dates events that arrive before the block with it.
    void updatePlayHead(const VstTimeInfo& timeInfo);
    // Records one event at a position: directly into take loop A (GUI
    // thread), or live into the current buffer (audio thread; dropped when
    // full). Only while recording and playing.
    void recordEvent(double position, int status, int data1, int data2, bool live);
    // The recording step of the editor's MIDI entry: dates an incoming event
    // at the play head + deltaFrames, records it, and with addNoteOff a
    // note-off kNoteOffDelay later (a hit in the last kNoteOffDelay before an
    // active loop's end is dated at the loop start). Audio thread when live.
    void recordMidiInput(int status, int data1, int data2, int32_t deltaFrames, bool addNoteOff, bool live);
    void setRecording(bool on) override;
    void resetRecording(bool on);
    bool isRecording() const override { return recording.load(std::memory_order_relaxed) != 0; }
    bool isStopPending() const override { return rewindPending.load(std::memory_order_acquire) != 0; }

    void setControllerRecorded(bool flag);
    void setLoopVelocity(int index, int value);
    int getContainerVelocity(int index) const;
    // Every block sharing the indexed block's loop is replaced by a block
    // over the given loop (its length rounded up to whole bars).
    void replaceLoop(MidiLoop* loop, int index, const std::string& fileName, int velocity);
    double firstBarOffset(bool selectedOnly) const;
    // Marks the length final and rounds it up to whole bars (at least one).
    static double roundLoopLengthToBars(MidiLoop& loop);
    // The song (index -1) or one block's loop as one list-form loop, as it
    // plays, on channel 1: for MIDI export and dragging to the host.
    [[nodiscard]] std::unique_ptr<MidiLoopL> buildTrackLoop(int index, bool selectedOnly) const;

    MidiContainer* getPreviewContainer() const { return previewBlock.load(std::memory_order_acquire); }
    MidiContainer* getTakeBlock(int which) const { return which == 0 ? takeBlockA.get() : takeBlockB.get(); }
    bool wasWrapped() const { return wrapped.load(std::memory_order_relaxed) != 0; }
    bool changePending() const { return changed.load(std::memory_order_relaxed) != 0; }
    double getLastPlayedPosition() const { return lastPlayedPosition.load(std::memory_order_relaxed); }
    double getRecordingStart() const { return recordingStart.load(std::memory_order_relaxed); }
    // Live events dropped because the ring was full, since construction.
    uint32_t droppedRecordedEvents() const { return recordRing.dropped(); }

    uint8_t writeSelectedOnly = 0;

protected:
    // The block may sound at the last played position: it began before the
    // end of the last audio block and had not ended at its start.
    bool soundsAtLastPosition(const MidiContainer& block) const;
    int32_t leadFrames = 0;   // frames the block's position leads the host's (audio thread)
    // One part of playBlock, up to the loop end when it lies in the block;
    // answers the frames it covered (all of them when nothing follows).
    int32_t playPart(double hostPosition, int32_t frames, BlockEventBuffer& events, int32_t offset);
    // The play head for a host position; sets wrapped.
    double foldPlayHead(double hostPosition);
    // Appends the live events that waited in the ring to take loop A (under
    // drainLock); with lengthFromEach the loop's length follows each event.
    void drainRecorded(bool lengthFromEach);
    void stopRecording();
    void commitTakeNow();
    void finishRecording();
    void clearTakes();

    std::size_t nextBlockCursor = 0;
    std::unique_ptr<MidiContainer> spareBlock;
    std::atomic<uint8_t> changed{0};
    std::atomic<uint8_t> rewindPending{0};
    std::atomic<uint8_t> recording{0};
    std::atomic<uint8_t> commitTake{0};
    std::atomic<uint8_t> stopRecordingRequested{0};
    uint8_t controllerRecorded = 0;
    MidiLoop* takeLoopA = nullptr;   // held once
    MidiLoop* takeLoopB = nullptr;   // held once
    struct RecordedEvent
    {
        MidiMessage message;
        uint32_t take = 0;   // the recording it belongs to
    };
    SpscRing<RecordedEvent, uint32_t(kRecordCapacity)> recordRing;
    std::atomic<uint32_t> recordNumber{0};   // counts the recordings begun
    std::mutex drainLock;                    // the ring's consumers (GUI side only)
    std::atomic<double> recordingStart{-1.0};
    std::unique_ptr<MidiContainer> takeBlockA;
    std::unique_ptr<MidiContainer> takeBlockB;
    std::atomic<MidiContainer*> previewBlock{nullptr};   // deleted with the track
};
