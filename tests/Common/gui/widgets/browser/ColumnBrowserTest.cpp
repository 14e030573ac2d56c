// The column browser with a recording data source: border resizing, header
// reordering, a source that keeps its own order, the automatic horizontal
// scroll bar and drawing with a source that shrank.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/widgets/browser/ColumnBrowser.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Runs the column browser against a source that answers from plain vectors and logs what the
// browser asks of it. Tests send presses, moves and releases to header points, then compare the
// log with the widths and the column containers. The browser keeps its own layout, so a test that
// changes the source's widths calls layout() to bring them in. Drawing records cell indexes
// instead of painting, which shows exactly which cells were requested.
class RecordingSource : public IColumnBrowser
{
public:
    int32_t getRowCount(int32_t, ColumnBrowser*) override { return rows; }
    int32_t getColumnCount(ColumnBrowser*) override { return int32_t(widths.size()); }
    bool getColumnWidthRange(int32_t, int& minimum, int& maximum, ColumnBrowser*) override
    {
        minimum = 40;
        maximum = 200;
        return true;
    }
    // The checked access throws on an index past the vector, so a browser that asks for a column
    // that is gone fails the test instead of reading stray memory.
    int getColumnWidth(int32_t column, ColumnBrowser*) override { return widths.at(size_t(column)); }
    void setColumnWidth(int32_t column, int width, ColumnBrowser*) override { widths.at(size_t(column)) = width; }
    void columnResized(int32_t column, ColumnBrowser*) override { calls.push_back("resized " + std::to_string(column)); }
    int getHeaderHeight(ColumnBrowser*) override { return 20; }
    int getRowHeight(ColumnBrowser*) override { return 16; }
    void getSeparator(int& width, CColor& colour, ColumnBrowser*) override
    {
        // Without separators the column edges are plain sums of the widths: 100, 180 and 300.
        width = 0;
        colour = kBlackCColor;
    }
    void drawHeaderCell(CDrawContext*, const CRect&, int32_t column, ColumnBrowser*) override
    {
        headerCells.push_back(column);
    }
    void drawCell(CDrawContext*, const CRect&, int32_t row, int32_t column, ColumnBrowser*) override
    {
        cells.push_back({row, column});
    }
    CMouseEventResult cellMouseDown(const CPoint&, const CButtonState&, int32_t, int32_t, ColumnBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult cellMouseMoved(const CPoint&, const CButtonState&, int32_t, int32_t, ColumnBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult cellMouseUp(const CPoint&, const CButtonState&, int32_t, int32_t, ColumnBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult headerMouseDown(const CPoint&, const CButtonState&, int32_t, ColumnBrowser*) override
    {
        return kMouseEventNotHandled;
    }
    CMouseEventResult headerMouseMoved(const CPoint&, const CButtonState&, int32_t, ColumnBrowser*) override
    {
        return kMouseEventNotHandled;
    }
    CMouseEventResult headerMouseUp(const CPoint&, const CButtonState&, int32_t column, ColumnBrowser*) override
    {
        // Logged on release, so a press that became a drag can be told from a click by the missing
        // entry.
        calls.push_back("header click " + std::to_string(column));
        return kMouseEventHandled;
    }
    bool moveColumn(int32_t from, int32_t to, ColumnBrowser*) override
    {
        // The request is logged before the answer, so a refused move leaves an entry too.
        calls.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        return acceptMoves;
    }

    // The sum of 300 fits the browser's 320 pixels and leaves a strip of 20 at the right.
    std::vector<int> widths {100, 80, 120};
    int32_t rows = 10;
    bool acceptMoves = true;
    std::vector<std::string> calls;
    std::vector<int32_t> headerCells;
    std::vector<std::pair<int32_t, int32_t>> cells;
};

class BrowserFrame : public WidgetFrame
{
protected:
    // The browser goes before its source.
    ~BrowserFrame() override
    {
        // Releases the browser while the source member is still alive; left to the frame, it would
        // go only after the source. The pointer is null if a test never called build().
        if (browser)
            frame->removeView(browser, true);
    }

    // At (10, 10), 320 x 200, header row, reorderable, automatic horizontal bar.
    void build()
    {
        browser = new ColumnBrowser(CRect(10, 10, 330, 210), frame, &source,
                                    CResizableScrollView::kHeaderRow | CResizableScrollView::kReorderableColumns
                                        | CResizableScrollView::kAutoHorizontalScrollbar | CScrollView::kDontDrawFrame,
                                    10);
        frame->addView(browser);
    }
    // A point of the header at x pixels from the browser's left.
    static CPoint header(int x) { return CPoint(10 + x, 20); }
    // The columns' data indexes, left to right.
    std::vector<int32_t> order() const
    {
        // Sorting pairs by left edge gives the order as seen on screen, whatever order the
        // containers are stored in.
        std::vector<std::pair<int, int32_t>> placed;
        for (size_t i = 0; i < browser->columnCount(); ++i)
            placed.push_back({browser->column(i)->getViewSize().left, browser->column(i)->getColumnIndex()});
        std::sort(placed.begin(), placed.end());
        std::vector<int32_t> result;
        for (auto& p : placed)
            result.push_back(p.second);
        return result;
    }

    RecordingSource source;
    ColumnBrowser* browser = nullptr;
};

TEST_F(BrowserFrame, APressThreePixelsLeftOfAnEdgeResizesFourDoesNot)
{
    build();
    struct Case
    {
        int x;
        int width;
    } cases[] = {{97, 120}, {96, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The first case has changed the width, so each case starts from the same widths and a
        // fresh layout.
        source.widths = {100, 80, 120};
        browser->layout();
        window->mouseDown(header(c.x));
        window->mouseMove(header(c.x + 20), kLButton);
        window->mouseUp(header(c.x + 20));
        EXPECT_EQ(source.widths[0], c.width);
    }
    // One entry for two cases: the press at 96 led to neither a resize, a move nor a header click.
    EXPECT_EQ(source.calls, (std::vector<std::string> {"resized 0"}));
    // The second layout put column 1 back to its place after the first case had widened its
    // neighbour.
    EXPECT_EQ(browser->column(1)->getViewSize().left, 100);
}

TEST_F(BrowserFrame, HeaderDragsReorderPastNinePixels)
{
    build();
    ColumnBrowserViewContainer* first = browser->column(0);
    window->mouseDown(header(50));
    // 9 pixels from the press is not yet a drag; the tenth, at 60, starts it.
    window->mouseMove(header(59), kLButton);
    EXPECT_EQ(browser->getDraggedColumn(), -1);
    window->mouseMove(header(60), kLButton);
    EXPECT_EQ(browser->getDraggedColumn(), 0);
    // 200 lies within the third column, 180 to 300, so releasing there asks for a move to place 2.
    window->mouseMove(header(200), kLButton);
    window->mouseUp(header(200));
    EXPECT_EQ(source.calls, (std::vector<std::string> {"move 0 2"}));
    EXPECT_EQ(browser->getDraggedColumn(), -1);
    // The browser reordered its columns: the first container now stands last,
    // after the widths of data columns 0 and 1.
    EXPECT_EQ(browser->column(2), first);
    // The container takes the index of its new place, so from now on it asks the source for column
    // 2.
    EXPECT_EQ(first->getColumnIndex(), 2);
    EXPECT_EQ(first->getViewSize().left, 180);

    // A source that refuses keeps the order.
    source.calls.clear();
    source.acceptMoves = false;
    const auto before = order();
    window->mouseDown(header(50));
    // This drop also ends in the last column, so the unchanged order comes from the refusal and
    // not from a short drag.
    window->mouseMove(header(250), kLButton);
    window->mouseUp(header(250));
    EXPECT_EQ(source.calls.size(), 1u);
    EXPECT_EQ(order(), before);

    // A press without a drag is a header click.
    source.calls.clear();
    // 150 falls in column 1, which spans 100 to 180.
    window->click(header(150));
    EXPECT_EQ(source.calls, (std::vector<std::string> {"header click 1"}));
}

TEST_F(BrowserFrame, TheAutomaticScrollBarShowsOnlyWhileColumnsAreWider)
{
    build();
    browser->layout();
    EXPECT_FALSE(browser->horizontalBarShown());
    // At 200 pixels the view is narrower than the 300 pixels of columns.
    browser->setViewSize(CRect(10, 10, 210, 210));
    browser->layout();
    EXPECT_TRUE(browser->horizontalBarShown());
    // The offset is set while the bar is shown. Once the view is wide enough the bar goes, and the
    // offset must return to 0, or the left 50 pixels would stay out of reach.
    browser->setScrollOffset(CPoint(50, 0));
    browser->setViewSize(CRect(10, 10, 390, 210));
    browser->layout();
    EXPECT_FALSE(browser->horizontalBarShown());
    EXPECT_EQ(browser->getScrollOffset().x, 0);
}

TEST_F(BrowserFrame, ASourceThatShrankDrawsNothingPastItsCounts)
{
    build();
    browser->layout();
    window->render();
    EXPECT_FALSE(source.cells.empty());
    // Indexes 0 to 2 are data columns; 3 is one past them and stands for the empty strip at the
    // right.
    EXPECT_EQ(source.headerCells.back(), 3);   // the filler cell
    // The source loses a column and rows before the browser lays out again.
    source.widths.pop_back();
    source.rows = 2;
    source.cells.clear();
    // No layout() comes first, so the containers still date from three columns and ten rows, and
    // drawing has to respect the source's present counts.
    window->render();
    for (auto [row, column] : source.cells) {
        EXPECT_LT(row, 2);
        EXPECT_LT(column, 2);
    }
}

}  // namespace
