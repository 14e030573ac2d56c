// The update check's dialog over a headless frame: its layout with a fake
// text measurer, the three displays drawn and probed, the close button, and
// the connecting state that stays half a second while the GUI never waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextLabel.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/platform/vstgui/probe/PixelProbe.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "foundation/StringCipher.h"
#include "gui/widgets/TextViews.h"

namespace {

using namespace VSTGUI;
using editortest::skinColour;

// Seven pixels per byte: widths follow from the texts alone.
class FixedMeasurer : public TextMeasurer
{
public:
    // Counts bytes, not characters, and ignores the font: "Checking for updates..." has 23 bytes
    // and measures 161 px, while a character of several UTF-8 bytes would count several times.
    int textWidth(std::string_view text, const CFontRef&) override { return 7 * static_cast<int>(text.size()); }
};

class UpdateDialog : public ::testing::Test
{
protected:
    UpdateDialog() : frame(new CFrame(CRect(0, 0, 900, 660), nullptr, nullptr))
    {
        // Looks up the headless window behind the frame, so the backend has to exist before the
        // frame does; it is the first member for that reason.
        window = Headless::Backend::of(frame);
        setEndpoint("ProductPage", "https://maker.example/product");
    }
    ~UpdateDialog() override
    {
        // The frame is released before the members go, so the dialog's own destructor runs after
        // the fixture has given up the frame.
        frame->forget();
        // The endpoint set in the constructor is not part of the fixture object, so it is cleared
        // here to keep it from reaching later tests.
        clearEndpoints();
    }
    void open()
    {
        // Builds the dialog's views and hands them to the frame; the getters for panel, icon and
        // label are meant to be read after this.
        frame->addView(dialog.createView(frame->getViewSize(), frame, nullptr));
    }
    // The icon's left edge as layoutStatusRow places it.
    static int expectedIconLeft(int iconWidth, const std::string& text)
    {
        // Centres icon plus text in a strip 373 px wide that starts at x 40. A 24 px icon with 161
        // px of text gives (373 - 24 - 161) / 2 + 40 = 134. An overlong text makes the first part
        // negative: 28 px and 357 px give -6 + 40 = 34, left of the strip.
        return (373 - iconWidth - 7 * static_cast<int>(text.size())) / 2 + 40;
    }
    // Status views are placed relative to the panel, so the panel's corner is added to reach frame
    // pixels: with the panel at x 217, a centre at 146 is probed at 363. This holds for direct
    // children of the panel only.
    static CPoint onFrame(const CheckForUpdatesDialog& shown, const CView* view)
    {
        const CRect r = view->getViewSize();
        const CRect panel = shown.getPanel()->getViewSize();
        return CPoint(panel.left + (r.left + r.right) / 2, panel.top + (r.top + r.bottom) / 2);
    }

    Headless::Backend backend;
    CFrame* frame;
    Headless::HeadlessFrame* window;
    FixedMeasurer measurer;
    // Declared after measurer because it keeps a pointer to it; the reverse order of destruction
    // then removes the dialog first.
    CheckForUpdatesDialog dialog {nullptr, &measurer, "2.2.1"};
};

TEST_F(UpdateDialog, TheConnectingRowIsCentredByTheMeasuredText)
{
    open();
    const CRect panel = dialog.getPanel()->getViewSize();
    EXPECT_EQ(panel.width(), 466);   // the panel image's size, centred
    EXPECT_EQ(panel.left, (900 - 466) / 2);
    const CRect icon = dialog.getStatusIcon()->getViewSize();
    // The icon width is passed in as 24 here and 28 for the up-to-date picture, as the two images
    // differ in size.
    EXPECT_EQ(icon.left, expectedIconLeft(24, "Checking for updates..."));
    EXPECT_EQ(icon.top, 132);
    // The 9 px gap to the label is not part of the sum in expectedIconLeft, so the expected left
    // edge is computed from icon and text alone.
    EXPECT_EQ(dialog.getStatusLabel()->getViewSize().left, icon.right + 9);
    EXPECT_EQ(dialog.getStatusLabel()->getViewSize().top, 145);
    const CPoint centre = onFrame(dialog, dialog.getStatusIcon());
    // The tolerance of 0 asks for the exact skin colour, which proves that the right picture was
    // drawn and not merely that a view exists there.
    EXPECT_TRUE(probe::probePixels(*window->render(),
                                   {{static_cast<int>(centre.x), static_cast<int>(centre.y),
                                     skinColour("connecting.png", 0), 0, "connecting icon"}},
                                   "update_connecting"));
}

TEST_F(UpdateDialog, UpToDateFailureAndUpdatesEachShowTheirViews)
{
    {
        open();
        // An outcome with neither message nor lines means there is nothing to update. The blocks
        // below set one of the two fields each to reach the other displays.
        dialog.showOutcome({});
        EXPECT_STREQ(dialog.getStatusLabel()->getText(), "Your Marovia software and libraries are up to date!");
        const CRect icon = dialog.getStatusIcon()->getViewSize();
        EXPECT_EQ(icon.left, expectedIconLeft(28, "Your Marovia software and libraries are up to date!"));
        EXPECT_EQ(icon.top, 136);
        const CPoint centre = onFrame(dialog, dialog.getStatusIcon());
        EXPECT_TRUE(probe::probePixels(*window->render(),
                                       {{static_cast<int>(centre.x), static_cast<int>(centre.y),
                                         skinColour("you_have_the_latest_version.png", 0), 0, "latest icon"}},
                                       "update_latest"));
    }
    {
        CheckForUpdatesDialog failed(nullptr, &measurer, "2.2.1");
        // The first dialog's views leave the frame here, so from now on the test reads the new
        // dialog and no longer the fixture's.
        frame->removeAll();
        frame->addView(failed.createView(frame->getViewSize(), frame, nullptr));
        online::UpdateOutcome outcome;
        // A message alone selects the failure display. Its 22 bytes measure 154 px, so the icon is
        // expected at (373 - 24 - 154) / 2 + 40 = 137, the odd half pixel being cut off.
        outcome.message = "Internal server error.";
        failed.showOutcome(outcome);
        const CRect label = failed.getStatusLabel()->getViewSize();
        EXPECT_EQ(label.top, 134);
        EXPECT_EQ(label.bottom, 150);
        EXPECT_EQ(failed.getStatusIcon()->getViewSize().left, expectedIconLeft(24, outcome.message));
        ASSERT_NE(failed.getWebButton(), nullptr);
        EXPECT_EQ(failed.getWebButton()->getViewSize().left, label.left);
        // That is 12 px below the label's bottom edge at 150.
        EXPECT_EQ(failed.getWebButton()->getViewSize().top, 162);
        EXPECT_EQ(failed.getWebButton()->getLink(), "https://maker.example/product");
    }
    {
        CheckForUpdatesDialog updates(nullptr, &measurer, "2.2.1");
        frame->removeAll();
        frame->addView(updates.createView(frame->getViewSize(), frame, nullptr));
        online::UpdateOutcome outcome;
        // Lines without a message select the list display, which uses fixed positions instead of
        // the measured row.
        outcome.lines = {"Core Kit version 1.5", "Funk Grooves"};
        updates.showOutcome(outcome);
        EXPECT_STREQ(updates.getStatusLabel()->getText(), "New updates are available:");
        EXPECT_EQ(updates.getStatusLabel()->getViewSize(), CRect(119, 91, 419, 107));
        EXPECT_EQ(updates.getStatusIcon()->getViewSize().left, 37);
        EXPECT_EQ(updates.getStatusIcon()->getViewSize().top, 79);
        ASSERT_NE(updates.getUpdateList(), nullptr);
        EXPECT_EQ(updates.getUpdateList()->getViewSize(), CRect(47, 133, 421, 215));
        // The content ends at 33 while the list is 82 px high, so two lines fit without scrolling.
        EXPECT_EQ(updates.getUpdateList()->getContainerSize().bottom, 2 + 16 + 15);
        ASSERT_NE(updates.getWebButton(), nullptr);
        EXPECT_EQ(updates.getWebButton()->getViewSize().left, 172);
        EXPECT_EQ(updates.getWebButton()->getViewSize().top, 229);
        // No "url" in the reply: the product page.
        EXPECT_EQ(updates.getWebButton()->getLink(), "https://maker.example/product");
        const CPoint centre = onFrame(updates, updates.getWebButton());
        EXPECT_TRUE(probe::probePixels(*window->render(),
                                       {{static_cast<int>(centre.x), static_cast<int>(centre.y),
                                         skinColour("go_to_download_page.png", 0), 0, "download button"}},
                                       "update_list"));
    }
}

TEST_F(UpdateDialog, OnlyTheReleasedCloseButtonCloses)
{
    open();
    // Never added to a frame: the handler is called directly, and the tag and value are all the
    // test varies.
    CControl close(CRect(0, 0, 10, 10), nullptr, CheckForUpdatesDialog::kCloseTag);
    close.setValue(1.f);
    EXPECT_EQ(dialog.handleControl(&close), ModalPage::kKeepOpen);
    close.setValue(0.f);
    EXPECT_EQ(dialog.handleControl(&close), ModalPage::kClose);
    // Its value is left as constructed, so the foreign tag is what is being tried here.
    CControl other(CRect(0, 0, 10, 10), nullptr, 801);
    EXPECT_EQ(dialog.handleControl(&other), ModalPage::kKeepOpen);
}

TEST_F(UpdateDialog, AQuickAnswerStillShowsTheConnectingStateForHalfASecond)
{
    open();
    // No update address: the worker answers at once.
    const auto before = std::chrono::steady_clock::now();
    runUpdateCheck(dialog, {{"Core Kit", "1.0"}}, {}, {{"Funk", ""}});
    // The bound is far below the half second the state is held, so a call that waited for the hold
    // or for the worker's answer to be shown would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));   // the GUI goes on
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The answer is likely in by now, yet idle must report false and leave the label alone until
    // the hold time is over.
    EXPECT_FALSE(dialog.idle());
    EXPECT_STREQ(dialog.getStatusLabel()->getText(), "Checking for updates...");
    bool shown = false;
    // Polls as a GUI timer would. The 5 second limit turns an answer that never comes into a
    // failed assertion instead of an endless loop.
    while (!shown && std::chrono::steady_clock::now() - before < std::chrono::seconds(5))
    {
        shown = dialog.idle();
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(shown);
    // Measured from before the check was started, so time spent in starting it can only lengthen
    // the result and a slow machine does not break this bound.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    // Without an address the check ends in an error, which shows that the held-back outcome does
    // reach the label.
    EXPECT_STREQ(dialog.getStatusLabel()->getText(), "Couldn't initialize internet connection.");
}

}  // namespace
