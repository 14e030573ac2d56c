// A table of side-by-side columns under a common header, each column a list
// of rows with its own vertical scroll bar, all scrolling together
// horizontally. A data source (IColumnBrowser) gives the sizes, draws every
// cell and receives the mouse; the browser lays out, scrolls, resizes a
// column by its header border and reorders columns by dragging header cells.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vstgui/draw/CColor.h"
#include "platform/vstgui/draw/CReferenceCounter.h"
#include "gui/widgets/browser/CResizableScrollView.h"

class ColumnBrowser;
class ColumnBrowserHeader;
class ColumnBrowserView;

class IColumnBrowser
{
public:
    virtual int32_t getRowCount(int32_t column, ColumnBrowser* browser) = 0;
    virtual int32_t getColumnCount(ColumnBrowser* browser) = 0;
    virtual bool getColumnWidthRange(int32_t column, int& minimum, int& maximum, ColumnBrowser* browser) = 0;
    virtual int getColumnWidth(int32_t column, ColumnBrowser* browser) = 0;
    virtual void setColumnWidth(int32_t column, int width, ColumnBrowser* browser) = 0;
    virtual void columnResized(int32_t column, ColumnBrowser* browser) = 0;
    virtual int getHeaderHeight(ColumnBrowser* browser) = 0;
    virtual int getRowHeight(ColumnBrowser* browser) = 0;
    virtual void getSeparator(int& width, VSTGUI::CColor& colour, ColumnBrowser* browser) = 0;
    virtual void drawHeaderCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t column,
                                ColumnBrowser* browser) = 0;
    virtual void drawCell(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect, int32_t row, int32_t column,
                          ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult cellMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                    int32_t row, int32_t column, ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult cellMouseMoved(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                     int32_t row, int32_t column, ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult cellMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                  int32_t row, int32_t column, ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult headerMouseDown(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                      int32_t column, ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult headerMouseMoved(const VSTGUI::CPoint& where,
                                                       const VSTGUI::CButtonState& buttons, int32_t column,
                                                       ColumnBrowser* browser) = 0;
    virtual VSTGUI::CMouseEventResult headerMouseUp(const VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons,
                                                    int32_t column, ColumnBrowser* browser) = 0;
    // True when the browser shall reorder its columns itself.
    virtual bool moveColumn(int32_t from, int32_t to, ColumnBrowser* browser) = 0;

protected:
    ~IColumnBrowser() = default;
};

// The rows of one column, as tall as all of them together.
class ColumnBrowserView : public VSTGUI::CView
{
public:
    ColumnBrowserView(const VSTGUI::CRect& size, IColumnBrowser* source, ColumnBrowser* browser, int32_t column);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void draw(VSTGUI::CDrawContext* context) override { drawRect(context, size); }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
    {
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    VSTGUI::CRect getRowRect(int32_t row) const;
    bool getRowAt(const VSTGUI::CPoint& where, int32_t& row) const;
    void setColumnIndex(int32_t index) { column = index; }
    int32_t getColumnIndex() const { return column; }

    CLASS_METHODS_NOCOPY(ColumnBrowserView, CView)

private:
    int rowHeight() const;
    // The point in the browser's coordinates.
    VSTGUI::CPoint toBrowser(const VSTGUI::CPoint& where) const;

    IColumnBrowser* source;
    ColumnBrowser* browser;
    int32_t column;
};

// One column: a vertical scroll view over its row view.
class ColumnBrowserViewContainer : public VSTGUI::CResizableScrollView
{
public:
    ColumnBrowserViewContainer(const VSTGUI::CRect& size, IColumnBrowser* source, ColumnBrowser* browser,
                               int32_t column, int32_t scrollbarWidth);

    void updateContentSize();
    void makeRowVisible(int32_t row);
    void setColumnIndex(int32_t index);
    int32_t getColumnIndex() const { return column; }
    ColumnBrowserView* getRowView() const { return rowView; }
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    CLASS_METHODS_NOCOPY(ColumnBrowserViewContainer, CResizableScrollView)

private:
    IColumnBrowser* source;
    ColumnBrowser* browser;
    ColumnBrowserView* rowView;
    int32_t column;
};

// The header row: draws the header cells, resizes and reorders columns.
class ColumnBrowserHeader : public VSTGUI::CView
{
public:
    // A press this close left of a column's right edge grabs its border (pixels).
    static constexpr int kBorderGrab = 4;
    // A header drag must move further than this to reorder (pixels).
    static constexpr int kReorderThreshold = 9;

    ColumnBrowserHeader(const VSTGUI::CRect& size, IColumnBrowser* source, ColumnBrowser* browser, int32_t style);

    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void draw(VSTGUI::CDrawContext* context) override { drawRect(context, size); }
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // The column under header x (the column count right of the last one) and
    // the column whose border x hits, or -1.
    int32_t columnAt(int x, int32_t& border) const;
    int32_t getResizingColumn() const { return resizing; }

    CLASS_METHODS_NOCOPY(ColumnBrowserHeader, CView)

private:
    IColumnBrowser* source;
    ColumnBrowser* browser;
    int32_t style;
    VSTGUI::CPoint pressPoint;
    int32_t pressed = -1;
    int32_t resizing = -1;
    int resizeStartWidth = 0;
};

class ColumnBrowser : public VSTGUI::CResizableScrollView
{
public:
    // The pressed header cell's ghost alpha while it is dragged (of 255).
    static constexpr float kGhostAlpha = 190.f / 255.f;

    ColumnBrowser(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, IColumnBrowser* source, int32_t style,
                  int32_t scrollbarWidth = 16, VSTGUI::CBitmap* background = nullptr);
    ~ColumnBrowser() override;
    ColumnBrowser(const ColumnBrowser&) = delete;

    void setColumnScrollbarLook(VSTGUI::IScrollbarDrawer* drawer, const VSTGUI::CRect& insets, float value);
    void layout();
    void setHighlightedColumn(int32_t column);
    void setDraggedColumn(int32_t column);
    void setDragOffset(int pixels);
    void moveColumn(int32_t from, int32_t to);
    void getColumnExtent(int32_t column, int& left, int& right) const;
    void scrollToColumn(int32_t column);
    void makeRowVisible(int32_t row, int32_t column);
    void invalidColumn(int32_t column);
    VSTGUI::CRect getCellRect(int32_t row, int32_t column) const;

    int32_t getHighlightedColumn() const { return highlighted; }
    int32_t getDraggedColumn() const { return dragged; }
    int getDragOffset() const { return dragOffset; }
    int32_t getDropIndex() const { return dropIndex; }
    int32_t getBrowserStyle() const { return style; }
    size_t columnCount() const { return columns.size(); }
    ColumnBrowserViewContainer* column(size_t i) const { return i < columns.size() ? columns[i] : nullptr; }
    ColumnBrowserHeader* getHeader() const { return header; }
    IColumnBrowser* getSource() const { return source; }
    int headerHeight() const;
    int separatorWidth() const;

    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void recalculateSubViews() override;
    void valueChanged(VSTGUI::CControl* control) override;
    bool attached(VSTGUI::CView* parent) override;

    CLASS_METHODS_NOCOPY(ColumnBrowser, CResizableScrollView)

private:
    // Left edge of the column before any drag (widths and separators before it).
    int restingLeft(int32_t column) const;
    void placeHeader();

    IColumnBrowser* source;
    // The source's reference count when it is a kit object (held while the
    // browser lives).
    VSTGUI::CReferenceCounter* sourceReference;
    std::vector<ColumnBrowserViewContainer*> columns;   // children of the content
    ColumnBrowserHeader* header = nullptr;
    VSTGUI::CViewContainer* headerContainer = nullptr;
    VSTGUI::IScrollbarDrawer* columnDrawer = nullptr;
    VSTGUI::CRect columnInsets {2, 2, 2, 2};
    float columnScrollbarValue = 1.f;
    int32_t highlighted = -1;
    int32_t dragged = -1;
    int dragOffset = 0;
    int32_t dropIndex = 0;
    bool headerShifted = false;
};
