// Labels: the text buffer's reuse rule, the string rectangle, styles, the
// inverted look, and texts set from another thread while the GUI draws.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/vstgui/draw/COffscreenContext.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelStyle.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// A new text goes into the existing buffer only if it fits the capacity and is at most 32 bytes
// shorter than it; otherwise a buffer of exactly the new length replaces it. The test sees reuse
// as an unchanged text pointer together with an unchanged capacity.
TEST(Label, ATextBufferIsReusedOnlyWithinThirtyTwoBytesBelowItsCapacity)
{
    struct Case
    {
        size_t initial;
        size_t next;
        bool reused;
    };
    // With capacity 50, a text of 18 is 32 below and reuses the buffer, while 17 is 33 below and
    // gets a new one. 6 to 7 does not fit, so it always gets a new one.
    const Case cases[] = {
        {6, 3, true}, {6, 6, true}, {6, 7, false}, {50, 10, false}, {50, 18, true}, {50, 17, false}, {0, 0, true},
    };
    for (const Case& c : cases) {
        const std::string first(c.initial, 'a');
        Label label(CRect(0, 0, 100, 20), first.c_str());
        const char* before = label.getText();
        const std::string second(c.next, 'b');
        label.setText(second.c_str());
        EXPECT_STREQ(label.getText(), second.c_str());
        EXPECT_EQ(label.getText() == before, c.reused) << c.initial << " -> " << c.next;
        // On reuse the capacity stays that of the first text: 6 to 3 still answers 6, so the
        // capacity is not the current length.
        EXPECT_EQ(label.getCapacity(), c.reused ? c.initial : c.next) << c.initial << " -> " << c.next;
    }
    Label label(CRect(0, 0, 100, 20), "abc");
    // A null text is kept as null and not turned into an empty string, so readers of getText must
    // expect a null pointer.
    label.setText(nullptr);
    EXPECT_EQ(label.getText(), nullptr);
    // The source label is a temporary that dies at the end of this statement, so the copy must own
    // its text instead of pointing into the source.
    auto* copy = static_cast<Label*>(Label(CRect(0, 0, 10, 10), "copied").newCopy());
    EXPECT_STREQ(copy->getText(), "copied");
    copy->forget();
}

TEST(Label, AnOddTextRectangleGrowsOnePixelUpwards)
{
    struct Case
    {
        CRect view;
        CRect insets;
        CRect expected;
    };
    // Insets are added to the edges, so a negative right inset moves the edge inwards: 110 - 2 =
    // 108. In the last case the top becomes 20 + 3 = 23, the height 17 is odd, and the top goes
    // back to 22.
    const Case cases[] = {
        {CRect(10, 20, 110, 35), CRect(), CRect(10, 19, 110, 35)},          // 15 px -> 16, one up
        {CRect(10, 20, 110, 36), CRect(), CRect(10, 20, 110, 36)},
        {CRect(10, 20, 110, 40), CRect(2, 3, -2, 0), CRect(12, 22, 108, 40)},  // 17 px after insets
    };
    for (const Case& c : cases) {
        Label label(c.view, "x");
        label.setTextInsets(c.insets.left, c.insets.top, c.insets.right, c.insets.bottom);
        EXPECT_EQ(label.stringRect(), c.expected);
    }
}

// The styles are applied one after another to the same label, so each step starts from what the
// previous one left.
TEST(Label, StylesChangeOnlyWhatTheySet)
{
    Label label(CRect(0, 0, 100, 20), "x");
    label.setFont(kNormalFontSmall);
    label.setFontColor(MakeCColor(1, 2, 3));
    label.setBackColor(MakeCColor(4, 5, 6));
    label.setShadowColor(MakeCColor(7, 8, 9));
    label.setHoriAlign(kRightText);

    LabelStyle keep;   // size index 0, no font, every colour alpha 0
    LabelStyle::applyTo(keep, &label);
    EXPECT_EQ(label.getFont(), kNormalFontSmall);
    EXPECT_EQ(label.getFontColor(), MakeCColor(1, 2, 3));
    EXPECT_EQ(label.getBackColor(), MakeCColor(4, 5, 6));
    EXPECT_EQ(label.getShadowColor(), MakeCColor(7, 8, 9));
    EXPECT_EQ(label.getHoriAlign(), kRightText);

    // Indices 1 to 5 run from the very small font to the big one, and 9 gives the very big one.
    // Index 0 is not in the table because it means "leave the font alone".
    const std::pair<int, CFontRef> sizes[] = {{1, kNormalFontVerySmall}, {2, kNormalFontSmaller}, {3, kNormalFontSmall},
                                              {4, kNormalFont}, {5, kNormalFontBig}, {9, kNormalFontVeryBig}};
    for (const auto& [index, font] : sizes) {
        LabelStyle sized;
        sized.sizeIndex = int8_t(index);
        LabelStyle::applyTo(sized, &label);
        EXPECT_EQ(label.getFont(), font) << index;
    }
    EXPECT_EQ(label.getFont()->getSize(), 18);
    LabelStyle explicitFont;
    explicitFont.font = kNormalFontBig;
    // An explicit font wins over the size index, which alone would have chosen the very small
    // font.
    explicitFont.sizeIndex = 1;
    explicitFont.fontColor = MakeCColor(200, 0, 0);
    // Alignment 0 is a real value, left, and not "unset": the label was still right-aligned from
    // the start of the test.
    explicitFont.alignment = 0;
    LabelStyle::applyTo(explicitFont, &label);
    EXPECT_EQ(label.getFont(), kNormalFontBig);
    EXPECT_EQ(label.getFontColor(), MakeCColor(200, 0, 0));
    EXPECT_EQ(label.getHoriAlign(), kLeftText);
}

TEST_F(WidgetFrame, AnInvertedLabelWithoutFillDrawsOnlyItsTextInTheBackColour)
{
    auto* filled = new Label(CRect(10, 10, 150, 40), "INVERTED", kLeftText);
    filled->setFont(kNormalFontVeryBig);
    filled->setFontColor(MakeCColor(0, 0, 200));
    filled->setBackColor(MakeCColor(255, 255, 0));
    filled->setInverted(true);
    frame->addView(filled);
    auto* bare = new Label(CRect(10, 50, 150, 80), "INVERTED", kLeftText);
    bare->setFont(kNormalFontVeryBig);
    bare->setFontColor(MakeCColor(0, 0, 200));
    bare->setBackColor(MakeCColor(255, 255, 0));
    bare->setInverted(true);
    bare->setFillWhenInverted(false);
    frame->addView(bare);
    auto picture = window->render();
    EXPECT_TRUE(probe::probePixels(*picture,
                                   {{148, 12, MakeCColor(0, 0, 200), 0, "filled corner in the font colour"},
                                    {148, 52, widgettest::kPaper, 0, "no fill without fill-when-inverted"}},
                                   "label_inverted"));
    // The bare label's ink is the back colour, inside its rectangle.
    const CRect ink = probe::inkBounds(*picture, CRect(10, 50, 150, 80), widgettest::kPaper, 40);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left, 11);
    // One pixel of exactly the back colour is enough, as the edges of drawn text may be blended
    // with the paper.
    bool yellowFound = false;
    for (int y = ink.top; y < ink.bottom && !yellowFound; ++y)
        for (int x = ink.left; x < ink.right && !yellowFound; ++x)
            yellowFound = picture->getPixel(x, y) == MakeCColor(255, 255, 0);
    EXPECT_TRUE(yellowFound);
}

TEST_F(WidgetFrame, TextsSetFromAnotherThreadWhileTheGuiDrawsStayWhole)
{
    auto* label = new Label(CRect(0, 0, 300, 20), "start", kLeftText);
    frame->addView(label);
    std::atomic<bool> done {false};
    std::thread worker([&] {
        char text[64];
        for (int i = 0; i < 10000; ++i) {
            // The lengths alternate between 33 to 36 and 7 to 10 characters, a gap of 26. By the
            // reuse rule the buffer is therefore mostly rewritten in place, and replaced only when
            // the long text grows, at 0, 10, 100 and 1000. Both paths run against the drawing.
            std::snprintf(text, sizeof text, i % 2 ? "value %d" : "a much longer value text number %d", i);
            label->setText(text);
        }
        done = true;
    });
    COffscreenContext context(300, 20);
    int draws = 0;
    // The second condition makes sure of at least one draw, even if the worker ends before this
    // loop starts.
    while (!done || draws == 0) {
        label->draw(&context);
        ++draws;
    }
    worker.join();
    // Off the GUI thread the label is only marked dirty (no repaint asked).
    label->setDirty(false);
    frame->getDirtyRegion();
    const size_t regions = frame->getDirtyRegion().size();
    // Joining at once finishes the write before the checks below read the label, so they need no
    // lock.
    std::thread([&] { label->setText("value 9999"); }).join();
    EXPECT_TRUE(label->isDirty());
    EXPECT_EQ(frame->getDirtyRegion().size(), regions);
    EXPECT_STREQ(label->getText(), "value 9999");
}

}  // namespace
