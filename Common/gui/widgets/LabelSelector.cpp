// The program's list of text rows.
#include "gui/widgets/LabelSelector.h"

#include <algorithm>
#include <cmath>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "gui/widgets/StretchableRect.h"

using namespace VSTGUI;

namespace {

constexpr CButtonState kListModifiers = kShift | kControl | kAlt | kApple;

}  // namespace

const ListStyle& ListStyle::defaultStyle()
{
    static const ListStyle style = [] {
        ListStyle s;
        s.unselected.fontColor = MakeCColor(255, 255, 255);
        s.selected.fontColor = MakeCColor(0, 0, 0);
        s.selected.backColor = MakeCColor(255, 255, 255);
        s.invertWhenSelected = 0;
        return s;
    }();
    return style;
}

// --- DragLabel ---------------------------------------------------------------------

CMouseEventResult DragLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) && size.pointInside(where))
        pressed = true;
    return kMouseEventHandled;
}

CMouseEventResult DragLabel::onMouseUp(CPoint&, const CButtonState&)
{
    pressed = false;
    return kMouseEventHandled;
}

CMouseEventResult DragLabel::onMouseEntered(CPoint&, const CButtonState& buttons)
{
    if (buttons & kAllMouseButtons)
        pressed = false;
    return kMouseEventHandled;
}

CMouseEventResult DragLabel::onMouseExited(CPoint&, const CButtonState& buttons)
{
    if (pressed && (buttons & kLButton)) {
        pressed = false;
        dragOut();
    }
    return kMouseEventHandled;
}

void DragLabel::dragOut()
{
    if (listener)
        listener->valueChanged(this);
}

// --- SLabel --------------------------------------------------------------------------

SLabel::SLabel(const CRect& rect, const char* text, LSEntry* entry, const ListStyle* style, LabelSelector* list)
    : DragLabel(rect, text, kLeftText), entry(entry), style(style ? style : &ListStyle::defaultStyle()), list(list)
{
    setTransparency(true);
}

void SLabel::applySelectedLook()
{
    LabelStyle::applyTo(style->selected, this);
    setInverted(style->invertWhenSelected != 0);
}

void SLabel::applyUnselectedLook()
{
    LabelStyle::applyTo(style->unselected, this);
    setInverted(false);
}

void SLabel::select()
{
    value = 1.f;
    applySelectedLook();
    invalid();
}

void SLabel::deselect()
{
    value = 0.f;
    applyUnselectedLook();
    invalid();
}

void SLabel::detach()
{
    entry = nullptr;
    list = nullptr;
}

CMouseEventResult SLabel::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    DragLabel::onMouseDown(where, buttons);
    if (!entry || !list)
        return kMouseEventHandled;
    const bool plainLeft = (buttons & kLButton) && !(buttons & (kRButton | kShift | kControl));
    if (!plainLeft) {
        list->rowClicked(this, true, buttons);
        return kMouseEventHandled;
    }
    if (!showsSelected()) {
        select();
        list->rowClicked(this, false, buttons);
    } else {
        list->rowClicked(nullptr, false, buttons);
    }
    return kMouseEventHandled;
}

CMouseEventResult SLabel::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventHandled;
}

void SLabel::dragOut()
{
    if (entry && list)
        list->rowDraggedOut(this);
}

// --- LSEntry --------------------------------------------------------------------------

LSEntry::LSEntry(const char* text, const ListStyle* style) : text(text ? text : ""), listStyle(style) {}

LSEntry::~LSEntry()
{
    if (label)
        label->detach();
}

void LSEntry::select()
{
    if (label && !label->showsSelected())
        label->select();
}

void LSEntry::deselect()
{
    if (label)
        label->deselect();
    restyle();
}

SLabel* LSEntry::createView(CViewContainer* container, LabelSelector* listener, const CRect& rect)
{
    CRect inset = rect;
    inset.left += style().rowMargin;
    inset.right -= style().rowMargin;
    label = new SLabel(inset, text.c_str(), this, &style(), listener);
    label->applyUnselectedLook();
    restyle();
    container->addView(label);
    return label;
}

void LSEntry::resize(int width)
{
    if (!label)
        return;
    CRect r = label->getViewSize();
    r.right = r.left + width - 2 * style().rowMargin;
    label->setViewSize(r);
    label->setMouseableArea(r);
}

// --- scroll views -----------------------------------------------------------------------

LabelSelectorScrollView::LabelSelectorScrollView(const CRect& rect, const CRect& containerSize, int32_t style,
                                                 int32_t scrollbarWidth, CBitmap* background, int rowHeight,
                                                 LabelSelector* list)
    : CResizableScrollView(rect, containerSize, nullptr, style, scrollbarWidth, background), rowHeight(rowHeight),
      list(list)
{
    setWheelStep(std::max(1, rowHeight));
}

bool LabelSelectorScrollView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                      const CButtonState& buttons)
{
    if (list)
        list->wheelAboutToScroll();
    return CResizableScrollView::onWheel(where, axis, distance, buttons);
}

CMouseEventResult LabelSelectorScrollView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (list)
        list->mouseMovedOverList(where);
    return CResizableScrollView::onMouseMoved(where, buttons);
}

LabelSelectorStretchScrollView::LabelSelectorStretchScrollView(const CRect& rect, const CRect& containerSize,
                                                               int32_t style, int32_t scrollbarWidth, CBitmap* image,
                                                               int rowHeight, LabelSelector* list)
    : LabelSelectorScrollView(rect, containerSize, style, scrollbarWidth, nullptr, rowHeight, list)
{
    stretchBackground = new StretchableRect(containerSize, image);
    stretchBackground->setMargins(1, 17, 1, 0);
    addView(stretchBackground);
}

// --- LabelSelector -----------------------------------------------------------------------

LabelSelector::LabelSelector(const ListStyle& style, LSListener* listener, int32_t listenerId)
    : listener(listener), listenerId(listenerId), style(style)
{
}

LabelSelector::~LabelSelector()
{
    deleteEntries();
}

LSEntry* LabelSelector::addEntry(std::unique_ptr<LSEntry> entry)
{
    if (!entry)
        return nullptr;
    entries.push_back(std::move(entry));
    return entries.back().get();
}

LSEntry* LabelSelector::addEntry(const char* text)
{
    return addEntry(std::make_unique<LSEntry>(text, &style));
}

void LabelSelector::deleteEntries()
{
    // The rows outlive their entries in the scroll view: nothing may point
    // at an entry once it is gone.
    current = nullptr;
    for (auto& entry : entries) {
        if (SLabel* label = entry->getLabel())
            label->detach();
        entry->forgetLabel();
    }
    entries.clear();
}

CRect LabelSelector::rowRect(size_t i, int contentWidth) const
{
    const int top = style.topMargin + static_cast<int>(i) * style.rowHeight;
    return CRect(0, top, contentWidth, top + style.rowHeight);
}

CPoint LabelSelector::rowPointToPlacement(const CPoint& where) const
{
    CPoint p = where;
    if (scrollView) {
        // Content to the scroll view's own space (less the scroll offset), then to its parent's.
        p += scrollView->getScrollContainer()->getChildOffset();
        p += scrollView->getChildOffset();
    }
    return p;
}

void LabelSelector::attachView(CViewContainer* into, const CRect& rect)
{
    if (!into)
        return;
    if (scrollView)
        removeView();
    container = into;
    const size_t count = entries.size();
    const int contentWidth = rect.width() - style.scrollbarWidth;
    const CRect content(0, 0, contentWidth, static_cast<int>(count) * style.rowHeight + style.topMargin);
    CRect viewRect = rect;
    CBitmap* image = nullptr;
    if (style.backgroundImage != 0) {
        image = new CBitmap(CResourceDescription(style.backgroundImage));
        if (image->getWidth() < 1) {
            image->forget();
            image = nullptr;
        }
    }
    if (image && !stretch && image->getHeight() < viewRect.height())
        viewRect.bottom = viewRect.top + image->getHeight();
    const int32_t viewStyle = CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame;
    if (stretch && image)
        scrollView = new LabelSelectorStretchScrollView(viewRect, content, viewStyle, style.scrollbarWidth, image,
                                                        style.rowHeight, this);
    else
        scrollView = new LabelSelectorScrollView(viewRect, content, viewStyle, style.scrollbarWidth, image,
                                                 style.rowHeight, this);
    if (image)
        image->forget();
    scrollView->setTransparency(true);
    if (CScrollbar* bar = scrollView->getVerticalScrollbar()) {
        if (style.scrollbarDrawer)
            bar->setDrawer(style.scrollbarDrawer);
        bar->setScrollerColor(style.scrollbarColour);
    }
    for (size_t i = 0; i < count; ++i) {
        entries[i]->setIndex(static_cast<int32_t>(i));
        entries[i]->createView(scrollView, this, rowRect(i, contentWidth));
    }
    container->addView(scrollView);
    if (current)
        select(current);
    scrollView->invalid();
}

void LabelSelector::removeView()
{
    if (!scrollView)
        return;
    for (auto& entry : entries)
        entry->forgetLabel();
    if (container) {
        container->removeView(scrollView, true);
        container->invalid();
    }
    scrollView = nullptr;
}

void LabelSelector::select(LSEntry* entry)
{
    if (!entry)
        return;
    if (!scrollView) {
        // Remembered; the row shows selected once the list is shown.
        current = entry;
        return;
    }
    if (current && current->getLabel()) {
        current->getLabel()->deselect();
        current->restyle();
    }
    if (clearAllOnSelect)
        for (auto& e : entries)
            e->deselect();
    if (SLabel* label = entry->getLabel()) {
        label->select();
        scrollView->makeRectVisible(label->getViewSize());
    }
    if (CScrollbar* bar = scrollView->getVerticalScrollbar())
        bar->invalid();
    current = entry;
}

void LabelSelector::selectByIndex(size_t n)
{
    if (n < entries.size())
        select(entries[n].get());
}

void LabelSelector::selectUnlessSelected(LSEntry* entry)
{
    if (!entry)
        return;
    if (!entry->getLabel() || !entry->getLabel()->showsSelected())
        select(entry);
    else
        current = entry;
}

void LabelSelector::deselectAll()
{
    for (auto& entry : entries)
        entry->deselect();
    current = nullptr;
}

int32_t LabelSelector::selectedCount() const
{
    return static_cast<int32_t>(std::count_if(entries.begin(), entries.end(), [](const auto& e) {
        return e->getLabel() && e->getLabel()->showsSelected();
    }));
}

LSEntry* LabelSelector::firstSelected() const
{
    for (const auto& e : entries)
        if (e->getLabel() && e->getLabel()->showsSelected())
            return e.get();
    return nullptr;
}

void LabelSelector::setHeight(int h)
{
    if (!scrollView)
        return;
    const float scroll = getScrollValue();
    setScrollValue(0.f);
    CRect r = scrollView->getViewSize();
    r.bottom = r.top + h;
    scrollView->setViewSize(r);
    scrollView->setMouseableArea(r);
    setScrollValue(scroll);
}

void LabelSelector::setWidth(int w)
{
    if (!scrollView)
        return;
    CRect r = scrollView->getViewSize();
    r.right = r.left + w;
    scrollView->setViewSize(r);
    scrollView->setMouseableArea(r);
    for (auto& entry : entries)
        entry->resize(w - style.scrollbarWidth);
}

float LabelSelector::getScrollValue() const
{
    if (!scrollView || !scrollView->getVerticalScrollbar())
        return 0.f;
    return scrollView->getVerticalScrollbar()->getValue();
}

void LabelSelector::setScrollValue(float v)
{
    if (!scrollView || !scrollView->getVerticalScrollbar())
        return;
    CScrollbar* bar = scrollView->getVerticalScrollbar();
    bar->setValue(v);
    scrollView->valueChanged(bar);
}

uint32_t LabelSelector::now() const
{
    CFrame* frame = scrollView ? scrollView->getFrame() : nullptr;
    return frame ? frame->getTicks() : 0;
}

void LabelSelector::reportSelected(LSEntry* entry)
{
    if (!listener)
        return;
    if (listenerId)
        listener->entrySelected(listenerId, entry);
    else
        listener->entrySelected(entry);
}

void LabelSelector::reportClicked(int32_t count)
{
    if (!listener)
        return;
    if (listenerId)
        listener->clicked(listenerId, count);
    else
        listener->clicked(count);
}

void LabelSelector::reportClickedAgain(LSEntry* entry)
{
    if (!listener)
        return;
    if (listenerId)
        listener->entryClickedAgain(listenerId, entry);
    else
        listener->entryClickedAgain(entry);
}

void LabelSelector::rowClicked(SLabel* row, bool modified, CButtonState buttons)
{
    if (modified) {
        if ((multi || clearAllOnSelect) && (buttons & kListModifiers) && row && row->getEntry())
            modifierClick(row, buttons);
        else
            reportClicked(-1);
        return;
    }
    if (!row) {
        if (!current || !listener)
            return;
        const uint32_t t = now();
        clickCount = t - lastClickTime < kDoubleClickMs ? clickCount + 1 : 1;
        lastClickTime = t;
        reportClicked(clickCount);
        if (clickCount == 1)
            reportSelected(current);
        return;
    }
    LSEntry* entry = row->getEntry();
    if (!entry)
        return;
    // A row selects itself before it reports, so only the current row can be
    // one that was already selected.
    if (entry == current && row->showsSelected()) {
        clickCount = 1;
        lastClickTime = now();
        reportClickedAgain(entry);
        return;
    }
    clickCount = 1;
    lastClickTime = now();
    if (!multi) {
        if (clearAllOnSelect) {
            for (auto& e : entries)
                if (e.get() != entry)
                    e->deselect();
        } else if (current && current != entry) {
            current->deselect();
        }
    } else if (!clearAllOnSelect) {
        for (auto& e : entries)
            if (e.get() != entry)
                e->deselect();
    }
    entry->select();
    current = entry;
    reportSelected(entry);
}

void LabelSelector::modifierClick(SLabel* row, CButtonState buttons)
{
    LSEntry* entry = row->getEntry();
    if ((buttons & kShift) && current) {
        const int32_t from = std::min(current->getIndex(), entry->getIndex());
        const int32_t to = std::max(current->getIndex(), entry->getIndex());
        for (auto& e : entries) {
            if (e->getIndex() >= from && e->getIndex() <= to)
                e->select();
            else
                e->deselect();
        }
    } else if (!row->showsSelected() || (!multi && selectedCount() < 2)) {
        entry->select();
        if (selectedCount() == 1)
            current = entry;
    } else if (entry == current) {
        entry->deselect();
        current = firstSelected();
    } else {
        entry->deselect();
    }
    reportSelected(current);
}

void LabelSelector::rowDraggedOut(SLabel* row)
{
    if (row && row->getEntry() == current && current)
        reportClickedAgain(current);
}

void LabelSelector::mouseMovedOverList(const CPoint& where)
{
    if (listener)
        listener->listMouseMoved(this, where);
}

void LabelSelector::wheelAboutToScroll()
{
    if (listener)
        listener->beforeWheelScroll(this);
}
