// The editor's song track view: construction, menus, shades and the mouse on
// blocks.
#include "gui/song/MRV2SongMidiTrackView.h"

#include <algorithm>
#include <cmath>

#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/song/BlockMenuState.h"
#include "songtrack/ChangerSignal.h"
#include "songtrack/DrumSongTrackEditor.h"
#include "songtrack/DrumSongTrack.h"
#include "midi/MidiDrumContainer.h"
#include "gui/song/MidiTrackAccentSign.h"
#include "gui/song/SongScrollBar.h"
#include "gui/song/SongViewEditor.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

// Colours of the time bar (red, green, blue, alpha).
const CColor kTimeBarLines = MakeCColor(110, 110, 110, 255);
const CColor kTimeBarLoop = MakeCColor(49, 39, 37, 255);
// Runs parallel to the parts table in buildMenus, which pairs them by position and not by entry
// id. The third place is Chorus, whose id is 4, and takes image 304; moving an entry in one table
// means moving it in the other as well.
constexpr int32_t kSongPartIcons[8] = {300, 301, 304, 302, 306, 305, 303, 307};   // in display order
constexpr int32_t kPlainShadeWidth = 100;

// Takes a reference on the image for a view that stores the bare pointer; the destructor gives it
// back with forget. Without an image source the result is null, which the destructor tests for.
CBitmap* keptImage(SkinImageSource* images, const char* name)
{
    if (!images)
        return nullptr;
    CBitmap* b = images->get(name);
    b->remember();
    return b;
}

// Builds an overlay picture in its idle state: invisible and deaf to the mouse, so that once shown
// it does not take presses meant for the blocks below it. The caps are the left and right margins;
// top and bottom margins are zero.
StretchableRect* hiddenBar(SkinImageSource* images, const char* name, const CRect& r, int capLeft, int capRight)
{
    auto* bar = new StretchableRect(r, images ? images->get(name) : nullptr);
    bar->setMargins(capLeft, 0, capRight, 0);
    bar->setVisible(false);
    bar->setMouseEnabled(false);
    return bar;
}

// Lets a bar be sized before it exists. The fallback is used when there is no image source, no
// such image, or an image with no height, so a missing skin picture does not give a bar of zero
// height.
int32_t imageHeightOf(SkinImageSource* images, const char* name, int32_t fallback)
{
    CBitmap* b = images ? images->get(name) : nullptr;
    return b && b->getHeight() > 0 ? b->getHeight() : fallback;
}

}  // namespace

MRV2SongMidiTrackView::MRV2SongMidiTrackView(const CRect& rect, SkinImageSource* source, SongViewEditor* songEditor,
                                             MidiDrumContainerListener* listener, MVSongMidiTrack* songTrack)
    : DrumSongTrackView(rect, source, songEditor, listener)
{
    typesPerLook = kPartTypes;
    // Block images have consecutive ids from kFirstBlockImage on. A missing one is still pushed,
    // as null, so that later images keep their place in the table. Each image present gets one
    // reference, which the destructor releases.
    for (int32_t i = 0; i < kPartTypes * kLookCount; ++i)
    {
        CBitmap* b = images ? images->getById(kFirstBlockImage + i) : nullptr;
        if (b)
            b->remember();
        blockImageTable.push_back(b);
    }
    blockOffset = kBlockOffset;
    currentBlockIndex = -1;
    const int w = rect.getWidth();

    // Time bar.
    timeBar = new TimeBar(CRect(0, 0, w, kTimeBarHeight), beatPixels, this, 0, true, kTimeBarTag, images);
    timeBar->setRulerBelow(true);
    timeBar->setLoopRange(0, 0);
    timeBar->setLineColour(kTimeBarLines);
    timeBar->setLoopColour(kTimeBarLoop);
    timeBar->setFont(kNormalFontSmaller);
    timeBar->setImages(nullptr, nullptr, "ruler_line.png", nullptr, "ruler_line_loop.png");
    timeBar->setInactiveLoopImages("loop_bar_inactive.png", "loop_bar_inactive.png", "loop_bar_inactive.png");
    timeBar->setAutosizeFlags(kAutosizeLeft | kAutosizeRight | kAutosizeBottom);
    timeBar->setMouseableArea(CRect(0, 0, w, kTimeBarHeight + 3));
    container()->addView(timeBar);

    // Play-position marker: only its picture is drawn.
    CBitmap* head = images ? images->get("time_header.png") : nullptr;
    const int32_t headWidth = head && head->getWidth() > 0 ? head->getWidth() : 2;
    // The marker starts below the loop strip of the time bar and is shortened by the same amount,
    // so its lower end still meets the bottom of the view. With a view 100 high and a strip of 12,
    // it runs from 12 for 88 pixels.
    const int32_t markerTop = timeBar->loopStripHeight();
    playMarker = new TimeMarker(static_cast<int32_t>(rect.getHeight()) - markerTop, CPoint(0, markerTop),
                                kWhiteCColor, headWidth);
    playMarker->setLineWidth(2);
    if (head && head->getWidth() > 0)
        playMarker->setBackground(head);
    playMarker->setMouseEnabled(false);
    container()->addView(playMarker);
    setPlayMarker(0);

    // Selection marker and accent sign.
    selectionMarker = hiddenBar(images, "marked_midi.png", CRect(0, blockOffset, 10, blockOffset + 6), 6, 6);
    container()->addView(selectionMarker);
    CBitmap* accent = images ? images->get(MidiTrackAccentSign::kImageName) : nullptr;
    const int accentW = accent && accent->getWidth() > 0 ? accent->getWidth() : 16;
    const int accentH = accent && accent->getHeight() > 0 ? accent->getHeight() : 20;
    accentSign = new MidiTrackAccentSign(CRect(0, blockOffset, accentW, blockOffset + accentH), this, accent);
    accentSign->setVisible(false);
    container()->addView(accentSign);

    // The menus have to exist before attachTrack and rebuildPasteMenus run further down, since
    // both look them up by tag and skip the ones they do not find.
    buildMenus();

    // Shades.
    const int32_t shadeTop = blockOffset - 2;
    const int32_t shadeH = imageHeightOf(images, "Shade_midi_block.png", 56);
    // Shades 0 and 1 are the plain and the copy look of the dragged selection, 2 and 3 the same
    // pair for a single block. showDragShades and onRectMouseDown address them by these indexes,
    // so the order must stay.
    shades[0] = hiddenBar(images, "Shade_midi_block.png", CRect(0, shadeTop, kPlainShadeWidth, shadeTop + shadeH), 0, 0);
    shades[1] = hiddenBar(images, "Shade_midi_block_copy.png", CRect(0, shadeTop, kPlainShadeWidth, shadeTop + shadeH),
                          11, 5);
    const int32_t singleH = imageHeightOf(images, "shade_midi_block_single.png", shadeH);
    shades[2] = hiddenBar(images, "shade_midi_block_single.png",
                          CRect(0, shadeTop, kPlainShadeWidth, shadeTop + singleH), 0, 0);
    shades[3] = hiddenBar(images, "shade_midi_block_single_copy.png",
                          CRect(0, shadeTop, kPlainShadeWidth, shadeTop + singleH), 11, 5);
    for (StretchableRect* s : shades)
        container()->addView(s);

    // Drop markers and the insert line.
    const int32_t h = static_cast<int32_t>(rect.getHeight());
    const int32_t markerH = imageHeightOf(images, "red_marker.png", 4);
    dropMarkers[0] = hiddenBar(images, "red_marker.png", CRect(0, h - 3 - markerH, 20, h - 3), 0, 0);
    dropMarkers[1] = hiddenBar(images, "red_marker.png", CRect(0, h - 3 - markerH, 20, h - 3), 0, 0);
    insertMarker = hiddenBar(images, "red_marker.png", CRect(0, blockOffset, 2, h - 3), 0, 0);
    for (CView* v : {static_cast<CView*>(dropMarkers[0]), static_cast<CView*>(dropMarkers[1]),
                     static_cast<CView*>(insertMarker)})
        container()->addView(v);
    leftArrow = hiddenBar(images, "red_marker_left.png", CRect(0, h - 3 - markerH, 8, h - 3), 0, 0);
    rightArrow = hiddenBar(images, "red_marker_right.png", CRect(w - 8, h - 3 - markerH, w, h - 3), 0, 0);
    // The arrows are children of the view itself and not of the scrolled container, so they stay
    // at its left and right edges while the blocks scroll. The split line and the empty hint are
    // added the same way.
    addView(leftArrow);
    addView(rightArrow);

    // Recording rectangles, split line, rubber band.
    for (MidiDrumRect*& r : recordingRects)
    {
        r = new MidiDrumRect(nullptr, beatPixels, 0, blockOffset - 2, images ? images->get("recording_block.png")
                                                                              : nullptr,
                             nullptr, images);
        r->setVisible(false);
        r->setMouseEnabled(false);
        container()->addView(r);
    }
    // As a child of the view, this line needs view coordinates: onRectMouseMoved adds the scroll
    // offset before placing it, unlike the markers inside the container.
    splitLine = hiddenBar(images, "split_midi_line.png", CRect(0, blockOffset, 2, h), 0, 0);
    addView(splitLine);
    rubberBand = new MarkerRect(kWhiteCColor);
    rubberBand->setVisible(false);
    rubberBand->setMouseEnabled(false);
    container()->addView(rubberBand);

    const char* dotNames[8] = {"noteDot.png",       "noteDotSnare.png", "noteDotToms.png",        "noteDotCymbals.png",
                               "noteDotRide.png",   "noteDotHihat.png", "noteDotPercussion.png", "noteDot_edit.png"};
    for (const char* name : dotNames)
        noteImages.push_back(keptImage(images, name));

    CBitmap* hint = images ? images->get("text_drag_midi_blocks_here.png") : nullptr;
    const int hintW = hint && hint->getWidth() > 0 ? hint->getWidth() : 1;
    const int hintH = hint && hint->getHeight() > 0 ? hint->getHeight() : 1;
    emptyHint = new CView(CRect(kHintX, kHintY, kHintX + hintW, kHintY + hintH));
    if (hint && hint->getWidth() > 0)
        emptyHint->setBackground(hint);
    emptyHint->setMouseEnabled(false);
    addView(emptyHint);

    if (songTrack)
    {
        // Called last among the setup steps because attaching reaches the menus and views created
        // above. The loop range and its drawn state are then copied from the track, as the time
        // bar was set up with an empty range.
        attachTrack(songTrack);
        timeBar->setLoopRange(songTrack->getLoopStart(), songTrack->getLoopEnd());
        timeBar->setLoopDrawing(songTrack->isLoopActive());
        timeBar->invalid();
    }
    rebuildPasteMenus();
}

// Balances the references taken in the constructor for the block images and in keptImage for the
// note images. Views and menus are not touched here: they were handed over with addView or to the
// menu entries that hold them.
MRV2SongMidiTrackView::~MRV2SongMidiTrackView()
{
    for (CBitmap* b : blockImageTable)
        if (b)
            b->forget();
    for (CBitmap* b : noteImages)
        if (b)
            b->forget();
}

// Makes a menu of no size that serves as a popup. The caller owns the new object until it passes
// it to addView, or to addSubMenu followed by forget.
CIdMenu* MRV2SongMidiTrackView::addMenu(int32_t tag, int32_t style)
{
    auto* m = new CIdMenu(CRect(0, 0, 0, 0), this, tag, nullptr, nullptr, style);
    m->setVisible(false);
    return m;
}

// Searches both popups and submenus, as buildMenus puts them all in one list. The pointer returned
// is borrowed, and is null for an unknown tag or before buildMenus has run.
CIdMenu* MRV2SongMidiTrackView::menu(MenuTag tag) const
{
    for (CIdMenu* m : menus)
        if (m->getTag() == tag)
            return m;
    return nullptr;
}

void MRV2SongMidiTrackView::buildMenus()
{
    // Both icon helpers accept a null entry or a missing image source, so the menus come out
    // complete, only without pictures, when there is no skin.
    auto icon = [this](CMenuItem* item, const char* name) {
        if (item && images)
            item->setIcon(images->get(name));
    };
    auto iconById = [this](CMenuItem* item, int32_t id) {
        if (item && images)
            item->setIcon(images->getById(id));
    };
    // Top menus live in the view (hidden); submenus belong to their entries.
    CIdMenu* track = addMenu(kTagTrackMenu, 5121);
    track->addEntry(0, "Show Straight");
    track->addEntry(1, "Show Triplets");
    track->addSeparator();
    track->addEntry(2, "Start at Bar 0");
    track->addSeparator();
    track->addEntry(3, "Set Track Length...");

    CIdMenu* paste = addMenu(kTagPaste, 0);
    paste->addEntry(7, "All");
    CIdMenu* removeNotes = addMenu(kTagRemoveNotes, 0);
    // A placeholder: each time the block menu opens, onRectMouseDown passes this menu to the
    // editor's fillRemoveNotesMenu.
    removeNotes->addEntry(0, "No block selected");
    CIdMenu* quantize = addMenu(kTagQuantize, 0);
    quantize->addEntry(0, "1/4");
    quantize->addEntry(1, "1/8");
    quantize->addEntry(2, "1/16");
    // The id is out of step with the display order: 1/32 has id 6 although it is listed fourth.
    // Ids tell the choices apart, so reordering the list must leave them as they are.
    quantize->addEntry(6, "1/32");
    quantize->addSeparator();
    quantize->addEntry(3, "1/4 Triplet");
    quantize->addEntry(4, "1/8 Triplet");
    quantize->addEntry(5, "1/16 Triplet");
    CIdMenu* tempo = addMenu(kTagTempo, 0);
    tempo->addEntry(0, "1/2x (Half Tempo)");
    tempo->addEntry(1, "2x (Double Tempo)");
    tempo->addSeparator();
    tempo->addEntry(2, "2/3x (4/4 -> 6/8)");
    tempo->addEntry(3, "3/2x (6/8 -> 4/4)");
    CIdMenu* find = addMenu(kTagFind, 2048);
    find->addEntry(0, "Search with Tags");
    find->addEntry(1, "Search with Knockseek");
    icon(find->addEntry(2, "Show in Browser"), "icon_find.png");
    CIdMenu* part = addMenu(kTagSongPart, 1024);
    const std::pair<int32_t, const char*> parts[8] = {{0, "Intro"},      {1, "Verse"}, {4, "Chorus"}, {2, "Bridge"},
                                                      {3, "Pre Chorus"}, {5, "Outro"}, {6, "Fill"},   {7, "Ending"}};
    for (int i = 0; i < 8; ++i)
        iconById(part->addEntry(parts[i].first, parts[i].second), kSongPartIcons[i]);

    // onRectMouseDown enables and retitles some of these entries by position, counting from 0 with
    // separators included. Merge is at 2, Mute Block at 5, Use with Songwright at 14 and Add to
    // User MIDI at 16. Inserting or moving an entry here means changing those numbers there.
    CIdMenu* block = addMenu(kTagBlockMenu, 2048);
    icon(block->addEntry(1, "Copy"), "icon_copy.png");
    icon(block->addSubMenu(2, paste, "Paste"), "icon_paste.png");
    icon(block->addEntry(3, "Merge"), "icon_merge.png");
    icon(block->addEntry(4, "Remove"), "icon_remove.png");
    block->addSubMenu(-99, removeNotes, "Remove Notes");
    block->addEntry(11, "Mute Block");
    block->addSeparator();
    block->addSubMenu(-99, quantize, "Quantize");
    block->addSubMenu(-99, tempo, "Change Tempo");
    block->addSeparator();
    block->addSubMenu(5, find, "Find");
    block->addSubMenu(6, part, "Song Part");
    block->addSeparator();
    icon(block->addEntry(7, "Set Loop Area"), "icon_loop.png");
    icon(block->addEntry(8, "Use with Songwright"), "icon_use_in_songwright.png");
    block->addSeparator();
    icon(block->addEntry(10, "Add to User MIDI"), "icon_add_to_user_files.png");
    icon(block->addEntry(9, "Edit Play Style..."), "icon_edit_play_style.png");

    CIdMenu* emptyPaste = addMenu(kTagEmptyAreaPaste, 2048);
    CIdMenu* empty = addMenu(kTagEmptyAreaMenu, 2048);
    icon(empty->addSubMenu(-99, emptyPaste, "Paste"), "icon_paste.png");
    empty->addEntry(1, "Select All");

    for (CIdMenu* m : {paste, removeNotes, quantize, tempo, find, part, emptyPaste})
    {
        // The parent must match the menu the entry was added to above: the empty area's paste list
        // hangs under its own popup, the other six under the block menu.
        m->setParentMenu(m == emptyPaste ? empty : block);
        menus.push_back(m);
        m->forget();   // the entries keep them
    }
    for (CIdMenu* m : {track, block, empty})
    {
        menus.push_back(m);
        addView(m);
    }
}

// Handles the track menu by entry id. The two grid entries act as a pair of radio buttons kept in
// step by hand: choosing one checks it and clears the other.
void MRV2SongMidiTrackView::trackMenuChosen(CControl* control, int32_t id)
{
    auto* menu = dynamic_cast<CIdMenu*>(control);
    if (!menu)
        return;
    switch (id) {
    case 0:
        menu->checkEntryById(0, true);
        menu->checkEntryById(1, false);
        setGridResolution(32);
        break;
    case 1:
        menu->checkEntryById(1, true);
        menu->checkEntryById(0, false);
        setGridResolution(24);
        break;
    case 2: {
        // The multiple-check style has already toggled the mark.
        const CMenuItem* entry = menu->getCurrent();
        // A checked "Start at Bar 0" numbers the bars from 0, an unchecked one from 1. A missing
        // current entry counts as unchecked.
        setStartNumber(entry && entry->isChecked() ? 0 : 1);
        break;
    }
    case 3:
        // This entry opens a dialog and has no on or off state, so the mark that the click may
        // have set is cleared.
        menu->checkEntryById(3, false);
        if (editor)
            editor->showTrackLengthDialog();
        break;
    default: break;
    }
}

// Fills the paste list of the block menu and that of the empty area from the same clipboard, so
// the two offer the same choices. The list holds borrowed pointers to blocks the track owns and
// lives only for this call. Without a drum track it is empty and the lookup is null.
void MRV2SongMidiTrackView::rebuildPasteMenus()
{
    const DrumSongTrack* drum = drumTrack();
    std::vector<MidiDrumContainer*> clipboard;
    if (drum)
        for (const auto& block : drum->clipboard)
            clipboard.push_back(block.get());
    const auto* vendor = drum ? drum->getPieceLookup() : nullptr;
    for (const MenuTag tag : {kTagPaste, kTagEmptyAreaPaste})
        if (CIdMenu* m = menu(tag))
            blockmenu::buildPasteMenu(*m, clipboard, vendor);
}

bool MRV2SongMidiTrackView::dropMarkersShown() const
{
    return MVSongMidiTrackView::dropMarkersShown();
}

void MRV2SongMidiTrackView::attachTrack(MVSongMidiTrack* newTrack)
{
    DrumSongTrackView::attachTrack(newTrack);
    // "Merge" needs two blocks.
    if (CIdMenu* block = menu(kTagBlockMenu))
        block->enableEntryById(3, track && track->containerCount() >= 2);
}

void MRV2SongMidiTrackView::showTimeBarMenu(const CPoint& framePoint)
{
    // Without a track there is no grid or start to show.
    CIdMenu* trackMenu = menu(kTagTrackMenu);
    if (!trackMenu || !track)
        return;
    // The grid kind is read back from the resolution trackMenuChosen sets: 24 divides by 3 and
    // marks triplets, 32 leaves a remainder of 2 and marks straight. The marks are refreshed at
    // each opening because the track may have changed since the last one.
    const bool triplets = track->gridResolution % 3 == 0;
    trackMenu->checkEntryById(1, triplets);
    trackMenu->checkEntryById(0, !triplets);
    trackMenu->checkEntryById(2, track->startNumber == 0);
    popupMenuAt(trackMenu, framePoint);
}

void MRV2SongMidiTrackView::showContextMenu(const CPoint& where)
{
    // The clipboard may have changed since the menus were last filled, so they are rebuilt right
    // before the popup opens. The point comes in view coordinates and is converted on a copy, as
    // popupMenuAt is given frame coordinates.
    rebuildPasteMenus();
    CPoint p = where;
    localToFrame(p);
    popupMenuAt(menu(kTagEmptyAreaMenu), p);
}

// --- selection ----------------------------------------------------------------------------------

void MRV2SongMidiTrackView::selectBlockKeeping(int32_t index, bool extend, bool keepMarked)
{
    // The changer threads are stopped before the selection changes, so that they do not go on
    // working for blocks that are about to be deselected.
    if (editor)
        editor->stopChangerThreads();
    // The marked rectangles are noted before the base class selects, because that call may clear
    // them. With keepMarked they are marked again afterwards, which adds the new block to the old
    // selection.
    std::vector<MidiDrumRect*> marked;
    for (MidiDrumRect* r : rects)
        if (r->isSelected())
            marked.push_back(r);
    DrumSongTrackView::selectBlock(index, extend);
    if (keepMarked)
        for (MidiDrumRect* r : marked)
            r->setSelected(true);
    // A selection made here is not a grab with the mouse, so an offset left by an earlier press is
    // dropped.
    if (currentBlockIndex >= 0)
        dragOffset = 0;
    loopFollowsSelection();
    placeSelectionMarker();
    updateBlockImages();
}

void MRV2SongMidiTrackView::selectBlocksStartingAt(const std::vector<double>& starts)
{
    DrumSongTrack* own = drumTrack();
    if (!own)
        return;
    bool first = true;
    for (double start : starts) {
        // A block placed at a start keeps it as its offset less its loop's
        // start time and reads it back as their sum, which can round a step
        // above the start asked for: looked up a little past it.
        const int index = own->findContainerIndexAt(start + kBlockStartSlack);
        if (index < 0)
            continue;
        // The first block found replaces the old selection and the later ones are added to it.
        // Starts with no block are skipped without using up that first turn, so the old selection
        // is still cleared when the leading starts find nothing.
        selectBlockKeeping(index, !first, !first);
        first = false;
    }
}

void MRV2SongMidiTrackView::placeSelectionMarker()
{
    if (!selectionMarker)
        return;
    MidiDrumRect* a = nullptr;
    MidiDrumRect* b = nullptr;
    if (!selectedRange(a, b))
    {
        selectionMarker->setVisible(false);
        return;
    }
    // Stretches the marker from the left edge of the range's first rectangle to the right edge of
    // its last. Gaps and unselected blocks in between are covered too, while the top and height
    // stay as they are.
    CRect m = selectionMarker->getViewSize();
    m.left = a->getViewSize().left;
    m.right = b->getViewSize().right;
    selectionMarker->setViewSize(m);
    selectionMarker->invalid();
}

// Moves the loop to the selected blocks if the track has that option on, its loop is active and at
// least one block is selected. With an empty selection the loop stays where it was.
void MRV2SongMidiTrackView::loopFollowsSelection()
{
    if (track && track->loopSelectedBlocks && track->isLoopActive() && firstSelectedBlockIndex() >= 0)
        loopSelection();
}

// --- shades ----------------------------------------------------------------------------------------

void MRV2SongMidiTrackView::hideShades()
{
    for (StretchableRect* s : shades)
        if (s)
            s->setVisible(false);
    shadesPlaced = false;
}

bool MRV2SongMidiTrackView::anyShadeVisible() const
{
    for (StretchableRect* s : shades)
        if (s && s->isVisible())
            return true;
    return false;
}

void MRV2SongMidiTrackView::showDragShades(const CPoint& where)
{
    // The plain shade follows the pointer (container coordinates), less the grab.
    CRect plain = shades[0]->getViewSize();
    const int32_t first = firstSelectedBlockIndex();
    const int32_t last = lastSelectedBlockIndex();
    // The shade is as wide as the selection from the start of its first block to the end of its
    // last, gaps included. Blocks from beat 4 to beat 12 at 20 pixels a beat give 160. The added
    // 0.5 rounds to the nearest pixel, and without a selection the constant width is used.
    int width = kPlainShadeWidth;
    if (first >= 0 && track)
        width = std::max<int>(1, static_cast<int32_t>((track->drumBlockAt(last)->getEndPosition() -
                                                          track->drumBlockAt(first)->getStartPosition()) *
                                                             beatPixels +
                                                         0.5));
    // Subtracting the grab offset keeps the point that was pressed under the pointer. moveBlocks
    // later reads the drop position from the left edge set here, so this also decides where the
    // blocks land.
    plain.left = where.x - dragOffset;
    plain.right = plain.left + width;
    shades[0]->setViewSize(plain);
    shades[1]->setViewSize(plain);
    if (shadesPlaced)
        singleBlockDrag = false;
    shades[0]->setVisible(!copyDrag && !singleBlockDrag);
    shades[1]->setVisible(copyDrag && !singleBlockDrag);
    // Looks one pixel inside the left edge, so that a shade lying exactly on a border finds the
    // block to the right of it. If that is a block other than the dragged one, the single-block
    // shades end where it ends.
    const double t = (plain.left + 1) / beatPixels;
    int right = plain.right;
    MidiContainer* at = track ? track->findContainerAt(t) : nullptr;
    if (at && draggedRect && at != draggedRect->container)
        right = static_cast<int32_t>(at->getEndPosition() * beatPixels + 0.5);
    for (int i = 2; i < 4; ++i)
    {
        CRect s = shades[i]->getViewSize();
        const int h = s.getHeight();
        s.left = plain.left;
        s.right = right;
        s.top = plain.top + 10;
        s.bottom = s.top + h;
        shades[i]->setViewSize(s);
    }
    shades[2]->setVisible(singleBlockDrag && !copyDrag);
    shades[3]->setVisible(singleBlockDrag && copyDrag);
    shadesPlaced = true;
    scrollView->invalid();
}

// --- pointer -----------------------------------------------------------------------------------------

void MRV2SongMidiTrackView::setPointer(int32_t id)
{
    // The id is stored even when there is no frame to show it on. Id 0 or a missing image source
    // gives the default cursor, and an image the frame refuses falls back to the horizontal resize
    // cursor.
    pointerImage = id;
    if (!getFrame())
        return;
    if (id == 0 || !images)
        getFrame()->setCursor(kCursorDefault);
    else if (!getFrame()->setCursor(images->getById(id), CPoint(16, 16)))
        getFrame()->setCursor(kCursorHSize);
}

// Width of the grip at each end of a block, a fifth of its width held between 1 and 8 pixels. A
// block 20 wide has grips of 4, one 100 wide is held to 8 and one 3 wide still gets 1.
int32_t MRV2SongMidiTrackView::edgeZone(int32_t width)
{
    return std::clamp(static_cast<int32_t>(width * 0.2), 1, 8);
}

// Takes view coordinates. The area above the blocks, time bar included, counts as outside, while
// on the left the pointer may go kExternalDragLeft pixels past the edge first. That leaves room to
// auto-scroll without starting an external drag.
bool MRV2SongMidiTrackView::leftTheTrack(const CPoint& p) const
{
    return p.y - blockOffset < 0 || p.y > getHeight() || p.x < -kExternalDragLeft || p.x > getWidth();
}

// The point must be in container coordinates, which already move with the scrolling, so no offset
// is added. Pixel 60 at 20 pixels a beat is beat 3.
double MRV2SongMidiTrackView::pointerTime(const CPoint& containerPoint) const
{
    return containerPoint.x / beatPixels;
}

// --- the view's own mouse ---------------------------------------------------------------------------

CMouseEventResult MRV2SongMidiTrackView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kRButton) && (buttons & kControl))
        return kMouseEventNotHandled;
    // Children get the press first. What follows the row check below is for presses on the empty
    // part of the block row, where no child took the event.
    const CMouseEventResult children = CViewContainer::onMouseDown(where, buttons);
    if (midiEditMode && popupTargetOnPress && editor && editor->databaseAvailable())
        editor->retargetMidiEditPopUp();
    const CPoint local = where - getViewSize().getTopLeft();
    const int shadeHeight = shades[0] ? shades[0]->getHeight() : getHeight();
    const bool outsideRow = local.y < blockOffset || local.y > blockOffset + shadeHeight;
    if (children != kMouseEventNotHandled || outsideRow)
        return children;
    // Shift or Ctrl keeps the selection so that the rubber band can add to it. In MIDI edit mode
    // it stays as well, so that a press beside the blocks does not leave the editor without its
    // target.
    if (!midiEditMode && !(buttons & (kShift | kControl)))
        selectBlock(-1, false);
    if ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)))
    {
        showContextMenu(local);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (track && track->editTool >= 2)
        return children;
    // The anchor is kept in container coordinates and as a time, so it stays on the same beat if
    // the view scrolls during the drag. mouseDownPoint stays in view coordinates, and onMouseUp
    // compares against it to tell a drag from a click.
    rubberBandAnchor = CPoint(local.x - scrollOffset(), local.y);
    rubberBandAnchorTime = rubberBandAnchor.x / beatPixels;
    mouseDownPoint = local;
    lastPointer = local;
    container()->bringToFront(rubberBand);
    setRubberBand(rubberBandAnchor, local);
    rubberBand->setVisible(true);
    rubberBandActive = true;
    return kMouseEventHandled;
}

CMouseEventResult MRV2SongMidiTrackView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CPoint local = where - getViewSize().getTopLeft();
    stopAutoScroll();
    // Past the slack the press was a rubber band drag and the children do not get the release. A
    // shorter movement counts as a click and is handled further down. While recording, the band is
    // taken away without changing the selection.
    if (rubberBandActive && std::fabs(local.x - mouseDownPoint.x) > kRubberBandSlack)
    {
        rubberBandActive = false;
        if (track && !track->isRecording())
        {
            const CRect band = rubberBand->getViewSize();
            bool touches = false;
            for (MidiDrumRect* r : rects)
            {
                const CRect& rr = r->getViewSize();
                touches |= rr.right >= band.left && rr.left <= band.right && rr.bottom >= band.top &&
                           rr.top <= band.bottom;
            }
            // Shift or Ctrl adds the banded blocks to the selection. In MIDI edit mode a band that
            // touches no block also keeps it, so the mode does not lose its blocks to a stray
            // drag. Touching edges count as a hit.
            const bool keep = (buttons & (kShift | kControl)) || (midiEditMode && !touches);
            selectInRect(band, !keep);
            loopFollowsSelection();
            placeSelectionMarker();
        }
        rubberBand->setVisible(false);
        if (editor)
            editor->selectionChanged(true);
        return kMouseEventHandled;
    }
    rubberBandActive = false;
    if (rubberBand)
        rubberBand->setVisible(false);
    const CMouseEventResult children = CViewContainer::onMouseUp(where, buttons);
    if (children == kMouseEventNotHandled && !midiEditMode) {
        selectBlock(-1, false);
        // The editor follows: the kit no longer dims what no block plays.
        if (editor)
            editor->selectionChanged(true);
    }
    return kMouseEventHandled;
}

// --- block rectangles ----------------------------------------------------------------------------------

void MRV2SongMidiTrackView::onRectHover(MidiDrumRect&, bool entered)
{
    if (!entered)
    {
        setPointer(0);
        hideSplitLine();
    }
}

CMouseEventResult MRV2SongMidiTrackView::onRectMouseDown(const CButtonState& buttons, MidiDrumRect& rect,
                                                         CPoint& where)
{
    if (!track || track->isRecording())
        return kMouseEventHandled;
    if ((buttons & kRButton) && (buttons & kControl))
        return kMouseEventNotHandled;
    pressed = true;
    // Tells a press on the block body from one on its properties area. The release reads this flag
    // again, so a press keeps its meaning even if the pointer has moved to the other part by then.
    blockPress = where.y > rect.getViewSize().top && !rect.isPropertiesHover();
    clickPoint = where;
    noteHit = false;
    const double t = snapTime(pointerTime(where), 0);
    const double minLength = std::max(0.5, gridStepBeats());
    // Holding Alt over the body stands in for the split tool for this one press, and the track's
    // chosen tool stays unchanged.
    const int32_t tool = (buttons & kAlt) && blockPress ? 1 : track->editTool;
    const int32_t index = rect.getIndex();
    MidiContainer* block = rect.container;
    if ((buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)))
    {
        if (blockPress && block)
        {
            contextBlockIndex = index;
            // A right click on a block that is already selected leaves the selection alone, so the
            // menu can act on several blocks at once. An unselected block is selected alone first.
            if (!rect.isSelected())
            {
                selectBlock(index, false);
                if (midiEditMode && editor)
                    editor->refreshSelection();
            }
            CIdMenu* blockMenuNow = menu(kTagBlockMenu);
            const int32_t muteEntry = 5;   // "Mute Block"
            if (CMenuItem* item = blockMenuNow->getEntry(muteEntry))
            {
                // Title and icon are set again at each opening, because the same entry serves
                // muted and unmuted blocks.
                item->setTitle(block->mute ? "Unmute" : "Mute");
                if (images)
                    item->setIcon(images->get(block->mute ? "icon_unmute.png" : "icon_mute.png"));
            }
            // Merge needs more than one selected block. This setting replaces the broader one from
            // attachTrack, which looks at how many blocks the track has.
            if (countSelectedBlocks() > 1)
                blockMenuNow->enableEntries(2, 3);
            else
                blockMenuNow->disableEntries(2, 3);
            const bool database = editor && editor->databaseAvailable();
            CIdMenu* findMenu = menu(kTagFind);
            if (database)
                findMenu->enableEntries(0, 2);
            else
                findMenu->disableEntries(0, 2);
            auto* drum = dynamic_cast<MidiDrumContainer*>(block);
            if (editor && drum && editor->hasBrowserPath(*drum))
                findMenu->enableEntries(2, 3);
            else
                findMenu->disableEntries(2, 3);
            if (database)
                blockMenuNow->enableEntries(14, 15);
            else
                blockMenuNow->disableEntries(14, 15);
            if (editor && editor->databaseWritable())
                blockMenuNow->enableEntries(16, 17);
            else
                blockMenuNow->disableEntries(16, 17);
            CIdMenu* part = menu(kTagSongPart);
            // All marks are cleared first, as the menu is shared by all blocks and may still show
            // the part of the one it was last opened for. The entry ids are the block types, so
            // the type can be used directly as an id.
            for (int32_t i = 0; i < part->getNbIds(); ++i)
                part->checkEntryById(part->getId(i), false);
            if (MidiDrumContainer* current = currentBlock())
                part->checkEntryById(current->type, true);
            rubberBandActive = false;
            if (editor)
                editor->fillRemoveNotesMenu(*menu(kTagRemoveNotes));
            CPoint p = where;
            rect.localToFrame(p);
            popupMenuAt(blockMenuNow, p);
            // The result below asks for no further events, so onRectMouseUp will not run for this
            // press. The flag it would clear has to be cleared here, as in the other early returns
            // of this kind.
            pressed = false;
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        if (!midiEditMode && !rect.isPropertiesHover())
        {
            CPoint local(where.x + scrollOffset(), where.y);
            showContextMenu(local);
        }
        pressed = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    auto* drumTrackNow = drumTrack();
    if (tool == 1 && block && index >= 0 && drumTrackNow)
    {
        // The cut must lie strictly inside the block. For a block from 4 to 8, a click whose
        // snapped time is 4 or 8 does nothing, which avoids a piece of zero length and an undo
        // step that changes nothing.
        if (block->getStartPosition() < t && t < block->getEndPosition())
        {
            drumTrackNow->addUndoStep(SongTrack::undoKind(-1, 0), false, "Split Loop");
            drumTrackNow->splitBlock(index, t, 0);
            createBlockViews(-1, false);
            if (editor)
                editor->refreshSelection();
            loopFollowsSelection();
        }
        pressed = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int32_t width = static_cast<int32_t>(rect.getWidth());
    const int32_t zone = edgeZone(width);
    const int x = where.x;
    bool resizing = false;
    auto* drum = dynamic_cast<MidiDrumContainer*>(block);
    // The start grip is tested before the end grip, so it wins where the two overlap in a very
    // narrow block. Both apply to drum blocks pressed on the body.
    if (drum && blockPress && x < rect.getViewSize().left + zone)
    {
        resizingStart = true;
        resizing = true;
        container()->bringToFront(&rect);
        // The pressed block was just brought to the front and would cover the play marker, so the
        // marker is raised above it again.
        raisePlayMarker();
        // The edge before the drag. While dragging it is one of the places the edge snaps to, and
        // finishResize uses it to see whether anything changed and to record the old value for
        // undo.
        savedEdge = drum->getStartPosition();
        if (drum->getLength() <= minLength)
            setPointer(kPointerStartGrowOnly);
        else if (drum->StartTime <= 0)
            setPointer(kPointerStartShrinkOnly);
        else
            setPointer(kPointerStartBoth);
    }
    else if (drum && blockPress && x >= rect.getViewSize().right - zone)
    {
        // Mirrors the start grip: the block can be lengthened as long as EndTime is below
        // RealEndTime, so at the real end the pointer offers shrinking alone.
        resizingEnd = true;
        resizing = true;
        container()->bringToFront(&rect);
        raisePlayMarker();
        savedEdge = drum->getEndPosition();
        if (drum->getLength() > minLength && drum->EndTime < drum->RealEndTime)
            setPointer(kPointerEndBoth);
        else
            setPointer(drum->getLength() <= minLength ? kPointerEndShortest : kPointerEndShrinkOnly);
    }
    if (resizing)
    {
        draggedRect = &rect;
        return kMouseEventHandled;
    }
    // Without Shift the pressed block becomes the anchor for later range selection. With Shift the
    // range runs from the anchor to the pressed block in either direction: anchor 5 and a press on
    // 2 select 2 to 5.
    if (!(buttons & kShift))
    {
        selectionAnchor = index;
        if (blockPress)
        {
            draggedRect = &rect;
            if ((buttons & kDoubleClick) && !(buttons & kControl))
            {
                selectBlock(index, false);
                if (editor)
                    editor->editPlayStyle(index);
                pressed = false;
                draggedRect = nullptr;
                return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
            }
            // Pressing a selected block keeps the whole selection, so that several blocks can be
            // dragged together; a release without movement narrows it later. With Ctrl on an
            // unselected block nothing is decided yet: the release toggles it, or a drag selects
            // it.
            if (!rect.isSelected())
            {
                if (!(buttons & kControl))
                {
                    selectBlock(index, false);
                    updateBlockImages();
                    if (editor)
                        editor->refreshSelection();
                }
            }
            else
                loopFollowsSelection();
            placeSelectionMarker();
            // The distance from the block's left edge to the pointer, which showDragShades
            // subtracts so that the shade does not jump to the pointer.
            dragOffset = static_cast<int32_t>(where.x - rect.getViewSize().left);
            for (int i = 2; i < 4; ++i)
                container()->bringToFront(shades[i]);
            singleBlockDrag = false;
        }
    }
    else
    {
        const int32_t from = std::min(selectionAnchor < 0 ? index : selectionAnchor, index);
        const int32_t to = std::max(selectionAnchor < 0 ? index : selectionAnchor, index);
        for (MidiDrumRect* r : rects)
            r->setSelected(r->getIndex() >= from && r->getIndex() <= to);
        placeSelectionMarker();
        updateBlockImages();
        if (selectionAnchor < 0)
            selectionAnchor = index;
        loopFollowsSelection();
    }
    if (resizing || draggedRect || noteHit || tool != 0 || (buttons & kShift))
        return kMouseEventHandled;
    return kMouseEventNotHandled;
}

void MRV2SongMidiTrackView::onRectMouseMoved(const CButtonState& buttons, MidiDrumRect& rect, CPoint& where)
{
    if (rect.isPropertiesHover() && !blockPress)
    {
        setPointer(0);
        return;
    }
    if (!track || track->isRecording())
        return;
    auto* drum = dynamic_cast<MidiDrumContainer*>(rect.container);
    // The event point is in container coordinates. Adding the scroll offset gives the view
    // coordinates needed by auto-scrolling and by leftTheTrack.
    const CPoint viewPoint(where.x + scrollOffset(), where.y);
    lastPointer = viewPoint;
    // No button held means hovering: this part picks the pointer for what a press here would do
    // and shows the split line, but leaves the blocks as they are.
    if (!(buttons & kLButton))
    {
        const int32_t zone = edgeZone(static_cast<int32_t>(rect.getWidth()));
        const double minLength = gridStepBeats();
        if (drum && where.x < rect.getViewSize().left + zone)
            setPointer(drum->getLength() <= minLength ? kPointerStartGrowOnly
                                                       : (drum->StartTime <= 0 ? kPointerStartShrinkOnly
                                                                               : kPointerStartBoth));
        else if (drum && where.x >= rect.getViewSize().right - zone)
            setPointer(drum->getLength() <= minLength
                           ? kPointerEndShortest
                           : (drum->EndTime < drum->RealEndTime ? kPointerEndBoth : kPointerEndShrinkOnly));
        else if (track->editTool == 0)
            setPointer(0);
        if (splitLine && (track->editTool == 1 || (buttons & kAlt)) && drum)
        {
            const double t = snapTime(pointerTime(where), 0);
            if (drum->getStartPosition() < t && t < drum->getEndPosition())
            {
                CRect s = splitLine->getViewSize();
                const int w = s.getWidth();
                // The line lies in the view and not in the container, hence the scroll offset.
                // Beat 3 at 20 pixels a beat with an offset of -40 is drawn at 20.
                s.left = static_cast<int32_t>(t * beatPixels + 0.5) + scrollOffset();
                s.right = s.left + w;
                splitLine->setViewSize(s);
                splitLine->setVisible(true);
            }
            else
                splitLine->setVisible(false);
        }
        return;
    }
    if ((resizingStart || resizingEnd) && drum)
    {
        // Three places compete for the edge: the grid, the nearest edge of a neighbouring block
        // and the edge before the drag. The closest to the pointer wins, and on a tie the earlier
        // candidate stays. With the pointer at 4.3, the grid at 4.25 and a neighbour at 4.32, the
        // edge becomes 4.32.
        double edge = snapTime(pointerTime(where), 0);
        const double pointer = pointerTime(where);
        const double nearestBlock = resizingStart ? track->snapToBlockEnd(pointer) : track->snapToBlockStart(pointer);
        if (std::fabs(nearestBlock - pointer) < std::fabs(edge - pointer))
            edge = nearestBlock;
        if (std::fabs(savedEdge - pointer) < std::fabs(edge - pointer))
            edge = savedEdge;
        if (resizingStart)
        {
            // A block cannot start before its Offset, where StartTime would fall below 0, nor
            // before the start of the song.
            edge = std::max(edge, std::max(0.0, drum->Offset));
            const double resizeEndPosition = drum->getEndPosition();
            if (edge != drum->getStartPosition() && resizeEndPosition - edge >= kShortestBlock)
            {
                const double oldStart = drum->getStartPosition();
                // Positions are Offset plus StartTime, so with Offset 4 an edge at 5 gives
                // StartTime 1. Offset stays as it is. The block changes during the drag, but undo
                // and rebuildLoop wait for finishResize.
                drum->StartTime = edge - drum->Offset;
                CRect r = rect.getViewSize();
                r.left = static_cast<int32_t>(std::lround(edge * beatPixels));
                rect.setViewSize(r);
                rect.setMouseableArea(r);
                setPointer(edge < oldStart || resizeEndPosition - edge <= kShortestBlock ? kPointerStartGrowOnly
                                                                                         : kPointerStartBoth);
            }
        }
        else
        {
            // The end cannot go past the real end of the material. A position that would make the
            // block shorter than kShortestBlock is ignored, and the edge stays where the last move
            // put it.
            edge = std::min(edge, drum->getRealEndPosition());
            if (edge - drum->getStartPosition() >= kShortestBlock && edge != drum->getEndPosition())
            {
                drum->EndTime = edge - drum->Offset;
                CRect r = rect.getViewSize();
                r.right = static_cast<int32_t>(std::lround(edge * beatPixels));
                rect.setViewSize(r);
                rect.setMouseableArea(r);
            }
        }
        rect.redraw();
        if (editor)
            editor->refreshSelection();
        if (viewPoint.x < kAutoScrollMargin)
            startAutoScrollLeft();
        else if (viewPoint.x > getWidth() - kAutoScrollMargin)
            startAutoScrollRight();
        else
            stopAutoScroll();
        return;
    }
    if (!draggedRect)
        return;
    dragUnderWay = true;
    // Read again at each move, so pressing or releasing Ctrl during the drag switches between
    // copying and moving.
    copyDrag = (buttons & kControl) != 0;
    // The press left this block unselected because Ctrl might have meant a toggle. Now that it is
    // a drag, the block joins the selection. The grab offset comes from the press point, as the
    // pointer has already moved on.
    if (!draggedRect->isSelected() && copyDrag)
    {
        draggedRect->setSelected(true);
        placeSelectionMarker();
        dragOffset = static_cast<int32_t>(clickPoint.x - draggedRect->getViewSize().left);
        updateBlockImages();
    }
    draggedOut = leftTheTrack(viewPoint);
    if (draggedOut)
    {
        CPoint framePoint = where;
        rect.localToFrame(framePoint);
        // If the editor accepts, the drag is its own from here on. The state of the inner drag is
        // cleared so that further moves do not bring the shades back and the release does not move
        // the blocks. If it declines, the inner drag goes on.
        if (editor && editor->prepareMidiDrag(framePoint))
        {
            hideShades();
            dragUnderWay = false;
            draggedOut = false;
            draggedRect = nullptr;
            pressed = false;
            return;
        }
    }
    else if (editor)
        editor->noExternalDrag();
    showDragShades(where);
    if (viewPoint.x < kAutoScrollMargin)
        startAutoScrollLeft();
    else if (viewPoint.x > getWidth() - kAutoScrollMargin)
        startAutoScrollRight();
    else
        stopAutoScroll();
}

// Rebuilds the block's loop after its start or end was changed, then refreshes its rectangle, in
// that order so that the drawing uses the new loop. A block without a rectangle is rebuilt all the
// same.
void MRV2SongMidiTrackView::rebuildAndShow(MidiDrumContainer& block)
{
    block.rebuildLoop();
    if (MidiDrumRect* r = rectOf(&block))
    {
        r->update(false);
        r->redraw();
    }
}

// Completes a resize: records the undo step, rebuilds the loop, then clears the room the block now
// takes. If the edge came back to its old place, it returns before any of this.
void MRV2SongMidiTrackView::finishResize(MidiDrumRect& rect)
{
    auto* drum = dynamic_cast<MidiDrumContainer*>(rect.container);
    DrumSongTrack* drumTrackNow = drumTrack();
    if (!drum || !drumTrackNow)
        return;
    const int32_t index = rect.getIndex();
    const double start = drum->getStartPosition();
    const double end = drum->getEndPosition();
    bool changed = false;
    if (resizingEnd && end != savedEdge)
    {
        // The step keeps the old end: put it back while recording, then apply.
        const double newEnd = drum->EndTime;
        // With Offset 4 and an end dragged from 8 to 10, EndTime goes back from 6 to 4 for the
        // recording and then to 6 again.
        drum->EndTime = savedEdge - drum->Offset;
        drumTrackNow->addUndoStep(static_cast<uint32_t>(index) * 2048 + 262145, false, "Change loop end time");
        drum->EndTime = newEnd;
        drum->rebuildLoop();
        rect.redraw();
        changed = true;
    }
    else if (resizingStart && start != savedEdge)
    {
        const double newStart = drum->StartTime;
        drum->StartTime = savedEdge - drum->Offset;
        drumTrackNow->addUndoStep(static_cast<uint32_t>(index) * 2048 + 262145, false, "Change loop start time");
        drum->StartTime = newStart;
        drum->rebuildLoop();
        if (editor)
            editor->refreshPiecesUsedBySelection();
        rect.redraw();
        changed = true;
    }
    if (!changed)
        return;
    // Runs from the last block to the first, because removing one shifts the indexes of those
    // after it. With the block now at 4 to 12, a neighbour at 6 to 8 is removed, one at 10 to 14
    // starts at 12 and one at 2 to 5 ends at 4.
    for (int32_t i = drumTrackNow->containerCount() - 1; i >= 0; --i)
    {
        MidiDrumContainer* other = drumTrackNow->drumBlockAt(i);
        if (!other || other == drum)
            continue;
        const double s = other->getStartPosition();
        const double e = other->getEndPosition();
        if (s >= start && e <= end)
        {
            // A running changer thread edits blocks: wait for its completion signal.
            if (DrumSongTrackEditor* trackEditor = drumTrackNow->getEditor())
                if (ChangerSignal* changer = trackEditor->changerSignal())
                    changer->waitUntilIdle();
            drumTrackNow->addUndoStep(SongTrack::undoKind(-1, 0), true, "Remove loop");
            drumTrackNow->removeContainer(i);
            createBlockViews(-1, false);
            // The removal may have shifted the resized block, so its index is looked up again and
            // not taken from before the loop.
            selectionAnchor = drumTrackNow->indexOf(drum);
        }
        else if (s > start && s < end && e > end)
        {
            drumTrackNow->addBlockUndoStep(i, 1, true, "Change loop start time");
            other->StartTime = end - other->Offset;
            rebuildAndShow(*other);
        }
        else if (s <= start && e > start)
        {
            drumTrackNow->addBlockUndoStep(i, 1, true, "Change loop end time");
            other->EndTime = start - other->Offset;
            rebuildAndShow(*other);
        }
    }
    drumTrackNow->refreshContainers();
    if (editor && editor->databaseAvailable() && currentBlock())
        editor->refreshBlockDisplay();
}

// Drops the dragged selection where the plain shade stands. The shift is worked out for the
// pressed block and applied to all selected ones, so they keep their distances. With the pressed
// block going from 8 to 10, one at 4 goes to 6.
void MRV2SongMidiTrackView::moveBlocks(MidiDrumRect& rect, const CPoint&)
{
    DrumSongTrack* drumTrackNow = drumTrack();
    auto* pressedBlock = dynamic_cast<MidiDrumContainer*>(rect.container);
    if (!drumTrackNow || !pressedBlock)
        return;
    const double target = shades[0]->getViewSize().left / beatPixels;
    double snapped = snapBlockTime(target, pressedBlock->getLength());
    // The block's old position is a snap point too. A block that sat off the grid can therefore be
    // dropped back where it was, which ends below as no move and leaves no undo step.
    if (std::fabs(pressedBlock->getStartPosition() - target) < std::fabs(snapped - target))
        snapped = pressedBlock->getStartPosition();
    if (rect.getIndex() < 0)
    {
        pressedBlock->setStartPosition(snapped);
        return;
    }
    rect.setSelected(true);
    MidiDrumContainer* firstMoved = nullptr;
    for (MidiDrumRect* r : rects)
        if (r->isSelected())
        {
            firstMoved = dynamic_cast<MidiDrumContainer*>(r->container);
            break;
        }
    if (!firstMoved)
        return;
    double delta = snapped - (rect.container == firstMoved ? pressedBlock->getStartPosition()
                                                           : firstMoved->getStartPosition());
    if (rect.container != firstMoved)
        delta = snapped - pressedBlock->getStartPosition();
    // Block positions are sums (Offset + StartTime): compare with a tolerance.
    if (std::fabs(delta) < 1e-9)
        return;
    drumTrackNow->addUndoStep(SongTrack::undoKind(-1, 0), false, copyDrag ? "Copy Loop(s)" : "Move Loop(s)");
    // The blocks are remembered by start and not by index, since each move or copy can reorder the
    // track. indexAt can compare exactly because these values were read from the same blocks.
    std::vector<double> starts;
    for (MidiDrumRect* r : rects)
        if (r->isSelected() && r->container)
            starts.push_back(r->container->getStartPosition());
    const bool single = starts.size() == 1;
    const bool all = starts.size() == rects.size();
    auto indexAt = [drumTrackNow](double start) {
        for (int32_t i = 0; i < drumTrackNow->containerCount(); ++i)
            if (drumTrackNow->drumBlockAt(i)->getStartPosition() == start)
                return i;
        return -1;
    };
    auto moveOne = [&](double oldStart, double shift) {
        const int32_t i = indexAt(oldStart);
        if (i < 0)
            return shift;
        MidiDrumContainer* b = drumTrackNow->drumBlockAt(i);
        const double newStart = oldStart + shift;
        // Copies leave the source block in place. When all blocks move together there is no
        // unselected one to make room for, so the start is set directly. Otherwise moveContainer
        // places the block by the track's drop mode.
        if (copyDrag)
            drumTrackNow->duplicateBlockAt(i, newStart, drumTrackNow->dropMode, single);
        else if (all)
            b->setStartPosition(newStart);
        else
        {
            if (single)
            {
                // A single block is shortened to fit the gap it is dropped into: one of 8 beats
                // with 4 free keeps its first 4. With no free space reported the length stays, and
                // the drop mode deals with the neighbour.
                const double free = drumTrackNow->getFreeSpaceAfter(nullptr, newStart, b);
                if (free > 0 && free < b->getLength())
                    b->EndTime = b->StartTime + free;
            }
            drumTrackNow->moveContainer(i, newStart, drumTrackNow->dropMode);
        }
        // Returns the shift the block really made, which may differ from the one asked for. For a
        // copy this is 0, as the source did not move, so the loop below ignores it then.
        return b->getStartPosition() - oldStart;
    };
    // Moving right, the last block goes first, so that none lands on a selected one still waiting.
    // With starts 0 and 4 and a shift of 4, the block at 4 goes to 8 before the one at 0 takes its
    // place. Moving left runs the other way round.
    if (delta > 0)
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            moveOne(*it, delta);
    else
    {
        double shift = delta;
        for (double s : starts)
        {
            const double got = moveOne(s, shift);
            // If a block moved less far than asked, the following ones use its shift so that the
            // spacing holds. When a block at 2 stops at 0 although -3 was asked for, the one at 6
            // goes to 4.
            if (!copyDrag && got != shift)
                shift = got;
        }
    }
    createBlockViews(-1, true);
    selectionAnchor = lastSelectedBlockIndex();
    updateBlockImages();
}

void MRV2SongMidiTrackView::onRectMouseUp(const CButtonState& buttons, MidiDrumRect& rect, CPoint& where)
{
    if (accentSign && accentSign->isVisible())
    {
        accentSignReleased();
        accentSign->setVisible(false);
    }
    stopAutoScroll();
    const bool moved = where != clickPoint;
    const int32_t index = rect.getIndex();
    // A press and release on the same spot is a click, and the selection that the press left open
    // is settled here. Resizing is excluded, as taking a grip does not change the selection.
    if (!moved && blockPress && !resizingStart && !resizingEnd)
    {
        if (!(buttons & kShift))
            selectionAnchor = -1;
        // In MIDI edit mode a click on the one selected block leaves it selected, even with Ctrl,
        // so that the mode keeps a block to work on.
        if (!(midiEditMode && countSelectedBlocks() == 1 && rect.isSelected()))
        {
            const bool modifier = (buttons & (kShift | kControl)) != 0;
            for (MidiDrumRect* r : rects)
            {
                if (r == &rect)
                {
                    // With Ctrl the block gets the opposite of its state at the press. With Shift
                    // it keeps what the range selection gave it, and a plain click selects it and
                    // clears the others.
                    const bool on = (buttons & kControl) ? !(rect.wasSelectedAtPress() && modifier)
                                                         : (modifier ? r->isSelected() : true);
                    r->setSelected(on);
                    if (on)
                    {
                        currentBlockIndex = index;
                        if (!(buttons & kShift))
                            selectionAnchor = index;
                    }
                }
                else if (!modifier)
                    r->setSelected(false);
            }
            loopFollowsSelection();
        }
        else
            selectionAnchor = index;
        if (selectionAnchor < 0)
            selectionAnchor = firstSelectedBlockIndex();
        placeSelectionMarker();
        updateBlockImages();
        if (editor)
            editor->refreshSelection();
        draggedRect = nullptr;
    }
    // The order of these cases matters: a resize is finished first, then a drag that left the
    // track, then a move inside it. finishResize and moveBlocks can rebuild the rectangles, so the
    // code after this chain does not use rect.
    if (resizingStart || resizingEnd)
        finishResize(rect);
    else if (draggedRect && isDraggingOut() && editor)
    {
        // Released over another panel: the editor takes the blocks there.
        CPoint framePoint = where;
        rect.localToFrame(framePoint);
        editor->onBlockDragDrop(framePoint, buttons);
    }
    else if (draggedRect && dragUnderWay && where.y + 0 <= getHeight())
        moveBlocks(*draggedRect, where);
    else if (!moved && !blockPress && rect.isPropertiesHover())
    {
        if (!rect.isSelected() && track && !track->isRecording())
        {
            if (midiEditMode && editor)
                editor->leaveEditMode();
            // A click on the properties area of an unselected block selects that block alone. Edit
            // mode is left first, so that the editor does not follow the new selection with its
            // edit popup.
            selectBlock(index, false);
        }
        if (editor)
            editor->leaveEditMode();
    }
    else if (!moved && !blockPress && editor)
    {
        CPoint p = where;
        rect.localToFrame(p);
        editor->passMouseUp(p, buttons);
    }
    // This cleanup runs after each kind of release, including clicks that changed nothing. The
    // container is laid out and the scroll bar rebuilt because a move, copy or resize can change
    // how far the blocks reach.
    loopFollowsSelection();
    hideShades();
    layoutContainer();
    if (scrollBar)
        scrollBar->rebuild();
    if (editor)
        editor->noExternalDrag();
    // The whole drag state is reset together. A flag left set would make the next press or move
    // act as if the old drag were still going on.
    copyDrag = false;
    draggedRect = nullptr;
    singleBlockDrag = false;
    resizingStart = resizingEnd = false;
    dragUnderWay = false;
    draggedOut = false;
    pressed = false;
}

// --- accent sign ---------------------------------------------------------------------------------

CRect MRV2SongMidiTrackView::currentBlockRect()
{
    MidiDrumRect* r = MVSongMidiTrackView::currentBlockRect();
    // Without a current block an empty rectangle is returned, so callers need no null test.
    return r ? r->getViewSize() : CRect();
}

double MRV2SongMidiTrackView::currentBlockEnd()
{
    MidiDrumContainer* b = currentBlock();
    return b ? b->getEndPosition() : 0.0;
}

void MRV2SongMidiTrackView::accentSignReleased()
{
    MidiDrumContainer* b = currentBlock();
    if (!b || !accentSign)
        return;
    // The sign lies in the container, so its left edge converts to a time without the scroll
    // offset. Taking Offset away turns song time into the block's own time: a sign at beat 10 on a
    // block with Offset 8 gives 2.
    const double t = snapTime(accentSign->getViewSize().left / beatPixels, 0);
    moveAccentOfCurrent(t - b->Offset);
}
