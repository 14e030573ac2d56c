// The skin's text padding: a text laid left or right on a ground its view
// draws (a filled label, a field, a menu's face, a caption on its button's
// picture) keeps 4 px from that edge; a menu keeps its arrow's room free; a
// text without a ground of its own stays where its view put it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/widgets/CIdMenu.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SelectionButtons.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/widgets/WidgetFixture.h"

namespace {

using namespace VSTGUI;
using widgettest::WidgetFrame;

const CColor kGround = MakeCColor(30, 30, 30);
const CColor kInk = MakeCColor(250, 250, 250);
constexpr int kPadding = 4;

// A display of each kind, filled with kGround, writing "Wide Text" in kInk.
template <typename View>
View* grounded(View* view, CHoriTxtAlign align)
{
    view->setFont(kNormalFontBig);
    view->setFontColor(kInk);
    view->setBackColor(kGround);
    view->setFrameColor(kGround);
    view->setTransparency(false);
    view->setHoriAlign(align);
    return view;
}

TEST_F(WidgetFrame, TextsOnTheirOwnGroundKeepTheSkinsPaddingFromTheEdgeTheyAreAlignedTo)
{
    struct Case
    {
        const char* name;
        std::function<CView*(const CRect&, CHoriTxtAlign)> make;
    };
    CBitmap* clear = new CBitmap(140, 48);   // a picture that lets the frame show through
    const Case cases[] = {
        {"label", [](const CRect& r, CHoriTxtAlign a) { return grounded(new Label(r, "Wide Text", a), a); }},
        {"text field",
         [](const CRect& r, CHoriTxtAlign a) {
             auto* edit = grounded(new CTextEdit(r, nullptr, 1), a);
             edit->setText("Wide Text");
             return edit;
         }},
        {"menu",
         [](const CRect& r, CHoriTxtAlign a) {
             auto* menu = grounded(new CIdMenu(r, nullptr, 1), a);
             menu->addEntry(0, "Wide Text");
             menu->setCurrent(0);
             return menu;
         }},
        {"caption on its picture",
         [clear](const CRect& r, CHoriTxtAlign a) {
             auto* button = new CChooserButton(r, nullptr, 1, clear, "Wide Text");
             button->setTextFont(kNormalFontBig);
             button->setTextColour(MakeCColor(0, 0, 0));
             button->setAlignment(a);
             return button;
         }},
    };
    int row = 0;
    for (const Case& c : cases) {
        for (const CHoriTxtAlign align : {kLeftText, kRightText}) {
            SCOPED_TRACE(std::string(c.name) + (align == kLeftText ? ", left" : ", right"));
            const CRect box(20, 10 + 30 * row, 160, 34 + 30 * row);
            ++row;
            frame->addView(c.make(box, align));
            const auto picture = window->render();
            const bool onPaper = std::string(c.name) == "caption on its picture";
            const CRect ink = probe::inkBounds(*picture, box, onPaper ? widgettest::kPaper : kGround, 60);
            ASSERT_FALSE(ink.isEmpty());
            if (align == kLeftText) {
                EXPECT_GE(ink.left, box.left + kPadding);
                EXPECT_LE(ink.left, box.left + kPadding + 2) << "the text starts at the padding";
            } else {
                EXPECT_LE(ink.right, box.right - kPadding);
                EXPECT_GE(ink.right, box.right - kPadding - 2) << "the text ends at the padding";
            }
        }
    }

    // A view's larger inset wins; a menu keeps its arrow's room at the right.
    auto* inset = grounded(new Label(CRect(200, 10, 340, 34), "Wide Text", kLeftText), kLeftText);
    inset->setTextInset(CPoint(12, 0));
    frame->addView(inset);
    auto* menu = grounded(new CIdMenu(CRect(200, 40, 340, 64), nullptr, 1), kRightText);
    menu->addEntry(0, "Wide Text");
    menu->setCurrent(0);
    menu->setTextEndInset(20);
    frame->addView(menu);
    // A text without a ground of its own: where its view placed it.
    auto* bare = new Label(CRect(200, 70, 340, 94), "Wide Text", kLeftText);
    bare->setFont(kNormalFontBig);
    bare->setFontColor(MakeCColor(0, 0, 0));
    frame->addView(bare);
    const auto picture = window->render();
    EXPECT_GE(probe::inkBounds(*picture, inset->getViewSize(), kGround, 60).left, 212);
    const CRect menuInk = probe::inkBounds(*picture, menu->getViewSize(), kGround, 60);
    EXPECT_LE(menuInk.right, 320);
    EXPECT_GE(menuInk.right, 318);
    EXPECT_LE(probe::inkBounds(*picture, bare->getViewSize(), widgettest::kPaper, 60).left, 202);
    clear->forget();
}

}  // namespace
