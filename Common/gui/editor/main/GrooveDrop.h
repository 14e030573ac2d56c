// A groove dragged from one of the editor's own panels and dropped inside the
// window, as the editor handles it: on the Knockseek drop zone, the
// Songwright panel, the song track (several selected user files land one
// after another as one "Add Loops" step, gathered on a scratch drop track), a
// folder of the user MIDI tree or the user MIDI list; and "Add to User MIDI"
// for the held groove. GUI thread.
//
// It reaches the window (its frame, the song track, the groove peers, the
// user MIDI folders) through the editor that owns it: those are the editor's
// entry calls, which other parts answer.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
class CView;
struct CPoint;
}  // namespace VSTGUI
class MRV2SongMidiTrack;
class Mrv2MainEditor;
class SongArea;
struct EditorPageViews;
struct EditorServices;
struct EditorSession;

class GrooveDrop
{
public:
    GrooveDrop(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews, EditorServices& services,
               SongArea& songArea);
    GrooveDrop(const GrooveDrop&) = delete;
    GrooveDrop& operator=(const GrooveDrop&) = delete;

    // Dragged song blocks released over the Songwright button or panel, the
    // Knockseek drop zone, the user MIDI tree or the user MIDI list.
    void onBlockDragDrop(const VSTGUI::CPoint& framePoint, int32_t buttons);
    // The view and every container up to the frame are visible and not transparent.
    bool isShownInFrame(VSTGUI::CView* view) const;
    void moveGrooveDrag(const VSTGUI::CPoint& where, int32_t buttons);
    bool dropGroove(const VSTGUI::CPoint& where, int32_t buttons);
    bool dropGrooveOnSong(const VSTGUI::CPoint& where, CurrentGroove& groove);
    void addHeldGrooveToUserMidi();
    MRV2SongMidiTrack* dropTrack();
    bool fillDropTrack(const std::string& folder, const std::vector<std::string>& names);
    // The drop track's blocks onto the song track at the point (one "Add
    // Loops" step), selected there; nothing is inserted while the song
    // track records, but its markers go in every case.
    bool insertDraggedBlocksAt(const VSTGUI::CPoint& where);

private:
    Mrv2MainEditor& editor;
    EditorSession& session;
    EditorPageViews& pageViews;
    EditorServices& services;
    SongArea& songArea;
};
