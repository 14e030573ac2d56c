// The list selector: clicks, double clicks under the frame's clock, modifier
// selection, geometry, and rows whose entries were deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vstgui/draw/COffscreenContext.h"
#include "gui/widgets/LSScrollbarDrawer.h"
#include "gui/widgets/LabelSelector.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;
using namespace widgettest;

namespace {

class RecordingList : public LSListener
{
public:
    void entrySelected(LSEntry* entry) override { calls.push_back("selected " + (entry ? entry->getText() : "-")); }
    void clicked(int32_t count) override { calls.push_back("clicked " + std::to_string(count)); }
    void entryClickedAgain(LSEntry* entry) override { calls.push_back("again " + entry->getText()); }
    std::vector<std::string> calls;
};

class ListFrame : public WidgetFrame
{
protected:
    // Ten rows "row0" … "row9" of 20 px under a 4-px top margin at (10, 10).
    void build(bool multi = false)
    {
        style.rowHeight = 20;
        style.topMargin = 4;
        style.scrollbarWidth = 10;
        list = std::make_unique<LabelSelector>(style, &recorder);
        list->setMulti(multi);
        for (int i = 0; i < 10; ++i)
            list->addEntry(("row" + std::to_string(i)).c_str());
        list->attachView(frame, CRect(10, 10, 210, 150));
    }
    CPoint row(int i) const { return CPoint(60, 10 + 4 + 20 * i + 10); }

    ListStyle style;
    RecordingList recorder;
    std::unique_ptr<LabelSelector> list;
};

TEST_F(ListFrame, ClicksSelectReportAndCountDoubleClicks)
{
    struct Step
    {
        uint32_t waitMs;
        int row;
        CButtonState buttons;
    };
    struct Case
    {
        const char* what;
        bool preselect;   // row 2 selected beforehand, without a report
        std::vector<Step> steps;
        std::vector<std::string> calls;
    } cases[] = {
        {"an unselected row twice within 300 ms", false, {{0, 2, kLButton}, {300, 2, kLButton}},
         {"selected row2", "clicked 2"}},
        {"the selected row twice 450 ms apart", true, {{0, 2, kLButton}, {450, 2, kLButton}},
         {"clicked 1", "selected row2", "clicked 1", "selected row2"}},
        {"a right click", true, {{0, 5, kRButton}}, {"clicked -1"}},
        {"another row", true, {{0, 4, kLButton}}, {"selected row4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        if (c.preselect)
            list->selectByIndex(2);
        EXPECT_TRUE(recorder.calls.empty());
        backend.advance(1000);
        for (const Step& step : c.steps) {
            backend.advance(step.waitMs);
            window->click(row(step.row), step.buttons);
        }
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(list->selectedCount(), 1);
        recorder.calls.clear();
        list->removeView();
    }
}

TEST_F(ListFrame, GeometryFollowsTheStyle)
{
    build();
    EXPECT_EQ(list->getScrollView()->getContainerSize().height(), 10 * 20 + 4);
    list->selectByIndex(10);   // past the end: nothing
    EXPECT_EQ(list->getCurrent(), nullptr);
    list->setWidth(150);
    EXPECT_EQ(list->entryAt(3)->getLabel()->getWidth(), 140);

    // A background image lower than the rectangle makes a non-stretched list lower.
    style.backgroundImage = 152;   // 186 x 30
    LabelSelector low(style, &recorder);
    low.addEntry("one");
    low.attachView(frame, CRect(220, 10, 390, 290));
    EXPECT_EQ(low.getScrollView()->getHeight(), 30);
    low.removeView();
}

TEST_F(ListFrame, ShiftClicksSelectARangeInMultiLists)
{
    build(true);
    window->click(row(1));
    window->click(row(4), kLButton | kShift);
    EXPECT_EQ(list->selectedCount(), 4);
    EXPECT_EQ(list->firstSelected(), list->entryAt(1));
    window->click(row(2), kLButton | kControl);   // a selected row that is not current
    EXPECT_EQ(list->selectedCount(), 3);
}

TEST_F(ListFrame, RowsOutliveDeletedEntriesSafely)
{
    build();
    list->selectByIndex(3);
    list->deleteEntries();
    EXPECT_EQ(list->getCurrent(), nullptr);
    window->hostIdle();
    auto picture = window->render();
    EXPECT_GT(picture->getWidth(), 0);
    window->click(row(3));
    window->click(row(4), kRButton);
    EXPECT_TRUE(recorder.calls.empty());
    list->removeView();
}

TEST_F(ListFrame, ThreePartScrollBarsDrawCapsAndMiddles)
{
    // The nine-part test picture: its first and last 10 px differ from its middle.
    CBitmap* image = skin.get("kit_test_ninepart.png");   // 40 x 30
    ASSERT_EQ(image->getWidth(), 40);
    COffscreenContext drawn(100, 30);
    LSScrollbarDrawer::drawThreePart(&drawn, image, CRect(0, 0, 100, 30), false, 10);
    EXPECT_EQ(drawn.getBitmap()->getPixel(5, 15), image->getPixel(5, 15));     // start cap
    EXPECT_EQ(drawn.getBitmap()->getPixel(50, 15), image->getPixel(20, 15));   // a middle copy
    EXPECT_EQ(drawn.getBitmap()->getPixel(95, 15), image->getPixel(35, 15));   // end cap
    // An image not longer than both caps is not drawn.
    COffscreenContext empty(100, 30);
    LSScrollbarDrawer::drawThreePart(&empty, image, CRect(0, 0, 100, 30), false, 20);
    EXPECT_EQ(empty.getBitmap()->getAlpha(50, 15), 0);
}

}  // namespace
