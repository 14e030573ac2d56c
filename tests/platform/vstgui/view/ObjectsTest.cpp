// The kit's objects: type tests along the class chain, copies, view
// attributes, hit tests that let presses fall through, and idle passes
// asked for from inside idle.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CAnimKnob.h"
#include "platform/vstgui/view/COptionMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/platform/vstgui/view/KitFixture.h"

namespace kittest {
namespace {

TEST(KitObjects, TypeTestsAnswerForTheWholeClassChainAndCopiesAreAlike)
{
    auto strip = owned(new CBitmap(10, 100));
    auto* knob = new CAnimKnob(CRect(0, 0, 10, 10), nullptr, 42, 10, 10, strip.get());
    for (const char* name : {"CAnimKnob", "CKnob", "CControl", "CView", "CBaseObject"})
        EXPECT_TRUE(knob->isTypeOf(name)) << name;
    for (const char* name : {"CSlider", "CViewContainer", "", "CAnim"})
        EXPECT_FALSE(knob->isTypeOf(name)) << name;
    EXPECT_FALSE(knob->isTypeOf(nullptr));
    knob->setValue(0.75f);
    knob->setSteppedMode(true);
    knob->setTooltipText("Tempo");

    auto* copy = dynamic_cast<CAnimKnob*>(knob->newCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getClassName(), "CAnimKnob");
    EXPECT_EQ(copy->getTag(), 42);
    EXPECT_EQ(copy->getValue(), 0.75f);
    EXPECT_TRUE(copy->getSteppedMode());
    EXPECT_EQ(copy->getTooltipText(), "Tempo");
    EXPECT_EQ(copy->getNumSubPixmaps(), 10);
    EXPECT_EQ(strip->getNbReference(), 3);   // ours, the knob's and the copy's
    EXPECT_EQ(copy->getParentView(), nullptr);
    knob->forget();
    copy->forget();
    EXPECT_EQ(strip->getNbReference(), 1);

    // A container copies its children; a menu its entries.
    auto* panel = new CViewContainer(CRect(0, 0, 50, 50));
    panel->addView(new CTextEdit(CRect(0, 0, 20, 10), nullptr, 1, "Tom"));
    auto* panelCopy = static_cast<CViewContainer*>(panel->newCopy());
    ASSERT_EQ(panelCopy->getNbViews(), 1);
    EXPECT_STREQ(static_cast<CTextEdit*>(panelCopy->getView(0))->getText(), "Tom");
    EXPECT_NE(panelCopy->getView(0), panel->getView(0));
    panel->forget();
    panelCopy->forget();
    COptionMenu menu(CRect(), nullptr, 0);
    menu.addEntry("One");
    auto* menuCopy = static_cast<COptionMenu*>(menu.newCopy());
    EXPECT_STREQ(menuCopy->getEntry(0)->getTitle(), "One");
    menuCopy->forget();
}

TEST(KitObjects, ViewAttributesHoldSmallValuesUnderFourCharacterIds)
{
    CView view(CRect(0, 0, 10, 10));
    constexpr CViewAttributeID row = viewAttributeID("row ");
    constexpr CViewAttributeID col = viewAttributeID("col ");
    static_assert(row == 0x726F7720);   // 'r' in the high byte
    const int32_t seven = 7;
    ASSERT_TRUE(view.setAttribute(row, sizeof seven, &seven));
    int32_t size = 0;
    ASSERT_TRUE(view.getAttributeSize(row, size));
    EXPECT_EQ(size, 4);
    int32_t read = -1;
    EXPECT_TRUE(view.getAttribute(row, sizeof read, &read, size));
    EXPECT_EQ(read, 7);
    EXPECT_FALSE(view.getAttribute(col, sizeof read, &read, size));   // absent
    int16_t tooSmall = 0;
    EXPECT_FALSE(view.getAttribute(row, sizeof tooSmall, &tooSmall, size));
    const int32_t nine = 9;
    view.setAttribute(row, sizeof nine, &nine);                       // replaces
    view.getAttribute(row, sizeof read, &read, size);
    EXPECT_EQ(read, 9);
    EXPECT_TRUE(view.removeAttribute(row));
    EXPECT_FALSE(view.getAttributeSize(row, size));
    EXPECT_FALSE(view.setAttribute(col, 4, nullptr));
}

// A round view: presses outside its circle fall through to the view below.
class RoundView : public RecordingView
{
public:
    using RecordingView::RecordingView;
    bool hitTest(const CPoint& where, const CButtonState&) const override
    {
        const CPoint c = getViewSize().getCenter();
        const int dx = where.x - c.x;
        const int dy = where.y - c.y;
        return dx * dx + dy * dy <= 20 * 20;
    }
};

class KitFrame : public KitTest
{
};

TEST_F(KitFrame, AnOverriddenHitTestLetsPressesFallThrough)
{
    frame->addView(new RecordingView(CRect(0, 0, 100, 100), "below", log));
    frame->addView(new RoundView(CRect(0, 0, 100, 100), "round", log));
    window->click(CPoint(50, 50));
    window->click(CPoint(5, 5));
    EXPECT_EQ(entriesOf(log, "round down"), EventLog {"round down 50,50"});
    EXPECT_EQ(entriesOf(log, "below down"), EventLog {"below down 5,5"});
    EXPECT_EQ(frame->getViewAt(CPoint(5, 5), true, true), frame->getView(0));
    EXPECT_EQ(frame->getViewAt(CPoint(5, 5)), frame->getView(1));   // by mouseable area alone
}

TEST_F(KitFrame, IdleAskedForFromInsideIdleRunsOneMorePassAfterwards)
{
    std::vector<int> order;
    frame->post([&] {
        order.push_back(1);
        frame->post([&] { order.push_back(3); });   // posted during a pass: the next pass runs it
        frame->idle();                              // not now: once this pass is over
        order.push_back(2);
    });
    backend.idleAll();
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3}));
    // Moves and buttons are kept for everyone to read.
    window->mouseMove(CPoint(12, 34), kShift);
    CPoint where;
    EXPECT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(12, 34));
    EXPECT_EQ(frame->getCurrentMouseButtons(), kShift);
    window->mouseLeave();
    EXPECT_FALSE(frame->getCurrentMouseLocation(where));
}

}  // namespace
}  // namespace kittest
