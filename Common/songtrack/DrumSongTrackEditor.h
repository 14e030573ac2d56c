// What the drum song track asks of the editor and the instrument behind it:
// the song position and transport, the view's layout, the portable form of
// groove paths, and the signal of the editor's background block changer.
#pragma once

#include <string>

class ChangerSignal;

class DrumSongTrackEditor
{
public:
    virtual ~DrumSongTrackEditor() = default;
    // The song position moved to `position` (beats) by playback itself.
    virtual void setSongPosition(double position) = 0;
    // Stops the song's playback (the track reached its end).
    virtual void stopPlayback() = 0;
    // The song transport follows the host's.
    virtual bool songFollowsHost() = 0;
    // The track grew: the song view lays itself out again.
    virtual void relayoutSongView() = 0;
    // The instrument refuses to start or stop the song now.
    virtual bool vetoPlayState(bool on) = 0;
    // A groove path with the known library roots replaced by their placeholders.
    virtual std::string portablePath(const std::string& path) = 0;
    // The changer threads' signal; none while the editor has no changer.
    virtual ChangerSignal* changerSignal() = 0;
};
