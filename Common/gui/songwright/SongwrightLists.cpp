// The Songwright's part lists and its structure list.
#include "gui/songwright/SongwrightLists.h"

#include <algorithm>

#include "songwright/SongwrightLoops.h"
#include "gui/widgets/SkinImageSource.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/draw/CNinePartTiledBitmap.h"
#include "platform/vstgui/view/CScrollView.h"
#include "midi/MidiLoop.h"
#include "gui/widgets/CPict.h"
#include "gui/songwright/SongwrightBridge.h"
#include "gui/songwright/SongwrightGUI.h"
#include "songwright/SongwrightModel.h"

using namespace VSTGUI;

namespace {

constexpr int kRowHeight = 20;        // pixels
constexpr int kScrollbarWidth = 8;    // pixels

// The double click flag is masked out first, so the second press of a double click counts like the
// first. The rest is compared exactly: kLButton | kApple | kDoubleClick is a menu click, a right
// click with another modifier held is not.
bool isMenuClick(CButtonState buttons)
{
    const CButtonState b = buttons & ~kDoubleClick;
    return b == kRButton || b == (kLButton | kApple);
}

// The font is built on the first call and lives as long as the program, so the styles can keep the
// bare pointer.
CFontRef listFont()
{
    static CFontDesc font("Arial", 11);
    return &font;
}

CFontRef headerFont()
{
    static CFontDesc font("Arial", 11, kBoldFace);
    return &font;
}

}  // namespace

// --- the drag listener and the scroll bar ----------------------------------------------------

void SongPartViewDragListener::mouseMoved(const CPoint& where, CButtonState buttons)
{
    view.rowDragged(where, buttons);
}

void SongPartViewDragListener::mouseReleased(const CPoint& where, CButtonState buttons)
{
    view.rowReleased(where, buttons);
}

void SongPartViewDragListener::mousePressed(const CPoint& where, CButtonState buttons)
{
    view.rowPressed(where, buttons);
}

// Shortens the piece by 2 pixels at both ends along the scroll direction and leaves its thickness
// alone: a vertical piece from 0 to 100 becomes 2 to 98.
CRect SongwrightScrollDrawer::pieceRect(const CRect& size, bool vertical) const
{
    CRect r = size;
    if (vertical) {
        r.top += 2;
        r.bottom -= 2;
    } else {
        r.left += 2;
        r.right -= 2;
    }
    return r;
}

// --- SongwrightListView ----------------------------------------------------------------------

FileSelectorStyle SongwrightListView::makeStyle(bool structureLook, IScrollbarDrawer* drawer)
{
    FileSelectorStyle s;
    // Selected and unselected rows get the same text look, so the text alone does not tell which
    // row is selected.
    for (LabelStyle* look : {&s.list.selected, &s.list.unselected}) {
        look->font = listFont();
        look->textFace = kNormalFace;
        look->alignment = 0;
        look->fontColor = MakeCColor(195, 195, 195, 255);
    }
    s.list.invertWhenSelected = 0;
    s.list.rowMargin = structureLook ? 4 : 1;
    s.list.rowHeight = kRowHeight;
    s.list.scrollbarWidth = kScrollbarWidth;
    s.list.scrollbarDrawer = drawer;
    return s;
}

LabelStyle SongwrightListView::makeHeaderStyle(bool structureLook)
{
    LabelStyle h;
    h.font = structureLook ? headerFont() : listFont();
    h.alignment = 0;
    h.fontColor = structureLook ? MakeCColor(230, 105, 20, 255) : MakeCColor(195, 195, 195, 255);
    return h;
}

namespace {

// Without an image source there is no drawer, and the style then carries a null scrollbarDrawer.
std::unique_ptr<SongwrightScrollDrawer> scrollDrawerFrom(SkinImageSource* images)
{
    if (!images)
        return nullptr;
    auto drawer = std::make_unique<SongwrightScrollDrawer>(images->get("suggestions_scroller_bg.png"),
                                                           images->get("suggestions_scroller.png"));
    // A list whose rows are all in sight shows no bar.
    drawer->setHiddenWhenAllShown(true);
    return drawer;
}

}  // namespace

// The initialisers build on each other: style takes the raw pointer of scrollDrawer, and labels
// takes style.list. Members are initialised in the order the class declares them, so these three
// must stay declared in that order.
SongwrightListView::SongwrightListView(const CRect& size, const Context& c, bool structureLook)
    : CViewContainer(size, c.frame, c.background), scrollDrawer(scrollDrawerFrom(c.images)),
      style(makeStyle(structureLook, scrollDrawer.get())), headerStyle(makeHeaderStyle(structureLook)),
      labels(style.list, this), model(c.model), panel(c.panel), bridge(c.bridge), images(c.images)
{
    setTransparency(c.background == nullptr);
    // The list takes its own reference to each of the three pictures; the destructor gives them
    // back.
    if (images) {
        pictures.play = images->get("suggestion_play.png");
        pictures.menu = images->get("song_structure_menu_dropdown.png");
        pictures.loopMarker = images->get("loop_marker.png");
        for (CBitmap* image : {pictures.play, pictures.menu, pictures.loopMarker})
            image->remember();
    }
    // Image number 0 means no selection picture. The left and right 3 pixels keep their width and
    // the middle is tiled, so one picture fits rows of different widths. A bitmap without width
    // did not load and is released at once; a good one is kept with the reference it was created
    // with.
    if (c.selectionImage != 0) {
        auto* selection = new CNinePartTiledBitmap(CResourceDescription(c.selectionImage), {3, 0, 3, 0});
        if (selection->getWidth() > 0)
            pictures.selection = selection;
        else
            selection->forget();
    }
}

// The rows were handed these pictures through setPictures, so they go before the references are
// given back. A picture may be null when there was no image source or the selection did not load.
SongwrightListView::~SongwrightListView()
{
    removeRows();
    for (CBitmap* image : {pictures.play, pictures.menu, pictures.loopMarker, pictures.selection})
        if (image)
            image->forget();
}

// The rectangle starts at 0, 0 because the rows are placed in this container's own coordinates.
// The fill functions call this after adding their entries, since removeRows took the view away.
void SongwrightListView::layOut()
{
    labels.attachView(this, CRect(0, 0, getWidth(), getHeight()));
}

// The old size is read before the base class overwrites it. Only a changed dimension is passed on,
// so merely moving the list does not lay out its rows again.
void SongwrightListView::setViewSize(const CRect& rect, bool invalidate)
{
    const CRect before = getViewSize();
    CViewContainer::setViewSize(rect, invalidate);
    if (rect.getWidth() != before.getWidth())
        labels.setWidth(static_cast<int>(rect.getWidth()));
    if (rect.getHeight() != before.getHeight())
        labels.setHeight(static_cast<int>(rect.getHeight()));
}

// The selection and the view are dropped while the entries still exist, so neither is left
// referring to a deleted one. Entry pointers held elsewhere, such as lastSelected, are invalid
// afterwards.
void SongwrightListView::removeRows()
{
    labels.deselectAll();
    labels.removeView();
    labels.deleteEntries();
}

// The label selector can have a current entry whose label is not shown as selected; that counts as
// no selection here. The cast relies on the lists adding nothing but SongPartEntry objects or ones
// derived from it.
SongPartEntry* SongwrightListView::selectedEntry() const
{
    LSEntry* current = labels.getCurrent();
    if (!current || !current->getLabel() || !current->getLabel()->showsSelected())
        return nullptr;
    return static_cast<SongPartEntry*>(current);
}

SongPartLabel* SongwrightListView::selectedLabel() const
{
    SongPartEntry* entry = selectedEntry();
    return entry ? entry->partLabel() : nullptr;
}

void SongwrightListView::showSelectedPlaying(bool on)
{
    if (SongPartLabel* row = selectedLabel())
        row->setPlayState(on);
}

void SongwrightListView::setPlayPosition(float fraction)
{
    if (SongPartLabel* row = selectedLabel())
        row->setPlayPosition(fraction);
}

// The play state has to go first: showSelectedPlaying finds its row through the selection and
// would find none after deselectAll.
void SongwrightListView::deselectRows()
{
    showSelectedPlaying(false);
    labels.deselectAll();
}

CMouseEventResult SongwrightListView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Both flags are set before the base class passes the press on, because a row handler running
    // inside that call may set menuShownDuringPress.
    mousePressed = true;
    menuShownDuringPress = false;
    const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
    SongPartLabel* row = selectedLabel();
    // A press on the selected row can leave a seek request as a fraction of the loop: 0.25 in a
    // loop of length 8 becomes position 2. It is cleared even when nothing is being previewed, so
    // that a later press does not carry it out.
    if (row && row->hasPendingSeek()) {
        if (bridge && bridge->isPreviewingSongParts())
            bridge->setPreviewPendingPosition(row->getSeekFraction() * bridge->previewLoopLength());
        row->clearPendingSeek();
    }
    return result;
}

// mousePressed stays true while the release is being handled and drops only afterwards.
CMouseEventResult SongwrightListView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
    mousePressed = false;
    return result;
}

// --- SongPartView --------------------------------------------------------------------------

const char* SongPartView::missingPictureOf(int kind)
{
    // The order follows the list index: 0 for intros up to 6 for endings. Any other kind has no
    // picture.
    static constexpr const char* kPictures[7] = {
        "lbl_missing_intros.png",   "lbl_missing_verses.png",  "lbl_missing_pre-chorueses.png",
        "lbl_missing_choruses.png", "lbl_missing_bridges.png", "lbl_missing_fills.png",
        "lbl_missing_endings.png",
    };
    return kind >= 0 && kind < 7 ? kPictures[kind] : nullptr;
}

SongPartView::SongPartView(const CRect& size, const Context& c, int k, int type)
    : SongwrightListView(size, c, false), kind(k), partType(type)
{
    // The picture shown in an empty list starts hidden and ignores the mouse, so it takes no
    // clicks from the list. addView hands its reference to the container, which is why the
    // destructor need not release it.
    if (const char* name = missingPictureOf(kind); name && images) {
        CBitmap* image = images->get(name);
        missing = new CPict(CRect(0, 0, image->getWidth(), image->getHeight()), image);
        missing->setVisible(false);
        missing->setMouseEnabled(false);
        addView(missing);
    }
}

SongPartView::~SongPartView() = default;

// Dropping the loop also makes playToggled do nothing until an entry is selected again.
void SongPartView::clear()
{
    removeRows();
    loop.reset();
    if (missing)
        missing->setVisible(false);
}

// The names decide the number of rows; shorter paths or parts are filled up with empty values.
// With 3 names and 2 paths the third row gets an empty path, which entrySelected takes to mean the
// source groove.
void SongPartView::fill(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                        const std::vector<StringList>& parts)
{
    clear();
    if (bridge && bridge->songPieceVendor()) {
        for (size_t i = 0; i < names.size(); ++i) {
            auto entry = std::make_unique<SongPartEntry>(names[i].c_str(), i < paths.size() ? paths[i] : std::string(),
                                                         i < parts.size() ? parts[i] : StringList(), &dragListener,
                                                         &style, &headerStyle);
            entry->setPictures(pictures);
            labels.addEntry(std::move(entry));
        }
        layOut();
    }
    // This tests the names and not the rows, so a list that got no rows for want of a bridge or
    // vendor does not show the picture.
    if (names.empty() && missing)
        missing->setVisible(true);
    invalid();
}

void SongPartView::entrySelected(LSEntry* chosen)
{
    auto* entry = static_cast<SongPartEntry*>(chosen);
    if (!entry || !model || !bridge)
        return;
    // An entry with a path is loaded from its file, and found takes ownership of the result. An
    // entry without one uses a copy of the model's source groove.
    std::unique_ptr<MidiLoop> found;
    if (!entry->filePath.empty()) {
        found.reset(bridge->loadGrooveFile(entry->filePath, nullptr));
    } else if (const MidiLoop* source = model->getSourceBlockLoop()) {
        found = copyOverRoundedLength(*source);
    }
    // Nothing has been changed up to here, so after a failed load the previous loop stays and the
    // other lists keep their selections.
    if (!found)
        return;
    loop = std::move(found);
    if (panel)
        panel->selectionChanged(this);
    // The model gets a copy of its own, so this list's loop remains available for playToggled.
    model->setPreviewLoop(kind, entry->getIndex(), copyOverRoundedLength(*loop));
}

// A value of 1 is ignored and -1 follows the row's play button; other values start the preview.
// Nothing happens before a selection has supplied a loop.
void SongPartView::playToggled(int32_t how)
{
    if (how == 1 || !loop || !model || !bridge)
        return;
    SongPartEntry* entry = selectedEntry();
    bool on = true;
    if (how == -1) {
        SongPartLabel* row = entry ? entry->partLabel() : nullptr;
        on = row && row->playButton && row->playButton->getValue() > 0.f;
    }
    // The loop is set again before previewSongPart starts it. A stop leaves the model's preview
    // loop alone, and -1 stands for no selected entry.
    if (on)
        model->setPreviewLoop(kind, entry ? entry->getIndex() : -1, copyOverRoundedLength(*loop));
    showSelectedPlaying(on);
    bridge->previewSongPart(on);
}

// The comparison is exact, so a drag with a modifier or a second button held is not passed on.
void SongPartView::rowDragged(const CPoint& where, CButtonState buttons)
{
    if (bridge && buttons == kLButton)
        bridge->dragSongwrightItem(where, kind, buttons);
}

void SongPartView::rowReleased(const CPoint& where, CButtonState)
{
    if (bridge)
        bridge->dropSongwrightItem(where);
}

// Every press is passed on together with its buttons; unlike the structure list, this one does not
// filter for menu clicks itself.
void SongPartView::rowPressed(const CPoint& where, CButtonState buttons)
{
    if (panel)
        panel->showEntryMenu(this, buttons, where, kind);
}

// --- SongWizardView ------------------------------------------------------------------------

SongWizardView::SongWizardView(const CRect& size, const Context& c) : SongwrightListView(size, c, true) {}

SongWizardView::~SongWizardView() = default;

// The returned pointer is not owned by the caller: labels owns the entry, and removeRows deletes
// it.
SongPresetEntry* SongWizardView::addStructure(const char* name, const std::string& path, int group, int index,
                                              bool header)
{
    auto entry = std::make_unique<SongPresetEntry>(name, path, &dragListener, &style, group, index, &headerStyle);
    entry->header = header;
    // A header gets the selection picture only, so it shows no play, menu or loop marker picture.
    if (header) {
        SongPartEntry::Pictures only;
        only.selection = pictures.selection;
        entry->setPictures(only);
    } else {
        entry->setPictures(pictures);
    }
    return static_cast<SongPresetEntry*>(labels.addEntry(std::move(entry)));
}

// The rows are the user header with its structures, left out when there are none, then for each
// factory group a header and its items. selectStructure computes row positions from this order, so
// the two must change together. User rows carry group -1.
void SongWizardView::rebuildList()
{
    removeRows();
    // The old entries are gone, and a new one could be allocated at the same address and be
    // mistaken for the last selection.
    lastSelected = nullptr;
    if (!bridge)
        return;
    const std::vector<SongStructureEntry>& user = bridge->userStructureList();
    if (!user.empty()) {
        addStructure(kUserHeader, std::string(), -1, -1, true);
        for (size_t i = 0; i < user.size(); ++i)
            addStructure(user[i].name.c_str(), user[i].path, -1, static_cast<int>(i), false);
    }
    const std::vector<SongStructureGroup>& groups = bridge->factoryStructureGroups();
    for (size_t g = 0; g < groups.size(); ++g) {
        addStructure(kFactoryHeader, std::string(), static_cast<int>(g), -1, true);
        for (size_t j = 0; j < groups[g].items.size(); ++j)
            addStructure(groups[g].items[j].name.c_str(), groups[g].items[j].path, static_cast<int>(g),
                         static_cast<int>(j), false);
    }
    layOut();
    // The rows are new and have to be given the enabled state the list had before.
    setAllEnabled(enabled);
}

// Turns group and index into a row position, counting headers. With 2 user structures and groups
// of 3 and 4 items, group 1, index 2 gives 3 for the user rows, 4 for group 0 and 1 + 2 within its
// group: row 10.
void SongWizardView::selectStructure(int group, int index)
{
    if (!bridge || index < 0 || group < -1)
        return;
    const size_t users = bridge->userStructureList().size();
    size_t position = 0;
    if (group == -1) {
        position = static_cast<size_t>(index) + 1;
    } else {
        position = users > 0 ? users + 1 : 0;
        const std::vector<SongStructureGroup>& groups = bridge->factoryStructureGroups();
        for (int g = 0; g < group && g < static_cast<int>(groups.size()); ++g)
            position += groups[static_cast<size_t>(g)].items.size() + 1;
        position += 1 + static_cast<size_t>(index);
    }
    auto* entry = static_cast<SongPresetEntry*>(labels.entryAt(position));
    if (!entry || entry->header)
        return;
    labels.select(entry);
    entrySelected(entry);
}

// Both paths are compared with forward slashes, so "a\b" matches "a/b"; upper and lower case still
// differ. Setting lastSelected keeps a later entrySelected for the same row from telling the
// bridge again.
void SongWizardView::selectByPath(const std::string& path)
{
    if (path.empty())
        return;
    std::string wanted = path;
    std::replace(wanted.begin(), wanted.end(), '\\', '/');
    for (size_t i = 0; i < labels.entryCount(); ++i) {
        auto* entry = static_cast<SongPresetEntry*>(labels.entryAt(i));
        std::string own = entry->filePath;
        std::replace(own.begin(), own.end(), '\\', '/');
        if (entry->header || own != wanted)
            continue;
        labels.select(entry);
        if (bridge)
            bridge->selectSongStructure(entry->group, entry->index);
        lastSelected = entry;
    }
}

SongPresetEntry* SongWizardView::selectedStructure() const
{
    return static_cast<SongPresetEntry*>(selectedEntry());
}

std::string SongWizardView::selectedPath() const
{
    SongPresetEntry* entry = selectedStructure();
    return entry ? entry->filePath : std::string();
}

// The row's position is converted to frame coordinates while its size is kept. Without a selected
// row the rectangle is empty.
CRect SongWizardView::selectedRowRect() const
{
    SongPartLabel* row = selectedLabel();
    if (!row)
        return CRect();
    CRect r = row->getViewSize();
    CPoint corner = r.getTopLeft();
    row->localToFrame(corner);
    return CRect(corner.x, corner.y, corner.x + r.width(), corner.y + r.height());
}

void SongWizardView::setAllEnabled(bool on)
{
    enabled = on;
    for (size_t i = 0; i < labels.entryCount(); ++i) {
        auto* entry = static_cast<SongPartEntry*>(labels.entryAt(i));
        if (SongPartLabel* row = entry->partLabel()) {
            row->setRowEnabled(on);
            row->invalid();
        }
    }
}

// The panel hears of each selection, so the other lists can drop theirs, but the bridge is told
// only when the entry differs from the last one.
void SongWizardView::entrySelected(LSEntry* chosen)
{
    auto* entry = static_cast<SongPresetEntry*>(chosen);
    if (!entry || entry->header)
        return;
    if (panel)
        panel->selectionChanged(this);
    if (entry != lastSelected && bridge)
        bridge->selectSongStructure(entry->group, entry->index);
    lastSelected = entry;
}

// Only -1, which follows the play button, and 2, which starts, are accepted.
void SongWizardView::playToggled(int32_t how)
{
    SongPresetEntry* entry = selectedStructure();
    if (!entry || !bridge || (how != -1 && how != 2))
        return;
    SongPartLabel* row = entry->partLabel();
    bool on = how == 2;
    if (how == -1)
        on = row && row->playButton && row->playButton->getValue() > 0.f;
    // A start on a disabled row is turned into a stop: its play state is reset and the bridge is
    // told false.
    if (row && !row->isRowEnabled())
        on = false;
    if (row)
        row->setPlayState(on);
    bridge->previewSongPart(on);
}

void SongWizardView::beforeWheelScroll(LabelSelector*)
{
    if (panel)
        panel->structureListWillScroll();
}

void SongWizardView::rowDragged(const CPoint& where, CButtonState buttons)
{
    if (bridge && buttons == kLButton)
        bridge->dragSongwrightItem(where, kDragKind, buttons);
}

void SongWizardView::rowReleased(const CPoint& where, CButtonState)
{
    if (bridge)
        bridge->dropSongwrightItem(where);
}

// The menu belongs to the selected structure, not to a row looked up from the point. The flag is
// set before the menu is shown and read by onMouseDown once the press returns.
void SongWizardView::rowPressed(const CPoint& where, CButtonState buttons)
{
    SongPresetEntry* entry = selectedStructure();
    if (!isMenuClick(buttons) || !entry || !panel || panel->isBusy())
        return;
    menuShownDuringPress = true;
    panel->showStructureEntryMenu(where, entry->group == -1);
}

// When the press opened a menu, this result tells the frame to send no moves and no release for
// it, so the row does not start a drag afterwards.
CMouseEventResult SongWizardView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    const CMouseEventResult result = SongwrightListView::onMouseDown(where, buttons);
    if (menuShownDuringPress)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return result;
}
