// What the tap recorder calls on the groove database provider.
#pragma once

class MidiLoop;

class KnockseekListener
{
public:
    virtual ~KnockseekListener() = default;

    // A take finished (loop present) or the recorder was cleared (null).
    virtual void patternRecorded(MidiLoop* loop, MidiLoop* rawTake, bool quiet) = 0;
    virtual void setTapPlayLoop(MidiLoop* loop) = 0;
    // Recording starts with the loop and ends with null.
    virtual void tapRecordingChanged(MidiLoop* loop) = 0;
    // The recording loop wrapped.
    virtual void tapLoopUpdated(MidiLoop* loop) = 0;
    // The tap position in beats.
    virtual double getTapPosition(bool compensate) = 0;
    virtual MidiLoop* getPatternLoop() = 0;
    virtual MidiLoop* getPatternSecondLoop() = 0;
    // The grid of the recorder's grid code, beats.
    virtual double getTapGrid() = 0;
    virtual int unusedQuery() { return -1; }
    virtual void unusedNotice() {}
    // The container whose lock guards the tap loop.
    virtual void* getTapLoopLock() = 0;
};
