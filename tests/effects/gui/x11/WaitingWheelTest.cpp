// The waiting wheel's timer on a real window: it ticks only while spinning
// and showing.
#include "effects/gui/WaitingWheel.h"

#include <gtest/gtest.h>

namespace {

class WaitingWheelOnScreen : public testing::Test
{
protected:
    // The message manager lives as long as the fixture, so timers can fire inside the test body.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(WaitingWheelOnScreen, TicksEveryFiftyMillisecondsOnlyWhileShowing)
{
    juce::Component window;
    window.setBounds(0, 0, 100, 100);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(window.isShowing());

    qz::WaitingWheel wheel("wheel", juce::Colours::black);
    wheel.setBounds(0, 0, 40, 40);
    // Spinning is asked for while the wheel has no parent, so the later attach alone must start
    // the timer.
    wheel.setSpinning(true);
    EXPECT_FALSE(wheel.isTicking());   // not showing yet

    window.addAndMakeVisible(wheel);
    EXPECT_TRUE(wheel.isTicking());
    EXPECT_EQ(wheel.getTickInterval(), 50);
    // 330 ms holds six full 50 ms ticks; the bounds 4 to 7 leave room for late timer messages.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(330);
    EXPECT_GE(wheel.getStep(), 4);   // about six ticks
    EXPECT_LE(wheel.getStep(), 7);

    wheel.setVisible(false);
    EXPECT_FALSE(wheel.isTicking());
    wheel.setVisible(true);
    EXPECT_TRUE(wheel.isTicking());
    wheel.setSpinning(false);
    EXPECT_FALSE(wheel.isTicking());
    wheel.setSpinning(true);
    // The wheel is still spinning and visible here; losing its parent is enough to stop the ticks.
    window.removeChildComponent(&wheel);
    EXPECT_FALSE(wheel.isTicking());
    window.removeFromDesktop();
}

} // namespace
