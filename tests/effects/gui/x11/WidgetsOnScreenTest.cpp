// Widgets under a real pointer on the test's own Xvfb (started by the
// window-helper tests' environment): the desktop-hopping text editor, seen
// through xwininfo; the tally button pressed and released by xdotool; the
// slider's endless drag that hides the pointer and puts it back.
#include "effects/gui/HackedTextEditor1.h"
#include "effects/gui/ProSlider.h"
#include "effects/gui/TallyButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>

namespace {

// What xwininfo says of a window: its absolute position and whether its
// parent is the root window.
struct WindowInfo
{
    bool found = false;
    int x = -1, y = -1;
    bool parentIsRoot = false;
    std::string text;   // xwininfo's answer
};

// Asks xwininfo twice in one shell command: the plain form prints the absolute position, the -tree
// form prints the parent line. Both answers and their error output land in one text that the
// patterns below search.
WindowInfo xwininfo(void* handle)
{
    // The X window id travels in a void pointer; it is passed on as a decimal number.
    const auto id = std::to_string(reinterpret_cast<uintptr_t>(handle));
    const auto command = "xwininfo -id " + id + " 2>&1; xwininfo -tree -id " + id + " 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 512> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
            text += buffer.data();
        pclose(pipe);
    }
    WindowInfo info;
    info.text = text;
    std::smatch match;
    if (std::regex_search(text, match, std::regex("Absolute upper-left X:\\s+(-?\\d+)")))
        info.x = std::stoi(match[1]);
    if (std::regex_search(text, match, std::regex("Absolute upper-left Y:\\s+(-?\\d+)")))
        info.y = std::stoi(match[1]);
    // The coordinates stay -1 when no position line matches, so a failed query counts as not
    // found. A window whose left edge lies at a negative x counts as not found too.
    info.found = info.x >= 0;
    // The parent is the root only when its line ends in "(the root window)"; a window nested
    // inside another fails this.
    info.parentIsRoot = text.find("Parent window id:") != std::string::npos
                        && std::regex_search(text, std::regex("Parent window id: 0x[0-9a-f]+ \\(the root window\\)"));
    return info;
}

class OnScreen : public testing::Test
{
protected:
    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    // Pumps the message loop until the condition holds, for at most 3 s: a
    // loaded machine may deliver the X events late.
    static bool waitFor(const std::function<bool()>& condition)
    {
        // The condition is tested before the time limit, so one that holds already returns without
        // pumping, and the last pump is still followed by a test. The limit comes to 150 pumps of
        // 20 ms, plus whatever time the condition itself takes.
        for (int waited = 0; !condition(); waited += 20)
        {
            if (waited >= 3000)
                return false;
            pump(20);
        }
        return true;
    }

    static bool xdotool(const std::string& arguments)
    {
        // The call blocks this thread until xdotool ends, so JUCE handles the resulting X events
        // only in the pump that follows. A true result means that xdotool succeeded, not that a
        // widget has reacted; callers use waitFor for that.
        const bool ok = std::system(("xdotool " + arguments).c_str()) == 0;
        pump(200);
        return ok;
    }

    // The pointer's screen position as xdotool reads it.
    static juce::Point<int> pointer()
    {
        std::string text;
        if (FILE* pipe = popen("xdotool getmouselocation 2>&1", "r"))
        {
            std::array<char, 256> buffer{};
            while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
                text += buffer.data();
            pclose(pipe);
        }
        std::smatch match;
        // Both coordinates are -1 when xdotool gives no position, so a caller sees a point that
        // matches no place used in these tests.
        if (!std::regex_search(text, match, std::regex("x:(-?\\d+) y:(-?\\d+)")))
            return {-1, -1};
        return {std::stoi(match[1]), std::stoi(match[2])};
    }

    static bool clickAt(juce::Point<int> screen)
    {
        // Move and click go in one xdotool run, so the message loop does not run between them.
        return xdotool("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 1");
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

// Counts the focus changes that reach the editor's own handlers.
class CountingEditor : public qz::HackedTextEditor1
{
public:
    using qz::HackedTextEditor1::HackedTextEditor1;
    void focusGained(FocusChangeType cause) override
    {
        ++gained;
        qz::HackedTextEditor1::focusGained(cause);
    }
    int gained = 0;
};

TEST_F(OnScreen, TheTextEditorHopsToTheDesktopWhileFocusedAndBack)
{
    juce::Component window;
    window.setBounds(100, 100, 400, 300);
    CountingEditor editor("value");
    editor.setBounds(50, 60, 200, 24);
    juce::TextEditor other("other");
    other.setBounds(50, 150, 200, 24);
    window.addAndMakeVisible(editor);
    window.addAndMakeVisible(other);
    window.addToDesktop(0);
    window.setVisible(true);
    pump(300);
    ASSERT_FALSE(editor.isOnDesktop());

    // The editor covers x 150 to 350 and y 160 to 184 on the screen (window origin 100, 100 plus
    // 50, 60), so this point is 10 pixels in and at mid-height.
    ASSERT_TRUE(clickAt({160, 172}));
    // The hop and the focus arrive through separate events, so both must hold before the window is
    // inspected or typed into.
    ASSERT_TRUE(waitFor([&] { return editor.isOnDesktop() && editor.hasKeyboardFocus(false); }));
    EXPECT_EQ(editor.getSavedParent(), &window);
    // 100 + 50 and 100 + 60: the editor must not shift on the screen when it changes from a child
    // to a window of its own.
    EXPECT_EQ(editor.getScreenPosition(), juce::Point<int>(150, 160));
    ASSERT_NE(editor.getPeer(), nullptr);
    // JUCE's own view of the position is checked against the X server's, which would differ if the
    // native window had been placed elsewhere.
    const auto own = xwininfo(editor.getPeer()->getNativeHandle());
    ASSERT_TRUE(own.found) << own.text;
    EXPECT_TRUE(own.parentIsRoot);
    EXPECT_EQ(own.x, 150);
    EXPECT_EQ(own.y, 160);
    EXPECT_TRUE(editor.hasKeyboardFocus(false));

    // Kept only as a value to compare: a second hop would create a new peer and so another native
    // handle.
    void* const hopWindow = editor.getPeer()->getNativeHandle();
    ASSERT_TRUE(xdotool("type --delay 20 hello"));
    EXPECT_TRUE(waitFor([&] { return editor.getText() == "hello"; })) << editor.getText();
    // The move's own focus changes caused no second move: the same window.
    EXPECT_TRUE(editor.isOnDesktop());
    EXPECT_EQ(editor.getPeer()->getNativeHandle(), hopWindow);

    // The other editor covers y 250 to 274, so this click takes the focus away from the hopping
    // one and sends it home.
    ASSERT_TRUE(clickAt({160, 262}));
    ASSERT_TRUE(waitFor([&] { return !editor.isOnDesktop(); }));
    EXPECT_EQ(editor.getParentComponent(), &window);
    // The bounds are relative to the window again, not the screen position 150, 160 that the
    // editor had on the desktop.
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(50, 60, 200, 24));
    EXPECT_EQ(editor.getText(), "hello");
    EXPECT_EQ(editor.getSavedParent(), nullptr);
    // The editor was added first and so began at index 0, below the other one; coming back places
    // it last.
    EXPECT_EQ(window.getIndexOfChildComponent(&editor), 1);   // back on top

    // And again: a second visit keeps what was typed before.
    ASSERT_TRUE(clickAt({240, 172}));
    ASSERT_TRUE(waitFor([&] { return editor.isOnDesktop() && editor.hasKeyboardFocus(false); }));
    ASSERT_TRUE(xdotool("type --delay 20 !"));
    ASSERT_TRUE(waitFor([&] { return editor.getText() == "hello!"; })) << editor.getText();
    ASSERT_TRUE(clickAt({160, 262}));
    ASSERT_TRUE(waitFor([&] { return !editor.isOnDesktop(); }));
    EXPECT_EQ(editor.getText(), "hello!");
    window.removeFromDesktop();
}

TEST_F(OnScreen, TheFactoryGivesTheHoppingEditorToHostsThatKeepTheKeys)
{
    using Host = juce::PluginHostType;
    struct Case
    {
        Host::HostType host;
        bool hopping;
    };
    const Case cases[] = {{Host::Reaper, true},           {Host::TracktionGeneric, false},
                          {Host::TracktionWaveform, false}, {Host::Tracktion3, false},
                          {Host::CakewalkSonar8, false},    {Host::CakewalkSonarGeneric, false},
                          {Host::CakewalkByBandlab, false}, {Host::MagixSamplitude, false},
                          {Host::MagixSequoia, true},       {Host::UnknownHost, true}};
    for (const auto& c : cases)
    {
        // Passing the host explicitly lets one process try every row, whatever program it really
        // runs in.
        const auto editor = qz::createTextEditorForHost(c.host, "e", 0);
        EXPECT_EQ(dynamic_cast<qz::HackedTextEditor1*>(editor.get()) != nullptr, c.hopping) << c.host;
    }
    // This test program is no known host.
    EXPECT_EQ(qz::getHostType(), Host::UnknownHost);
    qz::TextEditorSettings settings;
    settings.passwordCharacter = '*';
    settings.font = juce::Font(21.0f);
    settings.border = juce::BorderSize<int>(4);
    settings.colours[juce::TextEditor::textColourId] = juce::Colours::red;
    // No host is passed here, so the choice follows the detected one; the UnknownHost row above
    // expects the hopping editor. The settings must reach that editor like any other.
    const auto editor = qz::createTextEditor("secret", settings);
    EXPECT_NE(dynamic_cast<qz::HackedTextEditor1*>(editor.get()), nullptr);
    EXPECT_EQ(editor->getPasswordCharacter(), static_cast<juce::juce_wchar>('*'));
    EXPECT_EQ(editor->getFont().getHeight(), 21.0f);
    EXPECT_EQ(editor->getBorder(), juce::BorderSize<int>(4));
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), juce::Colours::red);

    // An editor without a parent has nowhere to come back to: it stays put.
    qz::HackedTextEditor1 alone("alone");
    alone.setBounds(0, 0, 100, 20);
    // The handlers are called directly, as no window exists that could deliver a real focus
    // change.
    alone.focusGained(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(alone.isOnDesktop());
    alone.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(alone.isOnDesktop());
}

TEST_F(OnScreen, ATallyButtonShowsTheNextFrameWhilePressed)
{
    // Three frames, so the tally runs 0, 1, 2 and then wraps to 0.
    qz::SpriteStrip strip(3);
    juce::Component window;
    window.setBounds(200, 200, 100, 100);
    qz::TallyButton button("tally", strip);
    button.setBounds(10, 10, 40, 40);
    window.addAndMakeVisible(button);
    window.addToDesktop(0);
    window.setVisible(true);
    pump(300);
    // 230 - 200 - 10 = 20: the middle of the 40 x 40 button.
    ASSERT_TRUE(xdotool("mousemove 230 230"));
    // From a count of 0, each press shows (count + 1) mod 3, and the release makes that the new
    // count: 1, 2, 0, 1. The fourth round shows that counting goes on after the wrap.
    for (const int expected : {1, 2, 0, 1})
    {
        ASSERT_TRUE(xdotool("mousedown 1"));
        EXPECT_TRUE(waitFor([&] { return button.getSprite().getCurrentFrame() == expected; })) << "pressed";
        EXPECT_NE(button.getCount(), expected);   // not yet clicked
        ASSERT_TRUE(xdotool("mouseup 1"));
        EXPECT_TRUE(waitFor([&] { return button.getCount() == expected; }));
        // The release must not advance the frame a second time: the picture shown while pressed is
        // now the one for the count.
        EXPECT_EQ(button.getSprite().getCurrentFrame(), expected) << "released";
    }
    // Pressed, then released outside: no click, back to the count.
    ASSERT_TRUE(xdotool("mousedown 1"));
    EXPECT_TRUE(waitFor([&] { return button.getSprite().getCurrentFrame() == 2; }));
    // Point 280, 280 is 80, 80 in the window, outside the button's 10 to 50. The button is held
    // during the move, so the tally button still gets the release.
    ASSERT_TRUE(xdotool("mousemove 280 280 mouseup 1"));
    EXPECT_TRUE(waitFor([&] { return button.getSprite().getCurrentFrame() == 1; }));
    EXPECT_EQ(button.getCount(), 1);
    window.removeFromDesktop();
}

TEST_F(OnScreen, AnEndlessDragHidesThePointerAndPutsItBack)
{
    // The second flag of setHideMouseWhileDragging decides where the pointer ends; each value gets
    // a new window and slider.
    for (const bool restore : {true, false})
    {
        juce::Component window;
        window.setBounds(300, 300, 300, 100);
        auto slider = qz::ProSlider::createParameterSlider("endless", nullptr, juce::Slider::LinearHorizontal, true,
                                                           0, 400);
        slider->setHideMouseWhileDragging(true, restore);
        slider->setBounds(20, 20, 200, 20);
        // Starting at the middle leaves room for the drag; no listener is told.
        slider->setValue(0.5, juce::dontSendNotification);
        window.addAndMakeVisible(*slider);
        window.addToDesktop(0);
        window.setVisible(true);
        pump(300);
        // The press is 30 pixels into the 200-pixel slider, far from its middle, so a slider that
        // jumped to the mouse would give a clearly different value from the one expected below.
        ASSERT_TRUE(xdotool("mousemove 350 330 mousedown 1"));
        auto* source = juce::Desktop::getInstance().getMouseSource(0);
        ASSERT_NE(source, nullptr);
        // Unbounded movement has to be on before the first move, so that both moves belong to the
        // endless drag.
        EXPECT_TRUE(waitFor([&] { return source->isUnboundedMouseMovementEnabled(); }));
        ASSERT_TRUE(xdotool("mousemove 390 330"));
        // Two moves of 40 pixels make 80, and 0.5 + 80 / 400 = 0.7.
        ASSERT_TRUE(xdotool("mousemove 430 330"));
        // 80 pixels of a 400-pixel range; the slider does not jump to the mouse.
        EXPECT_TRUE(waitFor([&] { return std::abs(slider->getValue() - 0.7) < 0.01; })) << slider->getValue();
        ASSERT_TRUE(xdotool("mouseup 1"));
        // Waiting for the mode to end makes sure JUCE has handled the release before the pointer
        // is read.
        EXPECT_TRUE(waitFor([&] { return !source->isUnboundedMouseMovementEnabled(); }));
        if (restore)
            EXPECT_EQ(pointer(), juce::Point<int>(350, 330));
        else
            EXPECT_NE(pointer(), juce::Point<int>(350, 330));
        window.removeFromDesktop();
    }
}

}  // namespace
