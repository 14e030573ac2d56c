// Files dropped onto the editor's window as the editor handles them: a MIDI
// file of another program's drag lands where it is dropped (the song track,
// the Knockseek drop zone, the Songwright panel or button, a user MIDI
// folder); a drag the editor started itself and brought back goes to its
// internal targets. Dropped files are other programs' files: read with a
// size limit, and a "temporary" one deleted only when it is one of ours.
// GUI thread.
//
// It reaches the window (its frame, the modal page, the song track) through
// the song editor's base layer, and the groove peers, the drag feedback, the
// user MIDI panel and the song's tempo through the parts that hold them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
class CDragContainer;
struct CPoint;
}  // namespace VSTGUI
class DropItemList;
class Gorvik;
class GrooveDrop;
class GroovePaths;
class HostDrag;
class InstrumentSongLink;
class KnockseekTapPanel;
class PortablePathConverter;
class MidiLoop;
class SongArea;
class SongEditorBase;
class UserMidiPanel;
struct EditorPageViews;
struct EditorSavedState;
struct SongwrightHolder;
struct BrowserLists;
struct EditorPageState;
struct TransferState;

class FileDrops
{
public:
    struct Window
    {
        SongEditorBase& editor;       // the frame, the modal page, the song track
        Gorvik* plug;                 // the editor's plug-in, which names the host
        // The instrument's, none after the editor's shutdown.
        PortablePathConverter* const& portablePaths;
        InstrumentSongLink* const& songLink;
        BrowserLists& lists;
        EditorPageState& pageState;
        EditorPageViews& pageViews;
        SongwrightHolder& songwrightHolder;
        SongArea& songArea;
        HostDrag& hostDrag;        // the held groove and the drag feedback
        GroovePaths& groovePaths;  // a dropped file's path as the browser shows it
        // Made in the editor's constructor after this part: their owners.
        const std::unique_ptr<EditorSavedState>& savedState;
        const std::unique_ptr<TransferState>& transfer;  // the drags, the groove peers, the browser page's views
        const std::unique_ptr<UserMidiPanel>& userMidi;
        const std::unique_ptr<KnockseekTapPanel>& tapPanel;  // the song's tempo and meter
        const std::unique_ptr<GrooveDrop>& grooveDrop;       // which views the frame shows
    };

    explicit FileDrops(Window window);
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

    static constexpr size_t kDroppedMidiLimit = 16u << 20;  // bytes of a dropped MIDI file read

private:
    bool fileDragInProgress() const;

    Window window;
};
