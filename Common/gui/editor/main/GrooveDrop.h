// A groove dragged from one of the editor's own panels and dropped inside the
// window, as the editor handles it: on the Knockseek drop zone, the
// Songwright panel, the song track (several selected user files land one
// after another as one "Add Loops" step, gathered on a scratch drop track), a
// folder of the user MIDI tree or the user MIDI list; and "Add to User MIDI"
// for the held groove. GUI thread.
//
// It reaches the window (its frame, the song track, the preview player)
// through the song editor's base layer, and the held groove, the drag
// feedback and the user MIDI folders through the parts that hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/main/GrooveTransfer.h"

namespace VSTGUI {
class CView;
struct CPoint;
}  // namespace VSTGUI
class BlockEditing;
class FileDrops;
class HostDrag;
class InstrumentSongLink;
class KitNoteListener;
class KnockseekTapPanel;
class MainPages;
class PortablePathConverter;
class MRV2SongMidiTrack;
class MvEditorBase;
class SongArea;
class UserMidiPanel;
struct BrowserAreaViews;
struct EditorSavedState;
struct SongwrightHolder;
struct BrowserLists;
struct TransferState;

class GrooveDrop
{
public:
    struct Window
    {
        MvEditorBase& editor;         // the frame, the song track, the preview player
        // The instrument's, none after the editor's shutdown.
        PortablePathConverter* const& portablePaths;
        InstrumentSongLink* const& songLink;
        BrowserLists& lists;
        BrowserAreaViews& browserArea;
        SongwrightHolder& songwrightHolder;
        SongArea& songArea;
        const double& previewTempoFactor;  // the browser page's stretch
        HostDrag& hostDrag;                // the held groove, the drag feedback, the drag out to the host
        FileDrops& fileDrops;              // a file onto the user MIDI tree
        std::function<KitNoteListener&()> blockListener;   // the song blocks' (the kit pieces', made on first use)
        // Made in the editor's constructor after this part: their owners.
        const std::unique_ptr<EditorSavedState>& savedState;
        const std::unique_ptr<TransferState>& transfer;  // the drop track, the groove peers, the user MIDI rows
        const std::unique_ptr<UserMidiPanel>& userMidi;
        const std::unique_ptr<KnockseekTapPanel>& tapPanel;  // the song's tempo and meter
        const std::unique_ptr<BlockEditing>& blockEdits;
        const std::unique_ptr<MainPages>& mainPages;  // the Songwright area
    };

    explicit GrooveDrop(Window window);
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
    Window window;
};
