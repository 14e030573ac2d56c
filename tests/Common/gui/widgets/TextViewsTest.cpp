// Multi-line labels, the word-wrapping text display, links, the divider and
// the styled label builder.
#include <gtest/gtest.h>

#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/LabelText.h"
#include "gui/widgets/ShellOpener.h"
#include "gui/widgets/TextViews.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

TEST(CMultiLineLabel, LinesSplitAtEveryBreakTheLastOneIncluded)
{
    // A break at the very end opens one more, empty line. Empty text still counts as one empty
    // line, whereas null text has no lines at all.
    CMultiLineLabel label(CRect(0, 0, 100, 60));
    label.setText("one\ntwo\n");
    EXPECT_EQ(label.getLines(), std::vector<std::string>({"one", "two", ""}));
    label.setText("");
    EXPECT_EQ(label.getLines(), std::vector<std::string>({""}));
    label.setText(nullptr);
    EXPECT_TRUE(label.getLines().empty());
}

LabelStyle rowStyle()
{
    LabelStyle style;
    style.font = kNormalFont;
    return style;
}

TEST_F(WidgetFrame, AddLabelStylesItsLabelAndAddsItOnlyWithAContainer)
{
    LabelStyle style;
    style.sizeIndex = 3;
    style.fontColor = MakeCColor(10, 20, 30);
    style.mouseEnabled = 0;
    // The style leaves its font and alignment unset, so this label shows what takes their place:
    // size index 3 gives kNormalFontSmall, and the text is centred. A mouseEnabled of 0 switches
    // the mouse off; the -1 used further down leaves the label enabled.
    Label* centred = addLabel(frame, CRect(5, 6, 105, 26), "Centred", style);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->getParentView(), frame);
    EXPECT_STREQ(centred->getText(), "Centred");
    EXPECT_EQ(centred->getViewSize(), CRect(5, 6, 105, 26));
    EXPECT_EQ(centred->getHoriAlign(), kCenterText);
    EXPECT_EQ(centred->getFont(), kNormalFontSmall);
    EXPECT_EQ(centred->getFontColor(), MakeCColor(10, 20, 30));
    EXPECT_FALSE(centred->getMouseEnabled());
    EXPECT_TRUE(centred->getTransparency());

    style.alignment = kRightText;
    style.mouseEnabled = -1;
    Label* right = addLabel(frame, CRect(5, 30, 105, 50), "Right", style);
    EXPECT_EQ(right->getHoriAlign(), kRightText);
    EXPECT_TRUE(right->getMouseEnabled());
    EXPECT_EQ(addLabel(nullptr, CRect(0, 0, 10, 10), "None", style), nullptr);

    // The text handed out is the added label's own.
    LabelText* status = addTextLabel(frame, CRect(5, 54, 105, 74), "Idle", style);
    ASSERT_NE(status, nullptr);
    // The view added last is the one addTextLabel has just created. It is converted to LabelText
    // before the comparison so that both pointers have the same type.
    auto* shown = dynamic_cast<Label*>(frame->getView(frame->getNbViews() - 1));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(static_cast<LabelText*>(shown), status);
    status->setText("Busy");
    EXPECT_STREQ(shown->getText(), "Busy");
    EXPECT_EQ(shown->getHoriAlign(), kRightText);
    EXPECT_EQ(addTextLabel(nullptr, CRect(0, 0, 10, 10), "None", style), nullptr);
}

TEST_F(WidgetFrame, AnOverfullTextDisplayEndsItsLastVisibleLineWithAnEllipsis)
{
    // The display is 45 px high with rows of 15 px, so exactly three rows fit. The 40 words need
    // more, which forces the cut at the third.
    auto* display = new CTextDisplay(CRect(10, 10, 210, 55), frame, rowStyle(), 15, 15, 0, 0, nullptr);
    frame->addView(display);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + " ";
    display->setText(text.c_str());
    EXPECT_EQ(display->usedRows(), 3);
    const auto& lines = display->getLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back().substr(lines.back().size() - 3), "...");
    EXPECT_EQ(lines[0].rfind("word0 ", 0), 0u);
    // The last line is left out because it carries the ellipsis. The others must have lost the
    // space they were broken at and must fit the 200 px width.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_NE(lines[i].back(), ' ');
        EXPECT_LE(display->rowTextWidth(int32_t(i)), 200) << lines[i];
    }
    // Line breaks end lines; \r\n counts as one.
    display->setText("first\r\nsecond\n\nfourth");
    // The text has four lines, the third of them empty, for three rows. The ellipsis therefore
    // stands alone in the third row.
    EXPECT_EQ(display->usedRows(), 3);
    EXPECT_EQ(display->getLines(), std::vector<std::string>({"first", "second", "..."}));
}

TEST_F(WidgetFrame, AScrollingTextDisplayAddsRowsForEveryLine)
{
    auto* display = new CTextDisplay(CRect(10, 10, 210, 55), frame, rowStyle(), 15, 15, 12, 2, nullptr);
    frame->addView(display);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + " ";
    display->setText(text.c_str());
    // This display is as large as the one in the test above, but here the rows may exceed the
    // three visible ones, so no text is cut and the last word must appear in the last line.
    const int32_t used = display->usedRows();
    EXPECT_GT(used, 3);
    for (const std::string& line : display->getLines())
        EXPECT_EQ(line.find("..."), std::string::npos);
    // The scrolled area is one row taller than the text: ten used rows would give 11 * 15 = 165
    // px.
    EXPECT_EQ(display->getContainerSize().height(), (used + 1) * 15);
    EXPECT_NE(display->getText().find("word39"), std::string::npos);
    EXPECT_NE(display->getLines().back().find("word39"), std::string::npos);
}

// Opens through the frame's checked call, which the headless backend records.
struct FrameOpener : ShellOpener
{
    // Borrowed, not owned: the frame must outlive the opener.
    CFrame* frame;
    explicit FrameOpener(CFrame* frame) : frame(frame) {}
    bool shellOpen(const char* target, const char* folder) override
    {
        // A null folder is passed on as an empty string.
        return frame->openUrl(target, folder ? folder : "");
    }
};

TEST_F(WidgetFrame, LinksGetAWebSchemeAndOpenOnlyWhenReleasedInside)
{
    FrameOpener opener(frame);
    struct Case
    {
        const char* link;
        const char* opened;   // null: refused
    };
    const Case cases[] = {
        {"example.org/drums", "http://example.org/drums"},
        {"mailto:help@example.org", "mailto:help@example.org"},
        {"https://example.org", "https://example.org"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"example.org:8080/kit", "http://example.org:8080/kit"},
    };
    int y = 10;
    for (const Case& c : cases) {
        auto* link = new CWebLink(CRect(10, y, 200, y + 16), "link", c.link, &opener);
        frame->addView(link);
        // The backend's record grows across the cases, so each one compares with the count taken
        // just before its own click.
        const size_t before = backend.shellOpens().size();
        window->click(CPoint(20, y + 5));
        if (c.opened) {
            ASSERT_EQ(backend.shellOpens().size(), before + 1) << c.link;
            EXPECT_EQ(backend.shellOpens().back().target, c.opened);
            EXPECT_EQ(link->getLink(), c.opened);
        } else {
            EXPECT_EQ(backend.shellOpens().size(), before) << c.link;
        }
        y += 20;
    }
    // Released outside: nothing opens.
    auto* link = new CWebLink(CRect(10, 200, 200, 216), "outside", "example.com", &opener);
    frame->addView(link);
    const size_t before = backend.shellOpens().size();
    // The press lands on the link, but the button is held while the pointer leaves it, so the
    // release at (300, 280) must not count as a click.
    window->mouseDown(CPoint(20, 205));
    window->mouseMove(CPoint(300, 280), kLButton);
    window->mouseUp(CPoint(300, 280));
    EXPECT_EQ(backend.shellOpens().size(), before);
    EXPECT_EQ(linkWithScheme("ftp://x"), "");
}

struct DividerRecorder : DividerListener
{
    std::vector<CPoint> moves;
    void dividerMoved(CDivider*, int32_t, const CPoint& topLeft) override { moves.push_back(topLeft); }
};

TEST_F(WidgetFrame, ADividerProposesItsNewCornerAndShowsItsPointer)
{
    DividerRecorder recorder;
    auto* divider = new CDivider(CRect(0, 100, 400, 104), &recorder, 3);
    frame->addView(divider);
    // The press is 50 px right of and 2 px below the divider's corner, and that distance is kept
    // while dragging: the pointer at (60, 150) proposes (10, 148). The release proposes a corner
    // as well, (10, 158), which makes two calls in all.
    window->mouseDown(CPoint(50, 102));
    window->mouseMove(CPoint(60, 150), kLButton);
    window->mouseUp(CPoint(60, 160));
    ASSERT_EQ(recorder.moves.size(), 2u);
    EXPECT_EQ(recorder.moves[0], CPoint(10, 148));
    EXPECT_EQ(recorder.moves[1], CPoint(10, 158));
    ASSERT_FALSE(backend.cursors().empty());
    EXPECT_EQ(backend.cursors().back().type, kCursorDefault);
    bool vertical = false;
    // The resize pointer appears only for a while and the default one is back at the end, so the
    // whole record is searched for it.
    for (const auto& c : backend.cursors())
        vertical = vertical || c.type == kCursorVSize;
    EXPECT_TRUE(vertical);
}

}  // namespace
