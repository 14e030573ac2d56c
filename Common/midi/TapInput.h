// Where the editor sends the notes struck while the tap recorder records:
// the recorder implements it, the editor needs nothing else of it.
#pragma once

class TapInput
{
public:
    virtual ~TapInput() = default;
    virtual bool isTapping() const = 0;
    // Thread that delivers the host's MIDI: queues the tap, never waits.
    virtual void recordTap(int velocity, int note, bool exact, double offset) = 0;
    // GUI thread: a tap struck on the editor's own pads, the same way.
    virtual void recordScreenTap(int velocity, int note, bool exact, double offset) = 0;
};
