// The choice dialog in a window of its own on a private Xvfb, answered the
// way a person answers it: a click on a button, a button's key, the close
// box (a WM_DELETE_WINDOW message, as a window manager sends it). The window
// is found by its title with xdotool and looked at in what the server shows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/x11/ChoiceDialog.h"
#include "platform/vstgui/x11/DialogButton.h"
#include "tests/platform/vstgui/x11/XServer.h"

namespace {

using namespace VSTGUI;

const std::string kTitle = "Stereo Outputs - Marovia 2";
const std::string kText = "Select number of Stereo Outputs for Marovia 2:";
const std::vector<std::string> kButtons = {"&8", "&16", "16 (&Keep This Setting)"};

// Runs the dialog on this thread while `answer` acts on its window from
// another, once the window shows; the dialog's answer.
int runAndAnswer(const std::function<void(xtest::Client&, Window, const CRect&)>& answer)
{
    auto acted = std::async(std::launch::async, [&] {
        xtest::Client client;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::vector<Window> found = client.viewableWindowsNamed(kTitle.c_str());
            if (!found.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));   // painted
                answer(client, found.front(), client.rootRect(found.front()));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    });
    const int result = X11::runChoiceDialog(kTitle, kText, kButtons, 2);
    EXPECT_TRUE(acted.get()) << "the window never showed";
    return result;
}

// The centre of button n on the screen, the window at `window`.
CPoint buttonCentre(const CRect& window, int n)
{
    const X11::ChoiceDialog layout(kText, kButtons);
    const CRect b = layout.button(n)->getViewSize();
    return CPoint(window.left + (b.left + b.right) / 2, window.top + (b.top + b.bottom) / 2);
}

class ChoiceDialogWindow : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(xvfb.ok()) << xvfb.error(); }
    xtest::Xvfb xvfb;
};

TEST_F(ChoiceDialogWindow, AClickAKeyOrTheCloseBoxAnswers)
{
    // A click on the third button; what the window shows is kept when asked.
    EXPECT_EQ(runAndAnswer([](xtest::Client& client, Window window, const CRect& place) {
                  client.keepIfAsked(window, CRect(0, 0, place.width(), place.height()), "stereo-outputs-dialog");
                  // Text and buttons are drawn: dark ink on the light panel.
                  auto shown = client.capture(window, CRect(0, 0, place.width(), place.height()));
                  int ink = 0;
                  for (int y = 0; y < place.height(); ++y)
                      for (int x = 0; x < place.width(); ++x)
                          if (shown->getPixel(x, y).red < 80)
                              ++ink;
                  EXPECT_GT(ink, 200);
                  const CPoint c = buttonCentre(place, 3);
                  xtest::xdotool({"mousemove", std::to_string(c.x), std::to_string(c.y), "click", "1"});
              }),
              3);
    // The key of the first button ("&8").
    EXPECT_EQ(runAndAnswer([](xtest::Client&, Window window, const CRect&) {
                  xtest::xdotool({"key", "--window", std::to_string(window), "8"});
              }),
              1);
    // The close box gives the caller's close answer.
    EXPECT_EQ(runAndAnswer([](xtest::Client& client, Window window, const CRect&) { client.requestClose(window); }),
              2);
}

TEST(ChoiceDialog, TitlesShowWithoutTheirMarksAndButtonsSitInARowUnderTheText)
{
    const X11::ChoiceDialog dialog(kText, kButtons);
    ASSERT_EQ(dialog.buttonCount(), 3);
    EXPECT_EQ(dialog.button(1)->shownTitle(), "8");
    EXPECT_EQ(dialog.button(3)->shownTitle(), "16 (Keep This Setting)");
    EXPECT_EQ(dialog.button(3)->mnemonic(), 'k');
    EXPECT_EQ(dialog.button(4), nullptr);
    for (int n = 1; n < 3; ++n)
        EXPECT_LT(dialog.button(n)->getViewSize().right, dialog.button(n + 1)->getViewSize().left) << "left to right";
    EXPECT_GE(dialog.button(1)->getViewSize().left, X11::ChoiceDialog::kMargin);
    EXPECT_LE(dialog.button(3)->getViewSize().right, dialog.getViewSize().right - X11::ChoiceDialog::kMargin);
}

TEST(ChoiceDialog, WithoutADisplayItAnswersZero)
{
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(X11::runChoiceDialog(kTitle, kText, kButtons, 2), 0);
    if (!saved.empty())
        setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
