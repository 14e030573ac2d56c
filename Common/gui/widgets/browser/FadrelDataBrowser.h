// A data grid: rows under a header of columns, one selectable row, cells
// edited in place, columns resized and reordered through the header,
// scrolling both ways with the header following. A data source draws every
// cell and header cell and hears the mouse, keys, selection and edits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vstgui/draw/CColor.h"
#include "gui/widgets/browser/CResizableScrollView.h"

namespace VSTGUI {
class CTextEdit;
}
class FadrelDataBrowser;
class FadrelDataBrowserHeader;
class FadrelDataBrowserView;

// The browser keeps no cell data and asks for counts, widths and heights again on painting, mouse
// handling and layout. Answers should therefore be quick and stay consistent until the source
// calls layout.
class IFadrelDataBrowser
{
public:
    virtual int32_t getRowCount(FadrelDataBrowser* browser) = 0;
    virtual int32_t getColumnCount(FadrelDataBrowser* browser) = 0;
    // The number of leading columns that do not accept a dropped column.
    virtual int32_t getFixedColumnCount(FadrelDataBrowser* /*browser*/) { return 0; }
    // Returning false leaves the column resizable; returning true with equal limits stops its
    // border from being dragged.
    virtual bool getColumnWidthRange(int32_t column, int& minimum, int& maximum, FadrelDataBrowser* browser) = 0;
    // The width without the separator, which the browser adds itself.
    virtual int getColumnWidth(int32_t column, FadrelDataBrowser* browser) = 0;
    // Called on each move of a resize with the limited width. The browser reads it back through
    // getColumnWidth, so the source has to store it.
    virtual void setColumnWidth(int32_t column, int width, FadrelDataBrowser* browser) = 0;
    // Called once when the border is released, even if the mouse did not move.
    virtual void columnResized(int32_t /*column*/, FadrelDataBrowser* /*browser*/) {}
    // Matters just with kHeader; a height of 0 builds no header.
    virtual int getHeaderHeight(FadrelDataBrowser* browser) = 0;
    // The height without the row line.
    virtual int getRowHeight(FadrelDataBrowser* browser) = 0;
    // One width and colour serve both row and column lines. The width passed in is 0, so a source
    // that leaves it alone gets no lines.
    virtual void getSeparator(int& width, VSTGUI::CColor& colour, FadrelDataBrowser* browser) = 0;
    // A column equal to the column count stands for the empty space right of the last column.
    virtual void drawHeaderCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column,
                                FadrelDataBrowser* browser) = 0;
    // The row can lie past the last row and the column can equal the column count, so both need a
    // check before data is looked up. The context may be an offscreen one, so drawing has to
    // follow the given rectangle.
    virtual void drawCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t row, int32_t column,
                          FadrelDataBrowser* browser) = 0;
    // Presses in the empty space arrive too, with a row at or past the row count or a column equal
    // to the column count.
    virtual VSTGUI::CMouseEventResult cellMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                    int32_t row, int32_t column, FadrelDataBrowser* browser) = 0;
    // Row and column are both -1 when the mouse is outside the grid or leaves it.
    virtual VSTGUI::CMouseEventResult cellMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                     int32_t row, int32_t column, FadrelDataBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult cellMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                  int32_t row, int32_t column, FadrelDataBrowser* browser) = 0;
    // 1 handled, 2 not handled, 3 handled without further events.
    virtual VSTGUI::CMouseEventResult headerMouseDown(const VSTGUI::CPoint& where,
                                                      const VSTGUI::CButtonState& buttons, int32_t column,
                                                      FadrelDataBrowser* browser) = 0;
    // Comes after a tracked press that was released on the same column and did not become a
    // reorder.
    virtual VSTGUI::CMouseEventResult headerMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                    int32_t column, FadrelDataBrowser* browser) = 0;
    // A double click on a column border; 2 means not handled.
    virtual int32_t headerDoubleClick(int32_t /*column*/, FadrelDataBrowser* /*browser*/) { return 2; }
    // 1 when handled.
    virtual int32_t keyDown(const VstKeyCode& /*key*/, FadrelDataBrowser* /*browser*/) { return 0; }
    // Called after the new row is stored. It is not called when layout drops the selection.
    virtual void selectionChanged(FadrelDataBrowser* browser) = 0;
    // The text belongs to the browser and has to be copied if it is needed after the call.
    virtual void editDone(int32_t row, int32_t column, const char* text, FadrelDataBrowser* browser) = 0;
    // The chance to set font, colours or limits on the field before it is added to the browser.
    virtual void prepareEdit(int32_t /*row*/, int32_t /*column*/, VSTGUI::CTextEdit* /*editor*/,
                             FadrelDataBrowser* /*browser*/)
    {
    }
    // The user dropped a column at a new place: the source reorders and calls layout.
    virtual void moveColumn(int32_t from, int32_t to, FadrelDataBrowser* browser) = 0;

protected:
    // Protected and not virtual, so a source cannot be deleted through this interface.
    ~IFadrelDataBrowser() = default;
};

class FadrelBrowserScrollListener
{
public:
    // Called after the content has moved and, for a horizontal scroll, after the header has
    // followed.
    virtual void scrolled(VSTGUI::CScrollbar* bar, bool horizontal) = 0;

protected:
    ~FadrelBrowserScrollListener() = default;
};

// Every cell of the grid in one view.
class FadrelDataBrowserView : public VSTGUI::CView
{
public:
    FadrelDataBrowserView(const VSTGUI::CRect& size, IFadrelDataBrowser* source, FadrelDataBrowser* browser,
                          int32_t style);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    // A full draw is a partial one with the whole view as the update.
    void draw(VSTGUI::CDrawContext* context) override { drawRect(context, size); }
    // The cell under the point; false outside the view.
    bool cellAt(const VSTGUI::CPoint& where, int32_t& row, int32_t& column) const;
    VSTGUI::CRect getRowRect(int32_t row) const;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

    CLASS_METHODS_NOCOPY(FadrelDataBrowserView, CView)

private:
    VSTGUI::CPoint toBrowser(const VSTGUI::CPoint& where) const;
    IFadrelDataBrowser* source;
    FadrelDataBrowser* browser;
    int32_t style;
};

class FadrelDataBrowserHeader : public VSTGUI::CView
{
public:
    static constexpr int kBorderGrab = 4;          // pixels left of a column's right edge
    static constexpr int kReorderThreshold = 9;    // pixels

    FadrelDataBrowserHeader(const VSTGUI::CRect& size, IFadrelDataBrowser* source, FadrelDataBrowser* browser,
                            int32_t style);
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void draw(VSTGUI::CDrawContext* context) override { drawRect(context, size); }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    // The column under header x (the column count right of the last) and the
    // column whose border x hits, or -1.
    int32_t columnAt(int x, int32_t& border) const;

    CLASS_METHODS_NOCOPY(FadrelDataBrowserHeader, CView)

private:
    IFadrelDataBrowser* source;
    FadrelDataBrowser* browser;
    int32_t style;
    // Resize and reorder distances are both measured from this point.
    VSTGUI::CPoint pressPoint;
    // Column of the tracked press, or -1; it equals the column count for a press right of the last
    // column.
    int32_t pressed = -1;
    // Column whose border is being dragged, or -1. It is tested before pressed when the mouse
    // moves or is released.
    int32_t resizing = -1;
    int resizeStartWidth = 0;
    bool reordering = false;
};

class FadrelDataBrowser : public VSTGUI::CResizableScrollView
{
public:
    // These flags share one value with the style of the scroll view, which receives it unfiltered,
    // so new bits must not overlap the base class's own.
    static constexpr int32_t kHeader = 0x08;
    static constexpr int32_t kRowLines = 0x20;
    static constexpr int32_t kColumnLines = 0x40;
    // Makes the constructor add the base class's horizontal scrollbar flag.
    static constexpr int32_t kAutoHorizontalScrollbar = 0x100;
    // The cell editor holds at most this many characters.
    static constexpr size_t kMaxEditChars = 255;
    static constexpr float kGhostAlpha = 190.f / 255.f;

    FadrelDataBrowser(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, IFadrelDataBrowser* source, int32_t style,
                      int32_t scrollbarWidth = 16, VSTGUI::CBitmap* background = nullptr);
    ~FadrelDataBrowser() override;

    // By default the selection is dropped, which suits new content; pass true when the rows stay
    // the same.
    void layout(bool keepSelection = false);
    void invalidRow(int32_t row);
    void makeRowVisible(int32_t row);
    bool isRowVisible(int32_t row) const;
    void scrollToColumn(int32_t column);
    // The indices are not checked; the column has to be one the source knows.
    VSTGUI::CRect getCellRect(int32_t row, int32_t column) const;
    int32_t getSelectedRow() const { return selectedRow; }
    void setSelectedRow(int32_t row, bool scrollIntoView = false);
    void editCell(int32_t row, int32_t column, const char* text);
    bool isEditing() const { return editing; }
    VSTGUI::CTextEdit* getCellEditor() const { return editor; }
    // The listener is not owned. Pass null before it is destroyed.
    void setScrollListener(FadrelBrowserScrollListener* listener) { scrollListener = listener; }
    int32_t rowPitch() const;
    int32_t separatorWidth() const;
    int32_t getBrowserStyle() const { return style; }
    FadrelDataBrowserView* getGridView() const { return grid; }
    // Null until a layout has run with kHeader set and a header height above 0.
    FadrelDataBrowserHeader* getHeader() const { return header; }
    int32_t getDraggedColumn() const { return dragged; }
    int32_t getDropIndex() const { return dropIndex; }
    int getDragOffset() const { return dragOffset; }
    // A column and drop index of -1 end the drag.
    void setReorder(int32_t column, int offset, int32_t drop);

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void valueChanged(VSTGUI::CControl* control) override;
    bool attached(VSTGUI::CView* parent) override;

    CLASS_METHODS_NOCOPY(FadrelDataBrowser, CResizableScrollView)

private:
    void closeEditor(bool report);

    IFadrelDataBrowser* source;
    int32_t style;
    // Created in the constructor, so it can be used without a check, unlike the header.
    FadrelDataBrowserView* grid = nullptr;
    FadrelDataBrowserHeader* header = nullptr;
    VSTGUI::CViewContainer* headerContainer = nullptr;
    FadrelBrowserScrollListener* scrollListener = nullptr;
    int32_t selectedRow = -1;
    bool editing = false;
    // Null unless a cell is being edited; its being null is also what stops a second close.
    VSTGUI::CTextEdit* editor = nullptr;
    int32_t highlighted = -1;
    // Drag state written by the header through setReorder and read by the grid while drawing.
    int32_t dragged = -1;
    int dragOffset = 0;
    int32_t dropIndex = -1;
    bool headerShifted = false;
    // The same object as source when that is reference counted, else null; it balances remember
    // with forget.
    VSTGUI::CReferenceCounter* heldSource = nullptr;
};
