#include "gui/editor/main/SongTrackLink.h"

#include "midi/MidiProvider.h"
#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/SongViewCalls.h"
#include "midi/SongTrack.h"
#include "plugin/Zod2Idiz.h"

void SongTrackLink::setSongPosition(double position)
{
    if (attached.load(std::memory_order_acquire))
        songViews.setSongPosition(position);
}

void SongTrackLink::stopPlayback()
{
    if (attached.load(std::memory_order_acquire))
        transport.setSongPlaying(false, true);
}

bool SongTrackLink::songFollowsHost()
{
    Zod2Idiz* plug = instrument.load(std::memory_order_acquire);
    // Our own program owns the transport; elsewhere the song follows the
    // host unless it runs at a tempo of its own.
    return plug && !plug->hostIsStandalone && plug->songSequencer->getFixedTempo() == 0.0;
}

bool SongTrackLink::vetoPlayState(bool)
{
    Zod2Idiz* plug = instrument.load(std::memory_order_acquire);
    // A track being rebuilt neither starts nor stops.
    const SongTrack* song = plug ? plug->songArrangement() : nullptr;
    return song && song->isPlaybackSuspended();
}

std::string SongTrackLink::portablePath(const std::string& path)
{
    Zod2Idiz* plug = instrument.load(std::memory_order_acquire);
    return plug ? plug->toPortablePath(path) : path;
}

ChangerSignal* SongTrackLink::changerSignal()
{
    return attached.load(std::memory_order_acquire) ? &running : nullptr;
}

void SongTrackLink::detach()
{
    attached.store(false, std::memory_order_release);
    instrument.store(nullptr, std::memory_order_release);
}
