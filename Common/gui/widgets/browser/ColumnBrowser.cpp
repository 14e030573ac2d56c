// The column browser: layout, scrolling, column resizing and reordering.
#include "gui/widgets/browser/ColumnBrowser.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/CScrollbar.h"

using namespace VSTGUI;

namespace {

void setCursorOf(CView* view, CCursorType type)
{
    if (CFrame* frame = view->getFrame())
        frame->setCursor(type);
}

// Both refusals count as unhandled, so a header press the source declines in either way goes on to
// the header's own handling.
bool handledResult(CMouseEventResult r)
{
    return r != kMouseEventNotHandled && r != kMouseEventNotImplemented;
}

}  // namespace

// --- ColumnBrowserView ------------------------------------------------------------------

ColumnBrowserView::ColumnBrowserView(const CRect& rect, IColumnBrowser* source, ColumnBrowser* browser,
                                     int32_t column)
    : CView(rect), source(source), browser(browser), column(column)
{
    setTransparency(true);
}

// Never below 1, because drawRect and getRowAt divide by it.
int ColumnBrowserView::rowHeight() const
{
    return std::max(1, source->getRowHeight(browser));
}

void ColumnBrowserView::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const int h = rowHeight();
    // The source may have changed under the view: rows and columns past its
    // counts are not drawn.
    if (column >= 0 && column < source->getColumnCount(browser)) {
        const int32_t rows = source->getRowCount(column, browser);
        // Only rows touching the update area are drawn. With rows of 20 and the view's top at 0,
        // an area from 30 to 60 gives rows 1 to 2; the 1 taken off the bottom keeps row 3, which
        // starts at 60, out. Without rows, last is -1 and the loop does not run.
        const int32_t first = std::max(0, (updateRect.top - size.top) / h);
        const int32_t last = std::min(rows - 1, (updateRect.bottom - size.top - 1) / h);
        for (int32_t row = first; row <= last; ++row)
            source->drawCell(context, getRowRect(row), row, column, browser);
    }
    setDirty(false);
}

CRect ColumnBrowserView::getRowRect(int32_t row) const
{
    const int h = rowHeight();
    return CRect(size.left, size.top + row * h, size.right, size.top + (row + 1) * h);
}

// The row is not checked against the row count. With five rows of 20, a point 130 below the top
// gives row 6, and the mouse methods hand that to the source as it is, so the source must expect
// rows past its last one.
bool ColumnBrowserView::getRowAt(const CPoint& where, int32_t& row) const
{
    row = (where.y - size.top) / rowHeight();
    return true;
}

// Without a parent there is nothing to convert through and the point comes back unchanged.
CPoint ColumnBrowserView::toBrowser(const CPoint& where) const
{
    CPoint p = where;
    if (CViewContainer* parent = getParentView()) {
        // where is in the parent's children space: take it to the frame and
        // into the browser's own.
        p = p + parent->getChildOffset();
        parent->localToFrame(p);
        browser->frameToLocal(p);
    }
    return p;
}

CMouseEventResult ColumnBrowserView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    int32_t row;
    getRowAt(where, row);
    return source->cellMouseDown(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult ColumnBrowserView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    int32_t row;
    getRowAt(where, row);
    return source->cellMouseMoved(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult ColumnBrowserView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    int32_t row;
    getRowAt(where, row);
    return source->cellMouseUp(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult ColumnBrowserView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Row and column -1 tell the source that the pointer is over no cell any more; its answer is
    // not used.
    source->cellMouseMoved(toBrowser(where), buttons, -1, -1, browser);
    return kMouseEventHandled;
}

// --- ColumnBrowserViewContainer -------------------------------------------------------------

ColumnBrowserViewContainer::ColumnBrowserViewContainer(const CRect& rect, IColumnBrowser* source,
                                                       ColumnBrowser* browser, int32_t column, int32_t scrollbarWidth)
    : CResizableScrollView(rect, CRect(0, 0, rect.width(), rect.height()), nullptr,
                           kVerticalScrollbar | kDontDrawFrame, scrollbarWidth),
      source(source), browser(browser), column(column)
{
    setTransparency(true);
    rowView = new ColumnBrowserView(CRect(0, 0, rect.width(), rect.height()), source, browser, column);
    addView(rowView);
}

// Reads the scroll container's present size, so the column's own view size must be set first, as
// layout does. The row view is at least as tall as the visible area, so that the mouse also
// reaches it below the last row: 5 rows of 20 in a height of 300 give 300, 40 rows give 800.
void ColumnBrowserViewContainer::updateContentSize()
{
    const int w = getScrollContainer()->getWidth();
    const int rows = source->getRowCount(column, browser) * source->getRowHeight(browser);
    const CRect content(0, 0, w, std::max(rows, getScrollContainer()->getHeight()));
    setContainerSize(content, true);
    rowView->setViewSize(content);
    rowView->setMouseableArea(content);
}

// Rows outside the source's present count are ignored and leave the scroll position alone.
void ColumnBrowserViewContainer::makeRowVisible(int32_t row)
{
    if (row < 0 || row >= source->getRowCount(column, browser))
        return;
    makeRectVisible(rowView->getRowRect(row));
}

// The index is held twice and both must agree: this one serves for row counts, the row view's for
// drawing and mouse calls.
void ColumnBrowserViewContainer::setColumnIndex(int32_t index)
{
    column = index;
    rowView->setColumnIndex(index);
}

bool ColumnBrowserViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                         const CButtonState& buttons)
{
    // A horizontal wheel step is left unhandled here; ColumnBrowser::onWheel deals with that axis.
    if (axis != kMouseWheelAxisY || !verticalBar)
        return false;
    (void)where;
    (void)buttons;
    CPoint offset = getScrollOffset();
    // A distance of 1 moves by two rows, and a positive one towards the top: with rows of 18 the
    // offset falls by 36.
    offset.y -= static_cast<int>(distance * 2.f * static_cast<float>(source->getRowHeight(browser)));
    setScrollOffset(offset);
    return true;
}

// --- ColumnBrowserHeader ----------------------------------------------------------------------

ColumnBrowserHeader::ColumnBrowserHeader(const CRect& rect, IColumnBrowser* source, ColumnBrowser* browser,
                                         int32_t style)
    : CView(rect), source(source), browser(browser), style(style)
{
    setTransparency(true);
}

// x counts from the header's left edge, and each column's span includes the separator after it.
// With widths 100 and 50 and a separator of 1, column 0 covers 0 to 100 and column 1 covers 101 to
// 151.
int32_t ColumnBrowserHeader::columnAt(int x, int32_t& border) const
{
    border = -1;
    const int32_t count = source->getColumnCount(browser);
    const int sep = browser->separatorWidth();
    int left = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int right = left + source->getColumnWidth(i, browser) + sep;
        if (x < right) {
            // A border can be grabbed from both sides. In the example above, x from 98 to 100 is
            // in column 0 and hits border 0, and 101 and 102 are in column 1 but hit border 0 too.
            // Column 0 has no border at its left.
            if (right - x < kBorderGrab)
                border = i;
            else if (x <= left + 1 && i > 0)
                border = i - 1;
            return i;
        }
        left = right;
    }
    // The first two pixels right of the last column still grab its border, so it can be widened
    // from outside.
    if (count > 0 && x - left < 2)
        border = count - 1;
    return count;
}

// Draws all cells whatever the update area. The order and the gap for a dragged column must follow
// the same steps as ColumnBrowser::layout, or the header cells would not stand above their
// columns.
void ColumnBrowserHeader::drawRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    const int32_t count = source->getColumnCount(browser);
    const int sep = browser->separatorWidth();
    const int h = size.height();
    const int32_t dragged = browser->getDraggedColumn();
    const bool reordering = dragged >= 0 && dragged < count;
    int x = size.left;
    int32_t placed = 0;
    bool gapDone = !reordering;
    for (int32_t i = 0; i < count; ++i) {
        if (reordering && i == dragged)
            continue;
        // placed counts the cells drawn so far without the dragged one, the same count the drop
        // index uses. Dragging the first of A, B, C, D with drop index 2 draws B, C, the gap, then
        // D.
        if (!gapDone && placed == browser->getDropIndex()) {
            x += source->getColumnWidth(dragged, browser) + sep;
            gapDone = true;
        }
        const int w = source->getColumnWidth(i, browser);
        source->drawHeaderCell(context, CRect(x, size.top, x + w + sep, size.top + h), i, browser);
        x += w + sep;
        ++placed;
    }
    // A drop behind the last column never meets the gap inside the loop, so its room is added
    // here, before the filler.
    if (!gapDone)
        x += source->getColumnWidth(dragged, browser) + sep;
    // The column count as index asks the source for the empty rest of the header. The maximum
    // keeps that rectangle from turning negative when the columns reach past the header's right
    // edge.
    source->drawHeaderCell(context, CRect(x, size.top, std::max(x, size.right), size.top + h), count, browser);
    if (reordering) {
        // The dragged cell as a ghost at its dragged place.
        const int w = source->getColumnWidth(dragged, browser) + sep;
        COffscreenContext ghost(std::max(1, w), std::max(1, h));
        source->drawHeaderCell(&ghost, CRect(0, 0, w, h), dragged, browser);
        // The ghost starts from the column's place before the drag, moved by the drag offset; it
        // is copied last so that it lies over the other cells.
        int left = 0;
        for (int32_t i = 0; i < dragged; ++i)
            left += source->getColumnWidth(i, browser) + sep;
        const CRect at(size.left + left + browser->getDragOffset(), size.top,
                       size.left + left + browser->getDragOffset() + w, size.top + h);
        ghost.copyFrom(context, at, CPoint(), ColumnBrowser::kGhostAlpha);
    }
    setDirty(false);
}

CMouseEventResult ColumnBrowserHeader::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    pressPoint = where;
    if (browser->getHighlightedColumn() >= 0)
        browser->setHighlightedColumn(-1);
    // Ends a drag that is still set from an earlier press. The explicit layout is needed because
    // setDragOffset returns early when the offset is already 0.
    if (browser->getDraggedColumn() >= 0) {
        browser->setDraggedColumn(-1);
        browser->setDragOffset(0);
        browser->layout();
    }
    int32_t border;
    const int32_t column = columnAt(where.x - size.left, border);
    int minimum = 0;
    int maximum = 0;
    // A column whose minimum equals its maximum has a fixed width: its border is not grabbed and
    // the press counts as one on the header cell.
    if (border >= 0 && source->getColumnWidthRange(border, minimum, maximum, browser) && minimum != maximum) {
        resizing = border;
        // Moves compute the width from this start value and the whole distance since the press, so
        // rounding or clamping in one step does not carry over into the next.
        resizeStartWidth = source->getColumnWidth(border, browser);
        setCursorOf(this, kCursorHSize);
        onMouseMoved(where, buttons);
        return kMouseEventHandled;
    }
    if (column >= source->getColumnCount(browser))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // The source gets the press before the header uses it. If it takes it, pressed stays -1, and
    // with that the following moves and the release go to the source as well.
    const CMouseEventResult result = source->headerMouseDown(where, buttons, column, browser);
    if (handledResult(result)) {
        pressed = -1;
        return result;
    }
    // Only a left press without the right button or the kApple modifier starts a click or a
    // reorder.
    if ((buttons & kLButton) && !(buttons & (kRButton | kApple))) {
        pressed = column;
        browser->setHighlightedColumn(column);
        return kMouseEventHandled;
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult ColumnBrowserHeader::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    int32_t border;
    const int32_t column = columnAt(where.x - size.left, border);
    // While the header runs neither a resize nor a press of its own, the source sees each move
    // first. Only kMouseEventNotHandled lets the header go on; any other answer is returned as it
    // is.
    if (pressed < 0 && resizing < 0) {
        const CMouseEventResult result = source->headerMouseMoved(where, buttons, column, browser);
        if (result != kMouseEventNotHandled)
            return result;
    }
    // With no left button down there is nothing to drag, and the move only shows whether the
    // border under the pointer can be resized.
    if (!(buttons & kLButton)) {
        int minimum = 0;
        int maximum = 0;
        const bool resizable =
            border >= 0 && source->getColumnWidthRange(border, minimum, maximum, browser) && minimum != maximum;
        setCursorOf(this, resizable ? kCursorHSize : kCursorDefault);
        return kMouseEventHandled;
    }
    const int dx = where.x - pressPoint.x;
    if (resizing >= 0) {
        int minimum = 0;
        int maximum = 0;
        if (!source->getColumnWidthRange(resizing, minimum, maximum, browser))
            return kMouseEventNotHandled;
        // A start width of 80 moved by -50 in a range of 40 to 200 gives 40. The source must not
        // return a minimum above its maximum, which std::clamp does not allow.
        const int width = std::clamp(resizeStartWidth + dx, minimum, maximum);
        // At the end of the range the width stops changing, and the relayout of the whole browser
        // is skipped.
        if (width != source->getColumnWidth(resizing, browser)) {
            source->setColumnWidth(resizing, width, browser);
            browser->layout();
        }
        return kMouseEventHandled;
    }
    if (dx == 0)
        return kMouseEventHandled;
    if (pressed >= 0 && (style & CResizableScrollView::kReorderableColumns)) {
        // A reorder starts at a distance of 10 pixels or more. Once it runs, smaller distances
        // keep moving the column, because the threshold is asked only while no column is dragged.
        // The column must be set before the offset, since setDragOffset derives the drop index
        // from it.
        if (browser->getDraggedColumn() < 0 && std::abs(dx) > kReorderThreshold)
            browser->setDraggedColumn(pressed);
        if (browser->getDraggedColumn() >= 0)
            browser->setDragOffset(dx);
    }
    return kMouseEventHandled;
}

CMouseEventResult ColumnBrowserHeader::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    setCursorOf(this, kCursorDefault);
    if (resizing >= 0) {
        // setColumnWidth is called for each change during the drag, columnResized once at its end.
        source->columnResized(resizing, browser);
        resizing = -1;
        return kMouseEventHandled;
    }
    int32_t border;
    const int32_t column = columnAt(where.x - size.left, border);
    // The header did not take this press itself, so the release belongs to the source.
    if (pressed < 0)
        return source->headerMouseUp(where, buttons, column, browser);
    browser->setHighlightedColumn(-1);
    const int32_t wasPressed = pressed;
    pressed = -1;
    const int32_t dragged = browser->getDraggedColumn();
    if (dragged < 0) {
        // Without a reorder, the release reaches the source only over the column that was pressed;
        // sliding off to another one cancels the click.
        if (column == wasPressed)
            return source->headerMouseUp(where, buttons, wasPressed, browser);
        return kMouseEventHandled;
    }
    // Brings the drop index up to date for the release point before it is read.
    browser->setDragOffset(where.x - pressPoint.x);
    const int32_t drop = browser->getDropIndex();
    // The drop index leaves the dragged column out of the count, so it equals the column's index
    // after the move, and a value equal to dragged means no change. The source reorders its own
    // data first; the column views follow only when it returns true.
    if (drop != dragged && source->moveColumn(dragged, drop, browser))
        browser->moveColumn(dragged, drop);
    browser->setDraggedColumn(-1);
    browser->setDragOffset(0);
    // Needed even after setDragOffset, which does no layout when the offset was already 0; it
    // closes the gap and puts the column in its final place.
    browser->layout();
    return kMouseEventHandled;
}

CMouseEventResult ColumnBrowserHeader::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // A resize or reorder goes on outside the header while the left button is held, so the cursor
    // stays as it is.
    if (!(buttons & kLButton))
        setCursorOf(this, kCursorDefault);
    source->headerMouseMoved(where, buttons, -1, browser);
    return kMouseEventHandled;
}

// --- ColumnBrowser ----------------------------------------------------------------------------

ColumnBrowser::ColumnBrowser(const CRect& rect, CFrame* frame, IColumnBrowser* source, int32_t style,
                             int32_t scrollbarWidth, CBitmap* background)
    : CResizableScrollView(rect, CRect(), frame,
                           (style & kAutoHorizontalScrollbar) ? (style | kHorizontalScrollbar) : style, scrollbarWidth,
                           background),
      source(source), sourceReference(dynamic_cast<CReferenceCounter*>(source))
{
    // A source that is not reference counted gives a null pointer here, and its owner must then
    // keep it alive as long as the browser.
    if (sourceReference)
        sourceReference->remember();
    setTransparency(true);
    // The base constructor laid out its own sub-views: the content moves
    // below the header row only with this class's override.
    recalculateSubViews();
}

ColumnBrowser::~ColumnBrowser()
{
    // Balances the remember in the constructor.
    if (sourceReference)
        sourceReference->forget();
}

// The drawer and insets are applied when layout creates a column, so they must be set before that;
// columns that already exist keep their look.
void ColumnBrowser::setColumnScrollbarLook(IScrollbarDrawer* drawer, const CRect& insets, float value)
{
    columnDrawer = drawer;
    columnInsets = insets;
    columnScrollbarValue = value;
}

// Returns 0 without the header style bit, which makes the content start at the top.
int ColumnBrowser::headerHeight() const
{
    return (style & kHeaderRow) ? source->getHeaderHeight(const_cast<ColumnBrowser*>(this)) : 0;
}

int ColumnBrowser::separatorWidth() const
{
    if (!(style & kColumnSeparators))
        return 0;
    int width = 0;
    CColor colour;
    source->getSeparator(width, colour, const_cast<ColumnBrowser*>(this));
    // A negative width from the source counts as no separator, so columns cannot be laid over each
    // other by it.
    return std::max(0, width);
}

int ColumnBrowser::restingLeft(int32_t column) const
{
    const int sep = separatorWidth();
    int left = 0;
    for (int32_t i = 0; i < column; ++i)
        left += source->getColumnWidth(i, const_cast<ColumnBrowser*>(this)) + sep;
    return left;
}

// The base class places the content afresh on each call, so taking the header off its top does not
// add up over repeated calls: in a frameless view with a header of 20, content from 0 to 300
// becomes 20 to 300 each time.
void ColumnBrowser::recalculateSubViews()
{
    CResizableScrollView::recalculateSubViews();
    const int hh = headerHeight();
    if (hh > 0) {
        CRect content = container->getViewSize();
        content.top += hh;
        container->setViewSize(content);
        container->setMouseableArea(content);
        container->setScrollOffset(container->getScrollOffset());
        updateScrollbars();
    }
    headerShifted = hh > 0;
}

// The header lies outside the scrolled content and has to be shifted by hand: at a scroll offset
// of 120 its left edge is at -120 in its holder. Code that changes the horizontal offset must
// therefore call this afterwards.
void ColumnBrowser::placeHeader()
{
    if (!header)
        return;
    const int hh = headerHeight();
    const int w = size.width();
    const CRect holder = (style & kDontDrawFrame) ? CRect(0, 0, w, hh) : CRect(1, 1, w - 1, hh);
    headerContainer->setViewSize(holder);
    headerContainer->setMouseableArea(holder);
    // At least as wide as the visible area, so that the filler right of the last column reaches
    // the edge.
    const int contentWidth = std::max(getContainerSize().width(), container->getWidth());
    CRect r(0, 0, contentWidth, hh);
    r.offset(-getScrollOffset().x, 0);
    header->setViewSize(r);
    header->setMouseableArea(r);
}

// Brings the views into line with the source: first the horizontal bar, then the content size, the
// header, the number of column views and last their places. Call it after the source's column
// count, widths or row counts change; it can be repeated at will.
void ColumnBrowser::layout()
{
    const int32_t count = std::max(0, source->getColumnCount(this));
    const int sep = separatorWidth();
    int total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += source->getColumnWidth(i, this) + sep;

    if ((style & kAutoHorizontalScrollbar) && horizontalBar) {
        const bool wider = total > container->getWidth();
        // The style bit and the bar's visibility are switched together, as horizontalBarShown
        // needs both. Content of 500 in a width of 400 shows the bar; at 400 it is hidden again.
        if (wider != horizontalBarShown()) {
            style ^= kHorizontalScrollbar;
            horizontalBar->setVisible(wider);
            horizontalBar->setValue(0.f);
            // Calls the base handler directly, so that the return to the left edge reaches neither
            // scroll partners nor the scroll listener.
            CScrollView::valueChanged(horizontalBar);
            recalculateSubViews();
        }
    }
    // Read only after the bar was switched, because showing or hiding it changes the container's
    // height. The content is exactly as tall as the container: the browser does not scroll
    // vertically, its columns do.
    const int contentWidth = std::max(total, container->getWidth());
    const int contentHeight = container->getHeight();
    setContainerSize(CRect(0, 0, contentWidth, contentHeight), true);

    if (style & kHeaderRow) {
        // Created once, on the first layout. It is added as a child of the browser itself and not
        // to the content, so that scrolling does not carry it away.
        if (!headerContainer) {
            headerContainer = new CViewContainer(CRect(0, 0, size.width(), headerHeight()));
            headerContainer->setTransparency(true);
            header = new ColumnBrowserHeader(CRect(0, 0, contentWidth, headerHeight()), source, this, style);
            headerContainer->addView(header);
            addChild(headerContainer);
        }
        placeHeader();
    }

    // Only the number of views is matched here. Existing ones are kept with their scroll position,
    // since they ask the source by index for what they show. The size given to a new one is
    // provisional and is replaced below.
    while (columns.size() < static_cast<size_t>(count)) {
        const auto index = static_cast<int32_t>(columns.size());
        auto* column = new ColumnBrowserViewContainer(CRect(0, 0, 10, std::max(1, contentHeight)), source, this, index,
                                                      resizableScrollbarWidth);
        if (CScrollbar* bar = column->getVerticalScrollbar()) {
            if (columnDrawer)
                bar->setDrawer(columnDrawer);
            bar->setInsets(columnInsets);
        }
        columns.push_back(column);
        addView(column);
    }
    // Surplus columns go from the end, which leaves the indices of the others valid. The pointer
    // leaves the list before the view is removed.
    while (columns.size() > static_cast<size_t>(count)) {
        ColumnBrowserViewContainer* last = columns.back();
        columns.pop_back();
        removeView(last, true);
    }

    // A column whose rows do not all fit ends on a whole row, its scroll bar
    // reaching the rest; the browser's ground shows in the few pixels below.
    const int rowHeight = source->getRowHeight(this);
    // With a content height of 205 and rows of 20, 30 rows give a column of 200, while 5 rows fit
    // and keep the full 205. If not even one row fits, the column is still one row tall.
    auto columnHeight = [&](int32_t i) {
        if (rowHeight <= 0 || source->getRowCount(i, this) * rowHeight <= contentHeight)
            return contentHeight;
        return std::max(rowHeight, contentHeight - contentHeight % rowHeight);
    };
    const bool reordering = dragged >= 0 && dragged < count;
    int x = 0;
    int32_t placed = 0;
    bool gapDone = !reordering;
    for (int32_t i = 0; i < count; ++i) {
        if (reordering && i == dragged)
            continue;
        // Leaves room for the dragged column at its drop place; the remaining columns close up
        // around it.
        if (!gapDone && placed == dropIndex) {
            x += source->getColumnWidth(dragged, this) + sep;
            gapDone = true;
        }
        const int w = source->getColumnWidth(i, this);
        const CRect r(x, 0, x + w, columnHeight(i));
        // The view size must come before updateContentSize, which takes the width and height of
        // the visible area from it.
        columns[static_cast<size_t>(i)]->setViewSize(r);
        columns[static_cast<size_t>(i)]->setMouseableArea(r);
        columns[static_cast<size_t>(i)]->updateContentSize();
        x += w + sep;
        ++placed;
    }
    if (reordering) {
        // The dragged column follows the pointer from its resting place and may overlap its
        // neighbours.
        const int left = restingLeft(dragged) + dragOffset;
        const CRect r(left, 0, left + source->getColumnWidth(dragged, this), columnHeight(dragged));
        columns[static_cast<size_t>(dragged)]->setViewSize(r);
        columns[static_cast<size_t>(dragged)]->setMouseableArea(r);
        columns[static_cast<size_t>(dragged)]->updateContentSize();
    }
    if (isAttached())
        invalid();
}

// Only the header is redrawn, as the highlight does not concern the rows.
void ColumnBrowser::setHighlightedColumn(int32_t column)
{
    if (highlighted == column)
        return;
    highlighted = column;
    if (header)
        header->invalid();
}

// Does not lay out anything; callers follow it with setDragOffset or layout.
void ColumnBrowser::setDraggedColumn(int32_t column)
{
    dragged = column;
    if (header)
        header->invalid();
}

void ColumnBrowser::setDragOffset(int pixels)
{
    if (pixels == dragOffset)
        return;
    dragOffset = pixels;
    invalid();
    const int32_t count = source->getColumnCount(this);
    // Without a valid dragged column the drop index goes back to 0 and the layout closes the gap.
    if (dragged < 0 || dragged >= count) {
        dropIndex = 0;
        layout();
        return;
    }
    const int sep = separatorWidth();
    // The dragged column's left edge is compared with the middle of each other column, as if those
    // lay closed up. With three columns of 100 and no separator, dragging the first by 50 keeps
    // index 0, by 60 gives 1. Dragging the third by -60 puts its edge at 140, past the middle of
    // the first at 50 but not of the second at 150, and also gives 1.
    const int newLeft = restingLeft(dragged) + pixels;
    int left = 0;
    int32_t index = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i == dragged)
            continue;
        const int w = source->getColumnWidth(i, this) + sep;
        if (left + w / 2 >= newLeft)
            break;
        left += w;
        ++index;
    }
    dropIndex = index;
    layout();
}

// to is the index after the removal: moving 0 to 2 turns A, B, C, D into B, C, A, D. The views
// themselves move, so each column keeps its vertical scroll position.
void ColumnBrowser::moveColumn(int32_t from, int32_t to)
{
    const auto n = static_cast<int32_t>(columns.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    ColumnBrowserViewContainer* moved = columns[static_cast<size_t>(from)];
    columns.erase(columns.begin() + from);
    columns.insert(columns.begin() + to, moved);
    // The views ask the source by index, so all are renumbered; the source must already use the
    // new order by then.
    for (int32_t i = 0; i < n; ++i)
        columns[static_cast<size_t>(i)]->setColumnIndex(i);
}

// The right edge leaves out the separator. The column is not checked here, so callers must pass
// one that the source has.
void ColumnBrowser::getColumnExtent(int32_t column, int& left, int& right) const
{
    left = restingLeft(column);
    if (!columns.empty())
        left += columns[0]->getViewSize().left;
    right = left + source->getColumnWidth(column, const_cast<ColumnBrowser*>(this));
}

void ColumnBrowser::scrollToColumn(int32_t column)
{
    if (column < 0 || column >= source->getColumnCount(this))
        return;
    int left = 0;
    int right = 0;
    getColumnExtent(column, left, right);
    right += separatorWidth();
    CPoint offset = getScrollOffset();
    // Scrolls no further than needed. With a visible width of 300 at offset 0, a column from 250
    // to 350 and a separator of 1 give the offset 51; a column hidden at the left is aligned to
    // the left edge.
    if (left < offset.x)
        offset.x = left;
    else if (right > offset.x + container->getWidth())
        offset.x = right - container->getWidth();
    setScrollOffset(offset);
    placeHeader();
}

void ColumnBrowser::makeRowVisible(int32_t row, int32_t column)
{
    if (column >= 0 && static_cast<size_t>(column) < columns.size())
        columns[static_cast<size_t>(column)]->makeRowVisible(row);
}

void ColumnBrowser::invalidColumn(int32_t column)
{
    if (column >= 0 && static_cast<size_t>(column) < columns.size())
        columns[static_cast<size_t>(column)]->invalid();
}

// An unknown column gives an empty rectangle, while the row is not checked. The header height is
// added because the columns' tops count from the content, which begins below the header.
CRect ColumnBrowser::getCellRect(int32_t row, int32_t column) const
{
    if (column < 0 || static_cast<size_t>(column) >= columns.size())
        return CRect();
    const CRect& c = columns[static_cast<size_t>(column)]->getViewSize();
    const CRect& rows = columns[static_cast<size_t>(column)]->getRowView()->getViewSize();
    const int h = source->getRowHeight(const_cast<ColumnBrowser*>(this));
    const int top = rows.top + row * h + headerHeight();
    return CRect(c.left + rows.left, top, c.left + rows.right, top + h);
}

bool ColumnBrowser::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                            const CButtonState& buttons)
{
    // Without a visible horizontal bar the step goes to the base class. A positive distance moves
    // to the left, by two row heights for each unit.
    if (axis == kMouseWheelAxisX && horizontalBarShown()) {
        CPoint offset = getScrollOffset();
        offset.x -= static_cast<int>(distance * 2.f * static_cast<float>(source->getRowHeight(this)));
        setScrollOffset(offset);
        placeHeader();
        return true;
    }
    return CResizableScrollView::onWheel(where, axis, distance, buttons);
}

void ColumnBrowser::valueChanged(CControl* control)
{
    CResizableScrollView::valueChanged(control);
    // The base call has moved the content by now, so the header can take over the new offset.
    // Steps passed on by a scroll partner arrive here too, as follow calls this method.
    if (control == horizontalBar)
        placeHeader();
}

bool ColumnBrowser::attached(CView* parent)
{
    // Runs before the base class attaches the children, so that the header and columns already
    // exist and are attached with the rest.
    layout();
    return CResizableScrollView::attached(parent);
}

void ColumnBrowser::drawRect(CDrawContext* context, const CRect& updateRect)
{
    const int32_t count = source->getColumnCount(this);
    const bool reordering = dragged >= 0 && dragged < count && static_cast<size_t>(dragged) < columns.size();
    // Hidden while the base class draws, so that the dragged column appears only as the
    // translucent ghost below.
    if (reordering)
        columns[static_cast<size_t>(dragged)]->setVisible(false);
    CResizableScrollView::drawRect(context, updateRect);
    int sepWidth = 0;
    CColor sepColour;
    if (style & kColumnSeparators)
        source->getSeparator(sepWidth, sepColour, this);
    const int headerBottom = size.top + headerHeight();
    // An update area that lies wholly in the header needs no separator lines.
    if (sepWidth > 0 && updateRect.bottom > headerBottom) {
        context->setFillColor(sepColour);
        const int offsetX = getScrollOffset().x;
        for (int32_t i = 0; i < count && static_cast<size_t>(i) < columns.size(); ++i) {
            if (i == dragged)
                continue;
            const CRect& c = columns[static_cast<size_t>(i)]->getViewSize();
            // A line starts at the column's right edge, in the gap layout leaves there: for a
            // width of 3 and a right edge of 100 it covers 100 to 103, since the half added here
            // is taken off again below.
            const int x = size.left + container->getViewSize().left + c.right - offsetX + sepWidth / 2;
            context->drawRect(CRect(x - sepWidth / 2, std::max(headerBottom, updateRect.top),
                                    x - sepWidth / 2 + sepWidth, updateRect.bottom),
                              kDrawFilled);
        }
    }
    if (reordering) {
        ColumnBrowserViewContainer* column = columns[static_cast<size_t>(dragged)];
        // Must be visible again before it draws itself into the ghost, and stay so for the next
        // pass.
        column->setVisible(true);
        const CRect& c = column->getViewSize();
        COffscreenContext ghost(std::max(1, c.width() + sepWidth), std::max(1, c.height()));
        // Draw the column alone at the ghost's origin.
        const CRect saved = c;
        CRect atOrigin(0, 0, c.width(), c.height());
        // Passing false moves the view without asking for a redraw, which would otherwise be
        // requested from inside drawing. The old rectangle was copied beforehand and is put back
        // right after.
        column->setViewSize(atOrigin, false);
        column->draw(&ghost);
        column->setViewSize(saved, false);
        CRect at = saved;
        // Takes the rectangle from the content's coordinates to those of the drawing context, with
        // the horizontal scroll offset taken off.
        at.offset(size.left + container->getViewSize().left - getScrollOffset().x,
                  size.top + container->getViewSize().top);
        at.right += sepWidth;
        at.bound(updateRect);
        ghost.copyFrom(context, at, CPoint(), kGhostAlpha);
    }
}
