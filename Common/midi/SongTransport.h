// The song track as its transport controls see it: playing, the stop the
// audio thread has still to play out, recording and the loop area switched
// on or off. The transport's host parameters and the top bar's buttons read
// and set the track through it; SongMidiTrack implements it.
#pragma once

class SongTransport
{
public:
    virtual ~SongTransport() = default;

    virtual bool isPlaying() const = 0;
    virtual void setPlaying(bool on) = 0;
    // Told to stop while playing; the audio thread has not played the stop out yet.
    virtual bool isStopPending() const = 0;
    virtual bool isRecording() const = 0;
    virtual void setRecording(bool on) = 0;
    virtual bool isLoopActive() const = 0;
    virtual void setLoopActive(bool on) = 0;
};
