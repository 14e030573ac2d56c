// Plays one groove loop in time with the host's transport: looping in phase
// with the song position, or once from the moment it is started. The loop is
// wrapped in a private block whose event rendering produces each audio
// block's events; the song sequencer keeps a list of players and calls every
// active one once per block.
//
// Threads: process runs on the audio thread, everything else on the GUI
// thread. `busy` keeps setLoop from replacing the loop while a block is being
// processed; the audio thread never waits for anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/vst2/VstTimeInfo.h"

class BlockEventBuffer;
class MidiContainer;
class MidiLoop;
class SequencerPlug;
class LoopPlayer;

class LoopPlayerListener
{
public:
    virtual ~LoopPlayerListener() = default;
    virtual void onRegistered(LoopPlayer* player, int id) = 0;
    virtual void onStarted(bool repeat) = 0;
    virtual void onStopped(int id, bool immediate) = 0;
};

class LoopPlayer
{
public:
    // setLoop waits at most this many yields for a block in progress.
    static constexpr int kSetLoopTries = 200000;

    LoopPlayer(LoopPlayerListener* listener, SequencerPlug* plug, int id);
    ~LoopPlayer();
    LoopPlayer(const LoopPlayer&) = delete;
    LoopPlayer& operator=(const LoopPlayer&) = delete;

    // Replaces the loop (none allowed): a new loop continues where the old one
    // was. False, with a log line, when a block kept the player busy too long.
    bool setLoop(MidiLoop* loop);
    void start(bool repeat);
    // Stops at the next block after all-notes-off; immediate skips the waits.
    void stop(bool immediate);
    // Stops at once, without all-notes-off, remembering the whole beat.
    void halt();
    // The events of frames frames from frameOffset on (audio thread).
    void process(const VstTimeInfo& timeInfo, int32_t frames, BlockEventBuffer& buffer, int32_t frameOffset);
    void setLoopOffset(double position);
    double setStartPosition(double position, double grid);
    void seekBar(double position);
    void setVelocity(int v);
    void setTag(int v) { tag = v; }
    // Cycles [start, end) of the loop (loop beats) instead of the whole loop;
    // an end of 0 or less means the whole loop. False for an empty range.
    bool setRange(double start, double end);
    void rewindWhenIdle();
    void sendAllNotesOff(BlockEventBuffer& buffer, int32_t frame);

    bool isActive() const { return playing.load(std::memory_order_acquire); }
    MidiLoop* getLoop() const { return loop; }
    int getId() const { return id; }
    int getWrapCount() const { return wrapCount; }
    double getStartOffset() const { return startOffset; }
    double getLoopPos() const { return loopPos; }

    MidiLoop* loop = nullptr;                  // held by the container
    std::unique_ptr<MidiContainer> container;  // over the loop, at track position 0
    LoopPlayerListener* listener = nullptr;
    SequencerPlug* plug = nullptr;
    std::atomic<bool> playing{false};
    bool repeat = false;
    std::atomic<bool> busy{false};
    std::atomic<bool> notesOffPending{false};
    std::atomic<bool> stopRequested{false};
    double loopPos = 0.0;      // beats in the loop at the start of the block
    double lastPos = 0.0;      // loop position played in the previous block
    double startOffset = 0.0;  // loop position where a single pass began; -1: the first block's
    int barIndex = 0;
    int wrapCount = 0;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    int velocity = 0;
    int channel = 0;
    int tag = 0;
    int id = 0;

private:
    // One part of process, up to the end of the loop (or range) when it lies
    // in the block; answers the frames it covered. A continuation starts
    // where the pass (or range) begins, as a wrap.
    int32_t processPart(double position, int32_t frames, BlockEventBuffer& buffer, int32_t frameOffset,
                        bool continuation);
    void resetLoopCursor();
};
