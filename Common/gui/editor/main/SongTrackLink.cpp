/*
 * Forwards the song track's calls to the views, the transport and the instrument while the link is
 * attached. Each method loads its atomic once and works on that copy, so a pointer can't turn null
 * between test and use. After detach these calls do nothing, or answer false, null or the
 * unchanged path.
 */
#include "gui/editor/main/SongTrackLink.h"

#include "gui/editor/main/EditorTransport.h"
#include "gui/editor/main/SongViewCalls.h"
#include "plugin/InstrumentSongLink.h"
#include "plugin/PortablePathConverter.h"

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
    InstrumentSongLink* song = songLink.load(std::memory_order_acquire);
    // Our own program owns the transport; elsewhere the song follows the
    // host unless it runs at a tempo of its own.
    return song && !song->standaloneHost() && song->fixedSongTempo() == 0.0;
}

// The requested state is ignored: starting and stopping get the same answer, and without a song
// link nothing is vetoed.
bool SongTrackLink::vetoPlayState(bool)
{
    InstrumentSongLink* song = songLink.load(std::memory_order_acquire);
    return song && song->songPlaybackSuspended();
}

std::string SongTrackLink::portablePath(const std::string& path)
{
    PortablePathConverter* paths = portablePaths.load(std::memory_order_acquire);
    return paths ? paths->toPortablePath(path) : path;
}

ChangerSignal* SongTrackLink::changerSignal()
{
    return attached.load(std::memory_order_acquire) ? &running : nullptr;
}

void SongTrackLink::detach()
{
    attached.store(false, std::memory_order_release);
    songLink.store(nullptr, std::memory_order_release);
    portablePaths.store(nullptr, std::memory_order_release);
}
