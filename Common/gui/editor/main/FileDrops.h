// Files dropped onto the editor's window as the editor handles them: a MIDI
// file of another program's drag lands where it is dropped (the song track,
// the Knockseek drop zone, the Songwright panel or button, a user MIDI
// folder); a drag the editor started itself and brought back goes to its
// internal targets. Dropped files are other programs' files: read with a
// size limit, and a "temporary" one deleted only when it is one of ours.
// GUI thread.
//
// It reaches the window (its frame, the modal page, the song track, the
// groove peers and the drags) through the editor that owns it: those are the
// editor's entry calls, which other parts answer. A dropped MIDI file goes
// through the editor's virtual dropMidiFile, which a derived editor may
// replace.
//
// It holds the editor itself rather than a narrower interface because those
// calls are answered by the editor's other parts, whose classes are still
// being drawn; the editor is the one place that forwards all of them (it
// makes this class its friend for the parts it keeps private).
#pragma once

#include <memory>
#include <string>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
class CDragContainer;
struct CPoint;
}  // namespace VSTGUI
class DropItemList;
class MidiLoop;
class Mrv2MainEditor;
class SongArea;
struct EditorPageViews;
struct EditorServices;
struct EditorSession;

class FileDrops
{
public:
    FileDrops(Mrv2MainEditor& editor, EditorSession& session, EditorPageViews& pageViews, EditorServices& services,
              SongArea& songArea);
    FileDrops(const FileDrops&) = delete;
    FileDrops& operator=(const FileDrops&) = delete;

    bool onGlobalDrop(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where);
    void onGlobalDragMove(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where);
    void onGlobalDragEnter(VSTGUI::CDragContainer* drag, const VSTGUI::CPoint& where);
    // The items of one external drop, in list order; true when one was a MIDI file.
    bool dropItems(const VSTGUI::CPoint& where, const DropItemList& items);
    bool dropMidiFile(const VSTGUI::CPoint& where, const std::string& path, bool temporary);
    // The file (empty: the current groove or the dragged blocks) goes to the
    // user MIDI tree's folder highlighted or under the frame point.
    void dropFileOnUserTree(const VSTGUI::CPoint& framePoint, const std::string& path);
    void dropGrooveAt(const VSTGUI::CPoint& where, CurrentGroove& groove);
    std::string hostProductName();
    static bool readDroppedGroove(const std::string& path, std::unique_ptr<MidiLoop>& groove, double& tempo);
    void prepareDropFeedback();
    bool dropsRefused();

private:
    Mrv2MainEditor& editor;
    EditorSession& session;
    EditorPageViews& pageViews;
    EditorServices& services;
    SongArea& songArea;
};
