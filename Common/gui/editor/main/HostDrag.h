// Grooves dragged out of the editor as the editor handles them: inside the
// window the drag is internal (the song area previews where the groove would
// land, the drop targets mark themselves, a page tab rested on opens its
// page); once the pointer leaves the window the groove is written as a new
// MIDI file and handed to the system's file drag. GUI thread.
//
// It reaches the window (its frame, the song area's track views, the pages,
// the export) through the editor that owns it: those are the editor's entry
// calls, which other parts answer.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <functional>
#include <string>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
struct CPoint;
}
class Mrv2MainEditor;
class SongArea;
struct EditorPageViews;
struct EditorServices;
struct EditorSession;
struct EditorUpdateState;

class HostDrag
{
public:
    HostDrag(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews, EditorServices& services,
             EditorUpdateState& updateState, SongArea& songArea);
    HostDrag(const HostDrag&) = delete;
    HostDrag& operator=(const HostDrag&) = delete;

    // The groove of the active panel, with a copy of its loop.
    CurrentGroove getCurrentGroove();
    // Drags: inside the window the song area previews; outside, the groove
    // is written as a new MIDI file and handed to the system's file drag.
    bool onBlockDragMove(const VSTGUI::CPoint& framePoint);
    void onInternalDragMove(const VSTGUI::CPoint& framePoint);
    // The user MIDI tree marks the folder under the dragged groove, the file
    // list its drop mark while the groove is over it.
    void updateUserMidiDragMarks(const VSTGUI::CPoint& framePoint);
    bool dragGrooveToHost();
    bool dragSongBlocksToHost();
    bool dragKnockseekToHost();
    bool dragSongwrightToHost(bool sourceBlock);
    // A numbered drag file: written by write, handed to the system's drag, afterDrag run once it ended.
    bool dragNumberedFileToHost(const std::function<bool(const std::string&)>& write,
                                const std::function<void()>& afterDrag);
    void clearDragFeedback(bool withTrackMarkers);
    // Shutdown: the drag files this editor made go.
    void finishTransfers();
    // The tempo a held browser or user MIDI groove carries: its own with the
    // original-tempo preview, else the host's.
    double heldGrooveTempo(double ownTempo) const;

private:
    Mrv2MainEditor& editor;
    EditorSession& session;
    EditorPageViews& pageViews;
    EditorServices& services;
    EditorUpdateState& updateState;
    SongArea& songArea;
};
