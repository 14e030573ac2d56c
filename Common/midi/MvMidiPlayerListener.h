// What the groove player asks of its owner at each loop end.
#pragma once

class MidiLoop;

// Supplies the next loop at each loop end; none keeps the current one.
class MvMidiPlayerListener
{
public:
    virtual ~MvMidiPlayerListener() = default;
    virtual MidiLoop* nextLoop() = 0;
};
