// The dialog base and the small dialog views: button placement by insets,
// the removal question's layout and answers, the rename field, and the
// copyable about list.
#include <gtest/gtest.h>

#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/Label.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "gui/widgets/TextViews.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

// Builds the dialogs against the fixture's frame and checks where their parts land, in pixels,
// before driving them with mouse and keyboard. Many of the expected positions follow from the size
// of skin pictures, so a picture of another size changes the numbers here. Answers are read from
// the dialog itself and from the shared listener, while the about list is judged by the backend's
// pop-ups and clipboard and by its rendered pixels.
TEST_F(WidgetFrame, RightButtonsLineUpFromTheRightInsetEightPixelsApart)
{
    CDialog dialog;
    CView* view = dialog.createView(CRect(0, 0, 400, 300), frame, &listener);
    ASSERT_EQ(view->getWidth(), 900);   // DialogBg.png
    // The width comes from the background picture, not from the 400 px rectangle. The view is
    // centred on that rectangle's middle: 200 - 900 / 2 = -250.
    EXPECT_EQ(view->getViewSize().left, 200 - 450);
    CBitmap* button = image("retry_butt.png");   // 100 px wide, two states of 20
    // Each new button ends 8 px left of the one before: 640 - 100 - 8 = 532, then 532 - 100 - 8 =
    // 424.
    const int expectedRights[] = {640, 532, 424};
    for (int right : expectedRights) {
        CDelKickButton* made = dialog.addRightButton(button, 1, &listener);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getViewSize().right, right);
        EXPECT_EQ(made->getViewSize().bottom, 600 - 222);
        // The button is as high as one state, not as the whole picture.
        EXPECT_EQ(made->getViewSize().height(), 20);
    }
    CDelKickButton* centred = dialog.addCentredButton(button, 2, &listener);
    // Centred in the 900 px background: (900 - 100) / 2 = 400.
    EXPECT_EQ(centred->getViewSize().left, 400);
    // Two texts without moving textTop land on the same place.
    dialog.addText("First", true);
    dialog.addText("Second", false);
    auto* container = dialog.getContainer();
    // Counted from the end, because the buttons were added to the same container before the two
    // texts.
    auto* first = dynamic_cast<Label*>(container->getView(container->getNbViews() - 2));
    auto* second = dynamic_cast<Label*>(container->getView(container->getNbViews() - 1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getViewSize().top, second->getViewSize().top);
    EXPECT_EQ(first->getViewSize().top, 261);
    EXPECT_EQ(first->getViewSize().bottom, 262 + 18 + 3);
    // The view was never added to the frame here, so the test gives up its reference itself.
    view->forget();
}

TEST_F(WidgetFrame, ARemovalQuestionMovesUpForTwoLinesAndTellsWhichButton)
{
    struct Case
    {
        const char* message;
        int top;
    };
    // A line break in the message moves it up by 12 px, from 30 to 18, while the buttons keep
    // their places in both cases.
    for (const Case c : {Case {"Remove this groove?", 30}, Case {"Remove\nthis groove?", 18}}) {
        RemoveFileDialog dialog(image("dialog_ok_butt.png"), image("dialog_cancel_butt.png"), &listener, 12, c.message,
                                CRect(0, 0, 240, 120), frame, nullptr);
        EXPECT_EQ(dialog.getMessage()->getViewSize().top, c.top) << c.message;
        EXPECT_EQ(dialog.getConfirmButton()->getViewSize().left, 110);
        EXPECT_EQ(dialog.getCancelButton()->getViewSize().left, 49);
        EXPECT_EQ(dialog.getConfirmButton()->getViewSize().top, 62);
    }
    auto* dialog = new RemoveFileDialog(image("dialog_ok_butt.png"), image("dialog_cancel_butt.png"), &listener, 12,
                                        "Remove?", CRect(50, 50, 290, 170), frame, nullptr);
    frame->addView(dialog);
    // Points into the confirm button, whose corner is at (110, 62) inside the dialog; the added
    // 50s are the dialog's own offset in the frame.
    window->mouseDown(CPoint(50 + 170, 50 + 70));
    EXPECT_TRUE(listener.reports.empty());   // still down
    window->mouseUp(CPoint(50 + 170, 50 + 70));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_TRUE(dialog->isConfirmed());
    // x 55 lies just inside the cancel button, which begins at 49. A later answer replaces the
    // earlier one, so isConfirmed() turns false again.
    window->click(CPoint(50 + 55, 50 + 70));
    EXPECT_FALSE(dialog->isConfirmed());
}

TEST_F(WidgetFrame, TheRenameFieldTellsItsOwnerWhenTypingEnds)
{
    auto* rename = new RenameFileDialog("Groove 1", &listener, 33, CRect(20, 20, 220, 40), frame, nullptr);
    frame->addView(rename);
    rename->beginTyping();
    EXPECT_EQ(frame->getFocusView(), rename->getTextField());
    // The typed character lands behind the existing name, giving "Groove 10", so beginTyping must
    // not leave the old name selected for replacement.
    window->typeText("0");
    rename->commitText();
    EXPECT_EQ(rename->getName(), "Groove 10");
    // Checked first because back() on an empty vector is undefined; how many reports arrive is
    // left open.
    ASSERT_FALSE(listener.reports.empty());
    EXPECT_EQ(listener.reports.back().tag, 33);
}

TEST_F(WidgetFrame, TheAboutListCopiesItsTextOnlyWhenCopyIsChosen)
{
    auto* about = new AboutVersionScrollView(CRect(10, 10, 300, 100));
    about->addBoldLine("Marovia 2.0");
    // The first text is shown and the second is what gets copied; without a second one the shown
    // text is copied.
    about->addLine("Build 7", "build seven");
    about->addGap();
    about->addLine("Third");
    about->fitContainer();
    frame->addView(about);
    EXPECT_EQ(about->getCopyText(), "Marovia 2.0\r\nbuild seven\r\n\r\nThird\r\n");
    // Three lines of 14 px, a gap of 5 and 2 more make 49.
    EXPECT_EQ(about->getContainerSize().height(), 14 * 3 + 5 + 2);

    // The answer is set before the click because the pop-up is opened and answered while the click
    // is being handled.
    backend.cancelPopup();
    window->click(CPoint(50, 30), kRButton);
    EXPECT_TRUE(backend.clipboardTexts().empty());
    ASSERT_EQ(backend.popups().size(), 1u);
    EXPECT_EQ(backend.popups()[0].titles, std::vector<std::string>({"Copy Text"}));
    backend.answerPopup(0);
    window->click(CPoint(50, 30), kRButton);
    EXPECT_EQ(backend.clipboardTexts(), std::vector<std::string>({about->getCopyText()}));
    EXPECT_EQ(frame->getNbViews(), 1);   // the menu is gone again
}

// The about list's scroll bar is the skin's list bar, and it shows only
// while some line is out of view.
TEST_F(WidgetFrame, TheAboutListShowsTheSkinsScrollBarOnlyWhenItsLinesDoNotFit)
{
    auto lines = [&](const CRect& place, int count) {
        auto* about = new AboutVersionScrollView(place);
        for (int i = 0; i < count; ++i)
            about->addLine("A version line");
        about->fitContainer();
        frame->addView(about);
        return about;
    };
    // Three lines take about 42 px and fit into the 90 px high box; twenty take about 280 and do
    // not.
    lines(CRect(10, 10, 200, 100), 3);
    lines(CRect(210, 10, 400, 100), 20);
    const auto picture = window->render();
    // The bar's column: the rightmost 16 pixels of each list.
    const CColor track = skinColour("VertScrollbarBg.png", 0);
    const CColor thumb = skinColour("VertScrollbar.png", 0);
    int fitting = 0, overflowing = 0;
    // Leaves out two rows at the top and bottom of the boxes, so their edges are not counted.
    for (int y = 12; y < 98; ++y)
        for (int x = 0; x < 16; ++x) {
            for (const CColor& c : {track, thumb}) {
                fitting += Headless::near(picture->getPixel(184 + x, y), c, 2) ? 1 : 0;
                overflowing += Headless::near(picture->getPixel(384 + x, y), c, 2) ? 1 : 0;
            }
        }
    EXPECT_EQ(fitting, 0) << "no bar while every line is in view";
    // 86 rows of 16 pixels are scanned, 1376 in all, so the limit asks for a clearly visible bar
    // without fixing its exact picture.
    EXPECT_GT(overflowing, 100) << "the skin's bar beside lines out of view";
}

}  // namespace
