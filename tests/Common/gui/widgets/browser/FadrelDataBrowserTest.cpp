// The data grid with a table source of the test: selection bounds, the
// arrow keys, cell editing with its bound, and the wheel during an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/browser/FadrelDataBrowser.h"
#include "platform/vst2/VstKeyCodes.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

// Drives the data grid with a table that logs its callbacks as strings, so both their content and
// their order can be checked. The fixture builds the grid at 10,10 with 250 x 140 pixels, lays it
// out and empties the log, which leaves only what the test itself causes. Mouse events go through
// the window in frame coordinates, while keys are handed directly to the grid view.
class Table : public IFadrelDataBrowser
{
public:
    int32_t getRowCount(FadrelDataBrowser*) override { return rows; }
    int32_t getColumnCount(FadrelDataBrowser*) override { return 3; }
    bool getColumnWidthRange(int32_t, int& minimum, int& maximum, FadrelDataBrowser*) override
    {
        minimum = 20;
        maximum = 200;
        return true;
    }
    // The index is not checked, so the array must hold as many widths as getColumnCount reports.
    int getColumnWidth(int32_t column, FadrelDataBrowser*) override { return widths[column]; }
    void setColumnWidth(int32_t column, int width, FadrelDataBrowser*) override { widths[column] = width; }
    int getHeaderHeight(FadrelDataBrowser*) override { return 16; }
    int getRowHeight(FadrelDataBrowser*) override { return 20; }
    void getSeparator(int& width, CColor& colour, FadrelDataBrowser*) override
    {
        // The line takes a pixel after each column, so the second column starts at 61 and not at
        // 60.
        width = 1;
        colour = MakeCColor(0, 0, 0);
    }
    void drawHeaderCell(CDrawContext*, const CRect&, int32_t, FadrelDataBrowser*) override {}
    void drawCell(CDrawContext*, const CRect&, int32_t, int32_t, FadrelDataBrowser*) override {}
    CMouseEventResult cellMouseDown(const CPoint&, const CButtonState&, int32_t row, int32_t column,
                                    FadrelDataBrowser*) override
    {
        calls.push_back("down " + std::to_string(row) + "," + std::to_string(column));
        return kMouseEventHandled;
    }
    CMouseEventResult cellMouseMoved(const CPoint&, const CButtonState&, int32_t, int32_t,
                                     FadrelDataBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult cellMouseUp(const CPoint&, const CButtonState&, int32_t, int32_t, FadrelDataBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult headerMouseDown(const CPoint&, const CButtonState&, int32_t, FadrelDataBrowser*) override
    {
        return kMouseEventHandled;
    }
    CMouseEventResult headerMouseUp(const CPoint&, const CButtonState&, int32_t column, FadrelDataBrowser*) override
    {
        calls.push_back("header " + std::to_string(column));
        return kMouseEventHandled;
    }
    void selectionChanged(FadrelDataBrowser* browser) override
    {
        calls.push_back("selected " + std::to_string(browser->getSelectedRow()));
    }
    void editDone(int32_t row, int32_t column, const char* text, FadrelDataBrowser*) override
    {
        calls.push_back("edited " + std::to_string(row) + "," + std::to_string(column));
        // Copies the text, so it can still be compared after the cell editor has gone.
        edited = text;
    }
    void moveColumn(int32_t from, int32_t to, FadrelDataBrowser*) override
    {
        calls.push_back("move " + std::to_string(from) + ">" + std::to_string(to));
    }

    int32_t rows = 0;
    int widths[3] = {60, 80, 50};
    std::vector<std::string> calls;
    std::string edited;
};

class Grid : public WidgetFrame
{
protected:
    void build(int32_t rows)
    {
        // A test may build twice: a further grid joins the frame, and browser then points to the
        // newer one.
        table.rows = rows;
        browser = new FadrelDataBrowser(CRect(10, 10, 260, 150), frame, &table,
                                        FadrelDataBrowser::kHeader | FadrelDataBrowser::kColumnLines, 8);
        frame->addView(browser);
        browser->layout(false);
        // Callbacks made while the grid was set up are dropped, so a test can compare the log as a
        // whole.
        table.calls.clear();
    }
    int32_t key(unsigned char virt)
    {
        VstKeyCode code{0, virt, 0};
        // The result is 1 for a key the grid used and -1 for one it did not.
        return browser->getGridView()->onKeyDown(code);
    }
    Table table;
    FadrelDataBrowser* browser = nullptr;
};

TEST_F(Grid, SelectionStaysWithinTheRows)
{
    build(0);
    // With no rows there is nothing to select, so the request for 5 ends as -1, the mark for no
    // selection.
    browser->setSelectedRow(5);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    EXPECT_TRUE(table.calls.empty());   // it was -1 already

    build(4);
    // A row past the end becomes the last one, 3 of 0 to 3, and the callback reports that row, not
    // the 9 asked for.
    browser->setSelectedRow(9);
    EXPECT_EQ(browser->getSelectedRow(), 3);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"selected 3"}));
    // Measured from the browser's corner: left is 60 + 1 = 61 and the width 80, top is 16 + 2 * 20
    // = 56 and the height 20.
    EXPECT_EQ(browser->getCellRect(2, 1), CRect(61, 56, 141, 76));   // below the 16-px header
}

TEST_F(Grid, ArrowKeysMoveTheSelectionByOneRow)
{
    build(3);
    // With nothing selected the up key is used up but selects nothing.
    EXPECT_EQ(key(VKEY_UP), 1);
    EXPECT_EQ(browser->getSelectedRow(), -1);
    // Down from no selection enters the grid at the first row.
    EXPECT_EQ(key(VKEY_DOWN), 1);
    EXPECT_EQ(browser->getSelectedRow(), 0);
    key(VKEY_DOWN);
    key(VKEY_DOWN);
    key(VKEY_DOWN);   // the last row stays
    EXPECT_EQ(browser->getSelectedRow(), 2);
    key(VKEY_UP);
    EXPECT_EQ(browser->getSelectedRow(), 1);
    // The grid has no use for the sideways key and says so.
    EXPECT_EQ(key(VKEY_LEFT), -1);
}

TEST_F(Grid, TheWheelClosesACellEditWithItsTextFirst)
{
    build(40);
    // 300 characters are more than the editor takes, so the text handed back below is cut to
    // kMaxEditChars.
    browser->editCell(2, 1, std::string(300, 'k').c_str());
    ASSERT_TRUE(browser->isEditing());
    ASSERT_NE(browser->getCellEditor(), nullptr);
    browser->onWheel(CPoint(50, 50), kMouseWheelAxisY, -1.f, 0);
    EXPECT_FALSE(browser->isEditing());
    EXPECT_EQ(browser->getCellEditor(), nullptr);
    ASSERT_FALSE(table.calls.empty());
    // The edit must be the first entry: its text reaches the source before anything else the wheel
    // causes.
    EXPECT_EQ(table.calls.front(), "edited 2,1");
    EXPECT_EQ(table.edited, std::string(FadrelDataBrowser::kMaxEditChars, 'k'));
    EXPECT_EQ(browser->getScrollOffset().y, 40);   // one wheel step: two rows
}

TEST_F(Grid, HeaderClicksAndReordersReachTheSource)
{
    build(5);
    // Header cells: column 0 at 10..70, column 1 at 71..151 (one-pixel lines).
    window->click(CPoint(100, 18), kLButton);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"header 1"}));
    table.calls.clear();
    // The press is in column 1 and the release at 30 in column 0, so the source gets one move and
    // no header click.
    window->mouseDown(CPoint(100, 18), kLButton);
    window->mouseMove(CPoint(60, 18), kLButton);
    window->mouseMove(CPoint(30, 18), kLButton);
    window->mouseUp(CPoint(30, 18), kLButton);
    EXPECT_EQ(table.calls, (std::vector<std::string>{"move 1>0"}));
    table.calls.clear();
    // 40 is 30 below the grid's top and 14 below the header, inside the first 20-pixel row; 60 is
    // 50 from the left, inside column 0.
    window->click(CPoint(60, 40), kLButton);   // a cell: row 0 under the header
    EXPECT_EQ(table.calls, (std::vector<std::string>{"down 0,0"}));
}

}  // namespace
