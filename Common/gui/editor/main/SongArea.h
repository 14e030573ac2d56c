// The song area at the bottom of the main editor window: the arranger
// picture, the Songwright button and panel, the song view container with
// its track view, undo and redo, the arrow and split tools, the track
// options button with the block and track menu, the MIDI edit menu of block
// editing and the hidden "Set Length" dialog. The views belong to the frame;
// these are non-owning pointers, forgotten when the window closes.
#pragma once

#include <cstdint>
#include <functional>

#include "gui/editor/main/SongAreaViews.h"
#include "gui/song/BlockMenuState.h"
#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class CControl;
class CControlListener;
class CFrame;
class CTextEdit;
class CView;
class CViewContainer;
}
class BitmapCache;
class CIdMenu;
class MidiDrumContainerListener;
class MVSongMidiTrack;
class SongMidiTrack;
class SongViewEditor;

// What the song area is built with (SongArea::Context).
struct SongAreaContext
{
    VSTGUI::CFrame* frame = nullptr;
    VSTGUI::CControlListener* listener = nullptr;
    BitmapCache* images = nullptr;
    int32_t windowWidth = 900;
    SongMidiTrack* track = nullptr;
    SongViewEditor* songEditor = nullptr;                // may be none
    MidiDrumContainerListener* blockListener = nullptr;  // may be none
    VSTGUI::CRect arrangerRect;
    VSTGUI::CRect arrangerRectClosed;
    bool songwrightOpen = false;  // the Songwright panel's open flag
    // Makes the Songwright panel over the rectangle (open or closed);
    // without it the area is an empty container.
    std::function<VSTGUI::CViewContainer*(const VSTGUI::CRect&, bool open)> makeSongwrightPanel;
};

// The song view container and its track view are the SongAreaViews part: the
// editor's parts that only redraw the song or ask its track view hold that alone.
class SongArea : public SongAreaViews
{
public:
    // Command tags of the song area's controls and menus.
    enum Tag : int32_t
    {
        kTagBlockMenu = 73,
        kTagTrackMenuButton = 74,
        kTagTrackSubmenu = 92,
        kTagBlockPaste = 96,
        kTagNotePaste = 97,
        kTagRemoveNotes = 98,
        kTagSongPart = 99,
        kTagQuantize = 100,
        kTagChangeTempo = 101,
        kTagSplitTool = 117,
        kTagArrowTool = 118,
        kTagUndo = 120,
        kTagRedo = 121,
        kTagMidiEditMenu = 122,
        kTagNoteQuantize = 123,
        kTagFind = 125,
        kTagTrackLengthOk = 131,
        kTagTrackLengthCancel = 132,
        kTagTrackLengthEdit = 133,
        kTagSongwright = 157,
    };
    // Ids of the track submenu: the song views' own.
    using TrackEntry = blockmenu::TrackEntry;
    using enum blockmenu::TrackEntry;
    static constexpr int32_t kPasteAll = 7;
    // px: the arranger picture's top edge in the window; the song area lies
    // over the browser and search pages' foot from here down.
    static constexpr int32_t kArrangerTop = 469;
    static constexpr int32_t kNoBlockSelected = 0;

    // What the song area is built with.
    using Context = SongAreaContext;

    // The steps in the window's build order: the picture and the Songwright
    // button; the paste and MIDI edit menus; the song view, undo, redo and
    // tools, the dialog and the track menu; the dialog's children; the
    // Songwright panel. build runs them all in that order.
    void buildBackground(const Context& context);
    void buildEditMenus(const Context& context);
    void buildSongViews(const Context& context);
    void buildTrackLengthDialogViews(const Context& context);
    void buildSongwrightPanel(const Context& context);
    void build(const Context& context);
    // The block menu's top left corner, where the "Track options" button
    // pops it up; the block menu must be built.
    VSTGUI::CPoint blockMenuCorner() const;
    // Opens the block menu where it stands, when it is built.
    void popUpBlockMenu() const;
    // The block menu and its submenus, for bringing them up to date; all null
    // before the block menu is built.
    blockmenu::Menus blockMenus() const;
    // Appends "Articulation" to the MIDI edit menu once the articulation menu exists.
    void appendArticulationMenu(CIdMenu* articulationMenu);
    // The window closed: every pointer goes.
    void forget();

    VSTGUI::CView* arrangerBackground = nullptr;   // the arranger's backdrop picture
    VSTGUI::CControl* songwrightButton = nullptr;
    VSTGUI::CView* undoPlaceholder = nullptr;
    VSTGUI::CControl* undoButton = nullptr;
    VSTGUI::CView* redoPlaceholder = nullptr;
    VSTGUI::CControl* redoButton = nullptr;
    VSTGUI::CControl* arrowToolButton = nullptr;
    VSTGUI::CControl* splitToolButton = nullptr;
    VSTGUI::CViewContainer* trackLengthDialog = nullptr;
    VSTGUI::CTextEdit* trackLengthEdit = nullptr;
    VSTGUI::CControl* trackMenuButton = nullptr;
    CIdMenu* blockMenu = nullptr;
    CIdMenu* trackSubmenu = nullptr;
    CIdMenu* blockPasteMenu = nullptr;
    CIdMenu* removeNotesMenu = nullptr;
    CIdMenu* findMenu = nullptr;
    CIdMenu* songPartMenu = nullptr;
    CIdMenu* midiEditMenu = nullptr;
    CIdMenu* notePasteMenu = nullptr;
    VSTGUI::CViewContainer* songwrightPanel = nullptr;

private:
    // A hidden popup menu in the frame (the frame takes the reference).
    CIdMenu* popupMenu(const Context& context, int32_t tag, int32_t style);
    void buildBlockMenu(const Context& context);
};
