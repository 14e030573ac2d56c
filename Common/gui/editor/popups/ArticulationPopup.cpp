// The articulation popup of the song editor.
#include "gui/editor/popups/ArticulationPopup.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

// Lives at file scope because the list styles keep its address and not a copy.
CFontDesc articulationFont("Tahoma", 11, kNormalFace);

}  // namespace

ArticulationPopupLabel::ArticulationPopupLabel(const CRect& rect, const char* text, LSEntry* entry,
                                               const ListStyle* style, LabelSelector* list, CBitmap* image)
    : SLabel(rect, text, entry, style, list), selectionImage(nullptr)
{
    // The member was set to nullptr first, so no stale pointer is taken for an old image. The
    // reference held here is given back in the destructor.
    replaceShared(selectionImage, image);
    setTextInsets(2, 0, 0, 0);
}

ArticulationPopupLabel::~ArticulationPopupLabel()
{
    if (selectionImage)
        selectionImage->forget();
}

void ArticulationPopupLabel::draw(CDrawContext* context)
{
    // The picture goes down before the text, one pixel below the row's top edge. Without an image
    // a selected row is drawn like any other.
    if (showsSelected() && selectionImage) {
        CRect at(0, 0, selectionImage->getWidth(), selectionImage->getHeight());
        at.offset(size.left, size.top + 1);
        selectionImage->draw(context, at);
        // The text one pixel further left while selected.
        const CRect insets = getTextInsets();
        setTextInsets(insets.left - 1, insets.top, insets.right, insets.bottom);
        Label::draw(context);
        // The insets are put back after drawing; otherwise the text would creep a pixel further
        // left with each redraw.
        setTextInsets(insets.left, insets.top, insets.right, insets.bottom);
        return;
    }
    Label::draw(context);
}

ArticulationPopupEntry::ArticulationPopupEntry(const char* name, const ListStyle* style, CBitmap* image, int topOffset)
    : LSEntry(name, style), selectionImage(nullptr), topOffset(topOffset)
{
    replaceShared(selectionImage, image);
}

ArticulationPopupEntry::~ArticulationPopupEntry()
{
    if (selectionImage)
        selectionImage->forget();
}

// Builds the row's label in the container. The label is handed pointers to this entry and its
// style, so both must outlive it.
SLabel* ArticulationPopupEntry::createView(CViewContainer* container, LabelSelector* listener, const CRect& rect)
{
    CRect r = rect;
    // Moves the row down by its own offset: 0 for the first row and 3 pixels for the later ones,
    // which leaves the gap under the first row.
    r.offset(0, topOffset);
    r.left += style().rowMargin;
    r.right -= style().rowMargin;
    label = new ArticulationPopupLabel(r, text.c_str(), this, &style(), listener, selectionImage);
    label->applyUnselectedLook();
    restyle();
    container->addView(label);
    return label;
}

// Gives both looks the same font, face and alignment; the colour is set for unselected rows. It is
// static because it fills the style member before the rest of the popup exists, and the label list
// is then built on that member.
ListStyle ArticulationPopup::makeStyle()
{
    ListStyle s;
    for (LabelStyle* look : {&s.selected, &s.unselected}) {
        look->font = &articulationFont;
        look->textFace = kNormalFace;
        look->alignment = 0;
        look->antialias = 1;
    }
    s.selected.style = 0;
    s.unselected.fontColor = MakeCColor(195, 195, 195);
    s.invertWhenSelected = 1;
    s.rowMargin = 0;
    s.scrollbarWidth = 0;
    s.rowHeight = kRowHeight;
    s.topMargin = 0;
    s.backgroundImage = 0;
    s.scrollbarDrawer = nullptr;
    s.scrollbarColour = CColor {2, 0, 0, 0};
    s.scrollbarSetting = 5;
    return s;
}

// Sizes come from the background image, or from the given rectangle if there is none. The visible
// part is 28 pixels narrower than the image: an image 228 wide gives a popup 200 wide.
ArticulationPopup::ArticulationPopup(const CRect& rect, CFrame* frame, CBitmap* background,
                                     ArticulationPopupEditor* editor)
    : CViewContainer(rect, frame, nullptr), style(makeStyle()), editor(editor), labels(style, this),
      imageWidth(background ? background->getWidth() : rect.width()),
      imageHeight(background ? background->getHeight() : rect.height())
{
    setTransparency(true);
    backgroundRect = new StretchableRect(CRect(0, 0, imageWidth - 28, imageHeight), background);
    backgroundRect->setMargins(14, 50, 16, 16);
    addView(backgroundRect);
    CRect popupRect = size;
    popupRect.right = popupRect.left + imageWidth - 28;
    CViewContainer::setViewSize(popupRect, false);
    setMouseableArea(popupRect);
    // The right edge, image width less 44, is the popup's width less the right inset of 16. For an
    // image 228 wide that is 184 in a popup of 200.
    labels.attachView(this, CRect(listInsets.left, listInsets.top, imageWidth - 44, imageHeight - listInsets.bottom));
    selectionImage = new CBitmap(CResourceDescription(kSelectionImage));
}

ArticulationPopup::~ArticulationPopup()
{
    // The entries go first and give back their own image references; the popup's reference
    // follows.
    labels.deleteEntries();
    if (selectionImage)
        selectionImage->forget();
}

// Rebuilds the list from the editor's names, selects the current one, then fits background, popup
// and list to the number of rows.
void ArticulationPopup::fill(const std::string& current)
{
    // Taken before the view is removed, so that the new view gets the old place.
    const CRect listRect = labels.getScrollView() ? labels.getScrollView()->getViewSize()
                                                  : CRect(listInsets.left, listInsets.top, imageWidth - 44,
                                                          imageHeight - listInsets.bottom);
    labels.deselectAll();
    labels.removeView();
    labels.deleteEntries();

    const std::vector<std::string> names = editor ? editor->getArticulationNames() : std::vector<std::string>();
    int n = 0;
    // The second row is the choice when the current name is not in the list. If a name occurs
    // twice, the last match wins.
    size_t toSelect = 1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == kSkippedName)
            continue;
        // The entry's own index: a skipped name before it must not shift the
        // selection onto the next row.
        if (names[i] == current)
            toSelect = static_cast<size_t>(n);
        labels.addEntry(std::make_unique<ArticulationPopupEntry>(names[i].c_str(), &style, selectionImage,
                                                                 n == 0 ? 0 : kFirstRowGap));
        ++n;
    }
    labels.attachView(this, listRect);
    labels.selectByIndex(toSelect);

    // Five rows need 5 * 24 + 14 + 13 + 3 = 150 pixels: the rows, the bottom and top insets and
    // the gap.
    const int backgroundHeight = n * rowHeight + listInsets.bottom + listInsets.top + kFirstRowGap;
    CRect bg = backgroundRect->getViewSize();
    bg.bottom = bg.top + backgroundHeight;
    backgroundRect->setViewSize(bg);
    backgroundRect->setMouseableArea(bg);

    CRect popupRect = size;
    popupRect.bottom = popupRect.top + backgroundHeight;
    if (CViewContainer* parent = getParentView()) {
        const int parentBottom = parent->getHeight();
        // A popup from 400 to 550 in a parent 500 high moves up by 50, to end at 500, and 50 to
        // the right.
        if (parentBottom < popupRect.bottom) {
            popupRect.offset(kShiftRight, parentBottom - popupRect.bottom);
        }
    }
    // Marks the old area for redrawing; the second call, after the resize, marks the new one.
    invalid();
    CViewContainer::setViewSize(popupRect);
    CRect mouse = popupRect;
    mouse.left += mouseInsets.left;
    mouse.top += mouseInsets.top;
    mouse.right -= mouseInsets.right;
    mouse.bottom -= mouseInsets.bottom;
    setMouseableArea(mouse);
    invalid();

    if (LabelSelectorScrollView* view = labels.getScrollView()) {
        CRect r = listRect;
        // The list must hold the rows and the gap, 123 pixels for five rows. The content grows by
        // the same gap, as the later rows sit lower by it.
        r.bottom = r.top + n * rowHeight + kFirstRowGap;
        view->setViewSize(r);
        view->setMouseableArea(r);
        CRect content = view->getContainerSize();
        content.bottom += kFirstRowGap;
        view->setContainerSize(content, true);
    }
}

// The cast is needed because firstSelected is called on a non-const list. Without a selection the
// name is empty.
std::string ArticulationPopup::currentName() const
{
    const LSEntry* entry = const_cast<LabelSelector&>(labels).firstSelected();
    return entry ? entry->getText() : std::string();
}

void ArticulationPopup::listMouseMoved(LabelSelector*, const CPoint& where)
{
    const LabelSelectorScrollView* view = labels.getScrollView();
    if (!view || !view->getViewSize().pointInside(where))
        return;
    // Row 0 covers 0 to 23 and the gap 24 to 26. From there the gap is taken off first: 27 gives
    // 24 / 24 = 1, and 51 gives 48 / 24 = 2.
    const int y = where.y - view->getViewSize().top;
    int row;
    if (y < rowHeight)
        row = 0;
    else if (y < rowHeight + kFirstRowGap)
        return;
    else
        row = (y - kFirstRowGap) / rowHeight;
    const LSEntry* selected = labels.getCurrent();
    // Moving within the selected row must not send the same preview again.
    if (selected && selected->getIndex() == row)
        return;
    if (static_cast<size_t>(row) >= labels.entryCount())
        return;
    labels.selectByIndex(static_cast<size_t>(row));
    if (editor)
        editor->applyArticulationChoice(labels.entryAt(static_cast<size_t>(row))->getText(), false);
}

void ArticulationPopup::entrySelected(LSEntry* entry)
{
    if (!entry)
        return;
    labels.select(entry);
    if (!editor)
        return;
    // This time the choice is committed, before the editor's displays are refreshed. Hiding the
    // popups comes last.
    editor->applyArticulationChoice(entry->getText(), true);
    editor->setPieceSelection();
    editor->showBlockSign();
    editor->updateSelectionLabel();
    editor->selectInstrumentMenuEntry();
    editor->clearPendingSigns();
    editor->hideInstrumentPopups();
}
