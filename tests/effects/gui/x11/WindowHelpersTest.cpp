// The foreground test on the X11 window tree, the display scale read from
// JUCE's displays, alert windows made for a look-and-feel and the framework's
// message boxes, on an Xvfb server of 192 dpi that each test process starts
// for itself.
#include "effects/gui/ComponentHelpers.h"
#include "effects/runtime/MessageBoxes.h"
#include "effects/runtime/ScaledImage.h"

#include "tests/effects/gui/x11/XvfbServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const XvfbServer* server = nullptr;

// Started before any test meets JUCE, so that JUCE's window system opens it;
// it ends with the process, after every connection to it has closed.
class XvfbEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        static const XvfbServer xvfb("-screen 0 1280x800x24");
        server = &xvfb;
        XvfbServer::tolerateErrors();
    }
};

[[maybe_unused]] const auto* const kXvfb = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

class WindowHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server->display().empty()) << "Xvfb could not be started";
        client = std::make_unique<XClient>(server->display());
        ASSERT_TRUE(client->connected());
        qz::setCachedDesktopScale(0.0);
    }
    void TearDown() override { qz::setCachedDesktopScale(0.0); }

    static void* handle(uint64_t window) { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    std::unique_ptr<XClient> client;
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(WindowHelpers, TheTopLevelWindowIsTheLastOneBelowTheRoot)
{
    const uint64_t root = client->root();
    const uint64_t frame = client->createChild(root);
    const uint64_t inner = client->createChild(frame);
    const uint64_t button = client->createChild(inner);
    EXPECT_EQ(qz::getTopLevelWindow(handle(button)), handle(frame));
    EXPECT_EQ(qz::getTopLevelWindow(handle(inner)), handle(frame));
    EXPECT_EQ(qz::getTopLevelWindow(handle(frame)), handle(frame));
    EXPECT_EQ(qz::getTopLevelWindow(handle(root)), nullptr);
    EXPECT_EQ(qz::getTopLevelWindow(nullptr), nullptr);
    // A window that does not exist is no window, and the process lives on.
    client->destroy(button);
    EXPECT_EQ(qz::getTopLevelWindow(handle(button)), nullptr);
}

TEST_F(WindowHelpers, AComponentIsInTheForegroundWhenItsWindowIsActive)
{
    juce::Component window, inner;
    window.setBounds(100, 100, 300, 200);
    inner.setBounds(10, 10, 50, 50);
    window.addAndMakeVisible(inner);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_NE(window.getPeer(), nullptr);
    const auto own = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window.getPeer()->getNativeHandle()));

    const uint64_t other = client->createChild(client->root());
    client->setActiveWindow(own);
    EXPECT_TRUE(qz::isInForeground(window));
    EXPECT_TRUE(qz::isInForeground(inner));
    client->setActiveWindow(other);
    EXPECT_FALSE(qz::isInForeground(window));
    EXPECT_FALSE(qz::isInForeground(inner));
    // A window manager that put the client inside a frame of its own names
    // the client: both climb to the same top-level frame.
    client->setActiveWindow(client->createChild(own));
    EXPECT_TRUE(qz::isInForeground(window));
    client->setActiveWindow(0);
    EXPECT_FALSE(qz::isInForeground(window));
    // Keyboard focus inside the component counts, whichever window is active.
    inner.setWantsKeyboardFocus(true);
    inner.grabKeyboardFocus();
    ASSERT_TRUE(inner.hasKeyboardFocus(false));
    EXPECT_TRUE(qz::isInForeground(window));

    juce::Component alone;
    EXPECT_FALSE(qz::isInForeground(alone));
}

// Inside a plug-in JUCE's displays carry the scale that the host gives the
// editor (the global scale factor), whatever the screen's dpi.
TEST_F(WindowHelpers, TheDisplayScaleComesFromJucesDisplaysAndIsKept)
{
    EXPECT_EQ(qz::getDesktopScale(), 1.0);
    juce::Desktop::getInstance().setGlobalScaleFactor(2.0f);
    EXPECT_EQ(qz::getDesktopScale(), 1.0);   // kept from the first reading
    qz::setCachedDesktopScale(0.0);
    EXPECT_EQ(qz::getDesktopScale(), 2.0);
    EXPECT_EQ(qz::ScaledImage().getScale(), 2);
    EXPECT_EQ(qz::ScaledImage::createBlank(10, 10).getImage().getWidth(), 20);
    juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
}

class DistinctLookAndFeel : public juce::LookAndFeel_V2
{
public:
    DistinctLookAndFeel() { setColour(juce::AlertWindow::backgroundColourId, juce::Colour(0xff2a6e3b)); }
};

TEST_F(WindowHelpers, AlertWindowsAreDrawnByTheLookAndFeelThatMadeThem)
{
    DistinctLookAndFeel lookAndFeel;
    const std::unique_ptr<juce::AlertWindow> alert(qz::createAlertWindowFor(
        lookAndFeel, "Preset", "Overwrite the preset?", "Overwrite", "Cancel", {},
        juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(&alert->getLookAndFeel(), &lookAndFeel);
    EXPECT_EQ(alert->getNumButtons(), 2);
    EXPECT_EQ(alert->getName(), "Preset");
    alert->setSize(400, 160);
    const juce::Image picture = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
    if (const char* keep = std::getenv("MAROVIA_KEEP_PNG"))
    {
        juce::FileOutputStream out(juce::File(keep).getChildFile("alert-window.png"));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    EXPECT_EQ(picture.getPixelAt(200, 4), juce::Colour(0xff2a6e3b));
}

// The framework's message boxes on a display are JUCE's modal alert windows:
// the box is closed from inside its modal loop with OK or Cancel.
class ClosesTheBox : public juce::Timer
{
public:
    explicit ClosesTheBox(int button) : button(button) { startTimer(20); }
    void timerCallback() override
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr)
            return;
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal))
        {
            title = alert->getName();
            picture = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
            buttons = alert->getNumButtons();
            shownOnScreen = alert->isOnDesktop() && alert->isShowing();
        }
        stopTimer();
        modal->exitModalState(button);
    }
    int button;
    juce::String title;
    juce::Image picture;
    int buttons = 0;
    bool shownOnScreen = false;
};

TEST_F(WindowHelpers, MessageBoxesOnADisplayAreModalAlertWindows)
{
    struct Case
    {
        int button;
        bool ok;
    };
    for (const Case& c : { Case{ 1, true }, Case{ 0, false } })
    {
        ClosesTheBox closer(c.button);
        EXPECT_EQ(qz::getMessageBoxes().showOkCancel("Consolio alert!", "Delete the file?"), c.ok);
        EXPECT_EQ(closer.title, "Consolio alert!");
        EXPECT_EQ(closer.buttons, 2);
        EXPECT_TRUE(closer.shownOnScreen);
    }
    ClosesTheBox closer(1);
    qz::getMessageBoxes().showMessage("Consolio Error", "Installation seems to be corrupted.");
    EXPECT_EQ(closer.title, "Consolio Error");
    EXPECT_EQ(closer.buttons, 1);
    ASSERT_TRUE(closer.picture.isValid());
    if (const char* keep = std::getenv("MAROVIA_KEEP_PNG"))
    {
        juce::FileOutputStream out(juce::File(keep).getChildFile("message-box.png"));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(closer.picture, out);
    }
}

}  // namespace
