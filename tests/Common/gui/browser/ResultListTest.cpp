// The result list: cell texts, widths, sorting, auto-fit, selection and the
// "Visible Result Columns" menu.
#include <gtest/gtest.h>

#include "tests/Common/gui/browser/BrowserFixture.h"
#include "gui/browser/BrowserTheme.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "foundation/GrooveNames.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "provider/ResultColumn.h"
#include "tests/support/TestSupport.h"

using namespace VSTGUI;
using namespace browsertest;

namespace {

using ResultListTest = HelperTest;

// Position of the visible column with that id, -1 when hidden.
int32_t columnOf(const SQLMidiDataProvider& provider, int sortId)
{
    const auto& columns = provider.getVisibleResultColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->sortId == sortId)
            return static_cast<int32_t>(i);
    return -1;
}

FadrelDataBrowser* const kNoView = nullptr;

}  // namespace

TEST_F(ResultListTest, BarsTextsOfLengthsAndSignatures)
{
    struct Case
    {
        const char* length;
        const char* signature;
        const char* text;
    };
    const Case cases[] = {
        {"16", "4/4", "4"}, {"2", "4/4", "2/4"}, {"12", "6/8", "4"}, {"0", "4/4", "-"}, {"8", "3/4", "2"},
        {"3", "3/4", "1"}, {"1", "4/4", "1/4"},
        // Signatures that give no bar length.
        {"16", "44", "-"}, {"16", "4/0", "-"}, {"16", "", "-"}, {"16", "0/4", "-"}, {"", "4/4", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLiteDataBrowserHelper::barsText(c.length, c.signature), c.text)
            << c.length << " beats of " << c.signature;

    MidiEntityInfo& row = provider.addResult("groove");
    row.length = "12";
    row.timeSigName = "6/8";
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 8), 0), "4");
}

TEST_F(ResultListTest, CellTextsByColumn)
{
    MidiEntityInfo& row = provider.addResult("rock#verse groove");
    row.tempo = "120";
    row.timeSigName = "4/4";
    row.powerHandName = "Ride";
    row.headerName = "hard rock";
    row.matchScore = 87.4f;
    const std::string expectedName = capitalizeGrooveName("rock/verse groove", 1);
    EXPECT_EQ(expectedName, "Rock/Verse Groove");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 0), 0), expectedName);
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 3), 0), "120");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 7), 0), "4/4");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 6), 0), "Ride");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 11), 0), "Hard Rock");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 22), 0), "");
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 0), 1), "");
    EXPECT_EQ(helper.resultCellText(99, 0), "");

    // The score reads as a percentage only during a rhythm search.
    provider.showResultColumnById(ResultColumn::kScoreSortId, 2);
    const int32_t matching = columnOf(provider, ResultColumn::kScoreSortId);
    EXPECT_EQ(helper.resultCellText(matching, 0), "-");
    provider.setKnockseekPattern(std::make_unique<MidiContainer>(new MidiLoop()));
    EXPECT_EQ(helper.resultCellText(matching, 0), "87 %");
    provider.rows()[0].matchScore = -1.0f;
    EXPECT_EQ(helper.resultCellText(matching, 0), "-");
    provider.setKnockseekPattern(nullptr);

    // A database that failed shows no rows and no texts.
    provider.setFailed(true);
    EXPECT_EQ(helper.getRowCount(kNoView), 0);
    EXPECT_EQ(helper.resultCellText(columnOf(provider, 3), 0), "");
}

TEST_F(ResultListTest, TheLastColumnReachesTheHolderEdge)
{
    int total = 0;
    const int32_t count = helper.getColumnCount(kNoView);
    for (const ResultColumn* column : provider.getVisibleResultColumns())
        total += column->width;
    panel.resultWidth = total + 300;
    const int last = provider.getVisibleResultColumns().back()->width;
    EXPECT_EQ(helper.getColumnWidth(count - 1, kNoView), panel.resultWidth + last - (total + 10) + 2);
    EXPECT_EQ(helper.sumOfColumnWidths(kNoView), panel.resultWidth - 8);
    panel.resultWidth = total;   // narrower: own widths
    EXPECT_EQ(helper.getColumnWidth(count - 1, kNoView), last);
    EXPECT_EQ(helper.getColumnWidth(count, kNoView), 0);

    int minimum = 0, maximum = 0;
    ASSERT_TRUE(helper.getColumnWidthRange(1, minimum, maximum, kNoView));
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(20, 20));
    ASSERT_TRUE(helper.getColumnWidthRange(4, minimum, maximum, kNoView));
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(25, 900));
    EXPECT_FALSE(helper.getColumnWidthRange(count, minimum, maximum, kNoView));
    EXPECT_EQ(helper.getFixedColumnCount(kNoView), 2);
}

TEST_F(ResultListTest, SortingCyclesAndTellsTheConnection)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(provider.attachConnection(dir.file("user.db")));
    SQLMidiConnection* connection = provider.getActiveConnection();
    const int32_t tempo = columnOf(provider, 3);
    const ResultColumn* column = provider.getVisibleResultColumns()[static_cast<size_t>(tempo)];
    struct Step
    {
        bool sorted;
        int direction;
        int sortColumn;
        int descending;
    };
    const Step steps[] = {{true, 0, 3, 0}, {true, 1, 3, 1}, {false, 0, -1, 0}, {true, 0, 3, 0}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(helper.headerMouseUp(CPoint(), kLButton, tempo, kNoView), kMouseEventHandled);
        EXPECT_EQ(column->sorted, step.sorted);
        EXPECT_EQ(column->direction, step.direction);
        EXPECT_EQ(connection->sortColumn, step.sortColumn);
        EXPECT_EQ(connection->sortDescending, step.descending);
    }
    EXPECT_EQ(provider.refreshes.size(), 4u);

    // Intensity sorts by the second intensity while grooves preview in their
    // own tempo; sorting one column unmarks the others.
    services.originalTempo = true;
    const int32_t intensity = columnOf(provider, 4);
    helper.headerMouseUp(CPoint(), kLButton, intensity, kNoView);
    EXPECT_EQ(connection->sortColumn, 5);
    EXPECT_FALSE(column->sorted);

    // The play column never sorts, the score column only during a rhythm search.
    EXPECT_EQ(helper.headerMouseUp(CPoint(), kLButton, columnOf(provider, 22), kNoView), kMouseEventNotHandled);
    provider.showResultColumnById(ResultColumn::kScoreSortId, 2);
    const int32_t matching = columnOf(provider, ResultColumn::kScoreSortId);
    EXPECT_EQ(helper.headerMouseUp(CPoint(), kLButton, matching, kNoView), kMouseEventNotHandled);
    provider.setKnockseekPattern(std::make_unique<MidiContainer>(new MidiLoop()));
    EXPECT_EQ(helper.headerMouseUp(CPoint(), kLButton, matching, kNoView), kMouseEventHandled);
    EXPECT_TRUE(provider.getVisibleResultColumns()[static_cast<size_t>(matching)]->sorted);
    provider.setKnockseekPattern(nullptr);
}

TEST_F(ResultListTest, DoubleClickFitsTheWidthToTheTexts)
{
    const int32_t name = columnOf(provider, 0);
    ResultColumn* column = provider.getVisibleResultColumns()[static_cast<size_t>(name)];
    provider.addResult("ab");
    helper.headerDoubleClick(name, kNoView);
    COffscreenContext measure(8, 8);
    measure.setFont(browsertheme::headerFont());
    const int title = measure.getStringWidth("Name") + 9 + 15;   // the sort arrow is 9 wide
    measure.setFont(browsertheme::cellFont());
    EXPECT_EQ(column->width, std::max(title, measure.getStringWidth("Ab") + 9));

    // A text wider than 240 pixels caps the column at 250.
    std::string wide;
    while (measure.getStringWidth(capitalizeGrooveName(wide, 1)) < 300)
        wide += "wide words ";
    provider.addResult(wide);
    helper.headerDoubleClick(name, kNoView);
    EXPECT_EQ(column->width, 250);

    // Intensity returns to its creation width; the icon columns keep theirs.
    const int32_t intensity = columnOf(provider, 4);
    ResultColumn* bar = provider.getVisibleResultColumns()[static_cast<size_t>(intensity)];
    bar->width = 33;
    helper.headerDoubleClick(intensity, kNoView);
    EXPECT_EQ(bar->width, 120);
    ResultColumn* play = provider.getVisibleResultColumns()[1];
    helper.headerDoubleClick(1, kNoView);
    EXPECT_EQ(play->width, 28);
}

TEST_F(ResultListTest, ShiftAndControlClicksBuildTheMultiSelection)
{
    services.conveniences = true;
    for (int i = 0; i < 12; ++i)
        provider.addResult("groove " + std::to_string(i));
    const int32_t name = columnOf(provider, 0);
    helper.cellMouseDown(CPoint(50, 5), kLButton, 10, name, kNoView);
    EXPECT_EQ(provider.getSelectedRows(), (std::vector<int> {10}));
    EXPECT_EQ(provider.getSelectedRow(), 10);
    EXPECT_EQ(provider.getSelectedEntityId(), provider.rows()[10].entityId);
    helper.cellMouseDown(CPoint(50, 5), kLButton | kShift, 4, name, kNoView);
    EXPECT_EQ(provider.getSelectedRows(), (std::vector<int> {4, 5, 6, 7, 8, 9, 10}));
    helper.cellMouseDown(CPoint(50, 5), kLButton | kControl, 7, name, kNoView);
    EXPECT_EQ(provider.getSelectedRows(), (std::vector<int> {4, 5, 6, 8, 9, 10}));
    helper.cellMouseDown(CPoint(50, 5), kLButton | kControl, 7, name, kNoView);
    EXPECT_EQ(provider.getSelectedRows().back(), 7);

    // A right click selects and opens the context menu; the row is recorded.
    helper.cellMouseDown(CPoint(50, 5), kRButton, 2, name, kNoView);
    EXPECT_EQ(provider.getSelectedRow(), 2);
    ASSERT_EQ(panel.contextMenus.size(), 1u);
    EXPECT_EQ(provider.getStateSelection(), provider.rows()[2].entityId);

    // A click below the rows chooses the last row.
    helper.cellMouseDown(CPoint(50, 5), kLButton, 40, name, kNoView);
    EXPECT_EQ(provider.getSelectedRow(), 11);
}

TEST_F(ResultListTest, PlayColumnStartsAndStopsThePreview)
{
    provider.addResult("one");
    provider.addResult("two");
    const int32_t play = columnOf(provider, 22);
    helper.cellMouseDown(CPoint(5, 5), kLButton, 1, play, kNoView);
    EXPECT_EQ(services.previews, (std::vector<int> {1}));
    // The provider made the row current (its display name is set).
    EXPECT_EQ(provider.getSelectedName(), "Two");
    services.playing = true;
    helper.cellMouseDown(CPoint(5, 5), kLButton, 1, play, kNoView);
    EXPECT_EQ(services.stops, 1);
    helper.cellMouseDown(CPoint(5, 5), kLButton | kDoubleClick, 0, play, kNoView);
    EXPECT_EQ(services.previews.back(), 256);
    helper.cellMouseUp(CPoint(5, 5), kLButton, 0, play, kNoView);
    EXPECT_EQ(services.drops, 1);
    EXPECT_FALSE(helper.isDragGroove());
}

TEST_F(ResultListTest, TheResultMenuKeepsTheMinimumColumns)
{
    auto* options = new CIdMenu(CRect(0, 0, 10, 10), nullptr, 0);
    panel.options = options;
    helper.updateResultColumnsMenu();
    CIdMenu* menu = helper.getResultColumnsMenu();
    ASSERT_NE(menu, nullptr);
    // Every column but the two icon columns, "Matching" and the web-shop column.
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->getTitle());
    const std::vector<std::string> expected {"Name", "Library", "Family", "Tempo", "Intensity", "Sign",
                                             "Power Hand", "Bars", "Resolution", "# Inst", "",
                                             SQLiteDataBrowserHelper::kResetToDefault};
    EXPECT_EQ(titles, expected);
    EXPECT_TRUE(menu->getEntry(0)->isChecked());
    EXPECT_FALSE(menu->getEntry(1)->isChecked());

    // Uncheck every shown column: three stay (two fixed and one more).
    for (int round = 0; round < 12; ++round)
        for (int32_t i = 0; i < 10; ++i)
            if (menu->getEntry(i)->isChecked())
                helper.onResultColumnsMenuChoice(menu->getId(i));
    EXPECT_EQ(provider.getVisibleResultColumns().size(), 3u);

    // Checking inserts at the last header clicked.
    helper.headerMouseDown(CPoint(), kLButton, 2, kNoView);
    helper.onResultColumnsMenuChoice(menu->getId(1));
    EXPECT_EQ(provider.getVisibleResultColumns()[2]->title, "Library");
    helper.onResultColumnsMenuChoice(menu->getId(11));
    EXPECT_EQ(provider.getVisibleResultColumns().size(), 9u);
    options->forget();
}

// A right click on a result, or on the header, of a list that lies inside the
// page opens its menu at the pointer, not at the pointer's place within the list.
TEST_F(ResultListTest, TheRowAndHeaderMenusOpenAtThePointer)
{
    for (int i = 0; i < 4; ++i)
        provider.addResult("groove " + std::to_string(i));
    auto* page = new CViewContainer(CRect(12, 216, 812, 516));
    frame->addView(page);
    auto* results = new FadrelDataBrowser(CRect(0, 0, 400, 200), frame, &helper, 908, 8);
    page->addView(results);
    panel.results = results;
    const int32_t name = columnOf(provider, 0);
    const CRect cell = results->getCellRect(2, name);
    const CPoint pointer(cell.left + 20, cell.top + 5);
    helper.cellMouseDown(pointer, kRButton, 2, name, results);
    ASSERT_EQ(panel.contextMenuPoints.size(), 1u);
    EXPECT_EQ(panel.contextMenuPoints[0], CPoint(pointer.x + 12, pointer.y + 216));

    // The header reports its press in the list's own space.
    auto* options = new CIdMenu(CRect(0, 0, 10, 10), nullptr, 0);
    panel.options = options;
    helper.updateResultColumnsMenu();
    CIdMenu* columns = helper.getResultColumnsMenu();
    ASSERT_NE(columns, nullptr);
    columns->remember();   // the frame's reference beside the helper's
    frame->addView(columns);
    backend.cancelPopup();
    helper.headerMouseDown(CPoint(50, 5), kRButton, 1, results);
    ASSERT_FALSE(backend.popups().empty());
    EXPECT_EQ(backend.popups().back().where, CPoint(12 + 50, 216 + 5));
    options->forget();
}

TEST_F(ResultListTest, SeekingKeysAndFavouritesOnTheList)
{
    for (int i = 0; i < 4; ++i)
        provider.addResult("groove " + std::to_string(i));
    auto* results = new FadrelDataBrowser(CRect(0, 0, 400, 200), frame, &helper, 908, 8);
    frame->addView(results);
    panel.results = results;
    const int32_t name = columnOf(provider, 0);

    // A click in the bottom strip of the playing row's name seeks the preview.
    helper.cellMouseDown(CPoint(1, 1), kLButton, 2, name, results);
    services.playing = true;
    services.loopLength = 16.0;
    const CRect cell = results->getCellRect(2, name);
    const CPoint quarter(cell.left + cell.getWidth() / 4, cell.bottom - 2);
    helper.cellMouseDown(quarter, kLButton, 2, name, results);
    ASSERT_EQ(services.seeks.size(), 1u);
    EXPECT_NEAR(services.seeks[0], 16.0 * (cell.getWidth() / 4) / cell.getWidth(), 1e-9);
    // Above the strip, or in another column, nothing is sought.
    helper.cellMouseDown(CPoint(quarter.x, cell.top + 2), kLButton, 2, name, results);
    helper.seekInSelectedRow(quarter, 2, name + 1, results);
    EXPECT_EQ(services.seeks.size(), 1u);

    // The list's own selection (keys) becomes the provider's.
    results->setSelectedRow(3, false);
    helper.selectionChanged(results);
    EXPECT_EQ(provider.getSelectedRow(), 3);
    EXPECT_EQ(provider.getSelectedEntityId(), provider.rows()[3].entityId);
    EXPECT_EQ(provider.getSelectedName(), "Groove 3");   // the preview plays: the groove is made current

    // The star toggles the row's favourite mark.
    const int32_t star = columnOf(provider, 21);
    helper.cellMouseDown(CPoint(1, 1), kLButton, 1, star, results);
    EXPECT_EQ(provider.rows()[1].favorite, "1");
    helper.cellMouseDown(CPoint(1, 1), kLButton, 1, star, results);
    EXPECT_EQ(provider.rows()[1].favorite, "0");

    // Moving a result column never lands it among the fixed ones.
    const std::string moved = provider.getVisibleResultColumns()[4]->title;
    helper.moveColumn(4, 0, results);
    EXPECT_EQ(provider.getVisibleResultColumns()[2]->title, moved);
}

// After a catalogue error in the online mode the web-shop column still stands
// in front though the catalogue is no longer ready: the list keeps three fixed
// columns for dragging, seeking in the name and the columns menu's minimum.
TEST_F(ResultListTest, AfterACatalogueErrorInTheOnlineModeTheListKeepsThreeFixedColumns)
{
    for (int i = 0; i < 4; ++i)
        provider.addResult("groove " + std::to_string(i));
    provider.setOnlineSearchFlag(true);
    provider.resetResultColumnLayout();
    ASSERT_EQ(provider.getVisibleResultColumns().front()->sortId, ResultColumn::kOnlineSortId);
    ASSERT_FALSE(provider.isOnlineSearchActive());
    auto* results = new FadrelDataBrowser(CRect(0, 0, 400, 200), frame, &helper, 908, 8);
    frame->addView(results);
    panel.results = results;
    auto sortIds = [&] {
        std::vector<int> ids;
        for (const ResultColumn* column : provider.getVisibleResultColumns())
            ids.push_back(column->sortId);
        return ids;
    };
    const std::vector<int> before = sortIds();

    // The name stands in column 3: a click in its bottom strip seeks.
    const int32_t name = columnOf(provider, 0);
    ASSERT_EQ(name, 3);
    helper.cellMouseDown(CPoint(1, 1), kLButton, 1, name, results);
    services.playing = true;
    services.loopLength = 8.0;
    const CRect cell = results->getCellRect(1, name);
    helper.cellMouseDown(CPoint(cell.left + cell.getWidth() / 2, cell.bottom - 2), kLButton, 1, name, results);
    EXPECT_EQ(services.seeks.size(), 1u);
    for (double beats : services.seeks)
        EXPECT_NEAR(beats, 4.0, 2 * 8.0 / cell.getWidth()) << "half way through the 8-beat loop";

    // Its header dragged onto the third fixed column stays behind it; dragged
    // onto the next column it moves there.
    const CRect from = results->getCellRect(0, name);
    const CRect onto = results->getCellRect(0, 2);
    ASSERT_LT(from.right + 10, 400);
    const int header = static_cast<int>(from.top) - 6;
    auto drag = [&](int fromX, int toX) {
        window->mouseDown(CPoint(fromX, header), kLButton);
        window->mouseMove(CPoint((fromX + toX) / 2, header), kLButton);
        window->mouseMove(CPoint(toX, header), kLButton);
        window->mouseUp(CPoint(toX, header), kLButton);
    };
    drag(static_cast<int>(from.getCenter().x), static_cast<int>(onto.left) + 3);
    EXPECT_EQ(sortIds(), before);
    drag(static_cast<int>(from.getCenter().x), static_cast<int>(from.right) + 8);
    EXPECT_EQ(columnOf(provider, 0), 4);

    // Unchecking every column in the menu leaves the three fixed ones and one more.
    auto* options = new CIdMenu(CRect(0, 0, 10, 10), nullptr, 0);
    panel.options = options;
    helper.updateResultColumnsMenu();
    CIdMenu* menu = helper.getResultColumnsMenu();
    ASSERT_NE(menu, nullptr);
    for (int round = 0; round < 12; ++round)
        for (int32_t i = 0; i < 10; ++i)
            if (menu->getEntry(i)->isChecked())
                helper.onResultColumnsMenuChoice(menu->getId(i));
    EXPECT_EQ(provider.getVisibleResultColumns().size(), 4u);
    options->forget();
}
