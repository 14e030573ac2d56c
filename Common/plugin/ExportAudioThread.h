// The thread of the song's audio export: runs the instrument's export once.
#pragma once

#include "foundation/Thread.h"

class SongTrackPlug;

class ExportAudioThread : public Thread
{
public:
    explicit ExportAudioThread(SongTrackPlug& instrument) : instrument_(instrument) {}
    ~ExportAudioThread() override { stopAndJoin(); }

protected:
    int run() override;

private:
    SongTrackPlug& instrument_;
};
