// The segment meter drawn into the headless frame and probed, and the group
// buttons' selection rules driven with real presses.
#include "platform/vstgui/headless/PixelProbes.h"
#include "gui/widgets/SelectionButtons.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace widgettest;
using VSTGUI::Headless::describe;
using VSTGUI::Headless::near;

// Holds the setup shared by the meter tests. The value is set before the meter joins the frame, so
// the first render already shows it.
class MeterFrame : public WidgetFrame
{
protected:
    // A mono strip's meter: 16 x 107, 53 segments.
    CMyVuMeter* addMeter(float value)
    {
        CBitmap* on = image("kanal_leds_on.png");
        auto* meter = new CMyVuMeter(CRect(100, 50, 116, 157), on, nullptr, on->getHeight() / 2);
        meter->setValue(value);
        frame->addView(meter);
        return meter;
    }
};

// 0.5 of 53 segments is 26.5 and counts as 27, and 1.5 lights no more than 1 does. The probes are
// the first and last pixel rows of the meter, 50 and 156, which shows the direction of growth at
// 0.5.
TEST_F(MeterFrame, LitPartGrowsFromTheBottomAndValuesAboveTheRangeClamp)
{
    const CColor lit = skinColour("kanal_leds_on.png", 0);
    struct Row
    {
        float value;
        bool topLit, bottomLit;
        int32_t segments;
    };
    for (const Row& row : {Row{0.0f, false, false, 0}, Row{1.0f, true, true, 53}, Row{1.5f, true, true, 53},
                           Row{0.5f, false, true, 27}}) {
        CMyVuMeter* meter = addMeter(row.value);
        EXPECT_EQ(meter->litSegments(), row.segments) << row.value;
        auto picture = window->render();
        const CColor top = picture->getPixel(108, 50);
        const CColor bottom = picture->getPixel(108, 156);
        EXPECT_EQ(near(top, lit, 8), row.topLit) << row.value << " top " << describe(top);
        EXPECT_EQ(near(bottom, lit, 8), row.bottomLit) << row.value << " bottom " << describe(bottom);
        // The meter has no picture for its unlit part, so the paper must show through there.
        EXPECT_EQ(near(top, kPaper, 8), !row.topLit) << row.value;
        // Each meter is removed before the next one is added at the same place, or the old one
        // would still be in the picture.
        frame->removeView(meter);
    }
}

TEST_F(MeterFrame, RedrawsOnlyWhenTheLitCountChanges)
{
    CMyVuMeter* meter = addMeter(0.5f);
    // Rendering clears the dirty flag that adding the meter may have left, so the checks below see
    // only what setValue does.
    window->render();
    EXPECT_FALSE(meter->isDirty());
    // 0.501 * 53 = 26.55 still counts as 27, so no redraw is due; 0.6 * 53 = 31.8 is past that.
    meter->setValue(0.501f);   // the same 27 segments
    EXPECT_FALSE(meter->isDirty());
    meter->setValue(0.6f);
    EXPECT_TRUE(meter->isDirty());
    window->render();
    // An explicit request to redraw must get through even though the lit count has not changed.
    meter->setDirty(true);
    EXPECT_TRUE(meter->isDirty());
}

// Five buttons in a column, each 25 px high and 30 px apart, all joined to one group. The buttons
// get no listener of their own; the group is handed the recording listener, and the tests read the
// selection from the buttons' values.
class GroupFrame : public WidgetFrame
{
protected:
    GroupFrame() : group(&listener)
    {
        // Without this, two quick clicks on the same button could count as a double click, which
        // follows other rules.
        frame->setDoubleClickTime(0);
        for (int i = 0; i < 5; ++i) {
            auto* button = new CSelectButton(CRect(10, 10 + 30 * i, 110, 35 + 30 * i), nullptr, i * 2048 + 39,
                                             image("channelSelect.png"), "Strip");
            frame->addView(button);
            group.add(button);
            buttons.push_back(button);
        }
        // The paint state is static and shared by all chooser buttons, so it is reset here to keep
        // one test from affecting the next.
        CChooserButton::paintValue = -1.0f;
    }
    CPoint centre(int i) const { return CPoint(60, 22 + 30 * i); }
    std::vector<float> values() const
    {
        std::vector<float> v;
        for (CChooserButton* b : buttons)
            v.push_back(b->getValue());
        return v;
    }

    SelectManager group;
    std::vector<CChooserButton*> buttons;
};

// The shift click first turns button 3 on and then compares it with the anchor. Both hold 1, so
// button 2 between them comes on without being clicked. The clicked button then becomes the new
// anchor.
TEST_F(GroupFrame, PlainClickSelectsOneAndShiftExtendsFromTheAnchor)
{
    window->click(centre(1));
    EXPECT_EQ(values(), (std::vector<float>{0, 1, 0, 0, 0}));
    EXPECT_EQ(group.anchorIndex(), 1);
    window->click(centre(3), kLButton | kShift);   // the anchor holds 1, as the clicked one now does
    EXPECT_EQ(values(), (std::vector<float>{0, 1, 1, 1, 0}));
    EXPECT_EQ(group.anchorIndex(), 3);
}

// The range is filled only when the anchor and the clicked button hold the same value. Here it is
// 0 against 1, so button 2 stays off, but the anchor still moves to 3.
TEST_F(GroupFrame, ShiftClickAgainstAnAnchorOfOtherValueOnlyMovesTheAnchor)
{
    window->click(centre(1));
    window->click(centre(1), kLButton | kControl);   // 1 goes off, stays anchor
    ASSERT_EQ(values(), (std::vector<float>{0, 0, 0, 0, 0}));
    window->click(centre(3), kLButton | kShift);     // 3 comes on; the anchor holds 0
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 0, 1, 0}));
    EXPECT_EQ(group.anchorIndex(), 3);
}

TEST_F(GroupFrame, RightClickGivesTheGroupTheNewStateAndDoubleClickOnlyForwards)
{
    window->click(centre(2), kRButton);   // 0 → 1: every button on
    EXPECT_EQ(values(), (std::vector<float>{1, 1, 1, 1, 1}));
    // A right click leaves no anchor, as the whole group changed and no single button is a
    // starting point.
    EXPECT_EQ(group.anchorIndex(), -1);
    window->click(centre(2), kRButton);   // 1 → 0: every button off
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 0, 0, 0}));

    auto* special = new CDoubleClickSelectButton(CRect(200, 10, 300, 35), nullptr, 5 * 2048, image("channelSelect.png"));
    frame->addView(special);
    group.add(special);
    special->setValue(1.0f);
    const size_t before = listener.reports.size();
    // Another button is switched on so that the last check can show that the double click leaves
    // the rest of the selection alone.
    buttons[4]->setValue(1.0f);
    CPoint where(250, 20);
    // The double click flag is passed in directly, as the fixture has set the frame's double click
    // time to 0.
    special->onMouseDown(where, kLButton | kDoubleClick);   // the frame's second press of a double click
    EXPECT_EQ(special->getValue(), 0.0f);
    EXPECT_EQ(listener.reports.size(), before + 1);   // only the next listener heard of it
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 0, 0, 1}));
}

// These two buttons report straight to the listener and are not in the group. The press gives the
// first one state 1, and dragging across the second copies that state instead of toggling it. Two
// buttons change, but the gesture makes one report.
TEST_F(GroupFrame, DraggingOverTheRowPaintsTheFirstButtonsState)
{
    auto* first = new CChooserButton(CRect(200, 10, 300, 35), &listener, 0, image("channelSelect.png"));
    auto* second = new CChooserButton(CRect(200, 40, 300, 65), &listener, 2048, image("channelSelect.png"));
    frame->addView(first);
    frame->addView(second);
    window->mouseDown(CPoint(250, 20), kLButton);
    EXPECT_TRUE(listener.reports.empty());   // a plain press reports at its release
    window->mouseMove(CPoint(250, 50), kLButton);
    window->mouseUp(CPoint(250, 50), kLButton);
    EXPECT_EQ(first->getValue(), 1.0f);
    EXPECT_EQ(second->getValue(), 1.0f);
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST_F(GroupFrame, SetAllTogglesAndInvertFlips)
{
    // -1 asks for a toggle and not for a value: the group is all off, so it goes all on, and the
    // next call turns it all off.
    group.setAll(-1.0f);
    EXPECT_EQ(values(), (std::vector<float>{1, 1, 1, 1, 1}));
    group.setAll(-1.0f);
    EXPECT_EQ(values(), (std::vector<float>{0, 0, 0, 0, 0}));
    buttons[2]->setValue(1.0f);
    group.invertAll();
    // Inverting works button by button, so the mixed state 0 0 1 0 0 becomes 1 1 0 1 1, unlike
    // setAll, which gives all buttons one value.
    EXPECT_EQ(values(), (std::vector<float>{1, 1, 0, 1, 1}));
}

TEST_F(GroupFrame, ButtonsKeepTheirOwnCaptionAndReleaseReplacedFonts)
{
    std::string caption = "Kick";
    auto* button = new CChooserButton(CRect(200, 10, 300, 35), nullptr, 0, image("channelSelect.png"), caption.c_str());
    frame->addView(button);
    // The caller's string is overwritten while the button lives, so the button must hold its own
    // copy and not the pointer it was given.
    caption = "gone";
    EXPECT_EQ(button->getText(), "Kick");

    // A font held only by the button: replacing it must free it once (ASan
    // reports a leak or a double free otherwise).
    auto* font = new CFontDesc("Tahoma", 10);
    button->setTextFont(font);
    // This gives up the test's own reference, so from here on the button's reference alone keeps
    // the font alive.
    font->forget();
    button->setTextFont(kNormalFontSmaller);
    EXPECT_EQ(button->getTextFont(), kNormalFontSmaller);

    auto* text = new CTextOnOffButton(CRect(200, 40, 300, 65), nullptr, 1, image("channelSelect.png"));
    std::string label = "Tag";
    text->setText(label.c_str());
    label = "changed";
    auto* font2 = new CFontDesc("Tahoma", 9);
    text->setFont(font2);
    font2->forget();
    frame->addView(text);
    // Drawing after the string was changed and the font reference given up shows that the button
    // can still use its own text and font.
    window->render();
    EXPECT_EQ(text->getText(), "Tag");
}

// Frame 0 means all selected, 1 some and 2 none. An item with sub-items is judged by them and not
// by its own flag: the third item is itself unselected, yet the first answer is 0.
TEST(SelectAllBox, FrameTellsAllSomeOrNone)
{
    using Item = CSelectAllBox::Item;
    std::vector<Item> items{{true, false, {}}, {false, true, {}}, {false, false, {{true, false, {}}, {true, false, {}}}}};
    // The box is given the list's address, so the changes below show in the next frameIndex
    // without telling the box. The list must outlive it.
    CSelectAllBox box(CRect(0, 0, 10, 10), nullptr, 0, nullptr, &items);
    EXPECT_EQ(box.frameIndex(), 0);   // the hidden item does not count
    items[2].subItems[1].selected = false;
    EXPECT_EQ(box.frameIndex(), 1);
    items[0].selected = false;
    items[2].subItems[0].selected = false;
    EXPECT_EQ(box.frameIndex(), 2);
}

}  // namespace
