// What the editor's song tracks ask of the editor, answered by the parts that
// hold it: the song views (the position), the transport (a stop), the
// changers' signal and the instrument. The audio thread reaches
// setSongPosition, stopPlayback, songFollowsHost and relayoutSongView from
// inside its block: they touch only atomics, or take the transport's
// any-thread road, whose views follow at the next idle pass. The rest runs
// on the GUI thread. After the editor's shutdown the link answers alone: the
// parts go with the editor, so nothing reaches them once it is detached.
#pragma once

#include <atomic>
#include <string>

#include "songtrack/DrumSongTrackEditor.h"

class ChangerSignal;
class EditorTransport;
class InstrumentSongLink;
class PortablePathConverter;
class SongViewCalls;

class SongTrackLink : public DrumSongTrackEditor
{
public:
    // songLink and portablePaths are the instrument's.
    SongTrackLink(SongViewCalls& songViews, EditorTransport& transport, ChangerSignal& running,
                  InstrumentSongLink* songLink, PortablePathConverter* portablePaths)
        : songViews(songViews), transport(transport), running(running), songLink(songLink), portablePaths(portablePaths)
    {
    }

    void setSongPosition(double position) override;
    void stopPlayback() override;
    bool songFollowsHost() override;
    void relayoutSongView() override { relayoutPending.store(true, std::memory_order_release); }
    bool vetoPlayState(bool on) override;
    std::string portablePath(const std::string& path) override;
    ChangerSignal* changerSignal() override;

    // GUI thread: a relayout the track asked for since the last call.
    bool takeRelayout() { return relayoutPending.exchange(false, std::memory_order_acq_rel); }
    // The editor is going: nothing reaches it any more.
    void detach();

private:
    SongViewCalls& songViews;
    EditorTransport& transport;
    ChangerSignal& running;
    std::atomic<InstrumentSongLink*> songLink;
    std::atomic<PortablePathConverter*> portablePaths;
    std::atomic<bool> attached {true};
    std::atomic<bool> relayoutPending {false};
};
