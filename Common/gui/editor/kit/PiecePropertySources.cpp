// The instrument properties panel's drum source list: the library menu
// ("Use sounds from another MVX"), the rows of drums and their stick or
// beater variants, the preview slot that a row is auditioned through, and
// the choice applied to the piece (see DrumSources.h for the rules).
#include "gui/editor/kit/PiecePropertyView.h"

#include <algorithm>
#include <vector>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/MenuEntry.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelSelector.h"

using namespace VSTGUI;

namespace {

// Fills a list with the drums of one library and turns the chosen row into the piece's sound
// source. The host's preview slot links the steps: loadPieceSource() or libraryChanged() puts a
// library and drum into it, and rebuildDrumList() reads it back to make the rows. Choosing a row,
// by click or by stepDrum(), ends in applyRow(), which assigns a changed drum to the piece through
// commitChoice(). Changing the library alone changes only the preview. rows and the list's entries
// must keep the same order, since a row is looked up by its entry's index.
constexpr CColor kRowColour = MakeCColor(195, 195, 195, 255);
constexpr CColor kHeaderColour = MakeCColor(230, 105, 20, 255);
constexpr CColor kMenuColour = MakeCColor(46, 23, 7, 255);
constexpr int32_t kPercussionListRise = 23;   // px the list's top rises in the percussion layout
constexpr int32_t kRowTextInset = 4;          // px between a row's edge and its text

// A row's view: only the chosen row lies on the selection image.
class DrumPropLabel : public SLabel
{
public:
    DrumPropLabel(const CRect& size, const char* text, LSEntry* entry, const ListStyle* style, LabelSelector* list,
                  CBitmap* image)
        : SLabel(size, text, entry, style, list), image(image)
    {
        if (image)
            image->remember();
        setTextInsets(kRowTextInset, 0, -kRowTextInset, 0);
    }
    ~DrumPropLabel() override
    {
        if (image)
            image->forget();
    }
    DrumPropLabel(const DrumPropLabel&) = delete;
    DrumPropLabel& operator=(const DrumPropLabel&) = delete;

    void applySelectedLook() override
    {
        SLabel::applySelectedLook();
        setBackground(image);
    }
    void applyUnselectedLook() override
    {
        SLabel::applyUnselectedLook();
        setBackground(nullptr);
    }

private:
    CBitmap* image;   // retained
};

// A row of the drum list: "None", a drum's header (not clickable) or one of
// its variants.
class DrumPropEntry : public LSEntry
{
public:
    // Headers get no image, so even the selected look leaves them without one. The row is copied,
    // so the entry does not depend on the panel's rows.
    DrumPropEntry(const DrumRow& row, const ListStyle* style, CBitmap* image)
        : LSEntry(row.text.c_str(), style), row(row), image(row.header ? nullptr : image)
    {
    }
    SLabel* createView(CViewContainer* container, LabelSelector* list, const CRect& rect) override
    {
        CRect inset = rect;
        inset.left += this->style().rowMargin;
        inset.right -= this->style().rowMargin;
        label = new DrumPropLabel(inset, getText().c_str(), this, &this->style(), list, image);
        label->applyUnselectedLook();
        restyle();
        label->setTooltipText(getText().c_str());
        // An empty mouse area makes the header unclickable. Its font and colours are set after the
        // list style has been applied, so that they win over it.
        if (row.header) {
            label->setMouseableArea(CRect());
            label->setFont(getNamedFont("Tahoma", 11, kBoldFace));
            label->setFontColor(kHeaderColour);
            label->setFrameColor(MakeCColor(0, 0, 0, 128));
        }
        container->addView(label);
        return label;
    }

    DrumRow row;

private:
    CBitmap* image;   // the list's selection image (none for headers)
};

ListStyle drumListStyle(IScrollbarDrawer* scrollbar)
{
    ListStyle style;
    style.scrollbarDrawer = scrollbar;
    style.rowHeight = PiecePropertyView::kRowHeight;
    style.rowMargin = 1;
    style.scrollbarWidth = 8;
    style.unselected.font = getNamedFont("Tahoma", 11);
    style.unselected.fontColor = kRowColour;
    // Both looks are the same; the chosen row differs only by the image that DrumPropLabel puts
    // behind it.
    style.selected = style.unselected;
    return style;
}

}  // namespace

void PiecePropertyView::buildSourceViews(const SourceImages& images)
{
    CBitmap* up = images.menuUp;
    CBitmap* down = images.menuDown;
    libraryMenu =
        ChoiceMenu::make(CRect(4, 27, 4 + up->getWidth(), 27 + up->getHeight()), this, kTagLibraryMenu, {}, up, down,
                         1024);
    libraryMenu.setFont(getNamedFont("Tahoma", 12, kBoldFace));
    libraryMenu.setFontColor(kMenuColour);
    libraryMenu.view()->setTooltipText("Use sounds from another MVX");
    addView(libraryMenu.view());
    refreshLibraryMenu();
    drumListRect = CRect(6, 54, 220, 167);
    scrollbarDrawer = std::make_unique<LSScrollbarDrawer>(images.scrollbarBack, images.scrollbarThumb, 4, 4, 0);
    scrollbarDrawer->setHiddenWhenAllShown(true);   // a short list shows no empty bar
    drumList = std::make_unique<LabelSelector>(drumListStyle(scrollbarDrawer.get()), this);
    drumList->attachView(this, drumListRect);
    selectionImage = images.selection;
    selectionImage->remember();
}

void PiecePropertyView::refreshLibraryMenu()
{
    if (!libraryMenu || !host)
        return;
    std::vector<MenuEntry> entries;
    for (const auto& [id, name] : libraryMenuEntries(host->libraryNames(), host->percussionLibrary()))
        entries.push_back({id, name});
    libraryMenu.setEntries(entries);
    libraryMenu.select(host->selectedLibrary());
}

// -1 when no row is chosen, as can happen after a switch to another library. Otherwise it is the
// index given by rebuildDrumList(), which is valid in rows.
int32_t PiecePropertyView::currentRowIndex() const
{
    LSEntry* current = drumList ? drumList->getCurrent() : nullptr;
    return current ? current->getIndex() : -1;
}

// Puts what the piece plays now into the preview slot. A negative own library means that it
// follows the selected one: piece 2 is then previewed as drum 2 of that library, with the variant
// of its kit position, or with 0 if it lies beyond the kit positions. Such a piece also gets no
// library menu.
void PiecePropertyView::loadPieceSource()
{
    if (!host)
        return;
    const PiecePropertyHost::SlotChoice own = host->pieceSlot(pieceIndex);
    int32_t library = own.library;
    int32_t drum = own.drum;
    int32_t variant = own.variant;
    const bool kitPosition = pieceIndex < host->kitPositionCount();
    if (library < 0) {
        library = host->selectedLibrary();
        drum = pieceIndex;
        variant = kitPosition ? host->positionVariant(pieceIndex) : 0;
    }
    // A drum set to variant -1 does not play at all: a piece without a chosen
    // variant is previewed with its first way of playing.
    if (host->setPreviewDrum(pieceIndex, library, drum))
        host->setPreviewSlotVariant(std::max(variant, 0));
    if (libraryMenu) {
        libraryMenu.select(library);
        libraryMenu.view()->setVisible(kitPosition);
        libraryMenu.redraw();
    }
    rebuildDrumList();
}

// Makes rows and entries anew from the preview slot. A slot without a library gives an empty list,
// which is still attached so that it keeps its place.
void PiecePropertyView::rebuildDrumList()
{
    if (!drumList || !host)
        return;
    const CRect kept = drumListRect;
    drumList->deselectAll();
    drumList->removeView();
    drumList->deleteEntries();
    rows.clear();
    const PiecePropertyHost::SlotChoice preview = host->previewSlot();
    if (preview.library < 0) {
        drumList->attachView(this, kept);
        return;
    }
    const PiecePropertyHost::SlotChoice own = host->pieceSlot(pieceIndex);
    const int32_t referenceLibrary = own.library < 0 ? host->selectedLibrary() : own.library;
    const int32_t referenceDrum = own.library < 0 ? pieceIndex : own.drum;

    DrumListInput input;
    input.drums = host->libraryDrums(preview.library).value_or(std::vector<DrumOffer> {});
    input.currentDrum = host->playingDrumText(pieceIndex);
    input.pieceGroup = pieceGroupName;
    input.percussionLibrary = preview.library == host->percussionLibrary();
    input.previewDrum = preview.drum;
    input.previewVariant = preview.variant;
    const DrumList list = buildDrumRows(input, groups);
    rows = list.rows;
    for (const DrumRow& row : rows) {
        LSEntry* entry = drumList->addEntry(std::make_unique<DrumPropEntry>(row, &drumList->getStyle(), selectionImage));
        entry->setIndex(int32_t(drumList->entryCount()) - 1);
    }
    drumList->attachView(this, kept);
    // A row is chosen only where it is true for the piece. If the preview is the piece's own
    // source, that is the candidate row, and the title follows. For another source, row 0 is
    // chosen if it is the candidate and the piece has no variant. Otherwise nothing is chosen
    // until the user picks a row, and until then stepDrum() does nothing.
    if (preview.library == referenceLibrary && preview.drum == referenceDrum) {
        drumList->selectByIndex(list.candidate);
        setTitle(rows[list.candidate].text);
    } else if (list.candidate == 0) {
        // For the selected library the kit position's variant counts, for another library the
        // piece's own; a negative one means none.
        const bool noVariant = referenceLibrary == host->selectedLibrary()
                                   ? pieceIndex < host->kitPositionCount() && host->positionVariant(pieceIndex) < 0
                                   : own.variant < 0;
        if (noVariant)
            drumList->selectByIndex(0);
    }
}

void PiecePropertyView::stepDrum(int32_t delta)
{
    const int32_t current = currentRowIndex();
    if (current < 0)
        return;
    const std::optional<size_t> next = stepDrumRow(rows, size_t(current), delta);
    if (!next)
        return;   // past either end: nothing changes
    // Selected before it is applied, because commitChoice() reads the chosen row from the list.
    drumList->selectByIndex(*next);
    applyRow(rows[*next]);
}

void PiecePropertyView::entrySelected(LSEntry* entry)
{
    const auto* row = dynamic_cast<DrumPropEntry*>(entry);
    if (row && currentRowIndex() >= 0)
        applyRow(row->row);
}

// A row of the previewed drum changes only the variant. A row of another drum first replaces the
// drum in the preview slot and is assigned to the piece. A row with a negative drum leaves the
// slot's drum alone.
void PiecePropertyView::applyRow(const DrumRow& row)
{
    if (!host)
        return;
    bool changed = false;
    if (row.drum >= 0 && row.drum != host->previewSlot().drum) {
        const int32_t library = libraryMenu ? libraryMenu.currentId() : host->selectedLibrary();
        // The slot must be filled first, as commitChoice() copies library and drum from it.
        host->setPreviewDrum(pieceIndex, library, row.drum);
        commitChoice();
        changed = true;
    }
    host->applyPreviewVariant(changed, row.variant, true);
    setTitle(row.text);
    flashArticulationRow(0);
}

// A double click applies the chosen row's variant again; the first argument is false because the
// drum stays the same.
void PiecePropertyView::clicked(int32_t count)
{
    const int32_t current = currentRowIndex();
    if (count < 2 || current < 0 || !host)
        return;
    host->applyPreviewVariant(false, rows[size_t(current)].variant, true);
    flashArticulationRow(0);
}

void PiecePropertyView::entryClickedAgain(LSEntry*) {}

void PiecePropertyView::commitChoice()
{
    const int32_t current = currentRowIndex();
    if (current < 0 || !host || committing)
        return;
    // Should the host calls below lead back here, the flag turns the nested call into a no-op.
    committing = true;
    const PiecePropertyHost::SlotChoice preview = host->previewSlot();
    host->assignPieceSource(pieceIndex, preview.library, preview.drum, rows[size_t(current)].variant);
    if (mappingShown) {
        showMapping(false, false);
        showMapping(true, false);
    }
    host->refreshPieceView(true);
    committing = false;
}

// Only the preview changes here; the piece keeps its source until a row is applied. The old slot
// is read before setPreviewDrum() overwrites it, so that drumForLibrary() can choose from the new
// library with the drum previewed so far in hand. If nothing was previewed, the piece's index
// serves as the drum.
void PiecePropertyView::libraryChanged()
{
    if (!host || !libraryMenu)
        return;
    const int32_t library = libraryMenu.currentId();
    const PiecePropertyHost::SlotChoice preview = host->previewSlot();
    const std::optional<std::vector<DrumOffer>> drums = host->libraryDrums(library);
    int32_t drum = pieceIndex;
    if (!drums) {
        host->setPreviewDrum(pieceIndex, -1, drum);   // the piece's own sounds again
        rebuildDrumList();
        return;
    }
    if (preview.library >= 0) {
        const std::optional<std::vector<DrumOffer>> previewed = host->libraryDrums(preview.library);
        const DrumOffer none {};
        const DrumOffer& current = previewed && preview.drum >= 0 && size_t(preview.drum) < previewed->size()
                                       ? (*previewed)[size_t(preview.drum)]
                                       : none;
        drum = drumForLibrary(*drums, current, pieceGroupName, groups);
    }
    if (host->setPreviewDrum(pieceIndex, library, drum)) {
        const PiecePropertyHost::SlotChoice own = host->pieceSlot(pieceIndex);
        // -1 leaves the slot without a variant. One is carried over only when the new library is
        // the one the piece plays from, by its own choice or by following the selected library.
        int32_t variant = -1;
        if (own.library == library)
            variant = own.variant;
        else if (own.library < 0 && library == host->selectedLibrary() && pieceIndex < host->kitPositionCount())
            variant = host->positionVariant(pieceIndex);
        host->setPreviewSlotVariant(variant);
    }
    rebuildDrumList();
}

// The list runs from y 31 to 129 for percussion and from 54 to 167 otherwise. Its place is given
// on attaching, so an attached list is taken off and put back; without a scroll view the new
// rectangle is just kept for the next attach.
void PiecePropertyView::placeSourceViews(bool percussionLayout)
{
    // The percussion layout's list starts higher and is shorter (98 px).
    drumListRect = percussionLayout ? CRect(6, 54 - kPercussionListRise, 220, 54 - kPercussionListRise + 98)
                                    : CRect(6, 54, 220, 167);
    if (drumList && drumList->getScrollView()) {
        drumList->removeView();
        drumList->attachView(this, drumListRect);
    }
}
