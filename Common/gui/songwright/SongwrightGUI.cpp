// The Songwright panel.
#include "gui/songwright/SongwrightGUI.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "gui/widgets/SkinImageSource.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ContextMenu.h"
#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "gui/widgets/CPosView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/CVuMeter.h"
#include "foundation/Log.h"
#include "gui/browser/MidiDragRect.h"
#include "midi/BlockOrigin.h"
#include "midi/DrumBlockMaking.h"
#include "midi/DrumBlockQuery.h"
#include "midi/LoopContainer.h"
#include "gui/song/MidiDrumRect.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/CPict.h"
#include "gui/songwright/SongwrightBridge.h"
#include "midi/SongTrack.h"
#include "gui/songwright/SongwrightLists.h"

using namespace VSTGUI;

namespace {

// Stands for "no structure selected". It cannot be -1, because -1 is the group of the user
// structures and 0 and up are the factory groups.
constexpr int kNoStructureGroup = -666;

struct KindText
{
    const char* caption;
    const char* plural;
};

// Indexed by list kind, so the rows must stay in the order of the SongwrightModel kinds. The
// captions become the lists' tooltips, the plurals go into the "Replace All" menu title.
constexpr KindText kKindTexts[SongwrightModel::kKindCount] = {
    {"Intro", "Intros"},   {"Verse", "Verses"}, {"Pre Chorus", "Pre Choruses"}, {"Chorus", "Choruses"},
    {"Bridge", "Bridges"}, {"Fill", "Fills"},   {"Ending", "Endings"},
};

// Menu ids.
enum SuggestionEntry : int32_t
{
    kSearchWithTags = 0,
    kSearchWithKnockseek = 1,
    kShowInBrowser = 2,
    kAddToUserMidi = 3,
    kCopySuggestion = 4,
    kReplaceAll = 5,
    kReplaceSelected = 6,
};

// The ids restart at 0 in each menu, so 0 is "Copy" here but "Search with Tags" for a suggestion.
// An id means something only together with the tag of its menu, by which valueChanged picks the
// handler.
enum SourceEntry : int32_t
{
    kSourceCopy = 0,
    kSourcePaste = 1,
    kSourceRemove = 2,
    kSourceSearchWithTags = 3,
    kSourceSearchWithKnockseek = 4,
    kSourceShowInBrowser = 5,
};

// Two menus share these ids and the tag kTagStructuresMenu: the one under the structures button
// and the one on a structure row. One case in valueChanged serves both, so the numbers must not
// repeat between them.
enum StructureEntry : int32_t
{
    kSaveTrackAsStructure = 0,
    kRenameStructure = 1,
    kRemoveStructure = 2,
    kLoadStructureOntoTrack = 3,
};

bool isContextClick(CButtonState buttons)
{
    // The double-click flag is removed first, so the second press of a quick pair still counts.
    // The comparison is exact: a right click with a further modifier held is not a context click.
    const CButtonState b = buttons & ~kDoubleClick;
    return b == kRButton || b == (kLButton | kApple);
}

std::unique_ptr<MidiLoop> wholeCopy(const MidiLoop& loop)
{
    // If copyRange yields nothing, an empty loop of the same meter is filled through copyFrom, so
    // callers can use the result without a null test.
    std::unique_ptr<MidiLoop> copy = loop.copyRange(0.0, loop.length);
    if (!copy) {
        copy = std::make_unique<MidiLoop>(loop.numerator, loop.denominator);
        copy->copyFrom(loop);
    }
    return copy;
}

int intensityOf(const MidiLoop* loop)
{
    // A missing loop counts as intensity 0, and the fraction is cut off, not rounded.
    return loop ? static_cast<int>(loop->computeIntensity()) : 0;
}

}  // namespace

const char* SongwrightGUI::captionOf(int listIndex)
{
    // An index outside the kinds gives an empty text, never null.
    return listIndex >= 0 && listIndex < SongwrightModel::kKindCount ? kKindTexts[listIndex].caption : "";
}

const char* SongwrightGUI::pluralOf(int listIndex)
{
    // showEntryMenu appends this to a std::string, which a null pointer would break; hence the
    // empty text for an unknown index.
    return listIndex >= 0 && listIndex < SongwrightModel::kKindCount ? kKindTexts[listIndex].plural : "";
}

// --- construction ------------------------------------------------------------------------------

SongwrightGUI::SongwrightGUI(const CRect& rect, CFrame* frame, SongwrightBridge& b, SongwrightModel& m,
                             SkinImageSource& cache, bool isExpanded)
    : CViewContainer(rect, frame, nullptr), bridge(b), model(m), images(cache), frameView(frame),
      expanded(isExpanded)
{
    setTransparency(true);
    CBitmap* blob = images.get("midi_blob.png");
    // One reference is taken for the whole vector, although it holds the same bitmap
    // kNoteImageCount times. The destructor matches this by forgetting the front element once.
    blob->remember();
    noteImages.assign(kNoteImageCount, blob);

    // The order matters: the suggestion area puts its close button into top and reads top's
    // height, and the menus need drop, so the top area has to exist first.
    buildTopArea();
    buildSuggestionArea();
    buildMenus();
    // The model learns of the panel after the views are built, so a call coming back from it finds
    // them in place.
    model.setPanel(this);

    // A panel built again shows what the model holds at once.
    if (model.getSourceBlock() && !model.isLoading()) {
        refreshSourceBlock(true);
        for (int k = 0; k < SongwrightModel::kKindCount; ++k)
            parts[static_cast<size_t>(k)]->fill(model.getLabels(k), model.getFullPaths(k), model.getPathParts(k));
        const int kind = model.getPreviewedKind();
        const int entry = model.getPreviewedEntry();
        // partList gives null when the previewed kind is not a part list, and entry is negative
        // when nothing is previewed; in both cases no row is selected here.
        if (SongPartView* list = partList(kind); list && entry >= 0) {
            list->list().selectByIndex(static_cast<size_t>(entry));
            list->showSelectedPlaying(bridge.isPreviewingSongParts());
        }
    } else {
        // Also taken while the model is still loading: update() fills the lists and shows the
        // source once the results arrive.
        refreshSourceBlock(false);
    }
}

SongwrightGUI::~SongwrightGUI()
{
    // Detached first, so the model cannot call into a panel that is being taken apart.
    model.setPanel(nullptr);
    if (!noteImages.empty())
        noteImages.front()->forget();
    noteImages.clear();
    // The menus and dialogs lie on the frame, which may have let them go
    // already (our own reference keeps them until here).
    for (CView* view : {static_cast<CView*>(rename), static_cast<CView*>(remove), entryMenu.view(),
                        structureItemMenu.view()}) {
        // The two dialogs are created on first use, so their pointers are null if they were never
        // opened.
        if (!view)
            continue;
        // Removing the view drops the frame's reference and the forget below drops ours. The
        // parent test skips a view that the frame has already released, which must not be removed
        // twice.
        if (frameView && view->getParentView() == frameView)
            frameView->removeView(view, true);
        view->forget();
    }
}

CPict* SongwrightGUI::picture(CViewContainer* into, const char* name, int x, int y, bool visible)
{
    CBitmap* image = images.get(name);
    // The view takes its size from the image, so the caller gives just the corner. The mouse is
    // switched off so that a picture lying over a control does not catch its clicks.
    auto* pict = new CPict(CRect(x, y, x + image->getWidth(), y + image->getHeight()), image);
    pict->setMouseEnabled(false);
    pict->setVisible(visible);
    // The container owns the picture from here on; the returned pointer is for showing and hiding
    // it.
    into->addView(pict);
    return pict;
}

void SongwrightGUI::buildTopArea()
{
    CBitmap* arrangerTop = images.get("arranger_top.png");
    auto* topPicture =
        new CNinePartTiledBitmap(CResourceDescription("arranger_top.png"), CNinePartTiledBitmap::PartOffsets {200, 0, 50, 0});
    top = new CViewContainer(CRect(0, 0, getWidth(), arrangerTop->getHeight()), frameView, topPicture);
    // The container holds its own reference to the background, so the one from new is given back.
    topPicture->forget();
    addView(top);

    CBitmap* dragArea = images.get("drag_area.png");
    dropFrame = picture(top, "drag_area.png", 360, 3, true);
    // Lies 2 pixels inside the frame picture at (360, 3). The two feedback pictures below sit at
    // (361, 4), between the frame's corner and this one.
    drop = new CViewContainer(CRect(362, 5, 362 + dragArea->getWidth(), 5 + dragArea->getHeight()), frameView, nullptr);
    drop->setTransparency(true);
    top->addView(drop);
    shownPicture = picture(top, "drag_area_dragging.png", 361, 4, false);
    hoverPicture = picture(top, "drag_area_hover.png", 361, 4, false);

    CBitmap* play = images.get("suggestions_play_button.png");
    // The image holds the off and on states one above the other, so the button is half as high: an
    // image of 40 pixels gives a button of 20.
    const int playHeight = static_cast<int>(play->getHeight()) / 2;
    sourcePlay = new COnOffButton(CRect(0, 0, play->getWidth(), playHeight), this, kTagSourcePlay, play);
    sourcePlay->setVisible(false);
    drop->addView(sourcePlay);

    const int boxLeft = static_cast<int>(play->getWidth());
    sourceBox = new CViewContainer(CRect(boxLeft, 0, boxLeft + kSourceWidth, kSourceHeight), frameView, nullptr);
    sourceBox->setTransparency(true);
    drop->addView(sourceBox);
    // Covers the whole source box and takes its mouse events. The groove's view is inserted
    // beneath it later, in refreshSourceBlock.
    sourceDrag = new MidiDragRect(CRect(0, 0, kSourceWidth, kSourceHeight), bridge.dragRectListener(), kTagSourceDrag);
    sourceBox->addView(sourceDrag);
    CBitmap* playMarker = images.get("play_marker.png");
    marker = new CPosView(CRect(0, 1, kSourceWidth, 1 + playMarker->getHeight()), playMarker);
    marker->setVisible(false);
    sourceBox->addView(marker);

    CBitmap* clear = images.get("source_file_clear_btn.png");
    // The clear button is a child of top, not of drop, so its place is worked out from drop's
    // rectangle, which is in top's coordinates. It starts 5 pixels before drop's right edge and 1
    // above its top, and being outside drop it is not clipped there.
    const int clearLeft = static_cast<int>(drop->getViewSize().right) - 5;
    const int clearTop = static_cast<int>(drop->getViewSize().top) - 1;
    sourceClear = new CKickButton(CRect(clearLeft, clearTop, clearLeft + clear->getWidth(),
                                        clearTop + clear->getHeight() / 2),
                                  this, kTagSourceClear, clear);
    sourceClear->setVisible(false);
    top->addView(sourceClear);

    emptyLabel = picture(top, "label_empty_block.png", static_cast<int>(drop->getViewSize().left) + 40,
                         static_cast<int>(drop->getViewSize().top) + 3, false);
}

void SongwrightGUI::buildSuggestionArea()
{
    auto* background = new CNinePartTiledBitmap(CResourceDescription("suggestions_bg.png"),
                                                CNinePartTiledBitmap::PartOffsets {200, 0, 50, 0});
    // Every view below gets its place from layOutSuggestionArea, now and
    // whenever the panel's size changes.
    suggestions = new CViewContainer(CRect(), frameView, background);
    background->forget();
    addView(suggestions);

    // One context serves the structure list and all part lists, so they share the same model,
    // bridge, image source and panel.
    SongwrightListView::Context context;
    context.frame = frameView;
    context.selectionImage = kSelectionImage;
    context.model = &model;
    context.panel = this;
    context.bridge = &bridge;
    context.images = &images;

    structureColumn = new CViewContainer(CRect(), frameView, nullptr);
    structureColumn->setTransparency(true);
    suggestions->addView(structureColumn);
    structures = new SongWizardView(CRect(), context);
    structures->setTag(kTagStructureList);
    structureColumn->addView(structures);

    for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
        auto* column = new CViewContainer(CRect(), frameView, nullptr);
        column->setTransparency(true);
        suggestions->addView(column);
        // The list index k and the block type are different numberings: k finds the list and its
        // texts, blockTypeOfKind(k) gives the type used for blocks on the song track.
        auto* list = new SongPartView(CRect(), context, k, SongwrightModel::blockTypeOfKind(k));
        list->setTag(kPartListTags[static_cast<size_t>(k)]);
        list->setTooltipText(captionOf(k));
        column->addView(list);
        columns[static_cast<size_t>(k)] = column;
        parts[static_cast<size_t>(k)] = list;
    }

    CBitmap* bar = images.get("loading_suggestions_progress_bar.png");
    CBitmap* barBack = images.get("loading_suggestions_bg.png");
    // Built at the origin in its image's size; layOutSuggestionArea reads that size back when it
    // centres the bar.
    progress = new CVuMeter(CRect(0, 0, barBack->getWidth(), barBack->getHeight()), bar, barBack,
                            static_cast<int32_t>(barBack->getWidth()), kHorizontal);
    progress->setTooltipText("Loading suggestions");
    progress->setVisible(false);
    suggestions->addView(progress);

    CBitmap* closeImage = images.get("suggestions_close_butt.png");
    // This image stacks three button states, so the height is a third of it.
    closeButton = new CHoverKickButton(CRect(0, 0, closeImage->getWidth(), closeImage->getHeight() / 3), this,
                                       kTagClose, static_cast<int>(closeImage->getHeight()) / 3, closeImage);
    closeButton->setTooltipText("Hide the Songwright");
    // In the title band's free right end: over the lists it would cover the
    // last column's first name.
    top->addView(closeButton);
    // Has to follow the creation of the lists, progress and closeButton, because the layout
    // dereferences all of them.
    layOutSuggestionArea();

    CBitmap* menuButton = images.get("btn_trackMenu_up.png");
    const int buttonHeight = static_cast<int>(menuButton->getHeight()) / 2;
    structuresButton = new COnOffButton(CRect(160, 6, 160 + menuButton->getWidth(), 6 + buttonHeight), this,
                                        kTagStructuresButton, menuButton);
    structuresButton->setTooltipText("Song Structures Menu");
    addView(structuresButton);

    hint = picture(this, "suggestions_drag_here.png", 204, 10, true);
}

void SongwrightGUI::layOutSuggestionArea()
{
    // The panel opens from no height at all: below the top area the lists
    // take what there is, and nothing is laid out upside down meanwhile.
    const int topHeight = top->getHeight();
    const int height = std::max(0, getHeight() - topHeight);
    const int width = std::max(0, getWidth() - 6);
    // A size that was already laid out needs no work. laidOut keeps the inner width and height,
    // not the panel's own size, so a new child that needs placing is not reached until one of
    // these changes.
    if (laidOut == CPoint(width, height))
        return;
    laidOut = CPoint(width, height);
    // VSTGUI keeps the mouse area apart from the view size. Both have to move together, or clicks
    // would still go to the old place.
    auto place = [](CView* view, const CRect& r) {
        view->setViewSize(r, false);
        view->setMouseableArea(r);
    };
    // The list area starts 6 pixels in from the left; width has already been reduced by the same
    // 6.
    place(suggestions, CRect(6, topHeight, 6 + width, topHeight + height));
    const int columnHeight = std::max(0, height - 3);
    place(structureColumn, CRect(0, 3, kStructuresWidth, 3 + columnHeight));
    place(structures, CRect(0, 0, kStructuresWidth, columnHeight));

    // The space beside the structure list is split evenly and three columns are then adjusted.
    // With 700 pixels left, base is 100, the intro column gets 95, the pre chorus 117, the fill 90
    // and the others 100.
    const int base = (width - kStructuresWidth) / SongwrightModel::kKindCount;
    int x = kStructuresWidth;
    for (int k = 0; k < SongwrightModel::kKindCount; ++k) {
        int w = base;
        if (k == SongwrightModel::kIntro)
            w -= 5;
        else if (k == SongwrightModel::kPreChorus)
            w += 17;
        else if (k == SongwrightModel::kFill)
            w -= 10;
        // A narrow panel can push a width below zero: a base of 4 would give the intro column -1.
        // Such a column is laid out with no width.
        w = std::max(0, w);
        place(columns[static_cast<size_t>(k)], CRect(x, 0, x + w, height));
        place(parts[static_cast<size_t>(k)], CRect(0, 0, w, height));
        // Each column starts where the last one ended, so a changed width shifts all columns to
        // its right.
        x += w;
    }

    const int barWidth = progress->getWidth();
    const int barHeight = progress->getHeight();
    // Centred across the area and 30 pixels above its middle: with a height of 200 and a bar of
    // 20, the bar's top is at 100 - 30 - 10 = 60.
    const int barLeft = (width - barWidth) / 2;
    const int barTop = height / 2 - 30 - barHeight / 2;
    place(progress, CRect(barLeft, barTop, barLeft + barWidth, barTop + barHeight));
    const int closeWidth = closeButton->getWidth();
    const int closeHeight = closeButton->getHeight();
    const int closeTop = (topHeight - closeHeight) / 2;
    // This button is a child of top, so the 6 pixel margin is added back to reach panel
    // coordinates. Its right edge ends 16 pixels before the right end of the list area.
    place(closeButton, CRect(6 + width - closeWidth - 16, closeTop, 6 + width - 16, closeTop + closeHeight));
    suggestions->invalid();
}

void SongwrightGUI::setViewSize(const CRect& rect, bool invalidate)
{
    CViewContainer::setViewSize(rect, invalidate);
    // A resize before the suggestion area exists has nothing to lay out; buildSuggestionArea does
    // the first layout itself.
    if (suggestions)
        layOutSuggestionArea();
}

void SongwrightGUI::buildMenus()
{
    structureMenu =
        ContextMenu::addTo(*this, this, kTagStructuresMenu, {{kSaveTrackAsStructure, "Save Track as Structure"}});

    // Attached to drop, so its opening point is used in that view's menu, while the structures
    // menu above belongs to the whole panel.
    sourceBlockMenu = ContextMenu::addTo(*drop, this, kTagSourceMenu,
                                         {{kSourceCopy, "Copy", images.get("icon_copy.png")},
                                          {kSourcePaste, "Paste", images.get("icon_paste.png")},
                                          {kSourceRemove, "Remove", images.get("icon_remove.png")},
                                          {},
                                          {kSourceSearchWithTags, "Search with Tags"},
                                          {kSourceSearchWithKnockseek, "Search with Knockseek"},
                                          {kSourceShowInBrowser, "Show in Browser", images.get("icon_find.png")}});

    // These two lie on the frame, above the panel; our own reference keeps
    // them until the destructor.
    structureItemMenu = ContextMenu::make(this, kTagStructuresMenu,
                                          {{kLoadStructureOntoTrack, "Load Structure onto Track"},
                                           {},
                                           {kRenameStructure, "Rename Structure", images.get("icon_rename.png")},
                                           {kRemoveStructure, "Remove Structure", images.get("icon_remove.png")}});
    entryMenu = ContextMenu::make(this, kTagSuggestionMenu,
                                  {{kCopySuggestion, "Copy", images.get("icon_copy.png")},
                                   {},
                                   {kSearchWithTags, "Search with Tags"},
                                   {kSearchWithKnockseek, "Search with Knockseek"},
                                   {kShowInBrowser, "Show in Browser", images.get("icon_find.png")},
                                   {},
                                   {kAddToUserMidi, "Add to User MIDI", images.get("icon_add_to_user_files.png")},
                                   {},
                                   {kReplaceAll, "Replace All on Track"},
                                   {kReplaceSelected, "Replace Selected Blocks on Track"}});
    structureItemMenu.view()->remember();
    entryMenu.view()->remember();
    if (frameView) {
        frameView->addView(structureItemMenu.view());
        frameView->addView(entryMenu.view());
    }
}

SongPartView* SongwrightGUI::partList(int listIndex) const
{
    // Null is a normal answer here. It covers -1 (nothing chosen) and a preview that comes from
    // the structure list, and callers use it to tell these cases from a part list.
    return listIndex >= 0 && listIndex < SongwrightModel::kKindCount ? parts[static_cast<size_t>(listIndex)] : nullptr;
}

CRect SongwrightGUI::inFrame(const CView* view) const
{
    CRect r = view->getViewSize();
    CPoint corner = r.getTopLeft();
    // getViewSize is relative to the parent, which is the form localToFrame expects. Only the
    // corner is converted; width and height are carried over unchanged.
    view->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
}

// --- the periodic update --------------------------------------------------------------------

void SongwrightGUI::update()
{
    // The flag stays set until the database is ready, so the scan is simply tried again at the
    // next update.
    if (structuresDirty && bridge.isDatabaseReady()) {
        bridge.scanFactoryStructures();
        bridge.refreshUserSongStructures();
        structures->rebuildList();
        // The selection is restored by path and not by index, since the rescan can add, remove or
        // move rows.
        structures->selectByPath(model.getSelectedStructurePath());
        // A structure plays its own grooves without a source groove.
        structures->setAllEnabled(true);
        structuresDirty = false;
    }
    if (renameRequested) {
        // The menu handler merely sets this flag, so the dialog opens here, after the menu's
        // callback has returned. Clearing it first makes one request open the dialog once.
        renameRequested = false;
        showRenameDialog();
    }
    if (model.isLoading()) {
        progress->setVisible(true);
        progress->setValue(model.getProgress());
        progress->invalid();
        // Structures cannot be chosen while suggestions load; the block below that takes the
        // results enables the list again.
        structures->setAllEnabled(false);
    } else {
        progress->setVisible(false);
    }
    // Runs once per finished load. The lists are filled first and the source is drawn next, and
    // the selected structure is handed to the bridge last, when the new suggestions are in place.
    if (model.takeResults()) {
        progress->setValue(0.f);
        progress->setVisible(false);
        for (int k = 0; k < SongwrightModel::kKindCount; ++k)
            parts[static_cast<size_t>(k)]->fill(model.getLabels(k), model.getFullPaths(k), model.getPathParts(k));
        refreshSourceBlock(true);
        // Results can also arrive for a source that has been removed. Whatever was just filled in
        // is then emptied and the preview stops.
        if (!model.getSourceBlock()) {
            bridge.stopSongwrightPreview();
            clearLists();
        }
        // Must come after clearLists, which disables the structure list; the list stays usable
        // even without a source, because a structure can play its own grooves.
        structures->setAllEnabled(true);
        int group = kNoStructureGroup;
        int index = -1;
        selectedStructureOf(group, index);
        // Sends the selection again so that it is applied to the new results. Without a selected
        // row the bridge receives kNoStructureGroup and -1.
        bridge.selectSongStructure(group, index);
    }
}

void SongwrightGUI::refreshSourceBlock(bool show)
{
    MidiDrumContainer* block = model.getSourceBlock();
    // Shown means a source to show: without one the drop hint takes its place.
    const bool showing = show && block != nullptr;
    if (showing) {
        // Pixels per beat that stretch the block over the full box: a block of 8 beats gets an
        // eighth of the width for each. The lower bound keeps a block of length zero from dividing
        // by zero.
        const double scale = kSourceWidth / std::max(queryOf(*block).placement().getLength(), 1e-6);
        // The view is created when the first source is shown and reused afterwards; only its
        // block, scale and size are renewed.
        if (!sourceView) {
            sourceView = new MidiDrumRect(block, scale, 0, kSourceHeight, images.get("midi_block_drag_area.png"),
                                          nullptr, &images);
            sourceView->setNoteImages(&noteImages);
            sourceView->showTransformLabel = false;
            sourceView->showPartType = false;
            sourceView->showCutMarks = false;
            sourceView->noteTop = 2;
            sourceView->noteBottom = 2;
            sourceView->setMouseEnabled(false);
            // Inserted before sourceDrag, so it is drawn beneath the drag rectangle, which keeps
            // receiving the mouse.
            sourceBox->addView(sourceView, sourceDrag);
        }
        // Needed on every refresh, because the model may hold a different block object than the
        // one the view was made with.
        sourceView->bindBlock(block);
        sourceView->setPixelsPerBeat(scale);
        sourceView->update(false);
        // The source box shows the block from its start.
        CRect r(0, 0, kSourceWidth, kSourceHeight);
        sourceView->setViewSize(r);
        sourceView->setMouseableArea(r);
        sourceView->redraw();
        // A source on display ends any drop feedback still visible.
        hoverPicture->setVisible(false);
        shownPicture->setVisible(false);
    }
    const MidiLoop* sourceLoop = block ? queryOf(*block).getPlayingLoop() : nullptr;
    // A block without a playing loop and a loop without events are both treated as empty.
    const bool empty = !sourceLoop || sourceLoop->events.empty();
    if (sourceView)
        sourceView->setVisible(showing);
    // Three states are told apart: no block shows the hint, a block without notes shows this
    // label, and a block with notes shows neither.
    emptyLabel->setVisible(showing && empty);
    sourceClear->setVisible(showing);
    sourcePlay->setVisible(showing && sourceView && sourceView->isVisible() && !sourceView->getTransparency());
    hint->setVisible(!showing);
    invalid();
}

void SongwrightGUI::removeSourceBlockView()
{
    if (!sourceView)
        return;
    // The view lets go of the block before it is destroyed. Setting the pointer to null afterwards
    // makes the next refreshSourceBlock build a new view.
    sourceView->unbindBlock();
    sourceBox->removeView(sourceView, true);
    sourceView = nullptr;
}

// --- play states -----------------------------------------------------------------------------

void SongwrightGUI::showPlayState(bool playing, bool sourceFlag)
{
    // Source groove and preview loop have separate marks: the flag selects the marker and play
    // button of the source box, and the lists are left alone.
    if (sourceFlag) {
        marker->setVisible(playing);
        sourcePlay->setValue(playing ? 1.f : 0.f);
        sourcePlay->invalid();
        return;
    }
    // If the previewed kind has no part list, the preview is taken to come from the structure
    // list.
    if (SongPartView* list = partList(model.getPreviewedKind()))
        list->showSelectedPlaying(playing);
    else
        structures->showSelectedPlaying(playing);
}

void SongwrightGUI::setPlayPosition(float position)
{
    // Every list gets the position, whichever of them is playing. The source marker follows only
    // while showPlayState has made it visible.
    for (SongPartView* list : parts)
        list->setPlayPosition(position);
    structures->setPlayPosition(position);
    if (marker->isVisible()) {
        marker->setValue(position);
        marker->invalid();
    }
}

void SongwrightGUI::selectionChanged(CView* chosen)
{
    // Keeps one selection across the structure list and all part lists. With null for chosen,
    // every list is deselected.
    for (SongPartView* list : parts)
        if (list != chosen)
            list->deselectRows();
    if (structures != chosen)
        structures->deselectRows();
    // Choosing a structure does not change selectedList: it keeps the last part list's index,
    // although that list's rows have just been deselected.
    if (auto* part = dynamic_cast<SongPartView*>(chosen))
        selectedList = part->getKind();
    // The chosen list takes over the play mark at once if the preview is already running.
    if (auto* list = dynamic_cast<SongwrightListView*>(chosen))
        list->showSelectedPlaying(bridge.isPreviewingSongParts());
}

void SongwrightGUI::dropSelections()
{
    clearPlayStates();
    selectionChanged(nullptr);
    // selectionChanged(nullptr) leaves the index untouched, so it is reset separately; from here
    // on partList(selectedList) gives null.
    selectedList = -1;
}

void SongwrightGUI::clearPlayStates()
{
    for (SongPartView* list : parts)
        list->showSelectedPlaying(false);
    structures->showSelectedPlaying(false);
}

void SongwrightGUI::resetSourcePlay()
{
    marker->setVisible(false);
    sourcePlay->setValue(0.f);
    sourcePlay->invalid();
}

void SongwrightGUI::clearLists()
{
    for (SongPartView* list : parts) {
        list->clear();
        // Not every list has to have such a picture, hence the test.
        if (CPict* missing = list->missingPicture())
            missing->setVisible(false);
    }
    // The structure list keeps its rows and is only disabled, unlike the part lists, which lose
    // theirs.
    structures->setAllEnabled(false);
}

// --- drop feedback ---------------------------------------------------------------------------

bool SongwrightGUI::isOverDropArea(const CPoint& where) const
{
    // Tests the frame picture, which is a little larger than the drop container inside it. A
    // collapsed panel never accepts a drop here.
    return expanded && inFrame(dropFrame).pointInside(where);
}

bool SongwrightGUI::dragOver(const CPoint& where)
{
    const bool over = inFrame(dropFrame).pointInside(where);
    // A collapsed panel still reports the hit but leaves its pictures alone, so the result can be
    // true where isOverDropArea says false.
    if (!expanded)
        return over;
    if (over) {
        // Over the target the hover picture replaces both the empty label and the general "drop
        // here" picture.
        emptyLabel->setVisible(false);
        shownPicture->setVisible(false);
        hoverPicture->setVisible(true);
    } else if (!shownPicture->isVisible()) {
        // Entered on the first move outside the target; once the picture is visible, further moves
        // change nothing.
        emptyLabel->setVisible(false);
        hoverPicture->setVisible(false);
        shownPicture->setVisible(true);
    }
    return over;
}

void SongwrightGUI::hideDropTarget()
{
    // Hides the picture shown during a drag elsewhere. The hover picture and the empty label are
    // handled by endDropFeedback.
    shownPicture->setVisible(false);
}

void SongwrightGUI::endDropFeedback()
{
    const MidiLoop* loop = model.getSourceLoop();
    // dragOver hid this label, so it is brought back if the source still has no notes.
    emptyLabel->setVisible(model.getSourceBlock() && (!loop || loop->events.empty()));
    hoverPicture->setVisible(false);
}

// --- the source block's mouse ----------------------------------------------------------------

void SongwrightGUI::sourceBlockMouseDown(const CPoint& where, CButtonState buttons)
{
    if (!isContextClick(buttons))
        return;
    const bool hasSource = model.getSourceBlock() != nullptr;
    // The entries are set at each opening because the source may have come or gone since the last
    // one.
    for (int32_t id : {kSourceCopy, kSourceRemove, kSourceSearchWithTags, kSourceSearchWithKnockseek})
        sourceBlockMenu.enableEntry(id, hasSource);
    // Pasting depends on the clipboard alone and so works without a source.
    sourceBlockMenu.enableEntry(kSourcePaste, bridge.clipboardBlock() != nullptr);
    // hasSource is tested first; otherwise the block would be dereferenced while null.
    sourceBlockMenu.enableEntry(kSourceShowInBrowser,
                hasSource && bridge.filePartsExist(queryOf(*model.getSourceBlock()).origin().browserPathParts));
    sourceBlockMenu.openAt(where);
}

void SongwrightGUI::sourceBlockClicked(const CPoint& where)
{
    MidiDrumContainer* block = model.getSourceBlock();
    if (!block)
        return;
    // The click arrives in frame coordinates and is made relative to the box. Its share of the
    // width becomes the same share of the block: a click at a quarter of the box in a 16 beat
    // block jumps to beat 4.
    const double x = where.x - inFrame(sourceBox).left;
    bridge.setPreviewPendingPosition(x / kSourceWidth * queryOf(*block).placement().getLength());
}

void SongwrightGUI::sourceDragEnded()
{
    sourceDrag->setDragging(false);
}

// --- menus -----------------------------------------------------------------------------------

void SongwrightGUI::showEntryMenu(SongPartView* list, CButtonState buttons, const CPoint& where, int listIndex)
{
    if (!list || !isContextClick(buttons))
        return;
    // Remembered because the menu later reports just the entry's id; suggestionChosen finds the
    // list through this index.
    selectedList = listIndex;
    // One menu serves all part lists, so the title is rewritten at each opening, for example
    // "Replace All Verses on Track".
    std::string replaceAll = std::string("Replace All ") + pluralOf(listIndex) + " on Track";
    entryMenu.setEntryTitle(kReplaceAll, replaceAll);
    SongPartEntry* entry = list->selectedEntry();
    // The row of the source groove has no file path and is recognised by its label.
    const bool isSource = entry && entry->filePath.empty() && entry->getText() == SongwrightModel::kSourceLabel;
    bool showable = entry && !entry->filePath.empty();
    // For the source row the block's own browser path decides, and it must name an existing file.
    // Other rows qualify by having a path.
    if (isSource && model.getSourceBlock())
        showable = bridge.filePartsExist(queryOf(*model.getSourceBlock()).origin().browserPathParts);
    entryMenu.enableEntry(kShowInBrowser, showable);
    entryMenu.enableEntry(kAddToUserMidi, showable && bridge.canTakeUserMidi());
    // Blocks on the track are not replaced during recording, and each entry also needs at least
    // one block to work on.
    const bool recording = bridge.isSongRecording();
    entryMenu.enableEntry(kReplaceAll, bridge.songBlockCount() > 0 && !recording);
    entryMenu.enableEntry(kReplaceSelected, bridge.selectedSongBlockCount() > 0 && !recording);
    entryMenu.openAt(where);
}

void SongwrightGUI::showStructureEntryMenu(const CPoint& where, bool userStructure)
{
    const SongTrack* loaded = bridge.structureTrack();
    // A structure can be loaded if there is a source groove to build it from, or if the loaded
    // track brings its own grooves.
    const bool playable = model.getSourceBlock() || (loaded && loaded->carriesGrooves());
    structureItemMenu.enableEntry(kLoadStructureOntoTrack, playable && !model.isLoading());
    // Factory structures can be loaded but not renamed or removed.
    structureItemMenu.enableEntry(kRenameStructure, userStructure);
    structureItemMenu.enableEntry(kRemoveStructure, userStructure);
    structureItemMenu.openAt(where);
}

void SongwrightGUI::structureListWillScroll()
{
    // The dialogs lie on the frame and do not scroll with the rows. A name being typed is
    // committed, whereas an open delete question is dropped without an answer.
    if (rename && rename->isVisible())
        rename->commitText();
    if (remove)
        remove->setVisible(false);
}

bool SongwrightGUI::isBusy() const
{
    return model.isLoading();
}

std::string SongwrightGUI::pathOfSelection() const
{
    SongPartView* list = partList(selectedList);
    SongPartEntry* entry = list ? list->selectedEntry() : nullptr;
    if (!entry)
        return {};
    // A row without a path is taken to be the source groove, so the path comes from the source
    // block's origin, joined with '/'. Without a source the result is empty.
    if (!entry->filePath.empty())
        return entry->filePath;
    MidiDrumContainer* source = model.getSourceBlock();
    return source ? queryOf(*source).origin().browserPathParts.join('/') : std::string();
}

StringList SongwrightGUI::partsOfSelection() const
{
    SongPartView* list = partList(selectedList);
    SongPartEntry* entry = list ? list->selectedEntry() : nullptr;
    if (!entry)
        return {};
    // Same fallback as in pathOfSelection, but as separate parts. If there is no source block, the
    // row's own parts are returned.
    if (entry->filePath.empty() && model.getSourceBlock())
        return queryOf(*model.getSourceBlock()).origin().browserPathParts;
    return entry->browserPathParts;
}

DrumBlockPtr SongwrightGUI::blockOfPreview(const StringList& pathParts, const std::string& name, int type) const
{
    const MidiLoop* preview = model.getPreviewLoop();
    // Without a preview loop there is nothing to build from, so callers must test the result.
    if (!preview)
        return nullptr;
    DrumBlockSetup setup;
    setup.listener = bridge.blockListener();
    setup.vendor = bridge.songPieceVendor();
    setup.name = name;
    setup.browserPathParts = pathParts;
    setup.type = type;
    // Two separate copies are made, so the block's two loops share no data with each other or with
    // the model's preview. release() hands both over to makeDrumBlock.
    return makeDrumBlock(wholeCopy(*preview).release(), wholeCopy(*preview).release(), setup);
}

void SongwrightGUI::suggestionChosen(int32_t id)
{
    SongPartView* list = partList(selectedList);
    SongPartEntry* entry = list ? list->selectedEntry() : nullptr;
    if (!entry)
        return;
    const std::string path = pathOfSelection();
    // The groove itself comes from the preview loop; the row supplies its name and path.
    const MidiLoop* preview = model.getPreviewLoop();
    switch (id) {
    case kSearchWithTags: {
        // The search window runs from 80 to 130 percent of the groove's intensity, both cut to
        // whole numbers: 55 gives 44 to 71. Without a preview loop it is 0 to 0.
        const int intensity = intensityOf(preview);
        bridge.showSearchPage();
        bridge.searchWithTagsOf(path, preview, static_cast<int>(intensity * 0.8), static_cast<int>(intensity * 1.3));
        break;
    }
    case kSearchWithKnockseek: {
        // A running search ends first, even if no block can be made for a new one.
        bridge.cancelKnockseekSearch();
        // Type -1 gives the block no part type here, unlike the copy for the clipboard below,
        // which gets the type of its list.
        DrumBlockPtr block = blockOfPreview(StringList(path, '/'), entry->getText(), -1);
        if (block)
            bridge.startKnockseekSearch(*block);
        break;
    }
    case kShowInBrowser:
        // The browser finds its place by the relative parts, while the unchanged path goes along
        // as the second argument.
        bridge.showInBrowser(StringList(bridge.toRelativePath(path), '/'), path);
        break;
    case kAddToUserMidi:
        // The getSelected... methods at the end answer with real values only while this flag is
        // set. The bridge therefore has to read them during the call, not later.
        suggestionHeld = true;
        bridge.addHeldGrooveToUserMidi();
        suggestionHeld = false;
        break;
    case kCopySuggestion: {
        DrumBlockPtr block =
            blockOfPreview(StringList(path, '/'), entry->getText(), SongwrightModel::blockTypeOfKind(selectedList));
        if (block)
            bridge.copyBlockToClipboard(*block);
        break;
    }
    case kReplaceAll:
    case kReplaceSelected:
        // Both entries share this call; the last argument limits it to the selected blocks for
        // kReplaceSelected.
        if (preview)
            bridge.replaceLoops(SongwrightModel::blockTypeOfKind(selectedList), *preview, partsOfSelection(),
                                entry->getText(), id == kReplaceSelected);
        break;
    default: break;
    }
}

void SongwrightGUI::clearSource()
{
    // A null loop with empty path and name is how the model is told to have no source.
    model.setSourceGroove(nullptr, -1.0, std::string(), std::string(), true);
}

void SongwrightGUI::sourceMenuChosen(int32_t id)
{
    // Read once and tested in each case, so an id that arrives without a source does nothing.
    MidiDrumContainer* source = model.getSourceBlock();
    switch (id) {
    case kSourceCopy:
        if (source)
            bridge.copyBlockToClipboard(*source);
        break;
    case kSourcePaste:
        if (const MidiDrumContainer* clip = bridge.clipboardBlock()) {
            const DrumBlockQuery& held = queryOf(*clip);
            // A copy is passed, so the clipboard block stays as it is. It lives until the end of
            // this block, and is null if the clipboard block has no playing loop.
            std::unique_ptr<MidiLoop> loop = held.getPlayingLoop() ? wholeCopy(*held.getPlayingLoop()) : nullptr;
            model.setSourceGroove(loop.get(), -1.0, held.origin().browserPathParts.join('/'), held.origin().Name,
                                  true);
        }
        break;
    case kSourceRemove: clearSource(); break;
    case kSourceSearchWithTags:
        if (source) {
            const DrumBlockQuery& read = queryOf(*source);
            // Same 80 to 130 percent window as for a suggestion, measured here on the source's
            // playing loop.
            const int intensity = intensityOf(read.getPlayingLoop());
            bridge.showSearchPage();
            bridge.searchWithTagsOf(read.origin().browserPathParts.join('/'), read.getPlayingLoop(),
                                    static_cast<int>(intensity * 0.8), static_cast<int>(intensity * 1.3));
        }
        break;
    case kSourceSearchWithKnockseek:
        if (source) {
            bridge.cancelKnockseekSearch();
            // The source block is searched directly, so no temporary block has to be built as for
            // a suggestion.
            bridge.startKnockseekSearch(*source);
        }
        break;
    case kSourceShowInBrowser:
        if (source) {
            const BlockOrigin& origin = queryOf(*source).origin();
            bridge.showInBrowser(origin.browserPathParts, origin.FileName);
        }
        break;
    default: break;
    }
}

void SongwrightGUI::valueChanged(CControl* control)
{
    if (!control)
        return;
    const float value = control->getValue();
    // The buttons, menus and dialogs all report here, and the tag tells them apart.
    switch (control->getTag()) {
    case kTagStructuresButton:
        if (value != 0.f) {
            // An empty song track has nothing to save as a structure.
            structureMenu.enableEntry(kSaveTrackAsStructure, bridge.songBlockCount() > 0);
            const CRect r = inFrame(structuresButton);
            structureMenu.openAt(CPoint(r.left, r.bottom));
            // This is an on/off button. Left on, the next click would switch it off and open no
            // menu, so it is put back at once.
            structuresButton->setValue(0.f);
            structuresButton->invalid();
        }
        break;
    case kTagStructuresMenu: {
        // A menu closed without a choice gives kNoMenuId, which matches none of the branches
        // below.
        const int32_t id = chosenMenuId(control).value_or(kNoMenuId);
        int group = kNoStructureGroup;
        int index = -1;
        selectedStructureOf(group, index);
        if (id == kSaveTrackAsStructure)
            bridge.saveTrackAsStructure();
        else if (id == kRenameStructure && selectedUserIndex() >= 0)
            renameRequested = true;
        else if (id == kRemoveStructure)
            showDeleteDialog();
        else if (id == kLoadStructureOntoTrack)
            bridge.applySongStructure(group, index);
        break;
    }
    case kTagRenameDialog:
        if (rename) {
            // Hidden before the rename, so the dialog is gone whether or not the new name is
            // accepted.
            rename->setVisible(false);
            renameStructure(rename->getName());
        }
        break;
    case kTagDeleteDialog:
        if (remove) {
            const int user = selectedUserIndex();
            // The conditions run left to right: the file is deleted only after a confirmed answer
            // and with a user structure still selected.
            if (remove->isConfirmed() && user >= 0 && bridge.removeUserSongStructure(user)) {
                // The path now names a deleted file, so it is cleared before update() rebuilds the
                // list and selects by path.
                model.setSelectedStructurePath(std::string());
                structuresDirty = true;
            }
            remove->setVisible(false);
        }
        break;
    case kTagSourceClear:
        // A kick button reports both press and release; acting on the nonzero value clears the
        // source once per click.
        if (value != 0.f)
            clearSource();
        break;
    case kTagSuggestionMenu:
        // Closing the menu without choosing gives no id, and nothing happens.
        if (const std::optional<int32_t> id = chosenMenuId(control))
            suggestionChosen(*id);
        break;
    case kTagSourceMenu:
        if (const std::optional<int32_t> id = chosenMenuId(control))
            sourceMenuChosen(*id);
        break;
    case kTagSourcePlay: {
        const MidiLoop* loop = model.getSourceLoop();
        // There is nothing to play, so the button, which has already switched itself on, is set
        // back to off.
        if (!loop || loop->events.empty()) {
            control->setValue(0.f);
            control->invalid();
        } else {
            bridge.previewSongwrightGroove(value != 0.f);
        }
        break;
    }
    case kTagSourceDrag: break;
    case kTagClose:
        // Acts on the press alone, as for the clear button; true asks for the animated close.
        if (value != 0.f)
            bridge.setSongwrightAreaShown(false, true);
        break;
    default: break;
    }
}

// --- structures ------------------------------------------------------------------------------

void SongwrightGUI::selectedStructureOf(int& group, int& index) const
{
    // Both results are set before the lookup, so callers get a defined pair even when no row is
    // selected.
    group = kNoStructureGroup;
    index = -1;
    if (SongPresetEntry* entry = structures->selectedStructure()) {
        group = entry->group;
        index = entry->index;
    }
}

int SongwrightGUI::selectedUserIndex() const
{
    SongPresetEntry* entry = structures->selectedStructure();
    // Group -1 is the user list. A factory structure or no selection gives -1, which callers read
    // as "nothing that can be renamed or removed".
    return entry && entry->group == -1 ? entry->index : -1;
}

void SongwrightGUI::showRenameDialog()
{
    const int user = selectedUserIndex();
    const std::vector<SongStructureEntry>& list = bridge.userStructureList();
    // The row's index is checked against the bridge's current list, which can have become shorter
    // since the rows were built.
    if (user < 0 || static_cast<size_t>(user) >= list.size() || !frameView)
        return;
    const std::string& name = list[static_cast<size_t>(user)].name;
    const CRect corner = inFrame(structures);
    // Covers the top of the structure list: 18 pixels high, starting 18 from its left edge and
    // ending 12 before its right one.
    const CRect place(corner.left + 18, corner.top + 1, corner.left + kStructuresWidth - 12, corner.top + 19);
    if (!rename) {
        rename = new RenameFileDialog(name.c_str(), this, kTagRenameDialog, place, frameView, nullptr);
        // addView gives the first reference to the frame. This second one is ours and keeps the
        // dialog valid until the destructor forgets it.
        rename->remember();
        frameView->addView(rename);
    } else {
        // The dialog is reused, so its place and text are renewed; the panel may have moved and
        // another structure may be selected.
        rename->setViewSize(place);
        rename->setMouseableArea(place);
        rename->getTextField()->setText(name.c_str());
    }
    rename->setVisible(true);
    rename->beginTyping();
}

void SongwrightGUI::showDeleteDialog()
{
    if (selectedUserIndex() < 0 || !frameView)
        return;
    const CRect corner = inFrame(structures);
    CBitmap* back = images.get("delete_structure_dialog_back.png");
    const int h = static_cast<int>(back->getHeight());
    // Centred on the list's top edge. Subtracting h / 2 and then adding h keeps odd heights exact:
    // for 41 the dialog runs from 20 above the edge to 21 below it.
    const CRect place(corner.left, corner.top - h / 2, corner.left + back->getWidth(), corner.top - h / 2 + h);
    if (!remove) {
        remove = new RemoveFileDialog(images.get("delete_button.png"), images.get("keep_button.png"), this,
                                      kTagDeleteDialog, "Remove this structure?", place, frameView, back);
        // Held by a second reference until the destructor, like the rename dialog.
        remove->remember();
        frameView->addView(remove);
    } else {
        remove->setViewSize(place);
        remove->setMouseableArea(place);
    }
    remove->setVisible(true);
}

void SongwrightGUI::renameStructure(const std::string& name)
{
    const int user = selectedUserIndex();
    // If the bridge refuses the name, the row and the remembered path stay as they were.
    if (user < 0 || !bridge.renameUserSongStructure(user, name))
        return;
    // Read after the rename, so that the name and path below are the new ones; the index is
    // checked again for the same reason.
    const std::vector<SongStructureEntry>& list = bridge.userStructureList();
    if (static_cast<size_t>(user) >= list.size())
        return;
    // update() selects by this path after a rebuild, so it has to follow the renamed file or the
    // selection would be lost.
    model.setSelectedStructurePath(list[static_cast<size_t>(user)].path);
    if (SongPresetEntry* entry = structures->selectedStructure()) {
        // The row is changed in place, which avoids rebuilding the list and keeps its selection.
        // Its path must change too, since selectedStructurePath and later lookups rely on it.
        entry->setText(list[static_cast<size_t>(user)].name.c_str());
        entry->filePath = list[static_cast<size_t>(user)].path;
        // A row may have no label view, in which case the entry's text alone is updated.
        if (SLabel* row = entry->getLabel()) {
            row->setText(entry->getText().c_str());
            row->invalid();
        }
    }
}

void SongwrightGUI::rebuildStructureList()
{
    structures->rebuildList();
}

void SongwrightGUI::selectStructure(int group, int index)
{
    structures->selectStructure(group, index);
}

void SongwrightGUI::setStructuresEnabled(bool on)
{
    structures->setAllEnabled(on);
}

std::string SongwrightGUI::selectedStructurePath()
{
    return structures->selectedPath();
}

void SongwrightGUI::refreshSelectedStructure()
{
    // The preview is redrawn from the track the bridge holds for the selected structure; without a
    // selected row or a track nothing changes.
    SongPresetEntry* entry = structures->selectedStructure();
    if (const SongTrack* track = bridge.structureTrack(); entry && track)
        entry->buildStructurePreview(*track, images);
}

// --- the editor's questions ------------------------------------------------------------------

int SongwrightGUI::getSelectedKindType() const
{
    // Outside the "Add to User MIDI" call, or with no part list chosen, the answer is the fixed
    // type 1.
    if (!suggestionHeld || selectedList < 0)
        return 1;
    return SongwrightModel::blockTypeOfKind(selectedList);
}

std::string SongwrightGUI::getSelectedEntryName() const
{
    // Empty unless suggestionChosen is holding the suggestion at this moment.
    if (!suggestionHeld)
        return {};
    SongPartView* list = partList(selectedList);
    SongPartEntry* entry = list ? list->selectedEntry() : nullptr;
    return entry ? entry->getText() : std::string();
}

std::string SongwrightGUI::getSelectedEntryPath() const
{
    if (!suggestionHeld)
        return {};
    SongPartView* list = partList(selectedList);
    SongPartEntry* entry = list ? list->selectedEntry() : nullptr;
    // This is the row's own path. For the source groove it stays empty, without the fallback that
    // pathOfSelection has.
    return entry ? entry->filePath : std::string();
}
