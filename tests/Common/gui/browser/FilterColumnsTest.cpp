// The filter columns: widths, separators, cell texts, clicks on tags and on
// the header's count badge, and the "Visible Filter Columns" menu.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/Common/gui/browser/BrowserFixture.h"
#include "gui/browser/BrowserTheme.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "foundation/Thread.h"

using namespace VSTGUI;
using namespace browsertest;

namespace {

using FilterColumnsTest = HelperTest;

// One line of the width table: the column kinds from left to right, the width they share and the
// width expected for each.
struct WidthCase
{
    std::vector<int> kinds;
    int holderWidth;
    std::vector<int> widths;
};

}  // namespace

// Builds a new provider and helper for each case, so the columns of one case do not count in the
// next. The shared panel supplies just the holder width, which is set before the helper is asked.
TEST_F(FilterColumnsTest, WidthsFollowTheKindsAndFillTheHolderLessOnePixel)
{
    // The widths of several columns add up to one pixel less than the holder: 280 + 60 + 159 is
    // 499 for a holder of 500, and 160 + 190 + 190 + 60 is 600 for 601. A sign column keeps its 60
    // pixels while the others share the rest.
    const WidthCase cases[] = {
        {{kFilterInstrument}, 500, {500}},
        {{kFilterInstrument, kFilterSign, kFilterLibrary}, 500, {280, 60, 159}},
        {{kFilterLibrary, kFilterSign}, 500, {439, 60}},
        {{kFilterSign, kFilterLibrary}, 400, {60, 339}},
        // 500 / 3 leaves 2: the last column takes it, less one.
        {{kFilterTagGroup, kFilterPowerHand, kFilterGenre}, 500, {166, 166, 167}},
        {{kFilterLibrary, kFilterTagGroup, kFilterTagGroup, kFilterSign}, 601, {160, 190, 190, 60}},
    };
    for (const WidthCase& c : cases)
    {
        ModelProvider model;
        SQLiteDataBrowserHelper source(nullptr, &model, &model, &services);
        panel.filterWidth = c.holderWidth;
        source.setBrowser(&panel);
        for (size_t i = 0; i < c.kinds.size(); ++i)
            model.addFilterColumn(c.kinds[i], "Column " + std::to_string(i), {"a"});
        std::vector<int> widths;
        int sum = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(c.kinds.size()); ++i)
        {
            // The typed null pointer picks the overload for filter columns. No view is needed, as
            // the width comes from the panel's filterWidth.
            widths.push_back(source.getColumnWidth(i, static_cast<ColumnBrowser*>(nullptr)));
            sum += widths.back();
        }
        EXPECT_EQ(widths, c.widths) << "holder " << c.holderWidth << ", " << c.kinds.size() << " columns";
        // A single column is the exception and takes the full holder, 500 of 500.
        if (c.kinds.size() > 1)
        {
            EXPECT_EQ(sum, c.holderWidth - 1);
        }
        // An index equal to the number of columns is one past the last and has to give 0.
        EXPECT_EQ(source.getColumnWidth(static_cast<int32_t>(c.kinds.size()), static_cast<ColumnBrowser*>(nullptr)), 0);
    }
}

// Checks separators by their pixels: a column is drawn off screen cell by cell and the top line of
// each row is compared with the list background.
TEST_F(FilterColumnsTest, TypeColumnSeparatesItsGroupsAndGenreAnyReadsUnknown)
{
    provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight", "Swing", "Soft Hits"});
    provider.addFilterColumn(kFilterGenre, "Genre", {"Any", "Funk"});
    provider.addFilterColumn(kFilterLibrary, "Library", {"Alpha", "Avenue", "Blues"});
    const int width = 160, rowHeight = SQLiteDataBrowserHelper::kFilterRowHeight;

    // Returns the rows that start with a separator. Row r is drawn from y = r * rowHeight, and the
    // pixel in the middle of that first line tells whether something other than the background was
    // painted there.
    auto separatorsOf = [&](int32_t column, int32_t rows) {
        COffscreenContext picture(width, rows * rowHeight, kBlackCColor);
        std::vector<int> found;
        for (int32_t row = 0; row < rows; ++row)
            helper.drawCell(&picture, CRect(0, row * rowHeight, width, (row + 1) * rowHeight), row, column,
                            static_cast<ColumnBrowser*>(nullptr));
        // The drawing is flushed before its bitmap is read, so that the pixels hold the finished
        // cells.
        picture.flush();
        for (int32_t row = 0; row < rows; ++row)
            if (picture.getBitmap()->getPixel(width / 2, row * rowHeight) != browsertheme::kListBackground)
                found.push_back(row);
        return found;
    };
    // Beat and Fill form the first group, Straight and Swing the second and Soft Hits the third,
    // so the lines stand above rows 2 and 4. Row 0 has none, as no group comes before it.
    EXPECT_EQ(separatorsOf(0, 5), (std::vector<int> {2, 4}));
    EXPECT_EQ(separatorsOf(1, 2), (std::vector<int> {}));
    // Libraries part where the initial changes.
    EXPECT_EQ(separatorsOf(2, 3), (std::vector<int> {2}));

    // filterCellText takes the column first and the row second, the reverse of drawCell.
    EXPECT_EQ(helper.filterCellText(1, 0), "Unknown");
    EXPECT_EQ(helper.filterCellText(1, 1), "Funk");
    EXPECT_EQ(helper.filterCellText(0, 0), "Beat");
    // Row 9 is beyond the five entries and reads as an empty text.
    EXPECT_EQ(helper.filterCellText(0, 9), "");
}

TEST_F(FilterColumnsTest, TypeGroupsOfTagNames)
{
    // The number is the group a type name is sorted under; names with the same number stand
    // together without a line between them. An empty name belongs to no group and gives -1.
    const std::pair<const char*, int> cases[] = {
        {"Beat", 0}, {"Ending", 0}, {"Jam Track", 0}, {"Swing", 1}, {"Medium Hits", 2},
        {"Double Time", 3}, {"Brushes", 4}, {"", -1},
    };
    for (const auto& [name, group] : cases)
        EXPECT_EQ(SQLiteDataBrowserHelper::typeGroupOf(name), group) << name;
}

// Walks one helper through a chain of clicks. Each step starts from the selection, the exclusion
// and the hovered cell left by the step before, so the order of the blocks matters.
TEST_F(FilterColumnsTest, ClicksSelectAndExcludeTags)
{
    FilterColumn& column = provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight"});
    FilterEntry& beat = *column.entries[0];
    FilterEntry& fill = *column.entries[1];
    // The same point serves each call, because the row and column arguments say which tag is hit.
    const CPoint inside(20, 10);

    // A left click toggles selection and clears an exclusion.
    helper.cellMouseDown(inside, kLButton, 0, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_TRUE(beat.selected);
    fill.excluded = true;
    // A click on an excluded tag just lifts the exclusion. Fill ends up neither selected nor
    // excluded, and a further click would be needed to select it.
    helper.cellMouseDown(inside, kLButton, 1, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_FALSE(fill.selected);
    EXPECT_FALSE(fill.excluded);
    // One requery for each of the two clicks, including the one that merely lifted an exclusion.
    EXPECT_EQ(provider.requeries, (std::vector<bool> {true, true}));

    // Without Conveniences a right click opens the Exclude menu for the cell.
    helper.cellMouseDown(inside, kRButton, 0, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_EQ(panel.excludeMenus, (std::vector<std::string> {"Exclude"}));
    EXPECT_EQ(helper.getMenuCell(), SQLiteDataBrowserHelper::Cell(0, 0));
    // Opening the menu changes nothing yet. The helper remembers the cell, and the choice below is
    // applied to that remembered cell.
    EXPECT_TRUE(beat.selected);
    helper.onExcludeMenuChoice();
    // Excluding a selected tag also takes its selection away.
    EXPECT_TRUE(beat.excluded);
    EXPECT_FALSE(beat.selected);
    // A left click with the Apple key counts as a right click. Beat is excluded by now, so the
    // same menu offers the opposite.
    helper.cellMouseDown(inside, kLButton | kApple, 0, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_EQ(panel.excludeMenus.back(), "Don't Exclude");

    // With Conveniences a right click toggles the exclusion at once.
    services.conveniences = true;
    helper.cellMouseDown(inside, kRButton, 1, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_TRUE(fill.excluded);
    // The second press of a quick pair arrives with the double click flag and has to toggle like a
    // single one, or fast clicking would lose every other press.
    helper.cellMouseDown(inside, kRButton | kDoubleClick, 1, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_FALSE(fill.excluded);
    // Cell holds the column first: the click on row 1 of column 0 gives Cell(0, 1).
    EXPECT_EQ(helper.getHoverCell(), SQLiteDataBrowserHelper::Cell(0, 1));

    // Moving over a tag names it; leaving the view forgets the hovered cell.
    helper.cellMouseMoved(inside, 0, 2, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_EQ(helper.getTooltipText(), "Straight");
    EXPECT_EQ(helper.getHoverCell(), SQLiteDataBrowserHelper::Cell(0, 2));
    helper.cellMouseMoved(inside, 0, -1, -1, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_EQ(helper.getHoverCell(), SQLiteDataBrowserHelper::Cell(-1, -1));

    // A click beyond the rows is handled and changes nothing.
    const size_t requeries = provider.requeries.size();
    EXPECT_EQ(helper.cellMouseDown(inside, kLButton, 7, 0, static_cast<ColumnBrowser*>(nullptr)), kMouseEventHandled);
    EXPECT_EQ(provider.requeries.size(), requeries);
}

namespace {

// A tag reader that runs until it is told to stop.
class HeldReader : public Thread
{
protected:
    // Looks for the stop request once a millisecond, so the reader stays alive as long as a test
    // needs it and ends soon after it is told to.
    int run() override
    {
        while (!stopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
};

// Puts a HeldReader in the place of the provider's own tag reader, so that a test decides when
// reading begins and ends.
class ReadingProvider : public ModelProvider
{
public:
    // Returns once the reader is really running. Without the wait a click could come while the
    // thread is still starting, and the test would depend on timing. The lock is held throughout;
    // HeldReader::run does not take it, so the wait does not block the reader.
    void startHeldReader()
    {
        std::lock_guard<std::mutex> guard(handOverLock_);
        tagReaderThread = std::make_unique<HeldReader>();
        tagReaderThread->start();
        while (tagReaderThread->state() != Thread::kRunning)
            std::this_thread::yield();
    }
    void stopHeldReader() { stopAndDelete(tagReaderThread); }
};

}  // namespace

// Sends the same click twice, with the reader running and after it has stopped. The second click
// shows that the first was held back by the reader and did not simply miss the cell.
TEST_F(FilterColumnsTest, ClicksAreIgnoredWhileTheTagReaderRuns)
{
    // Declared before the helper that points to it, so it is destroyed after the helper.
    ReadingProvider reading;
    SQLiteDataBrowserHelper source(nullptr, &reading, &reading, &services);
    source.setBrowser(&panel);
    FilterColumn& column = reading.addFilterColumn(kFilterTagGroup, "Type", {"Beat"});
    reading.startHeldReader();
    // An ignored click is still reported as handled.
    EXPECT_EQ(source.cellMouseDown(CPoint(10, 10), kLButton, 0, 0, static_cast<ColumnBrowser*>(nullptr)),
              kMouseEventHandled);
    EXPECT_FALSE(column.entries[0]->selected);
    EXPECT_TRUE(reading.requeries.empty());
    reading.stopHeldReader();
    source.cellMouseDown(CPoint(10, 10), kLButton, 0, 0, static_cast<ColumnBrowser*>(nullptr));
    EXPECT_TRUE(column.entries[0]->selected);
}

TEST_F(FilterColumnsTest, TheBadgeCountsChoicesAndItsReleaseClearsThem)
{
    // The three entries cover three states: Beat is selected, Straight is excluded, and Fill is
    // selected but hidden.
    FilterColumn& column = provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat", "Fill", "Straight"});
    provider.addFilterColumn(kFilterInstrument, "Instrument", {"Kick"});
    panel.filterWidth = 400;
    auto* view = new ColumnBrowser(CRect(0, 0, 400, 200), frame, &helper, 648, 8);
    frame->addView(view);
    column.entries[0]->selected = true;
    column.entries[2]->excluded = true;
    column.entries[1]->hidden = true;
    column.entries[1]->selected = true;   // hidden: not counted
    EXPECT_EQ(helper.selectedCount(0), 1);
    EXPECT_EQ(helper.excludedCount(0), 1);
    // Three entries less the hidden one; the view's row count has to agree with it.
    EXPECT_EQ(helper.visibleCount(0), 2);
    EXPECT_EQ(helper.getRowCount(0, view), 2);
    // The view has two columns, so column 5 does not exist and has no rows.
    EXPECT_EQ(helper.getRowCount(5, view), 0);

    int left = 0, right = 0;
    view->getColumnExtent(0, left, right);
    // The badge sits at the right end of the header. This point is 14 pixels left of the column's
    // right edge, taken from the view's own extent so that it follows the column width.
    const CPoint onBadge(right - 4 - 10, 8);
    EXPECT_TRUE(helper.isOverHeaderBadge(onBadge, 0, view));
    EXPECT_FALSE(helper.isOverHeaderBadge(CPoint(left + 5, 8), 0, view));
    helper.headerMouseMoved(onBadge, 0, 0, view);
    EXPECT_TRUE(helper.isHeaderBadgeHovered());
    // The press merely marks the badge as pressed; the choices are cleared on release.
    EXPECT_EQ(helper.headerMouseDown(onBadge, kLButton, 0, view), kMouseEventHandled);
    EXPECT_TRUE(helper.isHeaderBadgePressed());
    helper.headerMouseUp(onBadge, kLButton, 0, view);
    EXPECT_FALSE(helper.isHeaderBadgePressed());
    // Both counts leave hidden entries out, so this sum says nothing about Fill.
    EXPECT_EQ(helper.selectedCount(0) + helper.excludedCount(0), 0);
    // One requery for the whole gesture: neither the hover nor the press asked for one.
    EXPECT_EQ(provider.requeries, (std::vector<bool> {true}));

    // Released away from a badge it was not pressed on: nothing is cleared.
    column.entries[0]->selected = true;
    // The point is on the badge, but the release above has already dropped the pressed state, so a
    // release alone must leave the selection as it is.
    helper.headerMouseUp(onBadge, kLButton, 0, view);
    EXPECT_TRUE(column.entries[0]->selected);
}

// Drives the menu through the ids of its entries and reads the result from the provider's visible
// columns and from the check marks, which have to agree after each choice.
TEST_F(FilterColumnsTest, TheFilterMenuKeepsTheLastVisibleColumn)
{
    // The search options menu lives in the view tree before the column menus are built.
    auto* options = new CIdMenu(CRect(0, 0, 10, 10), nullptr, 0);
    frame->addView(options);
    panel.options = options;
    provider.addFilterColumn(kFilterTagGroup, "Type", {"Beat"});
    FilterColumn& genre = provider.addFilterColumn(kFilterGenre, "Genre", {"Funk"});
    helper.updateFilterColumnsMenu();
    CIdMenu* menu = helper.getFilterColumnsMenu();
    ASSERT_NE(menu, nullptr);
    // The two columns come first, in their own order, and the reset entry is last at index 3.
    ASSERT_EQ(menu->getNbEntries(), 4);
    EXPECT_STREQ(menu->getEntry(3)->getTitle(), SQLiteDataBrowserHelper::kResetToDefault);
    EXPECT_TRUE(menu->getEntry(0)->isChecked());
    EXPECT_FALSE(menu->getEntry(3)->isChecked());

    // Hide "Type", then try to hide "Genre", the only one left.
    auto choose = [&](int32_t index) { helper.onFilterColumnsMenuChoice(menu->getId(index)); };
    choose(0);
    ASSERT_EQ(provider.getVisibleFilterColumns().size(), 1u);
    EXPECT_FALSE(menu->getEntry(0)->isChecked());
    choose(1);
    ASSERT_EQ(provider.getVisibleFilterColumns().size(), 1u);
    EXPECT_EQ(provider.getVisibleFilterColumns()[0], &genre);
    // The refused choice has to leave the check mark on as well, or the menu would show a visible
    // column as hidden.
    EXPECT_TRUE(menu->getEntry(1)->isChecked());

    // A right click on a header opens the menu where it was pressed.
    backend.cancelPopup();
    // The dismissal is set up before this press, as the menu opens within the call. The popup is
    // then read from the backend's record.
    EXPECT_EQ(helper.headerMouseDown(CPoint(30, 8), kRButton, 0, static_cast<ColumnBrowser*>(nullptr)),
              kMouseEventHandled);
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].titles.front(), "Type");
}
