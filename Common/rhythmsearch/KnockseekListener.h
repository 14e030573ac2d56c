// What the tap recorder calls on the groove database provider, in slot order.
#pragma once

class MidiLoop;

class KnockseekListener
{
public:
    virtual ~KnockseekListener() = default;

    // The recording ended (play loop and record loop present) or the pattern
    // was cleared (null): the provider makes it the search pattern; unless
    // quiet, the search runs again.
    virtual void patternRecorded(MidiLoop* loop, MidiLoop* rawTake, bool quiet) = 0;
    // Hands the loop to the player (null detaches it). Returns once the
    // player has let go of the loop it played before: the recorder frees
    // that loop right after.
    virtual void setTapPlayLoop(MidiLoop* loop) = 0;
    // Looped playback of the loop starts; null stops it.
    virtual void tapRecordingChanged(MidiLoop* loop) = 0;
    // A pass with taps ended: clean-up and tempo fix of the loop, in place.
    // The player does not play the loop while this runs.
    virtual void tapLoopUpdated(MidiLoop* loop) = 0;
    // The play position in beats; compensate adds the time since the last
    // position update. Called on the thread that delivers the host's MIDI:
    // reads only, takes no lock.
    virtual double getTapPosition(bool compensate) = 0;
    // The playing and the edited loop of the search pattern, or null.
    virtual MidiLoop* getPatternLoop() = 0;
    virtual MidiLoop* getPatternSecondLoop() = 0;
    // The grid of the quantise setting, beats (0: none).
    virtual double getTapGrid() = 0;
    virtual int unusedQuery() { return -1; }
    virtual void unusedNotice() {}
    // The lock shared with the audio thread. The recorder no longer takes
    // it: its loops reach the player by hand-over.
    virtual void* getTapLoopLock() = 0;
};
