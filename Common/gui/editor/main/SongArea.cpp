#include "gui/editor/main/SongArea.h"

#include <algorithm>

#include "gui/widgets/BitmapCache.h"
#include "gui/widgets/CHoverKickButton.h"
#include "gui/widgets/CHoverOnOffButton.h"
#include "gui/widgets/ControlWithDisable.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Log.h"
#include "songtrack/MVSongMidiTrack.h"
#include "gui/widgets/CPict.h"
#include "midi/SongMidiTrack.h"
#include "gui/song/SongTrackView.h"
#include "gui/song/SongViewContainer.h"

using namespace VSTGUI;

namespace {

// Menu styles as the menus are built with them.
constexpr int32_t kPopupStyle = 2048;                      // shown as a popup, no text of its own
constexpr int32_t kTrackedStyle = CIdMenu::kTracked;       // 1024: check marks follow the choice
constexpr int32_t kTrackSubmenuStyle = 3073;               // popup, tracked, check style
constexpr int32_t kSizeLeftRightBottom = 13;
constexpr int32_t kSizeRightBottom = 12;
constexpr int32_t kSizeBottom = 8;

// A rectangle at a point with the size of one look of an image of `looks`.
CRect lookRect(CBitmap* image, int left, int top, int looks)
{
    const int width = image ? image->getWidth() : 0;
    const int height = image ? image->getHeight() / std::max(1, looks) : 0;
    return CRect(left, top, left + width, top + height);
}

CMenuItem* withIcon(CMenuItem* item, BitmapCache* images, const char* icon)
{
    if (item && images)
        item->setIcon(images->get(icon));
    return item;
}

// The quantize entries of the block menu and of the MIDI edit menu.
void addQuantizeEntries(CIdMenu& menu)
{
    menu.addEntry(0, "1/4");
    menu.addEntry(1, "1/8");
    menu.addEntry(2, "1/16");
    menu.addEntry(6, "1/32");
    menu.addSeparator();
    menu.addEntry(3, "1/4 Triplet");
    menu.addEntry(4, "1/8 Triplet");
    menu.addEntry(5, "1/16 Triplet");
}

}  // namespace

CIdMenu* SongArea::popupMenu(const Context& context, int32_t tag, int32_t style)
{
    auto* menu = new CIdMenu(CRect(), context.listener, tag, nullptr, nullptr, style);
    menu->setVisible(false);
    context.frame->addView(menu);   // the frame keeps the first reference
    return menu;
}

void SongArea::buildBackground(const Context& context)
{
    auto* picture = new CNinePartTiledBitmap(CResourceDescription("arranger.png"), {100, 10, 200, 10});
    arrangerBackground = new CPict(CRect(6, kArrangerTop, 898, 693), picture);
    picture->forget();   // the picture keeps its own reference
    arrangerBackground->setAutosizeFlags(kSizeLeftRightBottom);
    context.frame->addView(arrangerBackground);

    CBitmap* image = context.images->get("songwright_butt.png");
    auto* button = new ControlWithDisable<CHoverOnOffButton>(context.images->get("songwright_butt_disabled.png"),
                                                             lookRect(image, 549, 607, 4), context.listener,
                                                             kTagSongwright, image);
    button->setValue(context.songwrightOpen ? 1.f : 0.f);
    button->setTooltipText("Show/hide the Songwright");
    button->setAutosizeFlags(kSizeBottom);
    context.frame->addView(button);
    songwrightButton = button;
}

void SongArea::buildEditMenus(const Context& context)
{
    blockPasteMenu = popupMenu(context, kTagBlockPaste, 0);
    blockPasteMenu->addEntry(kPasteAll, "All");
    notePasteMenu = popupMenu(context, kTagNotePaste, 0);
    notePasteMenu->addEntry(kPasteAll, "All");

    midiEditMenu = popupMenu(context, kTagMidiEditMenu, kPopupStyle);
    withIcon(midiEditMenu->addEntry(3, "Cut MIDI"), context.images, "icon_cut.png");
    withIcon(midiEditMenu->addEntry(0, "Copy MIDI"), context.images, "icon_copy.png");
    withIcon(midiEditMenu->addSubMenu(-99, notePasteMenu, "Paste MIDI"), context.images, "icon_paste.png");
    withIcon(midiEditMenu->addEntry(2, "Remove MIDI"), context.images, "icon_remove.png");
    midiEditMenu->addSeparator();
    CIdMenu* quantize = popupMenu(context, kTagNoteQuantize, 0);
    addQuantizeEntries(*quantize);
    midiEditMenu->addSubMenu(-99, quantize, "Quantize");
}

void SongArea::buildSongViews(const Context& context)
{
    CFrame* frame = context.frame;
    auto* track = dynamic_cast<MVSongMidiTrack*>(context.track);
    if (track) {
        songView = new MRV2SongViewContainer(CRect(65, 506, context.windowWidth - 17, 610), context.images,
                                             context.songEditor, context.blockListener, track);
        songView->setTransparency(true);
        songView->setAutosizeFlags(kSizeLeftRightBottom);
        frame->addView(songView);
        songTrackView = songView->getTrackView();
    } else {
        logDebug("Song area: the song track is not an editor track; no song view\n");
    }

    // Undo and redo: a placeholder with the "nothing to do" tooltip under each button.
    const struct
    {
        int left;
        const char* image;
        const char* disabled;
        const char* nothing;
        int32_t tag;
        CView** placeholder;
        CControl** button;
    } pairs[] = {{21, "undo_butt.png", "undo_butt_disabled.png", "Nothing to undo", kTagUndo, &undoPlaceholder,
                  &undoButton},
                 {40, "redo_butt.png", "redo_butt_disabled.png", "Nothing to redo", kTagRedo, &redoPlaceholder,
                  &redoButton}};
    for (const auto& pair : pairs) {
        CBitmap* disabled = context.images->get(pair.disabled);
        const CRect at = lookRect(disabled, pair.left, 507, 1);
        auto* placeholder = new CView(at);
        placeholder->setTooltipText(pair.nothing);
        placeholder->setMouseableArea(at);
        frame->addView(placeholder);
        *pair.placeholder = placeholder;
        auto* button = new CKickButtonWithDisable(disabled, at, context.listener, pair.tag, at.getHeight(),
                                                  context.images->get(pair.image));
        button->setEnabled(true);
        button->setAutosizeFlags(kSizeBottom);
        frame->addView(button);
        *pair.button = button;
    }

    // The tools: the arrow under the redo button, the split tool 27 px lower.
    const int32_t tool = track ? track->editTool : 0;
    const CRect redo = redoButton->getViewSize();
    CBitmap* arrow = context.images->get("btn_tool_default.png");
    arrowToolButton = new COnOffButton(lookRect(arrow, redo.left - 14, redo.top + 34, 2), context.listener,
                                       kTagArrowTool, arrow);
    CBitmap* cut = context.images->get("btn_tool_cut.png");
    splitToolButton = new COnOffButton(lookRect(cut, redo.left - 14, redo.top + 34 + 27, 2), context.listener,
                                       kTagSplitTool, cut);
    arrowToolButton->setValue(tool == 0 ? 1.f : 0.f);
    splitToolButton->setValue(tool == 1 ? 1.f : 0.f);
    arrowToolButton->setTooltipText("Default Arrow Tool");
    splitToolButton->setTooltipText("Split Song Block Tool");
    for (CControl* button : {arrowToolButton, splitToolButton}) {
        button->setAutosizeFlags(kSizeBottom);
        frame->addView(button);
    }

    CBitmap* dialogBack = context.images->get("track_length_bg.png");
    trackLengthDialog = new CViewContainer(CRect(0, 423, dialogBack->getWidth(), 423 + dialogBack->getHeight()));
    trackLengthDialog->setBackground(dialogBack);
    trackLengthDialog->setVisible(false);
    frame->addView(trackLengthDialog);

    CBitmap* menuImage = context.images->get("btn_trackMenu_up.png");
    trackMenuButton = new COnOffButton(lookRect(menuImage, 858, 507, 2), context.listener, kTagTrackMenuButton,
                                       menuImage);
    trackMenuButton->setTooltipText("Track options");
    trackMenuButton->setAutosizeFlags(kSizeRightBottom);
    frame->addView(trackMenuButton);
    buildBlockMenu(context);
}

void SongArea::buildBlockMenu(const Context& context)
{
    const CRect button = trackMenuButton->getViewSize();
    blockMenu = new CIdMenu(CRect(button.left, button.bottom, button.left + 21, button.bottom), context.listener,
                            kTagBlockMenu, nullptr, nullptr, kPopupStyle);
    blockMenu->setAutosizeFlags(kSizeRightBottom);
    context.frame->addView(blockMenu);

    // First pass: the "Track" submenu.
    trackSubmenu = popupMenu(context, kTagTrackSubmenu, kTrackSubmenuStyle);
    trackSubmenu->addEntry(kExportMidi, "Export Song as MIDI File...");
    trackSubmenu->addEntry(kExportWave, "Export Song as WAVE File...");
    trackSubmenu->addEntry(kImportMidi, "Import MIDI File...");
    trackSubmenu->addSeparator();
    trackSubmenu->addEntry(kShowStraight, "Show Straight");
    trackSubmenu->addEntry(kShowTriplets, "Show Triplets");
    trackSubmenu->addSeparator();
    trackSubmenu->addEntry(kSetLength, "Set Length...");
    trackSubmenu->addEntry(kAlwaysLoopSelected, "Always Loop Selected");
    trackSubmenu->addEntry(kStartAtBarZero, "Start at Bar 0");
    const int32_t grid = context.track ? context.track->gridResolution : 16;
    trackSubmenu->checkEntryById(grid % 3 == 0 ? kShowTriplets : kShowStraight, true);
    const auto* editorTrack = dynamic_cast<const MVSongMidiTrack*>(context.track);
    trackSubmenu->checkEntryById(kAlwaysLoopSelected, editorTrack && editorTrack->loopSelectedBlocks);
    blockMenu->addSubMenu(0, trackSubmenu, "Track");
    blockMenu->addSeparator();

    // Second pass: the block entries.
    withIcon(blockMenu->addEntry(1, "Copy"), context.images, "icon_copy.png");
    blockMenu->addSubMenu(2, blockPasteMenu, "Paste");
    withIcon(blockMenu->getEntry(blockMenu->getNbEntries() - 1), context.images, "icon_paste.png");
    withIcon(blockMenu->addEntry(3, "Merge"), context.images, "icon_merge.png");
    withIcon(blockMenu->addEntry(4, "Remove"), context.images, "icon_remove.png");
    removeNotesMenu = popupMenu(context, kTagRemoveNotes, 0);
    removeNotesMenu->addEntry(kNoBlockSelected, "No block selected");
    blockMenu->addSubMenu(5, removeNotesMenu, "Remove Notes");
    blockMenu->addEntry(6, "Mute Block");
    blockMenu->addEntry(7, "Select All");
    blockMenu->addSeparator();
    CIdMenu* quantize = popupMenu(context, kTagQuantize, 0);
    addQuantizeEntries(*quantize);
    blockMenu->addSubMenu(8, quantize, "Quantize");
    CIdMenu* tempo = popupMenu(context, kTagChangeTempo, 0);
    tempo->addEntry(0, "1/2x (Half Tempo)");
    tempo->addEntry(1, "2x (Double Tempo)");
    tempo->addSeparator();
    tempo->addEntry(2, "2/3x (4/4 -> 6/8)");
    tempo->addEntry(3, "3/2x (6/8 -> 4/4)");
    blockMenu->addSubMenu(9, tempo, "Change Tempo");
    blockMenu->addSeparator();
    findMenu = popupMenu(context, kTagFind, kPopupStyle);
    findMenu->addEntry(0, "Search with Tags");
    findMenu->addEntry(1, "Search with Knockseek");
    withIcon(findMenu->addEntry(2, "Show in Browser"), context.images, "icon_find.png");
    findMenu->setTransparency(false);
    blockMenu->addSubMenu(10, findMenu, "Find");
    songPartMenu = popupMenu(context, kTagSongPart, kTrackedStyle);
    const struct
    {
        int32_t id;
        const char* title;
        int32_t image;
    } parts[] = {{0, "Intro", 300}, {1, "Verse", 301},  {4, "Chorus", 304}, {2, "Bridge", 302},
                 {3, "Pre Chorus", 306}, {5, "Outro", 305}, {6, "Fill", 303},   {7, "Ending", 307}};
    for (const auto& part : parts)
        if (CMenuItem* item = songPartMenu->addEntry(part.id, part.title))
            item->setIcon(context.images->getById(part.image));
    blockMenu->addSubMenu(11, songPartMenu, "Song Part");
    blockMenu->addSeparator();
    withIcon(blockMenu->addEntry(12, "Set Loop Area"), context.images, "icon_loop.png");
    withIcon(blockMenu->addEntry(13, "Use with Songwright"), context.images, "icon_use_in_songwright.png");
    blockMenu->addSeparator();
    withIcon(blockMenu->addEntry(15, "Add to User MIDI"), context.images, "icon_add_to_user_files.png");
    withIcon(blockMenu->addEntry(14, "Edit Play Style..."), context.images, "icon_edit_play_style.png");
}

void SongArea::buildTrackLengthDialogViews(const Context& context)
{
    if (!trackLengthDialog)
        return;
    CBitmap* ok = context.images->get("dialog_ok_butt.png");
    // OK in the picture's bottom right corner, below the field and its "bars".
    const int okLeft = int(trackLengthDialog->getWidth()) - ok->getWidth() - 10;
    const int okTop = int(trackLengthDialog->getHeight()) - ok->getHeight() / 2 - 8;
    auto* okButton = new CKickButton(lookRect(ok, okLeft, okTop, 2), context.listener, kTagTrackLengthOk, ok);
    okButton->setTooltipText("Set the length of the song track to the chosen value");
    trackLengthDialog->addView(okButton);
    CBitmap* close = context.images->get("dialog_close_butt.png");
    const CRect closeAt = lookRect(close, 138, 11, 3);
    auto* closeButton = new CHoverKickButton(closeAt, context.listener, kTagTrackLengthCancel, closeAt.getHeight(),
                                             close);
    closeButton->setTooltipText("Cancel and close this dialog");
    trackLengthDialog->addView(closeButton);
    trackLengthEdit = new CTextEdit(CRect(30, 48, 80, 62), context.listener, kTagTrackLengthEdit, "");
    trackLengthEdit->setTooltipText("Number of bars in the song track. Valid range: 50-10000.");
    trackLengthEdit->setHoriAlign(kCenterText);
    trackLengthEdit->setTransparency(true);
    trackLengthEdit->setFont(getNamedFont("Arial", 12));
    trackLengthEdit->setFontColor(MakeCColor(195, 195, 195, 255));
    trackLengthEdit->setBackColor(MakeCColor(26, 23, 22, 0));
    trackLengthEdit->setWantsFocus(false);
    trackLengthDialog->addView(trackLengthEdit);
}

void SongArea::buildSongwrightPanel(const Context& context)
{
    const CRect place = context.songwrightOpen ? context.arrangerRect : context.arrangerRectClosed;
    songwrightPanel = context.makeSongwrightPanel ? context.makeSongwrightPanel(place, context.songwrightOpen) : nullptr;
    if (!songwrightPanel) {
        songwrightPanel = new CViewContainer(place);
        songwrightPanel->setTransparency(true);
    }
    songwrightPanel->setAutosizeFlags(kSizeLeftRightBottom);
    context.frame->addView(songwrightPanel);
}

void SongArea::build(const Context& context)
{
    if (!context.frame || !context.images)
        return;
    buildBackground(context);
    buildEditMenus(context);
    buildSongViews(context);
    buildTrackLengthDialogViews(context);
    buildSongwrightPanel(context);
}

void SongArea::appendArticulationMenu(CIdMenu* articulationMenu)
{
    if (midiEditMenu && articulationMenu)
        midiEditMenu->addSubMenu(-99, articulationMenu, "Articulation");
}

void SongArea::forget()
{
    *this = SongArea();
}

CPoint SongArea::blockMenuCorner() const
{
    return blockMenu->getViewSize().getTopLeft();
}

void SongArea::popUpBlockMenu() const
{
    if (!blockMenu)
        return;
    CPoint at = blockMenuCorner();
    blockMenu->localToFrame(at);
    popupMenuAt(blockMenu, at);
}

blockmenu::Menus SongArea::blockMenus() const
{
    blockmenu::Menus menus;
    if (!blockMenu)
        return menus;
    menus.block = blockMenu;
    menus.track = trackSubmenu;
    menus.paste = blockPasteMenu;
    menus.removeNotes = removeNotesMenu;
    menus.find = findMenu;
    menus.songPart = songPartMenu;
    auto submenuOf = [this](int32_t entry) -> CIdMenu* {
        if (CMenuItem* item = blockMenu->entryById(entry))
            return dynamic_cast<CIdMenu*>(item->getSubmenu());
        return nullptr;
    };
    menus.quantize = submenuOf(blockmenu::kQuantize);
    menus.tempo = submenuOf(blockmenu::kChangeTempo);
    return menus;
}
