// The attribute manager: rows of name fields and remove buttons with the
// tags the owner expects, and every call taken from the control's own role,
// also for ids whose tags collide with other controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"
#include "gui/browser/AttributeTagsManagerView.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/Common/gui/browser/EditRecorder.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"
#include "platform/vst2/VstKeyCodes.h"

using namespace VSTGUI;

namespace {

using browsertest::RecordingEditListener;

class AttributeManagerTest : public widgettest::WidgetFrame
{
protected:
    AttributeManagerTest()
    {
        frame->setSize(900, 600);   // the whole card, as the tag page shows it
        manager = new AttributeTagsManagerView(CPoint(-60, -217), frame, &owner, 0);
        frame->addView(manager);
        manager->setValues({{"3", "Rock"}, {"7", "Jazz"}, {"12x", "Odd"}, {"3000", "Big"}});
    }
    CControl* listControl(int index) const
    {
        return static_cast<CControl*>(manager->getList()->getScrollContainer()->getView(index));
    }

    RecordingEditListener owner;
    AttributeTagsManagerView* manager;
};

}  // namespace

TEST(AttributeIdTest, TheIdIsTheNumberAtTheStartOfItsText)
{
    const std::pair<const char*, int64_t> cases[] = {{"12", 12}, {"12x", 12}, {"abc", 0}, {"", 0}, {"0007", 7}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(AttributeTagsManagerView::integerOfId(text), value) << text;
}

TEST_F(AttributeManagerTest, RowsCarryTheTagsOfTheirIdsAndStackUnderEachOther)
{
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(manager->getViewSize(), CRect(-60, -217, 840, 383));   // "dialog_list_bg.png" is 900 x 600
    ASSERT_EQ(manager->getList()->getScrollContainer()->getNbViews(), 9);
    // Rows are as high as half of "dialog_remove_butt.png" (23 pixels).
    EXPECT_EQ(listControl(2)->getTag(), 7);
    EXPECT_EQ(listControl(3)->getTag(), 2055);
    EXPECT_EQ(listControl(3)->getViewSize(), CRect(165, 23, 241, 46));
    EXPECT_EQ(listControl(4)->getTag(), 12);
    EXPECT_STREQ(static_cast<CTextEdit*>(listControl(6))->getText(), "Big");
    CControl* add = listControl(8);
    EXPECT_EQ(add->getTag(), AttributeTagsManagerView::kNewTag);
    EXPECT_EQ(add->getViewSize().top, 4 * 23 + 5);
    EXPECT_EQ(manager->getList()->getContainerSize().height(), add->getViewSize().bottom);

    manager->setValues({{"1", "Only"}});
    EXPECT_EQ(manager->getList()->getScrollContainer()->getNbViews(), 3);
}

// Clicked and typed in the window: each control acts once per click, for its
// own value, also for an id whose tag reads as another kind of control.
TEST_F(AttributeManagerTest, EachClickActsOnceForTheControlsOwnValueEvenBeyondTheTagRange)
{
    manager->setVisible(true);
    auto centre = [&](CView* view) { return view->getFrameRect().getCenter(); };
    window->click(centre(listControl(3)));   // remove of genre 7
    // Genre 3000's name field has tag 3000, which reads as the remove button
    // of id 952; it must still rename 3000.
    window->click(centre(listControl(6)));
    for (int i = 0; i < 6; ++i)
        window->key(0, VKEY_BACK);
    window->typeText("Renamed");
    window->key(0, VKEY_RETURN);
    window->click(centre(listControl(7)));
    window->click(centre(listControl(8)));   // "New": one genre per click
    EXPECT_EQ(owner.calls, (std::vector<std::string> {"remove 0 7", "rename 0 3000 Renamed", "remove 0 3000", "new 0"}));

    window->click(centre(manager->getView(0)));   // the close button
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(owner.calls.size(), 4u);
}
