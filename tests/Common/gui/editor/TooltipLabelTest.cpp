// The frame's hover tooltips in the editor's frame (its own label, the text
// copied when set), the tooltip label's fitting and three-slice background,
// and the editor's view geometry helpers.
#include <gtest/gtest.h>

#include "platform/vstgui/draw/CBitmap.h"
#include "gui/editor/CDropFrame.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/Label.h"
#include "gui/editor/OttTextLabel.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "tests/Common/gui/editor/TestEditor.h"

namespace {

using namespace VSTGUI;
using editortest::TestEditor;

using editortest::skinColour;

class EditorFrame : public ::testing::Test
{
protected:
    EditorFrame() : editor(nullptr)
    {
        editor.open(nullptr);
        editor.buildViews();
        window = Headless::Backend::of(editor.getFrame());
    }
    ~EditorFrame() override { editor.close(); }

    Headless::Backend backend;
    TestEditor editor;
    Headless::HeadlessFrame* window;
};

TEST_F(EditorFrame, AHoverTooltipShowsACopyOfTheTextItWasGiven)
{
    auto* row = new Label(CRect(200, 200, 400, 220), "  Kick In  ");
    editor.getFrame()->addView(row);
    // The text comes from the row's own buffer, which the next setText frees.
    editor.setViewTooltip(row, row->getText());
    row->setText("a text of another length that needs a new buffer");
    editor.setTooltipsEnabled(true);
    window->mouseMove(CPoint(250, 210));
    backend.advance(900);
    EXPECT_EQ(editor.getFrame()->getTooltipLabel(), nullptr);
    backend.advance(200);
    auto* label = dynamic_cast<OttTextLabel*>(editor.getFrame()->getTooltipLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "Kick In");   // trimmed, from the copy
    EXPECT_EQ(label->getViewSize().top, 230);     // 20 px below the pointer
    EXPECT_EQ(label->getViewSize().height(), 16);
    window->render();
    EXPECT_TRUE(label->isFitted());
    EXPECT_LT(label->getViewSize().width(), 100);
    EXPECT_EQ(label->getViewSize().left, 250);   // anchored at the pointer, not centred
    backend.advance(5100);
    EXPECT_EQ(editor.getFrame()->getTooltipLabel(), nullptr);
}

TEST_F(EditorFrame, ATooltipNearTheBottomGoesAboveThePointer)
{
    auto* frame = dynamic_cast<CDropFrame*>(editor.getFrame());
    ASSERT_NE(frame, nullptr);
    CView* label = frame->createTooltipLabel("Snare", CPoint(100, 740));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getViewSize().top, 740 - 16);
    label->forget();
    EXPECT_EQ(frame->createTooltipLabel("   ", CPoint(10, 10)), nullptr);
}

TEST_F(EditorFrame, AFittedLabelKeepsItsWidthWithinTwentyPixels)
{
    auto* label = new FloaterLabel(300, CRect(0, 100, 1024, 116), "Volume", nullptr, 0);
    editor.getFrame()->addView(label);
    label->fitToText();
    const CRect first = label->getViewSize();
    EXPECT_EQ((first.left + first.right) / 2, 300);
    label->setText("Volum");   // narrower, but within 20 px of the width: kept
    label->fitToText();
    EXPECT_EQ(label->getViewSize(), first);
    label->setText("V");   // more than 20 px narrower: shrinks about the anchor
    label->fitToText();
    EXPECT_LT(label->getViewSize().width(), first.width() - 20);
    EXPECT_NEAR((label->getViewSize().left + label->getViewSize().right) / 2, 300, 1);
    label->setText("A much longer volume text");
    label->fitToText();
    EXPECT_GT(label->getViewSize().width(), first.width());
}

TEST(OttTextLabel, TheBackgroundStretchesByThreeSlicesWithEightPixelCaps)
{
    BitmapCache skin;
    CBitmap* image = skin.get("kit_test_ninepart.png");   // 40 wide: parts 10 | 20 | 10
    CBitmap* composed = composeThreeSlice(image, 100, 30);
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->getWidth(), 100);
    // Left part: the image's first 32 px; then 24-px middles from x 8; the
    // rest from the image's right end.
    EXPECT_EQ(composed->getPixel(5, 15), skinColour("kit_test_ninepart.png", 3));
    EXPECT_EQ(composed->getPixel(20, 15), skinColour("kit_test_ninepart.png", 4));
    EXPECT_EQ(composed->getPixel(33, 15), skinColour("kit_test_ninepart.png", 3));   // a middle starts at source x 8
    EXPECT_EQ(composed->getPixel(95, 15), skinColour("kit_test_ninepart.png", 5));
    EXPECT_EQ(composed->getPixel(99, 15), skinColour("kit_test_ninepart.png", 5));
    composed->forget();
}

TEST_F(EditorFrame, ViewRectsAddUpTheirContainersAndMirroringMovesOutAndBack)
{
    auto* outer = new CViewContainer(CRect(100, 50, 500, 400));
    auto* inner = new CViewContainer(CRect(10, 20, 200, 200));
    auto* view = new CView(CRect(5, 6, 25, 36));
    editor.getFrame()->addView(outer);
    outer->addView(inner);
    inner->addView(view);
    EXPECT_EQ(editor.getViewRectIn(view, nullptr), CRect(115, 76, 135, 106));
    EXPECT_EQ(editor.getViewRectIn(view, outer), CRect(15, 26, 35, 56));
    view->setMouseableArea(view->getViewSize());
    editor.mirrorViewHorizontally(view);
    EXPECT_EQ(view->getViewSize(), CRect(-25, 6, -5, 36));
    EXPECT_EQ(view->getMouseableArea(), CRect(-25, 6, -5, 36));
    editor.mirrorViewHorizontally(view);
    EXPECT_EQ(view->getViewSize(), CRect(5, 6, 25, 36));
    auto* other = new CView(CRect(0, 0, 1, 1));
    inner->addView(other);
    editor.bringViewToFront(view);
    EXPECT_EQ(inner->getView(inner->getNbViews() - 1), view);
}

}  // namespace
