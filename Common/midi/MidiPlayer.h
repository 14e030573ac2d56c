// The groove player as the instrument, the editor and the browser drive it:
// its loop, play state, position, tempo and velocity settings, and the
// audio thread's block call.
#pragma once

#include <cstdint>

class MidiLoop;

class MidiPlayer
{
public:
    // Play states.
    static constexpr int32_t kStopped = 0;
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kFinishPass = 256;   // finish the current pass, then stop
    static constexpr int32_t kStopAtPassEnd = 257;

    virtual ~MidiPlayer() = default;
    virtual void reset() = 0;
    virtual double getPassPosition() = 0;
    virtual double getNextEventTime() = 0;
    virtual double getPosition() = 0;
    virtual void setVelocityOffset(int32_t offset) = 0;
    virtual int32_t getVelocityOffset() = 0;
    virtual void setVelocityMode(int32_t mode) = 0;
    virtual void setFixedTempo(double bpm) = 0;
    virtual double getTempo() = 0;
    virtual int32_t getVelocityMode() = 0;
    virtual int32_t getPlayState() = 0;
    virtual void setPlaying(int32_t state) = 0;
    virtual void SetMidiLoop(MidiLoop* loop) = 0;
    // The loop handed over last (GUI thread); none when the player has none.
    virtual MidiLoop* currentLoop() const { return nullptr; }
    virtual void restartPass() = 0;
    // A position in the loop (beats) to jump to at the next block.
    virtual void setPendingPosition(double beats) = 0;
    // Any thread: beats into the current pass where the next block starts,
    // as the last block left it (0 without a loop).
    virtual double publishedPassPosition() const = 0;
    // On: every block follows the clock as if it carried a valid position.
    virtual void setAlwaysFollowClock(bool on) = 0;
    // Off: notes play as if the velocity offset were 0; the offset is kept.
    virtual void setVelocityOffsetEnabled(bool on) = 0;
    virtual void processBlock(bool follow, int32_t frames) = 0;
    virtual void setAllNotesOffPending(bool flag) = 0;
    virtual void sendEvent(int32_t status, int32_t data1, int32_t data2, int32_t frame) = 0;
    virtual void flushAllNotesOff() = 0;
    virtual void blockStartHook() {}
    virtual void loopEndHook() {}
};
