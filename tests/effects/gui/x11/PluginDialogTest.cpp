// Modal dialogs on a real X server: placement when the user clicks elsewhere
// (the pointer moved by xdotool) and closing nested dialogs in bulk.
#include "effects/gui/PluginDialog.h"
#include "effects/gui/SnowWhiteTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Opens modal dialogs on a real X server and checks their place, their theme and the results they
// report. Showing a dialog returns at once; its callback and its deletion come later from the
// message loop, so the tests pump before they check them. Clicks come from xdotool as real pointer
// events and also need the loop to arrive.
class PluginDialogOnScreen : public testing::Test
{
protected:
    // Runs even when an assertion ended the test early. Dialogs still open are dismissed and the
    // loop gets time to delete them before the JUCE member shuts down.
    ~PluginDialogOnScreen() override
    {
        qz::exitAllModals(0);
        pump(100);
    }

    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    // Moves the pointer there and clicks, as a user would.
    static bool clickAt(juce::Point<int> screen)
    {
        const auto command =
            "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 1";
        const bool clicked = std::system(command.c_str()) == 0;
        // xdotool has finished by now, but its events still wait in the queue until the loop runs.
        pump(150);
        return clicked;
    }

    static juce::Component* panel(int w, int h)
    {
        auto* content = new juce::Component("content");
        content->setSize(w, h);
        return content;
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(PluginDialogOnScreen, ShowsAThemedModalDialogOverItsComponent)
{
    juce::Component editor;
    editor.setBounds(100, 100, 400, 300);
    editor.addToDesktop(0);
    editor.setVisible(true);
    auto* dialog = qz::showDialog("Title", 0, panel(200, 100), 5, &editor, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_TRUE(qz::hasModalId(dialog, 5));
    // Compares addresses: the dialog uses the one shared theme object.
    EXPECT_EQ(&dialog->getLookAndFeel(), &qz::getSnowWhiteTheme());
    EXPECT_FALSE(dialog->isResizable());
    EXPECT_TRUE(dialog->isAlwaysOnTop());   // no standalone application here
    EXPECT_EQ(dialog->getBorderThickness(), juce::BorderSize<int>());
    EXPECT_GT(dialog->getOpenTime(), 0);
    EXPECT_EQ(dialog->getContentComponent()->getName(), "content");
    EXPECT_EQ(dialog->getScreenBounds().getCentre(), editor.getScreenBounds().getCentre());
    qz::exitAllModals(0);
    pump(100);
    editor.removeFromDesktop();
}

// The reaction to a click outside depends on the dialog's age and on whether it overlaps the
// clicked window.
TEST_F(PluginDialogOnScreen, ClicksElsewhereRaiseTheDialogAndLaterMoveIt)
{
    juce::Component other;
    other.setBounds(700, 400, 300, 200);   // centre (850, 500)
    other.addToDesktop(0);
    other.setVisible(true);
    juce::Component editor;
    editor.setBounds(0, 0, 400, 300);
    editor.addToDesktop(0);
    editor.setVisible(true);
    auto* dialog = qz::showDialog("Title", 0, panel(200, 100), 1, &editor, nullptr);
    const auto start = dialog->getScreenPosition();
    pump(100);

    // Within the first second the dialog only comes to the front.
    ASSERT_TRUE(clickAt({850, 500}));
    EXPECT_EQ(dialog->getScreenPosition(), start);

    // Later it moves to the middle of the window that was clicked.
    dialog->setOpenTime(juce::Time::currentTimeMillis() - 1500);
    // The open time was set back by 1.5 seconds, which puts the dialog past its first second
    // without a wait.
    ASSERT_TRUE(clickAt({850, 500}));
    EXPECT_EQ(dialog->getScreenBounds().getCentre(), juce::Point<int>(850, 500));

    // A window that the dialog overlaps only raises it.
    const auto moved = dialog->getScreenPosition();
    other.setBounds(800, 450, 300, 200);
    pump(100);
    // The window now starts at (800, 450), under the dialog centred on (850, 500). The click at
    // (1050, 620) hits the window to the right of the dialog.
    ASSERT_TRUE(clickAt({1050, 620}));
    EXPECT_EQ(dialog->getScreenPosition(), moved);

    qz::exitAllModals(0);
    pump(100);
    other.removeFromDesktop();
    editor.removeFromDesktop();
}

TEST_F(PluginDialogOnScreen, ExitAllModalsClosesNestedDialogsWithTheResult)
{
    std::vector<int> results;
    const auto record = [&results](int result) { results.push_back(result); };
    // A safe pointer turns null when its dialog is deleted, which the last checks rely on.
    juce::Component::SafePointer<juce::Component> outer(qz::showDialog(
        "Outer", 0, panel(200, 100), 1, nullptr, juce::ModalCallbackFunction::create(record)));
    juce::Component::SafePointer<juce::Component> inner(qz::showDialog(
        "Inner", 0, panel(100, 50), 2, nullptr, juce::ModalCallbackFunction::create(record)));
    ASSERT_EQ(juce::Component::getNumCurrentlyModalComponents(), 2);
    // Index 0 is the dialog opened last.
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(0), inner.getComponent());

    qz::exitAllModals(0);
    // The modal state ends at once, before the loop has run.
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    pump(200);
    // Each callback ran once with the value given to exitAllModals.
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(outer.getComponent(), nullptr);   // deleted when dismissed
    EXPECT_EQ(inner.getComponent(), nullptr);
}

TEST_F(PluginDialogOnScreen, OkAndCloseEndTheModalState)
{
    // Starts at -1, so that the 0 from closing can be told from a callback that did not run.
    int result = -1;
    auto* dialog = qz::showMessage("Note", "Saved.", juce::Justification::centred, 3, nullptr);
    ASSERT_TRUE(dialog->isCurrentlyModal());
    // The button is found by its type, so its text does not matter.
    for (auto* child : dialog->getContentComponent()->getChildren())
        if (auto* button = dynamic_cast<qz::PluginDialog::ExitModalStateButton*>(child))
            button->triggerClick();
    pump(200);
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);

    auto* closable = qz::showDialog("Close me", juce::DocumentWindow::closeButton, panel(100, 50), 4, nullptr,
                                    juce::ModalCallbackFunction::create([&result](int r) { result = r; }));
    // Does what a click on the title bar's close button would do.
    closable->closeButtonPressed();
    pump(200);
    EXPECT_EQ(result, 0);
}

} // namespace
