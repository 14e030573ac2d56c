// The leading-instrument sign under scripted mouse events in a headless
// frame, with a recording host: a press on the menu button does not drag,
// below the sign's tip a press reaches the view underneath, a release at the
// press point is a click and one pixel away a drop, a press on the picture
// starts the hold that the editor turns into the instrument popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/Common/gui/editor/kit/KitPictureFixture.h"
#include "gui/editor/kit/LeadingInstrumentSign.h"

namespace {

using namespace VSTGUI;

class SignRecorder : public SignHost
{
public:
    void onBlockSignPressed(LeadingInstrumentSign*, const CPoint&) override { calls.push_back("pressed"); }
    void onBlockSignDragged(LeadingInstrumentSign*, const CPoint&) override { calls.push_back("dragged"); }
    void onBlockSignDropped(LeadingInstrumentSign*, const CPoint& where) override
    {
        calls.push_back("dropped " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
    }
    void onBlockSignClicked(LeadingInstrumentSign*) override { calls.push_back("clicked"); }
    bool isInstrumentPopupVisible() const override { return false; }
    void hideInstrumentPopups() override { calls.push_back("hide popups"); }
    void startSignHold() override { calls.push_back("hold"); }
    void onSignMenuButton(LeadingInstrumentSign*, bool pressed) override
    {
        calls.push_back(pressed ? "menu pressed" : "menu released");
    }
    void onSignOpeningHit(LeadingInstrumentSign*, bool) override {}

    std::vector<std::string> calls;
};

// The view under the sign counts the presses that reach it.
using Underneath = kittest::CountingBackground;

class SignFrame : public ::testing::Test
{
protected:
    SignFrame()
    {
        frame = new CFrame(CRect(0, 0, 600, 400), nullptr, nullptr);
        window = Headless::Backend::of(frame);
        underneath = new Underneath(CRect(0, 0, 600, 400));
        frame->addView(underneath);
        CBitmap* image = skin.get("leading_instrument_sign.png");
        sign = new LeadingInstrumentSign(CRect(100, 100, 100 + image->getWidth(), 100 + image->getHeight()), frame,
                                         image, nullptr, skin.get("leading_instrument_sign_move_me.png"), &host,
                                         CPoint(101, 4), false, skin.get("menu_button_powerhand.png"), nullptr);
        sign->setAnchor(CPoint(63, 52));
        frame->addView(sign);
    }
    ~SignFrame() override { frame->forget(); }

    Headless::Backend backend;
    BitmapCache skin;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    Underneath* underneath;
    SignRecorder host;
    LeadingInstrumentSign* sign;
};

TEST_F(SignFrame, APressOnTheMenuButtonDoesNotDragAndBelowTheTipThePressPassesThrough)
{
    window->mouseDown(CPoint(100 + 105, 100 + 8));   // on the menu button
    window->mouseMove(CPoint(100 + 150, 100 + 60), kLButton);
    window->mouseUp(CPoint(100 + 150, 100 + 60));
    EXPECT_EQ(host.calls, std::vector<std::string>({"menu pressed", "menu released"}));
    EXPECT_EQ(sign->getViewSize().getTopLeft(), CPoint(100, 100));

    host.calls.clear();
    window->click(CPoint(100 + 30, 100 + 55));   // below the tip's line (y 52)
    EXPECT_EQ(underneath->presses, 1);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SignFrame, AReleaseWherePressedIsAClickAndOnePixelAwayADrop)
{
    window->mouseDown(CPoint(130, 120));
    window->mouseUp(CPoint(130, 120));
    EXPECT_EQ(host.calls, std::vector<std::string>({"pressed", "hold", "hide popups", "clicked"}));
    EXPECT_FALSE(sign->isInHand());

    host.calls.clear();
    window->mouseDown(CPoint(130, 120));
    EXPECT_TRUE(sign->isInHand());
    window->mouseMove(CPoint(131, 120), kLButton);
    window->mouseUp(CPoint(131, 120));
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0], "pressed");
    EXPECT_EQ(host.calls[1], "hold");
    EXPECT_EQ(host.calls[2], "dragged");
    // The drop names where the sign's tip now points: the anchor followed the mouse.
    EXPECT_EQ(host.calls[3], "dropped " + std::to_string(100 + 63 + 1) + "," + std::to_string(100 + 52));
    EXPECT_FALSE(sign->isInHand());
}

// Dragged beyond the frame's edge the sign stays 5 px inside it, away from
// the pointer: the drop is where the pointer was let go, not the sign's tip.
TEST_F(SignFrame, ADropBesideTheHeldBackSignIsWhereThePointerIs)
{
    window->mouseDown(CPoint(130, 120));
    window->mouseMove(CPoint(700, 120), kLButton);
    window->mouseUp(CPoint(700, 120));
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back(), "dropped 700,120");
    EXPECT_FALSE(sign->hitTest(CPoint(700, 120)));
}

}  // namespace
