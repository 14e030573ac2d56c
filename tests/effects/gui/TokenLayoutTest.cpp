// Word-wrapped text and image layout, measured with a typeface of fixed
// advance (10 pixels a character, 20 high: exact in binary, as JUCE rounds
// text widths up), and the credits scroller built on it.
#include "effects/gui/LayoutScrollComponent.h"
#include "effects/gui/TokenLayout.h"

#include "tests/effects/gui/FixedAdvanceFont.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/gui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

const juce::Colour kInk = juce::Colours::black;

// Characters advance half the height: 10 pixels at 20.
juce::Font font20()
{
    return fixedAdvanceFont(20.0f, 0.5f);
}

struct TokenView
{
    juce::String text;
    bool blank, lineBreak;
    int line, x;
};

std::vector<TokenView> tokensOf(const qz::TokenLayout& layout)
{
    std::vector<TokenView> views;
    for (int i = 0; i < layout.getNumTokens(); ++i)
    {
        const auto* token = layout.getToken(i);
        const auto* text = dynamic_cast<const qz::TextLayoutToken*>(token);
        views.push_back({text != nullptr ? text->text : "<image>", token->blank, token->lineBreak, token->line, token->x});
    }
    return views;
}

void expectTokens(const qz::TokenLayout& layout, const std::vector<TokenView>& expected)
{
    const auto actual = tokensOf(layout);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("token " + std::to_string(i) + " " + expected[i].text.replace("\r", "\\r").replace("\n", "\\n").toStdString());
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].blank, expected[i].blank);
        EXPECT_EQ(actual[i].lineBreak, expected[i].lineBreak);
        EXPECT_EQ(actual[i].line, expected[i].line);
        EXPECT_EQ(actual[i].x, expected[i].x);
    }
}

TEST(TokenLayout, TextSplitsIntoWordBlankAndLineBreakTokens)
{
    const auto font = font20();
    qz::TokenLayout layout;
    layout.addText("Hello  big\r\nworld", font, kInk, false);
    layout.layOut(1000, juce::Justification::left, false);
    expectTokens(layout, {{"Hello", false, false, 0, 0},
                          {"  ", true, false, 0, 50},
                          {"big", false, false, 0, 70},
                          {"\r\n", true, true, 0, 100},
                          {"world", false, false, 1, 0}});
    EXPECT_EQ(layout.getNumLines(), 2);
    EXPECT_EQ(layout.getLineWidth(0), 100);
    EXPECT_EQ(layout.getHeight(), 40);

    // A line break ending the text is not blank; "é" is two bytes of "other".
    layout.setText(juce::String::fromUTF8("caf\xc3\xa9\t\n"), font, kInk, false);
    layout.layOut(1000, juce::Justification::left, false);
    ASSERT_EQ(layout.getNumTokens(), 3);
    EXPECT_EQ(dynamic_cast<qz::TextLayoutToken*>(layout.getToken(0))->text, juce::String::fromUTF8("caf\xc3\xa9"));
    EXPECT_TRUE(layout.getToken(1)->blank);
    EXPECT_FALSE(layout.getToken(2)->blank);
    EXPECT_TRUE(layout.getToken(2)->lineBreak);
    EXPECT_EQ(layout.getToken(2)->width, 0);

    // Two LFs give an empty line between the texts.
    layout.setText("one\n\ntwo", font, kInk, false);
    layout.layOut(1000, juce::Justification::left, false);
    expectTokens(layout, {{"one", false, false, 0, 0},
                          {"\n", true, true, 0, 30},
                          {"\n", true, true, 1, 0},
                          {"two", false, false, 2, 0}});
    EXPECT_EQ(layout.getToken(3)->y, 40);

    // Nothing to lay out is still one line, of no size.
    layout.setText({}, font, kInk, false);
    EXPECT_EQ(layout.getNumTokens(), 0);
    layout.layOut(300, juce::Justification::centred, false);
    EXPECT_EQ(layout.getNumLines(), 1);
    EXPECT_EQ(layout.getWidth(), 0);
    EXPECT_EQ(layout.getHeight(), 0);
    EXPECT_EQ(layout.getLayoutWidth(), 300);
}

TEST(TokenLayout, BlanksAtAWrapStayOnTheUpperLineAndDoNotCountInItsWidth)
{
    const auto font = font20();
    qz::TokenLayout layout;
    layout.addText("aaaa   bbbb", font, kInk, false);
    layout.layOut(60, juce::Justification::left, false);
    expectTokens(layout, {{"aaaa", false, false, 0, 0}, {"   ", true, false, 0, 40}, {"bbbb", false, false, 1, 0}});
    EXPECT_EQ(layout.getLineWidth(0), 40);
    EXPECT_EQ(layout.getWidth(), 40);

    // Centred on the visible text: (60 − 40) / 2 on both lines.
    layout.layOut(60, juce::Justification::centredTop, false);
    EXPECT_EQ(layout.getToken(0)->x, 10);
    EXPECT_EQ(layout.getToken(2)->x, 10);
}

TEST(TokenLayout, LinesMoveByTheFreeWidthForTheJustification)
{
    const auto font = font20();
    struct Case
    {
        int justification, x;
    };
    for (const Case c : {Case{juce::Justification::topLeft, 0}, Case{juce::Justification::topRight, 20},
                         Case{juce::Justification::centredTop, 10}, Case{juce::Justification::centred, 10},
                         Case{juce::Justification::top, 0}})
    {
        SCOPED_TRACE(c.justification);
        qz::TokenLayout layout;
        layout.addText("wwwwwwww", font, kInk, false);  // 80 wide
        layout.layOut(100, juce::Justification(c.justification), false);
        EXPECT_EQ(layout.getToken(0)->x, c.x);
    }
}

TEST(TokenLayout, AnImageEndsItsLineAndIsCentredWhateverTheFlags)
{
    const auto font = font20();
    qz::TokenLayout layout;
    layout.addText("ab", font, kInk, false);
    layout.addImage(qz::ScaledImage::createBlank(20, 30, 2));
    layout.addText("cd", font, kInk, false);
    layout.layOut(200, juce::Justification::left, false);
    const auto* image = layout.getToken(1);
    EXPECT_EQ(image->width, 20);
    EXPECT_EQ(image->height, 30);
    EXPECT_EQ(image->line, 0);
    EXPECT_EQ(image->lineHeight, 30);  // the text is 20 high
    EXPECT_EQ(layout.getToken(2)->line, 1);
    EXPECT_EQ(layout.getToken(2)->x, 0);
    EXPECT_EQ(layout.getToken(2)->y, 30);

    // Alone on its line, with the right flag the image is still centred.
    qz::TokenLayout alone;
    alone.addImage(qz::ScaledImage::createBlank(20, 30, 1));
    alone.layOut(100, juce::Justification::topRight, false);
    EXPECT_EQ(alone.getToken(0)->x, 40);
    // A null image takes no room.
    alone.addImage(qz::ScaledImage());
    EXPECT_EQ(alone.getToken(1)->width, 0);
}

TEST(TokenLayout, BalancingNarrowsUntilTheLastLineIsNearlyFull)
{
    const auto font = font20();
    struct Case
    {
        const char* name;
        juce::String text;
        int lines, layoutWidth;
    };
    const Case cases[] = {
        // 90 + 40 at 100 and 90 (ratio 0.44), three lines of 40 at 80 (ratio 1).
        {"narrowed", "aaaa bbbb cccc", 3, 80},
        {"fits on one line", "aaaa bbbb", 1, 100},
        // The line before the last is blank only: the ratio is infinite and stands.
        {"infinite ratio", "aaaa\n   \nbb", 3, 100},
        // Both last lines blank: not a number, never a maximum; the width stays.
        {"no ratio", "aaaa\n \n ", 3, 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        qz::TokenLayout layout;
        layout.addText(c.text, font, kInk, false);
        layout.layOut(100, juce::Justification::left, true);
        EXPECT_EQ(layout.getNumLines(), c.lines);
        EXPECT_EQ(layout.getLayoutWidth(), c.layoutWidth);
    }
}

// Rows of the picture holding ink in column x.
std::pair<int, int> inkRows(const juce::Image& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y).getAlpha() > 128)
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

TEST(TokenLayout, TextSitsOnTheLineBottomOrInItsMiddle)
{
    // Glyph boxes span 0.6 of the height above the baseline, which lies at
    // the ascent (0.8 of the height) below the top of the token.
    for (const bool centred : {false, true})
    {
        SCOPED_TRACE(centred ? "centred" : "bottom");
        qz::TokenLayout layout;
        layout.addText("A", fixedAdvanceFont(20.0f, 0.5f), kInk, centred);
        layout.addText("B", fixedAdvanceFont(40.0f, 0.5f), kInk, centred);
        layout.layOut(100, juce::Justification::left, false);
        juce::Image image(juce::Image::ARGB, 100, 60, true);
        {
            juce::Graphics g(image);
            layout.drawWithin(g, 0, 0, 100, 60, juce::Justification::topLeft);
        }
        // The small glyph (columns 2-10): baseline at 16 + 20 (bottom) or 16 + 10 (centred).
        const int baseline = centred ? 26 : 36;
        const auto [top, bottom] = inkRows(image, 5);
        EXPECT_NEAR(top, baseline - 12, 1);
        EXPECT_NEAR(bottom, baseline - 1, 1);
        // The large glyph (columns 14-30) fills its own line height: baseline at 32.
        EXPECT_NEAR(inkRows(image, 22).second, 31, 1);
    }
    // drawWithin centres the layout in the area: 30 of 100 wide, 20 of 60 high.
    qz::TokenLayout layout;
    layout.addText("abc", font20(), kInk, false);
    layout.layOut(30, juce::Justification::left, false);
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(image);
        layout.drawWithin(g, 0, 0, 100, 60, juce::Justification::centred);
    }
    const auto [top, bottom] = inkRows(image, 35 + 5);
    EXPECT_NEAR(top, 20 + 16 - 12, 1);
    EXPECT_NEAR(bottom, 20 + 16 - 1, 1);
    EXPECT_EQ(inkRows(image, 34).first, -1);
}

class LayoutScroller : public MessageLoopTest
{
protected:
    // Lines 20 pixels high.
    static juce::String lines(int count) { return juce::String::repeatedString("line\n", count); }
};

TEST_F(LayoutScroller, AutoScrollingMovesTwentyPixelsASecond)
{
    qz::LayoutScrollComponent scroller("credits", juce::Justification::centredTop);
    scroller.getLayout().addText(lines(100), font20(), kInk, false);
    scroller.setBounds(0, 0, 200, 200);
    EXPECT_EQ(scroller.getScrollInterval(), 50);
    EXPECT_FALSE(scroller.isScrolling());
    scroller.setAutoScroll(true);
    EXPECT_TRUE(scroller.isScrolling());
    // 20 ticks of 50 ms: never sooner than a second; a busy machine may be late.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return scroller.getScrollOffset() <= -20; }, 3000));
    EXPECT_GE(millisecondsSince(start), 950.0);
    EXPECT_GE(scroller.getScrollOffset(), -22);  // a late tick may be followed at once by the next
    scroller.setAutoScroll(false);
    EXPECT_FALSE(scroller.isScrolling());

    scroller.setScrollInterval(0);
    EXPECT_EQ(scroller.getScrollInterval(), 50);
    scroller.setScrollInterval(25);
    EXPECT_EQ(scroller.getScrollInterval(), 25);
}

TEST_F(LayoutScroller, TheTextRestartsFromBelowOnceItHasLeftTheTop)
{
    qz::LayoutScrollComponent scroller("credits", juce::Justification::left);
    scroller.getLayout().addText(lines(15), font20(), kInk, false);
    scroller.setBounds(0, 0, 100, 200);
    ASSERT_EQ(scroller.getLayout().getHeight(), 300);
    for (int tick = 0; tick < 499; ++tick)
        scroller.timerCallback();
    EXPECT_EQ(scroller.getScrollOffset(), -499);
    scroller.timerCallback();
    EXPECT_EQ(scroller.getScrollOffset(), 0);
}

TEST_F(LayoutScroller, OnlyAChangeOfUsableWidthLaysTheTextOutAgain)
{
    qz::LayoutScrollComponent scroller("credits", juce::Justification::left);
    auto& layout = scroller.getLayout();
    layout.addText("aaaa bbbb", font20(), kInk, false);
    scroller.setBounds(0, 0, 120, 100);
    EXPECT_EQ(layout.getLayoutWidth(), 120);
    EXPECT_EQ(layout.getNumLines(), 1);

    // A moved token shows whether the layout ran again.
    layout.getToken(2)->x = 999;
    scroller.setTopMargin(10);
    scroller.setBottomMargin(10);
    EXPECT_EQ(layout.getToken(2)->x, 999);
    scroller.setLeftMargin(40);
    EXPECT_EQ(layout.getLayoutWidth(), 80);
    EXPECT_EQ(layout.getNumLines(), 2);
    EXPECT_EQ(layout.getToken(2)->x, 0);
}

TEST_F(LayoutScroller, DraggingPausesTheScrollingAndADoubleClickResetsIt)
{
    qz::LayoutScrollComponent scroller("credits", juce::Justification::left);
    scroller.getLayout().addText(lines(10), font20(), kInk, false);
    scroller.setBounds(0, 0, 100, 100);
    scroller.setAutoScroll(true);
    scroller.setScrollOffset(-40);

    // Not draggable: a press neither stops the timer nor moves the text.
    const juce::Point<float> down{50.0f, 50.0f};
    scroller.mouseDown(syntheticMouseEvent(scroller, juce::ModifierKeys::leftButtonModifier, down, down, false));
    scroller.mouseDrag(syntheticMouseEvent(scroller, juce::ModifierKeys::leftButtonModifier, down, {50.0f, 80.0f}, true));
    EXPECT_TRUE(scroller.isScrolling());
    EXPECT_EQ(scroller.getScrollOffset(), -40);

    scroller.setDraggable(true);
    scroller.mouseDown(syntheticMouseEvent(scroller, juce::ModifierKeys::leftButtonModifier, down, down, false));
    EXPECT_FALSE(scroller.isScrolling());
    scroller.mouseDrag(syntheticMouseEvent(scroller, juce::ModifierKeys::leftButtonModifier, down, {50.0f, 80.0f}, true));
    EXPECT_EQ(scroller.getScrollOffset(), -10);
    pump(200);
    EXPECT_EQ(scroller.getScrollOffset(), -10);
    scroller.mouseUp(syntheticMouseEvent(scroller, {}, down, {50.0f, 80.0f}, true));
    EXPECT_TRUE(scroller.isScrolling());

    scroller.mouseDoubleClick(syntheticMouseEvent(scroller, juce::ModifierKeys::leftButtonModifier, down, down, false));
    EXPECT_EQ(scroller.getScrollOffset(), 0);
}

TEST_F(LayoutScroller, FadesDarkenTheEdgesOfTheVisibleArea)
{
    qz::LayoutScrollComponent scroller("credits", juce::Justification::left);
    scroller.setBounds(0, 0, 50, 120);
    scroller.setBackgroundColour(juce::Colours::white);
    scroller.setTopMargin(10);
    scroller.setBottomMargin(10);
    scroller.setFadeHeight(20);
    const auto image = scroller.createComponentSnapshot(scroller.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(25, 5), juce::Colour(juce::Colours::white));   // the margin, outside the clip
    EXPECT_LT(image.getPixelAt(25, 10).getBrightness(), 0.1f);                 // the top edge: black
    EXPECT_GT(image.getPixelAt(25, 30).getBrightness(), 0.9f);                 // past the fade
    EXPECT_LT(image.getPixelAt(25, 109).getBrightness(), 0.1f);                // the bottom edge
    EXPECT_EQ(image.getPixelAt(25, 115), juce::Colour(juce::Colours::white));
}

}  // namespace
