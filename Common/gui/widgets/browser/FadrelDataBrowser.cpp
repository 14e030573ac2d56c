// The data grid.
#include "gui/widgets/browser/FadrelDataBrowser.h"

#include <algorithm>
#include <cstring>

#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/CScrollbar.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vst2/VstKeyCodes.h"

using namespace VSTGUI;

namespace {

// Keys under which editCell stores the cell's indices on the text field, and by which closeEditor
// reads them back.
constexpr CViewAttributeID kRowAttribute = viewAttributeID("row ");
constexpr CViewAttributeID kColumnAttribute = viewAttributeID("col ");

}  // namespace

// --- FadrelDataBrowserView ---------------------------------------------------------------

FadrelDataBrowserView::FadrelDataBrowserView(const CRect& size, IFadrelDataBrowser* source,
                                             FadrelDataBrowser* browser, int32_t style)
    : CView(size), source(source), browser(browser), style(style)
{
    setTransparency(true);
    setWantsFocus(true);
}

// Adds the browser's own top left corner to a point the grid received. The cell callbacks of the
// source get their points in this form.
CPoint FadrelDataBrowserView::toBrowser(const CPoint& where) const
{
    CPoint p = where;
    p.offset(browser->getViewSize().left, browser->getViewSize().top);
    return p;
}

// Finds the row by division and the column by adding up widths. A separator belongs to the column
// on its left: with widths 50 and 30 and a 1 pixel line, x 50 is still column 0, 51 is column 1
// and 82 gives 2, the column count. The row is not limited to the row count, because the grid also
// fills the space below the last row.
bool FadrelDataBrowserView::cellAt(const CPoint& where, int32_t& row, int32_t& column) const
{
    if (!size.pointInside(where))
        return false;
    // A source may report a row height of 0; the lower bound of 1 keeps the division defined.
    const int pitch = std::max(1, browser->rowPitch());
    row = static_cast<int32_t>((where.y - size.top) / pitch);
    const int separator = (style & FadrelDataBrowser::kColumnLines) ? browser->separatorWidth() : 0;
    const int32_t count = source->getColumnCount(browser);
    double right = 0;
    for (column = 0; column < count; ++column) {
        right += source->getColumnWidth(column, browser) + separator;
        if (right > where.x - size.left)
            return true;
    }
    column = count;
    return true;
}

CRect FadrelDataBrowserView::getRowRect(int32_t row) const
{
    const int pitch = browser->rowPitch();
    return CRect(size.left, size.top + row * pitch, size.right, size.top + (row + 1) * pitch);
}

// Draws the cells that touch the update rectangle, then the row lines, then a translucent copy of
// a dragged column on top. The source is also asked to draw rows past its last one and a filler
// column whose index equals the column count, so that empty space gets its background.
void FadrelDataBrowserView::drawRect(CDrawContext* context, const CRect& update)
{
    const int pitch = std::max(1, browser->rowPitch());
    int sepWidth = 0;
    CColor sepColour;
    source->getSeparator(sepWidth, sepColour, browser);
    const int hSep = (style & FadrelDataBrowser::kRowLines) ? sepWidth : 0;
    const int vSep = (style & FadrelDataBrowser::kColumnLines) ? sepWidth : 0;
    const int32_t firstRow = std::max<int32_t>(0, static_cast<int32_t>((update.top - size.top) / pitch));
    // The bottom edge is exclusive, hence the minus 1: with a pitch of 20, an update from 0 to 40
    // covers rows 0 and 1, not 2.
    const int32_t lastRow = static_cast<int32_t>((update.bottom - size.top - 1) / pitch);
    const int32_t columns = source->getColumnCount(browser);
    const int32_t dragged = browser->getDraggedColumn();
    const int32_t drop = browser->getDropIndex();

    // Draws one column for the rows in the update. The cell is shortened by the row line, which is
    // painted later in the strip left free.
    auto drawColumn = [&](int32_t column, double x, double width, CDrawContext* into, double top) {
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const double rowTop = top + row * pitch;
            source->drawCell(into, CRect(x, rowTop, x + width, rowTop + pitch - hSep), row, column, browser);
        }
    };
    double x = size.left;
    int32_t column = 0;
    int32_t order = 0;
    // Walks the columns in the order they would have after the drop; order counts the columns
    // placed so far without the dragged one. With four columns, column 1 dragged and drop index 2,
    // the result is 0, 2, gap, 3, which matches moveColumn(1, 2).
    while (x < update.right) {
        if (dragged >= 0 && order == drop && column <= columns) {
            // The gap the dragged column will drop into.
            x += source->getColumnWidth(dragged, browser) + vSep;
            order = -1;   // the gap is placed once
            continue;
        }
        // The dragged column leaves its old place without advancing x or order, so the columns
        // after it close up.
        if (column == dragged) {
            ++column;
            continue;
        }
        // One step past the last column comes the filler, which takes the rest of the view's width
        // and ends the loop.
        const bool filler = column >= columns;
        const double width = filler ? std::max(0.0, size.right - x) : source->getColumnWidth(column, browser);
        // A column left of the update is not drawn, but x must still move past it to place the
        // following ones.
        if (x + width >= update.left)
            drawColumn(column, x, width, context, size.top);
        x += width;
        if (filler)
            break;
        if (vSep > 0) {
            context->setFillColor(sepColour);
            context->drawRect(CRect(x, update.top, x + vSep, update.bottom), kDrawFilled);
            x += vSep;
        }
        ++column;
        if (order >= 0)
            ++order;
    }
    // Row lines run across the full update width after the cells. With a row height of 20 and a
    // line of 1 the pitch is 21, and the line takes pixel 20 of each row.
    if (hSep > 0) {
        context->setFillColor(sepColour);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const double y = size.top + row * pitch + pitch - hSep;
            context->drawRect(CRect(update.left, y, update.right, y + hSep), kDrawFilled);
        }
    }
    // The dragged column is rendered offscreen so that it can be blended over the grid as one
    // picture. Its place is its undisturbed left edge plus the distance the mouse has moved.
    if (dragged >= 0 && dragged < columns) {
        double natural = size.left;
        for (int32_t c = 0; c < dragged; ++c)
            natural += source->getColumnWidth(c, browser) + vSep;
        const int width = source->getColumnWidth(dragged, browser) + vSep;
        const int height = (lastRow - firstRow + 1) * pitch;
        // The bitmap holds just the rows of this update, so row positions inside it count from
        // firstRow. The height is kept at 1 or more for an update without rows.
        COffscreenContext ghost(width, std::max(1, height));
        for (int32_t row = firstRow; row <= lastRow; ++row)
            source->drawCell(&ghost, CRect(0, (row - firstRow) * pitch, width - vSep, (row - firstRow + 1) * pitch - hSep),
                             row, dragged, browser);
        const double left = natural + browser->getDragOffset();
        ghost.copyFrom(context, CRect(left, size.top + firstRow * pitch, left + width, size.top + firstRow * pitch + height),
                     CPoint(), FadrelDataBrowser::kGhostAlpha);
    }
    setDirty(false);
}

CMouseEventResult FadrelDataBrowserView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Focus moves before the source hears the click. Arrow keys then reach onKeyDown, and an open
    // cell editor that held the focus reports its text before the new press is handled.
    if (CFrame* frame = getFrame())
        frame->setFocusView(this);
    int32_t row, column;
    if (!cellAt(where, row, column))
        return kMouseEventHandled;
    return source->cellMouseDown(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult FadrelDataBrowserView::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    int32_t row = -1, column = -1;
    // A point outside the view is reported as row and column -1, so the source can end a hover or
    // finish a drag that left the grid.
    if (!cellAt(where, row, column))
        row = column = -1;
    return source->cellMouseMoved(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult FadrelDataBrowserView::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    int32_t row = -1, column = -1;
    if (!cellAt(where, row, column))
        row = column = -1;
    return source->cellMouseUp(toBrowser(where), buttons, row, column, browser);
}

CMouseEventResult FadrelDataBrowserView::onMouseExited(CPoint& where, const CButtonState& buttons)
{
    // Leaving the view is passed on as a move over no cell, which lets the source clear hover
    // state without a separate callback.
    source->cellMouseMoved(toBrowser(where), buttons, -1, -1, browser);
    return kMouseEventHandled;
}

// The source sees the key first, and a result of 1 stops the default handling. Otherwise Up and
// Down move the selection by one row and scroll it into view.
int32_t FadrelDataBrowserView::onKeyDown(VstKeyCode& key)
{
    if (source->keyDown(key, browser) == 1)
        return 1;
    const int32_t selected = browser->getSelectedRow();
    const int32_t count = source->getRowCount(browser);
    if (key.virt == VKEY_DOWN) {
        // With nothing selected, Down starts at row 0. On the last row it changes nothing, but the
        // key still counts as handled and does not travel on.
        if (selected < 0 && count > 0)
            browser->setSelectedRow(0, true);
        else if (selected >= 0 && selected + 1 < count)
            browser->setSelectedRow(selected + 1, true);
        return 1;
    }
    if (key.virt == VKEY_UP) {
        if (selected > 0)
            browser->setSelectedRow(selected - 1, true);
        return 1;
    }
    return -1;
}

// --- FadrelDataBrowserHeader -------------------------------------------------------------

FadrelDataBrowserHeader::FadrelDataBrowserHeader(const CRect& size, IFadrelDataBrowser* source,
                                                 FadrelDataBrowser* browser, int32_t style)
    : CView(size), source(source), browser(browser), style(style)
{
    setTransparency(true);
}

// Uses the same column limits as cellAt, so header and cells agree on where a column ends. The
// border is searched in the same pass and can belong to the column left of the one returned: with
// a width of 50 and a 1 pixel line, x 46 to 51 hits border 0, while x 51 already lies in column 1.
int32_t FadrelDataBrowserHeader::columnAt(int x, int32_t& border) const
{
    border = -1;
    const int separator = (style & FadrelDataBrowser::kColumnLines) ? browser->separatorWidth() : 0;
    const int32_t count = source->getColumnCount(browser);
    int right = 0;
    for (int32_t column = 0; column < count; ++column) {
        right += source->getColumnWidth(column, browser);
        if (x >= right - kBorderGrab && x <= right + separator) {
            int minimum = 0, maximum = 0;
            // A column whose minimum equals its maximum has a fixed width, so its border cannot be
            // grabbed. A source that gives no range leaves the border free to drag.
            if (!source->getColumnWidthRange(column, minimum, maximum, browser) || minimum != maximum)
                border = column;
        }
        if (x < right + separator)
            return column;
        right += separator;
    }
    return count;
}

void FadrelDataBrowserHeader::drawRect(CDrawContext* context, const CRect&)
{
    const int separator = (style & FadrelDataBrowser::kColumnLines) ? browser->separatorWidth() : 0;
    const int32_t count = source->getColumnCount(browser);
    double x = size.left;
    for (int32_t column = 0; column < count; ++column) {
        const int w = source->getColumnWidth(column, browser);
        source->drawHeaderCell(context, CRect(x, size.top, x + w, size.bottom), column, browser);
        x += w + separator;
    }
    // The space right of the last column is drawn as one more header cell, with the column count
    // as its index.
    if (x < size.right)
        source->drawHeaderCell(context, CRect(x, size.top, size.right, size.bottom), count, browser);
    setDirty(false);
}

// Decides what the press starts. A hit border wins over the column and begins a resize; otherwise
// the source is asked, and its answer decides whether a click or reorder is tracked.
CMouseEventResult FadrelDataBrowserHeader::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (CFrame* frame = getFrame())
        frame->setFocusView(browser->getGridView());
    int32_t border = -1;
    const int x = static_cast<int>(where.x - size.left);
    const int32_t column = columnAt(x, border);
    pressPoint = where;
    reordering = false;
    if (border >= 0) {
        if (buttons & kDoubleClick) {
            const int32_t result = source->headerDoubleClick(border, browser);
            // A result of 2 means the source did not use the double click, and the press goes on
            // as an ordinary resize. Other results are returned as they are.
            if (result != 2)
                return static_cast<CMouseEventResult>(result);
        }
        resizing = border;
        // The width at the press is kept so that each move computes from it and the press point,
        // and clamping does not build up an error.
        resizeStartWidth = source->getColumnWidth(border, browser);
        return kMouseEventHandled;
    }
    const CMouseEventResult result = source->headerMouseDown(where, buttons, column, browser);
    const bool plainLeft = (buttons & kLButton) && !(buttons & kAllModifiers);
    // A press the source leaves unhandled is still tracked for a plain left click, so reordering
    // works without help from the source. With a modifier or another button it must be handled by
    // the source to be tracked.
    if (result == kMouseEventHandled || (result == kMouseEventNotHandled && plainLeft)) {
        pressed = column;
        // Clears the drop index, so that the first move of a new drag takes the pressed column as
        // its previous place.
        browser->setReorder(-1, 0, -1);
        return kMouseEventHandled;
    }
    pressed = -1;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult FadrelDataBrowserHeader::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventHandled;
    if (resizing >= 0) {
        // These defaults apply when the source leaves the range untouched.
        int minimum = 0, maximum = 1 << 20;
        source->getColumnWidthRange(resizing, minimum, maximum, browser);
        // A column 80 wide, pressed at x 100 and dragged to 130, becomes 110 before limits. The
        // upper limit is raised to the minimum if needed, because std::clamp requires its bounds
        // in order.
        const int w = std::clamp(resizeStartWidth + static_cast<int>(where.x - pressPoint.x), minimum,
                                 std::max(minimum, maximum));
        source->setColumnWidth(resizing, w, browser);
        // The selection is kept, since a new column width does not change which rows exist.
        browser->layout(true);
        return kMouseEventHandled;
    }
    // A press right of the last column is tracked with the column count as its index; it can end
    // as a click but not start a reorder.
    if (pressed < 0 || pressed >= source->getColumnCount(browser))
        return kMouseEventHandled;
    const int dx = static_cast<int>(where.x - pressPoint.x);
    // A movement of 9 pixels is still a click and 10 starts the drag. Once started, the drag goes
    // on even if the mouse returns to the press point.
    if (!reordering && std::abs(dx) <= kReorderThreshold)
        return kMouseEventHandled;
    reordering = true;
    int32_t border = -1;
    int32_t drop = columnAt(static_cast<int>(where.x - size.left), border);
    // Right of the last column, columnAt gives the column count; the last real index is the
    // furthest place to drop.
    drop = std::min(drop, source->getColumnCount(browser) - 1);
    const int32_t previous = browser->getDropIndex() < 0 ? pressed : browser->getDropIndex();
    // A place among the leading fixed columns is refused and the gap stays where it was. With two
    // fixed columns and the pointer over column 1, the last accepted index remains.
    if (drop < source->getFixedColumnCount(browser))
        drop = previous;
    browser->setReorder(pressed, dx, drop);
    return kMouseEventHandled;
}

CMouseEventResult FadrelDataBrowserHeader::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (resizing >= 0) {
        // The widths were already set during the drag; this tells the source once that the drag is
        // over.
        source->columnResized(resizing, browser);
        resizing = -1;
        return kMouseEventHandled;
    }
    if (pressed < 0)
        return kMouseEventHandled;
    // The press state is cleared before the source is called, so the header is idle again if the
    // callback leads back into the browser.
    const int32_t from = pressed;
    pressed = -1;
    if (!reordering) {
        int32_t border = -1;
        // A click counts when the button is released over the column where it was pressed.
        if (columnAt(static_cast<int>(where.x - size.left), border) == from)
            source->headerMouseUp(where, buttons, from, browser);
        return kMouseEventHandled;
    }
    reordering = false;
    // The drop index has to be read before setReorder wipes it. The wipe comes before moveColumn,
    // so a layout made by the source draws no gap or ghost.
    const int32_t drop = browser->getDropIndex();
    browser->setReorder(-1, 0, -1);
    if (drop >= 0 && drop != from)
        source->moveColumn(from, drop, browser);
    return kMouseEventHandled;
}

// --- FadrelDataBrowser -----------------------------------------------------------------------

FadrelDataBrowser::FadrelDataBrowser(const CRect& size, CFrame* frame, IFadrelDataBrowser* src, int32_t style,
                                     int32_t scrollbarWidth, CBitmap* background)
    : CResizableScrollView(size, CRect(), frame,
                           style | ((style & kAutoHorizontalScrollbar) ? CScrollView::kHorizontalScrollbar : 0),
                           scrollbarWidth, background),
      source(src), style(style)
{
    setTransparency(true);
    // A source that is a counted kit object is held while the browser lives.
    heldSource = dynamic_cast<CReferenceCounter*>(src);
    // For a source that is not counted the cast gives null, and its owner has to keep it alive for
    // as long as the browser uses it.
    if (heldSource)
        heldSource->remember();
    // The grid starts at the full view size; layout later gives it its real place below the
    // header.
    grid = new FadrelDataBrowserView(CRect(0, 0, size.getWidth(), size.getHeight()), source, this, style);
    addView(grid);
}

FadrelDataBrowser::~FadrelDataBrowser()
{
    if (editor) {
        removeView(editor, true);
        editor = nullptr;
    }
    if (heldSource)
        heldSource->forget();
}

// Returns the source's line width whatever the style says; callers check the flag for row or
// column lines themselves.
int32_t FadrelDataBrowser::separatorWidth() const
{
    int width = 0;
    CColor colour;
    source->getSeparator(width, colour, const_cast<FadrelDataBrowser*>(this));
    return width;
}

// The distance from one row's top to the next: height 18 with a 1 pixel line gives 19 with
// kRowLines and 18 without. It can be 0 if the source says so, which is why code that divides by
// it applies a lower bound.
int32_t FadrelDataBrowser::rowPitch() const
{
    auto* self = const_cast<FadrelDataBrowser*>(this);
    return source->getRowHeight(self) + ((style & kRowLines) ? separatorWidth() : 0);
}

bool FadrelDataBrowser::attached(CView* parent)
{
    const bool result = CResizableScrollView::attached(parent);
    // The constructor asks the source for nothing, but this call does, so the source must be able
    // to answer before the browser is attached. A selection made earlier survives if its row
    // exists.
    layout(true);
    return result;
}

// Reads counts and sizes from the source again and places header, scrolled content and grid to
// match. The source has to call it after its rows, columns or sizes change.
void FadrelDataBrowser::layout(bool keepSelection)
{
    const int headerHeight = (style & kHeader) ? source->getHeaderHeight(this) : 0;
    const int32_t rowsCount = source->getRowCount(this);
    const int32_t columns = source->getColumnCount(this);
    const int vSep = (style & kColumnLines) ? separatorWidth() : 0;
    int total = 0;
    for (int32_t c = 0; c < columns; ++c)
        total += source->getColumnWidth(c, this) + vSep;
    const int viewWidth = static_cast<int>(getViewSize().getWidth());
    const int viewHeight = static_cast<int>(getViewSize().getHeight()) - headerHeight;
    // The content is at least as wide as the view, so widths of 100 and 60 with 1 pixel lines make
    // 162, but 300 in a view that wide. The rest becomes the filler column.
    const int contentWidth = std::max(total, viewWidth);
    if (headerHeight > 0) {
        // The header is built on the first layout that needs it and reused afterwards, which keeps
        // a resize in progress alive across the layout it triggers.
        if (!headerContainer) {
            headerContainer = new CViewContainer(CRect(0, 0, contentWidth, headerHeight));
            headerContainer->setTransparency(true);
            header = new FadrelDataBrowserHeader(CRect(0, 0, contentWidth, headerHeight), source, this, style);
            headerContainer->addView(header);
            addChild(headerContainer);   // beside the scrolled content, not in it
        }
        CRect h(0, 0, contentWidth, headerHeight);
        // Extends the header over the corner above the vertical scrollbar.
        if (getVerticalScrollbar())
            h.right += getResizableScrollbarWidth();
        // The header lies outside the scrolled content and has to be shifted by the horizontal
        // scroll position here.
        h.offset(-getScrollOffset().x, 0);
        headerContainer->setViewSize(h);
        headerContainer->setMouseableArea(h);
        header->setViewSize(CRect(0, 0, h.getWidth(), headerHeight));
        header->setMouseableArea(CRect(0, 0, h.getWidth(), headerHeight));
    }
    // Few rows still give a grid as tall as the visible area, so clicks and drawing below the last
    // row reach it. With 100 rows, pitch 20 and a header of 24, the grid spans 24 to 2024.
    const int contentHeight = std::max(rowsCount * rowPitch(), viewHeight);
    // The grid starts below the header, which stays in place above it.
    setContainerSize(CRect(0, 0, contentWidth, headerHeight + contentHeight), true);
    CRect gridRect(0, headerHeight, contentWidth, headerHeight + contentHeight);
    grid->setViewSize(gridRect);
    grid->setMouseableArea(gridRect);
    if (getFrame())
        invalid();
    // The selection is dropped without a call to selectionChanged; a source that keeps its own
    // copy has to update it after calling layout.
    if (!keepSelection || selectedRow >= rowsCount)
        selectedRow = -1;
}

void FadrelDataBrowser::invalidRow(int32_t row)
{
    // Allows callers to pass the selected row unchecked when it is -1.
    if (row < 0)
        return;
    grid->invalidRect(grid->getRowRect(row));
}

void FadrelDataBrowser::makeRowVisible(int32_t row)
{
    const int pitch = rowPitch();
    const int headerHeight = (style & kHeader) ? source->getHeaderHeight(this) : 0;
    // Visible means below the header: the rectangle reaches up over it.
    const CRect rowRect(0, row * pitch, 1, headerHeight + (row + 1) * pitch);
    makeRectVisible(rowRect);
}

// A partly visible row counts as visible. Row positions and the scroll offset both leave out the
// header, so just the height has to be reduced by it.
bool FadrelDataBrowser::isRowVisible(int32_t row) const
{
    const int pitch = rowPitch();
    const int headerHeight = (style & kHeader) ? source->getHeaderHeight(const_cast<FadrelDataBrowser*>(this)) : 0;
    const double top = getScrollOffset().y;
    const double height = getViewSize().getHeight() - headerHeight;
    return row * pitch < top + height && (row + 1) * pitch > top;
}

void FadrelDataBrowser::scrollToColumn(int32_t column)
{
    const int vSep = (style & kColumnLines) ? separatorWidth() : 0;
    int left = 0;
    for (int32_t c = 0; c < column; ++c)
        left += source->getColumnWidth(c, this) + vSep;
    // The rectangle is 1 pixel high at the current vertical offset, so that just the horizontal
    // position changes.
    makeRectVisible(CRect(left, getScrollOffset().y, left + source->getColumnWidth(column, this),
                          getScrollOffset().y + 1));
}

// Gives content coordinates, before scrolling, with the header height included through the grid's
// position. The width leaves out the column line, while the height is the full pitch with the row
// line.
CRect FadrelDataBrowser::getCellRect(int32_t row, int32_t column) const
{
    auto* self = const_cast<FadrelDataBrowser*>(this);
    const int vSep = (style & kColumnLines) ? separatorWidth() : 0;
    int left = 0;
    for (int32_t c = 0; c < column; ++c)
        left += source->getColumnWidth(c, self) + vSep;
    const int pitch = rowPitch();
    CRect r(left, row * pitch, left + source->getColumnWidth(column, self), (row + 1) * pitch);
    r.offset(grid->getViewSize().left, grid->getViewSize().top);
    return r;
}

void FadrelDataBrowser::setSelectedRow(int32_t row, bool scrollIntoView)
{
    const int32_t count = source->getRowCount(this);
    // Row 5 of 3 becomes 2, and a row in an empty grid becomes -1, which means no selection.
    if (row >= count)
        row = count - 1;
    if (row < -1)
        row = -1;
    if (row != selectedRow) {
        // The new row is stored before the callback, so the source can read it with
        // getSelectedRow. Choosing the same row again does not call the source, but still scrolls
        // and repaints.
        selectedRow = row;
        source->selectionChanged(this);
    }
    if (scrollIntoView && row != -1)
        makeRowVisible(row);
    grid->invalid();
}

// Stores what the grid needs to draw a drag; the source's column order stays unchanged until
// moveColumn. Everything is repainted because the gap can shift many columns.
void FadrelDataBrowser::setReorder(int32_t column, int offset, int32_t drop)
{
    dragged = column;
    dragOffset = offset;
    dropIndex = drop;
    invalid();
}

void FadrelDataBrowser::editCell(int32_t row, int32_t column, const char* text)
{
    // An edit that is still open here is dropped without editDone.
    if (editor)
        closeEditor(false);
    // Scrolling comes first, because the field is placed using the scroll offset this call leaves
    // behind.
    makeRectVisible(getCellRect(row, column));
    CRect cell = getCellRect(row, column);
    // The field is the browser's own child: content coordinates minus the scroll position.
    cell.offset(-getScrollOffset().x, -getScrollOffset().y);
    // The editor never holds more than its bound, whatever the source gives.
    std::string bounded = text ? text : "";
    if (bounded.size() > kMaxEditChars)
        bounded.resize(kMaxEditChars);
    editor = new CTextEdit(cell, nullptr, -1, bounded.c_str());
    // The source can adjust the field before it is shown. getCellEditor already returns it at this
    // point, while isEditing is still false.
    source->prepareEdit(row, column, editor, this);
    editing = true;
    const int32_t r = row, c = column;
    editor->setAttribute(kRowAttribute, sizeof r, &r);
    editor->setAttribute(kColumnAttribute, sizeof c, &c);
    addChild(editor);   // the field tells the browser when it loses the focus
    editor->takeFocus();
    if (CFrame* frame = getFrame())
        frame->setFocusView(editor);
}

// Reads cell and text from the field, detaches and removes it, and calls the source last. By then
// the browser has no editor, so editDone may open another one. The text lives in a local buffer
// and is valid during that call.
void FadrelDataBrowser::closeEditor(bool report)
{
    if (!editor)
        return;
    int32_t row = -1, column = -1, got = 0;
    editor->getAttribute(kRowAttribute, sizeof row, &row, got);
    editor->getAttribute(kColumnAttribute, sizeof column, &column, got);
    // At most 255 characters, into a buffer that always keeps its ending 0.
    char text[kMaxEditChars + 1];
    std::strncpy(text, editor->getText(), kMaxEditChars);
    text[kMaxEditChars] = '\0';
    CTextEdit* closing = editor;
    // Cleared before the focus is released: losing the focus sends a message to notify, which
    // would otherwise close the same field a second time.
    editor = nullptr;
    // The focus is given up just when the field still has it; if it has moved to another view
    // already, that view keeps it.
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == closing)
        frame->setFocusView(nullptr);
    // The base class version is named because the field is a direct child of the browser and not
    // part of the scrolled content.
    CViewContainer::removeView(closing, true);
    editing = false;
    if (report)
        source->editDone(row, column, text, this);
}

CMessageResult FadrelDataBrowser::notify(CBaseObject* sender, const char* message)
{
    // Losing the focus is what commits an edit. Once closeEditor has cleared the pointer, a late
    // message from the old field no longer matches and goes to the base class.
    if (editor && sender == editor && message && std::strcmp(message, kMsgLooseFocus) == 0) {
        closeEditor(true);
        return kMessageNotified;
    }
    return CResizableScrollView::notify(sender, message);
}

bool FadrelDataBrowser::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                const CButtonState& buttons)
{
    // The field does not move with the content, so it would end up over the wrong cell if it
    // stayed open.
    if (editing && editor)
        editor->looseFocus();   // closes the editor: editDone comes first
    const int step = std::max(1, source->getRowHeight(this));
    // The distance is scaled here to two row heights and the base step set to 1: with rows of 18,
    // a distance of 1 is passed on as 36.
    setWheelStep(1);
    return CResizableScrollView::onWheel(where, axis, distance * 2.f * static_cast<float>(step), buttons);
}

void FadrelDataBrowser::valueChanged(CControl* control)
{
    // The offset is compared around the base call, so the header and the listener react to real
    // movement and not to a control that reports an unchanged position.
    const CPoint before = getScrollOffset();
    CResizableScrollView::valueChanged(control);
    const CPoint after = getScrollOffset();
    if (before == after)
        return;
    if (control == getHorizontalScrollbar()) {
        if (headerContainer) {
            CRect h = headerContainer->getViewSize();
            // Sets the left edge to minus the scroll offset, wherever it was: going from offset 20
            // to 50 moves it from -20 to -50.
            h.offset(-after.x - h.left, 0);
            headerContainer->setViewSize(h);
            headerContainer->invalid();
        }
        if (scrollListener)
            scrollListener->scrolled(getHorizontalScrollbar(), true);
    } else if (scrollListener) {
        scrollListener->scrolled(getVerticalScrollbar(), false);
    }
}
