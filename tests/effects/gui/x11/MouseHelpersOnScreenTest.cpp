// The auto-hide manager and the mouse region under a real pointer, moved by
// xdotool on the test's own Xvfb: controls that appear over a panel and fade
// when the pointer leaves it, a region's enter delay, and an area whose
// component was deleted.
#include "effects/gui/AutoHideManager.h"
#include "effects/gui/MouseRegion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Solid : juce::Component
{
    explicit Solid(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour;
};

class MouseHelpers : public testing::Test
{
protected:
    void SetUp() override
    {
        window.setBounds(100, 100, 400, 300);
        panel.setBounds(50, 50, 200, 100);   // screen (150, 150) to (350, 250)
        window.addAndMakeVisible(panel);
        window.addToDesktop(0);
        window.setVisible(true);
        window.addMouseListener(&tracker, true);
        pump(300);
    }
    void TearDown() override
    {
        window.removeMouseListener(&tracker);
        window.removeFromDesktop();
    }

    // Where the window last saw the pointer, from its own events.
    struct Tracker : juce::MouseListener
    {
        void mouseMove(const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
        void mouseEnter(const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
        void mouseDown(const juce::MouseEvent& e) override { last = e.getScreenPosition(); }
        juce::Point<int> last{-1, -1};
    };

    static void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    static bool waitFor(const std::function<bool()>& condition, int limitMs = 3000)
    {
        for (int waited = 0; !condition(); waited += 10)
        {
            if (waited >= limitMs)
                return false;
            pump(10);
        }
        return true;
    }

    // Moves the pointer to a logical screen position in the window and waits
    // for the window's events to show it. Asking X where the pointer is
    // (juce::MouseInputSource::getScreenPosition) would read the motion
    // events into Xlib's queue, where JUCE's loop no longer sees them: only
    // the mouse region, which asks by design, waits that way (polled).
    void moveTo(juce::Point<int> logical, bool polled = false)
    {
        const auto physical = (logical.toDouble() * scale()).roundToInt();
        ASSERT_EQ(std::system(("xdotool mousemove --sync " + std::to_string(physical.x) + " "
                               + std::to_string(physical.y))
                                  .c_str()),
                  0);
        ASSERT_TRUE(waitFor([&] {
            return polled ? juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() == logical
                          : tracker.last == logical;
        }));
    }

    static double scale() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale; }

    static double msSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    Tracker tracker;
    Solid window{juce::Colours::black};
    Solid panel{juce::Colours::darkgrey};
};

TEST_F(MouseHelpers, ControlsAppearOverThePanelAndFadeWhenThePointerLeaves)
{
    Solid instant(juce::Colours::red), fading(juce::Colours::white);
    instant.setBounds(10, 10, 30, 30);
    fading.setBounds(60, 10, 30, 30);
    panel.addChildComponent(instant);
    panel.addChildComponent(fading);

    qz::AutoHideManager manager(false, 300);
    manager.addComponent(&instant, 0);
    manager.addComponent(&fading);
    EXPECT_EQ(manager.getFadeTime(&fading), 300);
    manager.setMouseInsideTrigger(true, &panel);
    manager.setMouseOutsideTrigger(false, &panel);
    panel.addMouseListener(&manager, true);

    moveTo({120, 350});   // in the window, off the panel
    EXPECT_FALSE(manager.isShown());
    moveTo({250, 200});
    ASSERT_TRUE(waitFor([&] { return manager.isShown(); }));
    EXPECT_TRUE(instant.isVisible());
    EXPECT_TRUE(fading.isVisible());
    EXPECT_EQ(fading.getAlpha(), 1.0f);

    // Moving over a managed control (a child of the panel) keeps them shown.
    moveTo({225, 175});
    pump(100);
    EXPECT_TRUE(manager.isShown());

    auto& animator = juce::Desktop::getInstance().getAnimator();
    moveTo({250, 300});
    ASSERT_TRUE(waitFor([&] { return !manager.isShown(); }));
    const auto hidden = std::chrono::steady_clock::now();
    EXPECT_FALSE(instant.isVisible());
    EXPECT_FALSE(animator.isAnimating(&instant));   // fade time 0: gone at once
    EXPECT_TRUE(animator.isAnimating(&fading));     // a fading stand-in is on screen
    pump(120);
    if (const char* keep = std::getenv("MAROVIA_KEEP_PNG"))
    {
        const auto snapshot = window.createComponentSnapshot(window.getLocalBounds());
        juce::PNGImageFormat png;
        const juce::File file = juce::File(keep).getChildFile("auto-hide-mid-fade.png");
        file.deleteFile();
        if (auto out = file.createOutputStream())
            png.writeImageToStream(snapshot, *out);
    }
    ASSERT_TRUE(waitFor([&] { return !animator.isAnimating(&fading); }));
    EXPECT_GE(msSince(hidden), 250.0);
    EXPECT_FALSE(fading.isVisible());

    // Back over the panel: shown again, fully opaque.
    moveTo({200, 200});
    ASSERT_TRUE(waitFor([&] { return manager.isShown(); }));
    EXPECT_TRUE(fading.isVisible());

    // Forcing wins at once; later triggers still act.
    manager.setAlwaysHidden(true);
    EXPECT_FALSE(instant.isVisible());
    EXPECT_FALSE(manager.isShown());
    panel.removeMouseListener(&manager);
}

TEST_F(MouseHelpers, AMouseDownTriggerFiresOnlyInsideItsAreas)
{
    Solid control(juce::Colours::red);
    control.setBounds(10, 10, 20, 20);
    window.addChildComponent(control);
    qz::AutoHideManager manager(false, 0);
    manager.addComponent(&control);
    // Only the panel's left half shows them; any mouse-down hides them.
    manager.setMouseDownTrigger(true, &panel, juce::Rectangle<int>(0, 0, 100, 100));
    manager.setMouseDownTrigger(false);
    window.addMouseListener(&manager, true);

    moveTo({300, 200});   // the panel's right half
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    pump(300);
    EXPECT_FALSE(manager.isShown());
    moveTo({180, 200});
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    ASSERT_TRUE(waitFor([&] { return manager.isShown(); }));
    EXPECT_TRUE(control.isVisible());
    moveTo({130, 350});   // anywhere
    ASSERT_EQ(std::system("xdotool click 1"), 0);
    ASSERT_TRUE(waitFor([&] { return !manager.isShown(); }));
    EXPECT_FALSE(control.isVisible());
    window.removeMouseListener(&manager);
}

struct Recorder : qz::MouseRegion::Listener
{
    Recorder(std::vector<std::string>& log, std::string n) : events(log), name(std::move(n)) {}
    void regionEntered(qz::MouseRegion*) override { events.push_back(name + " entered"); }
    void regionExited(qz::MouseRegion*) override { events.push_back(name + " exited"); }
    std::vector<std::string>& events;
    std::string name;
};

TEST_F(MouseHelpers, ARegionWithAnEnterDelayIgnoresAPointerThatOnlyCrossesIt)
{
    std::vector<std::string> events;
    Recorder first(events, "first"), second(events, "second");
    qz::MouseRegion region("region");
    region.addArea(&panel, {true, false, true});
    region.setEnterDelay(500);
    region.addListener(&first);
    region.addListener(&second);

    moveTo({120, 200}, true);
    pump(100);
    // Across the panel in about 200 ms, the loop running meanwhile.
    const auto at = [](int x, int y) {
        const auto p = (juce::Point<double>(x, y) * scale()).roundToInt();
        return std::to_string(p.x) + " " + std::to_string(p.y);
    };
    const std::string crossing = "xdotool mousemove " + at(250, 200) + " sleep 0.2 mousemove " + at(450, 200);
    std::thread pointer([&crossing] { std::system(crossing.c_str()); });
    const auto start = std::chrono::steady_clock::now();
    while (msSince(start) < 1200)
        pump(20);
    pointer.join();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(region.isInside());

    // Staying is announced once the delay has passed, the last listener first.
    moveTo({250, 200}, true);
    const auto entered = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_GE(msSince(entered), 400.0);
    pump(700);   // once, not once per period
    EXPECT_EQ(events, (std::vector<std::string>{"second entered", "first entered"}));
    EXPECT_TRUE(region.isInside());

    // Leaving has no delay.
    moveTo({450, 200}, true);
    ASSERT_TRUE(waitFor([&] { return events.size() == 4; }, 500));
    EXPECT_EQ(events[2], "second exited");
}

TEST_F(MouseHelpers, AnAreaWhoseComponentWasDeletedNoLongerCounts)
{
    auto temporary = std::make_unique<Solid>(juce::Colours::blue);
    temporary->setBounds(300, 20, 80, 40);   // screen (400, 120) to (480, 160)
    window.addAndMakeVisible(*temporary);
    std::vector<std::string> events;
    Recorder recorder(events, "r");
    qz::MouseRegion region("region");
    region.addArea(temporary.get(), {});
    region.addListener(&recorder);

    EXPECT_TRUE(region.contains({420, 140}));
    moveTo({420, 140}, true);
    ASSERT_TRUE(waitFor([&] { return region.isInside(); }));
    moveTo({420, 300}, true);
    ASSERT_TRUE(waitFor([&] { return !region.isInside(); }));

    temporary.reset();
    EXPECT_FALSE(region.contains({420, 140}));
    moveTo({420, 140}, true);
    pump(200);
    EXPECT_FALSE(region.isInside());
    EXPECT_EQ(events, (std::vector<std::string>{"r entered", "r exited"}));
}

}  // namespace
