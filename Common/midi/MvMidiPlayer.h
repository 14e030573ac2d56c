// The groove player: one groove loop played over and over in time with the
// song sequencer's clock, each pass aligned to the bar lines of the
// transport; it can finish the current pass and stop, have its loop swapped
// while it plays, apply a velocity offset or scale, and tell a host of the
// maker's own when it starts and stops.
//
// Threads: processBlock runs on the audio thread and only tries the lock;
// SetMidiLoop waits for it, so a loop is never swapped in the middle of a
// block. The loop's busy flag keeps the player off a loop another thread is
// changing. The setters write single fields the audio thread reads at the
// next block.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/Lock.h"
#include "midi/MidiPlayer.h"

class MidiLoop;
class MvMidiPlayerListener;
class SequencerPlug;

class MvMidiPlayer : public MidiPlayer
{
public:
    static constexpr double kClockBackStep = 0.5;   // beats: a larger step back realigns

    MvMidiPlayer(SequencerPlug* plug, MvMidiPlayerListener* listener);
    ~MvMidiPlayer() override = default;
    MvMidiPlayer(const MvMidiPlayer&) = delete;
    MvMidiPlayer& operator=(const MvMidiPlayer&) = delete;

    void reset() override;
    double getPassPosition() override;
    double getNextEventTime() override;
    double getPosition() override { return position; }
    void setVelocityOffset(int32_t offset) override { velocityOffset.store(offset, std::memory_order_relaxed); }
    int32_t getVelocityOffset() override { return velocityOffset.load(std::memory_order_relaxed); }
    void setVelocityMode(int32_t mode) override { velocityMode.store(mode, std::memory_order_relaxed); }
    void setFixedTempo(double bpm) override { fixedTempo.store(bpm, std::memory_order_relaxed); }
    double getFixedTempo() const { return fixedTempo.load(std::memory_order_relaxed); }
    // The tempo in use: the fixed tempo when set, else the clock's.
    double getTempo() override;
    int32_t getVelocityMode() override { return velocityMode.load(std::memory_order_relaxed); }
    int32_t getPlayState() override { return playState.load(std::memory_order_acquire); }
    void setPlaying(int32_t state) override;
    // Replaces the loop (not owned; none allowed); a playing player carries
    // the pass over. Waits for a block in progress.
    void SetMidiLoop(MidiLoop* loop) override;
    void restartPass() override;
    // follow: the clock carried a valid position in this block.
    void processBlock(bool follow, int32_t frames) override;
    void setAllNotesOffPending(bool flag) override { allNotesOffPending.store(flag ? 1 : 0, std::memory_order_release); }
    void sendEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame) override;
    void flushAllNotesOff() override;

    void setPendingPosition(double beats) override { pendingPosition.store(beats, std::memory_order_release); }
    // The jump still waiting for a block; negative for none.
    double getPendingPosition() const { return pendingPosition.load(std::memory_order_acquire); }
    void setAlwaysFollowClock(bool on) override { alwaysFollowClock = on ? 1 : 0; }
    void setVelocityOffsetEnabled(bool on) override
    {
        velocityOffsetEnabled.store(on ? 1 : 0, std::memory_order_relaxed);
    }
    // Keeps what reset clears (loop, play state, velocity and tempo
    // settings), and gives it back.
    void saveState();
    void restoreState();
    MidiLoop* getLoop() const { return loop; }
    MidiLoop* currentLoop() const override { return loop; }
    double publishedPassPosition() const override { return passPosition.load(std::memory_order_acquire); }
    double getBlockEnd() const { return blockEnd; }
    uint8_t clockFailureCount() const { return clockFailures; }

    // The velocity a note-on of the given velocity plays at.
    int playedVelocity(int velocity) const;

private:
    // Where the next pass starts (loop end reached).
    void placeNextPass(bool follow, bool firstPass);

    SequencerPlug* plug;
    MidiLoop* loop = nullptr;
    std::atomic<int32_t> playState{kStopped};
    std::atomic<int32_t> velocityOffset{0};
    std::atomic<int32_t> velocityMode{0};
    double position = 0.0;   // beats where the current block starts
    double tempo = 120.0;
    std::atomic<double> fixedTempo{0.0};
    std::atomic<uint8_t> velocityOffsetEnabled{1};
    double blockEnd = 0.0;
    std::atomic<double> pendingPosition{-1.0};
    std::atomic<double> passPosition{0.0};
    MvMidiPlayerListener* listener;
    uint8_t clockFailures = 0;
    uint8_t positionMissing = 0;
    uint8_t noBarGrid = 0;
    uint8_t loopSwitched = 0;
    std::atomic<uint8_t> allNotesOffPending{0};
    uint8_t alwaysFollowClock = 0;
    std::atomic<uint8_t> positionSet{0};
    // Set by restartPass: the next block's first pass also plays what lies
    // within the clock's lead before its position (SequencerPlug::timelineLeadFrames).
    std::atomic<uint8_t> catchUpPending{0};
    Lock lock;

    // Per block: the clock's bar grid, asked at most once.
    bool gridAsked = false;
    bool gridValid = false;
    double gridBarStart = 0.0;
    int gridNumerator = 4;
    int gridDenominator = 4;

    struct Saved
    {
        MidiLoop* loop = nullptr;
        int32_t playState = kStopped;
        int32_t velocityOffset = 0;
        int32_t velocityMode = 0;
        double fixedTempo = 0.0;
        uint8_t velocityOffsetEnabled = 1;
    } saved;
};
