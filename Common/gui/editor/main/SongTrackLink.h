// What the editor's song tracks ask of the editor. The audio thread reaches
// setSongPosition, stopPlayback, songFollowsHost and relayoutSongView from
// inside its block: they touch only atomics, or take the transport's
// any-thread road, whose views follow at the next idle pass. The rest runs
// on the GUI thread. After the editor's shutdown the link answers alone.
#pragma once

#include <atomic>
#include <string>

#include "songtrack/DrumSongTrackEditor.h"

class Mrv2MainEditor;
class Zod2Idiz;

class SongTrackLink : public DrumSongTrackEditor
{
public:
    SongTrackLink(Mrv2MainEditor* editor, Zod2Idiz* instrument) : editor(editor), instrument(instrument) {}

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
    std::atomic<Mrv2MainEditor*> editor;
    std::atomic<Zod2Idiz*> instrument;
    std::atomic<bool> relayoutPending {false};
};
