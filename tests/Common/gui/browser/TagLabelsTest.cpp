// Tag-group labels and the tag view on the headless frame: header counts,
// reports to the tag listener, collapsing, showing some tags, column layout
// and the scroll content, and a reload of the tag model into the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/browser/SQLLabel.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CScrollView.h"
#include "gui/browser/TagButtonsContainer.h"
#include "gui/widgets/CIdMenu.h"
#include "provider/TagInfoProvider.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

using namespace VSTGUI;

namespace {

// Both kinds of report go into one list, so a test can check the order between them. "+Genre 1" is
// a name switched on, and "-4/41" is tag 41 of group 4 switched off.
class RecordingTagListener : public TagListener
{
public:
    void addSelectedTag(const std::string& g, const TagInfo& t) override { calls.push_back("+" + g + "/" + t.id); }
    void removeSelectedTag(const std::string& g, const TagInfo& t) override { calls.push_back("-" + g + "/" + t.id); }
    void addSelectedTagName(const std::string& n) override { calls.push_back("+" + n); }
    void removeSelectedTagName(const std::string& n) override { calls.push_back("-" + n); }
    std::vector<std::string> calls;
};

// Tag ids are the group id followed directly by the index, so group "4" has tags "40", "41" and so
// on. The tags are marked as factory tags.
TagGroupInfo labelGroup(const std::string& id, const std::string& name, int tagCount)
{
    TagGroupInfo group;
    group.id = id;
    group.name = name;
    for (int i = 0; i < tagCount; ++i)
        group.tags.push_back({id + std::to_string(i), name + " " + std::to_string(i), true});
    return group;
}

// Header 12 pixels (the label's first height), tag buttons 16 (half of
// "tagButton.png").
constexpr int kHeaderHeight = 12;
// A label in this view has no button of its own below the tags, so n tags make it 12 + 16 * n
// pixels high: 28 for one tag, 124 for seven.
constexpr int kButtonHeight = 16;

// The base class supplies the frame and the window. The view is 360 pixels wide with three
// columns, so each column gets 120.
class TagLabelsTest : public widgettest::WidgetFrame
{
protected:
    TagLabelsTest()
    {
        view = new TagButtonsContainer(3, CRect(0, 0, 360, 200), 200, frame, nullptr);
        frame->addView(view);
        view->setTagListener(&tags);
    }

    // The column must exist, because back() reads the label that was just added. The test of an
    // invalid column therefore calls the view directly.
    SQLLabel* add(int column, const TagGroupInfo& group)
    {
        view->addGroupLabel(column, group);
        return view->getLabels(column).back();
    }
    // Both mouse events go straight to the control at its own centre, without the frame looking
    // for the view under the mouse. It therefore works on a control regardless of what lies above
    // it.
    static void click(CControl* control)
    {
        CPoint where = control->getViewSize().getCenter();
        control->onMouseDown(where, CButtonState(kLButton));
        control->onMouseUp(where, CButtonState(kLButton));
    }

    TagButtonsContainer* view;
    RecordingTagListener tags;
};

}  // namespace

TEST_F(TagLabelsTest, HeaderCountsSwitchesFromOffToOnAndReportsThem)
{
    SQLLabel* genre = add(0, labelGroup("4", "Genre", 7));
    EXPECT_EQ(genre->getHeaderText(), "Genre (0 / 7)");
    EXPECT_EQ(genre->getExpandedHeight(), kHeaderHeight + 7 * kButtonHeight);
    EXPECT_EQ(genre->getButtons()[2]->getViewSize().top, kHeaderHeight + 2 * kButtonHeight);

    click(genre->getButtons()[1]);
    click(genre->getButtons()[3]);
    EXPECT_EQ(genre->getHeaderText(), "Genre (2 / 7)");
    // A click sends two reports, first the name and then the group with the tag id.
    EXPECT_EQ(tags.calls, (std::vector<std::string> {"+Genre 1", "+4/41", "+Genre 3", "+4/43"}));

    // A tag that is on already is not counted again.
    genre->selectTag("41");
    // An unknown id matches no button and changes nothing.
    genre->selectTag("nope");
    EXPECT_EQ(genre->getHeaderText(), "Genre (2 / 7)");
    genre->selectTag("40");
    EXPECT_EQ(genre->getHeaderText(), "Genre (3 / 7)");

    // Tags 40, 41 and 43 are on at this point. Switching 41 off leaves two on and five off, which
    // the two lists below must agree with.
    click(genre->getButtons()[1]);
    EXPECT_EQ(genre->getHeaderText(), "Genre (2 / 7)");
    EXPECT_EQ(tags.calls.back(), "-4/41");
    EXPECT_EQ(genre->getSwitchedOnTags().size(), 2u);
    EXPECT_EQ(genre->getSwitchedOffTags().size(), 5u);

    genre->clearSelection();
    EXPECT_EQ(genre->getHeaderText(), "Genre (0 / 7)");
    EXPECT_TRUE(genre->getSwitchedOnTags().empty());
}

TEST_F(TagLabelsTest, LabelsKeepTheirMenusAndEditTheirButtons)
{
    // A group without tags is still a valid label: just the header of 12 pixels, with a count of 0
    // / 0.
    SQLLabel* empty = add(0, labelGroup("9", "Empty", 0));
    EXPECT_EQ(empty->getExpandedHeight(), kHeaderHeight);
    EXPECT_EQ(empty->getViewSize().height(), kHeaderHeight);
    EXPECT_EQ(empty->getHeaderText(), "Empty (0 / 0)");
    EXPECT_FALSE(empty->getGroupMenu()->isVisible());
    EXPECT_EQ(empty->getGroupMenu()->getTag(), SQLLabel::kGroupMenuTag);
    EXPECT_EQ(empty->getTagMenu()->getTag(), SQLLabel::kTagMenuTag);
    EXPECT_EQ(empty->getArrow()->getValue(), 1.0f);

    // The label grows by one button, from 12 to 28 pixels, without a separate layout call. The
    // second call with the same id neither adds a button nor changes the name.
    view->addTagToGroup("9", "90", "New");
    view->addTagToGroup("9", "90", "Again");   // id present: nothing
    EXPECT_EQ(empty->getHeaderText(), "Empty (0 / 1)");
    EXPECT_EQ(empty->getViewSize().height(), kHeaderHeight + kButtonHeight);
    view->renameTagInGroup("9", "90", "Renamed");
    EXPECT_EQ(empty->getButtons()[0]->getText(), "Renamed");
    view->renameGroupLabel("9", "Full");
    EXPECT_EQ(empty->getHeaderText(), "Full (0 / 1)");

    // Disabling empties the area that reacts to the mouse, while the saved copy keeps the former
    // area.
    empty->disableTagButton("90");
    EXPECT_TRUE(empty->getButtons()[0]->getMouseableArea().isEmpty());
    EXPECT_FALSE(empty->getButtons()[0]->getSavedMouseArea().isEmpty());
}

TEST_F(TagLabelsTest, CollapsingLeavesTheHeaderAndPullsLowerLabelsUp)
{
    SQLLabel* first = add(0, labelGroup("1", "A", 3));
    SQLLabel* second = add(0, labelGroup("2", "B", 2));
    ASSERT_EQ(second->getViewSize().top, kHeaderHeight + 3 * kButtonHeight);

    click(first->getArrow());
    EXPECT_EQ(first->getViewSize().height(), kHeaderHeight);
    EXPECT_EQ(second->getViewSize().top, kHeaderHeight);
    // The collapsed label leaves 12 pixels and the lower one has 12 + 32, so the column shrinks to
    // 56.
    EXPECT_EQ(view->getColumnView(0)->getViewSize().height(), 2 * kHeaderHeight + 2 * kButtonHeight);

    click(first->getArrow());
    EXPECT_EQ(first->getViewSize().height(), kHeaderHeight + 3 * kButtonHeight);
    EXPECT_EQ(second->getViewSize().top, kHeaderHeight + 3 * kButtonHeight);
}

TEST_F(TagLabelsTest, ShowOnlyTagsKeepsTheOrderDirectlyUnderTheHeader)
{
    SQLLabel* label = add(1, labelGroup("5", "Five", 5));
    // The ids are given in reverse and without names, so matching goes by id alone. The label
    // keeps its own order: 51 lands at 12 and 53 at 28, with no gap for the hidden tags.
    label->showOnlyTags({{"53", "", false}, {"51", "", false}});
    const auto& buttons = label->getButtons();
    EXPECT_TRUE(buttons[1]->isVisible());
    EXPECT_TRUE(buttons[3]->isVisible());
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_EQ(buttons[1]->getViewSize().top, kHeaderHeight);
    EXPECT_EQ(buttons[3]->getViewSize().top, kHeaderHeight + kButtonHeight);
    EXPECT_EQ(label->getViewSize().height(), kHeaderHeight + 2 * kButtonHeight);

    view->hideAllLabels();
    EXPECT_FALSE(label->isVisible());
    // Showing tags of a group also makes its hidden label visible again. The new choice replaces
    // the earlier one, so a single button is left.
    view->showGroupTags("5", {{"50", "", false}});
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getViewSize().height(), kHeaderHeight + kButtonHeight);
}

TEST_F(TagLabelsTest, RelayoutSkipsHiddenLabelsAndTheContentNeverShrinks)
{
    SQLLabel* a = add(2, labelGroup("1", "A", 1));
    SQLLabel* b = add(2, labelGroup("2", "B", 2));
    SQLLabel* c = add(2, labelGroup("3", "C", 1));
    // The hidden label would take 44 pixels. After the relayout the third label starts at 28,
    // right under the first, and the column is 56 pixels high.
    b->setVisible(false);
    view->relayoutColumn(2);
    EXPECT_EQ(a->getViewSize().top, 0);
    EXPECT_EQ(c->getViewSize().top, kHeaderHeight + kButtonHeight);
    EXPECT_EQ(view->getColumnView(2)->getViewSize().height(), 2 * (kHeaderHeight + kButtonHeight));
    // The column needs just 56 pixels, but the content does not get smaller than the 200 pixels of
    // the scroll view.
    EXPECT_EQ(view->getScrollView()->getContainerSize().height(), 200);

    // 20 labels of 26 pixels outgrow the 200 pixels of the scroll view.
    for (int i = 0; i < 20; ++i)
        add(1, labelGroup(std::to_string(100 + i), "G", 1));
    // Each label takes 12 + 16 pixels, so twenty of them need 560. The same height must remain
    // after the column has been cleared.
    EXPECT_EQ(view->getScrollView()->getContainerSize().height(), 20 * (kHeaderHeight + kButtonHeight));
    view->clearColumn(1);
    EXPECT_TRUE(view->getLabels(1).empty());
    EXPECT_EQ(view->getScrollView()->getContainerSize().height(), 20 * (kHeaderHeight + kButtonHeight));
    // The columns are 0 to 2. An index outside that range, on either side, is ignored and not
    // moved to the nearest column.
    view->clearColumn(7);   // no such column
    view->addGroupLabel(-1, labelGroup("x", "X", 1));
    EXPECT_EQ(view->findLabel("x"), nullptr);
}

namespace {

class ViewTagProvider : public TagInfoProvider
{
public:
    ViewTagProvider() : TagInfoProvider(3) {}
    int onRow(int, const char* const*, const char* const*) override { return 0; }
};

}  // namespace

TEST_F(TagLabelsTest, AReloadWithoutClearingSwitchesTheSameTagsOnAndCountsThem)
{
    // Declared before the provider, so it is destroyed after it and the directory outlives the
    // object that opened a database inside it.
    testsupport::TempDir dir;
    ViewTagProvider provider;
    ASSERT_EQ(provider.openDatabase(dir.file("tags.db"), false), 0);
    // The same view serves as both the selection view and the group view of the provider.
    provider.setSelectionView(view);
    provider.setGroupView(view);
    provider.reloadTags(true);
    ASSERT_FALSE(view->getLabels(0).empty());
    SQLLabel* label = view->getLabels(0).front();
    click(label->getButtons()[0]);
    // The click has already put this tag on the provider's list, and the direct call adds it
    // again. The size of two confirms both, and the reload has to cope with the duplicate.
    provider.addSelectedTag(label->getGroupId(), label->getButtons()[0]->getTagInfo());   // listed twice
    ASSERT_EQ(provider.getSelectedTagList().size(), 2u);

    // With false the selection is kept, and the groups are built anew. From here on the old label
    // pointer is compared by address and no longer read.
    provider.reloadTags(false);
    SQLLabel* again = view->findLabel(provider.getSelectedTagList()[0].groupId);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, label);
    // The tag is listed twice but its button can be on just once, so the count is 1. The names are
    // likewise kept without the duplicate.
    EXPECT_EQ(again->getSelectedCount(), 1);
    EXPECT_EQ(again->getButtons()[0]->getValue(), 1.0f);
    EXPECT_EQ(provider.getSelectedTagNames().size(), 1u);
}

TEST_F(TagLabelsTest, TheDrawnViewShowsHeadersAndTheOnPictureOfSwitchedTags)
{
    // The ink checks below look for pixels that differ from black, so the background has to be
    // exactly that colour.
    frame->setBackgroundColor(kBlackCColor);
    SQLLabel* label = add(0, labelGroup("4", "Genre", 3));
    add(1, labelGroup("5", "Style", 2));
    click(label->getButtons()[1]);
    auto rendered = window->render();
    const CBitmap& picture = *rendered;
    Headless::keepIfAsked(picture, "tag-labels");

    // The white header text lies in the header row right of the arrow.
    const CRect headerInk = Headless::inkBounds(picture, CRect(10, 0, 120, kHeaderHeight), kBlackCColor, 40);
    EXPECT_FALSE(headerInk.isEmpty());
    // The second column's label starts at x 120.
    EXPECT_FALSE(Headless::inkBounds(picture, CRect(130, 0, 240, kHeaderHeight), kBlackCColor, 40).isEmpty());
    // The switched-on button shows the lower half of its image: the same
    // place on an off button and on the on button differs.
    const int x = 115;
    const CColor off = picture.getPixel(x, kHeaderHeight + kButtonHeight / 2);
    const CColor on = picture.getPixel(x, kHeaderHeight + kButtonHeight + kButtonHeight / 2);
    EXPECT_FALSE(Headless::near(off, on, 8)) << Headless::describe(off) << " " << Headless::describe(on);
    // The third button is off like the first. Their match shows that the difference above comes
    // from the switched state and not from the position.
    EXPECT_TRUE(Headless::near(off, picture.getPixel(x, kHeaderHeight + 2 * kButtonHeight + kButtonHeight / 2), 8));
}
