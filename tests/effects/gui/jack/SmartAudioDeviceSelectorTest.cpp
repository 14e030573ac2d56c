// The device selector on the run's JACK dummy server (./dev test starts it):
// its height follows its controls, also after the device type changes.
#include "effects/gui/SmartAudioDeviceSelector.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

namespace {

class DeviceSelector : public MessageLoopTest
{
protected:
    void SetUp() override
    {
        manager.getAvailableDeviceTypes();  // creates them
        manager.setCurrentAudioDeviceType("JACK", true);
        auto* type = manager.getCurrentDeviceTypeObject();
        if (type == nullptr || manager.getCurrentAudioDeviceType() != "JACK")
            GTEST_SKIP() << "JUCE offers no JACK devices";
        type->scanForDevices();
        if (type->getDeviceNames(false).isEmpty())
            GTEST_SKIP() << "no JACK server (./dev test starts one)";
        ASSERT_EQ(manager.initialise(0, 2, nullptr, false), juce::String());
    }

    void TearDown() override { manager.closeAudioDevice(); }

    // The height the children ask for: bottom (≥ 100) + top (≤ 100).
    static int fittedHeight(const juce::Component& selector)
    {
        int bottom = 100, top = 100;
        for (const auto* child : selector.getChildren())
        {
            bottom = std::max(bottom, child->getBottom());
            top = std::min(top, child->getY());
        }
        return bottom + top;
    }

    static juce::ComboBox* typeChooser(const juce::Component& selector)
    {
        for (auto* child : selector.getChildren())
            if (auto* combo = dynamic_cast<juce::ComboBox*>(child))
                return combo;
        return nullptr;
    }

    juce::AudioDeviceManager manager;
};

TEST_F(DeviceSelector, TheHeightLeavesAsMuchSpaceBelowTheControlsAsAbove)
{
    qz::SmartAudioDeviceSelector selector(manager, 0, 2, 0, 2, false, false, true, false);
    selector.setSize(500, 10);
    ASSERT_GT(selector.getNumChildComponents(), 1);
    EXPECT_EQ(selector.getHeight(), fittedHeight(selector));
    EXPECT_GT(selector.getHeight(), 100);

}

TEST_F(DeviceSelector, FittingTakesTheExtremesOfTheChildren)
{
    // Plain children of known bounds in place of the base's controls, which
    // lay themselves out.
    juce::Component upper, lower;
    qz::SmartAudioDeviceSelector selector(manager, 0, 2, 0, 2, false, false, true, false);
    selector.removeAllChildren();
    selector.addChildComponent(upper);
    selector.addChildComponent(lower);

    upper.setBounds(0, 8, 50, 20);
    lower.setBounds(0, 200, 50, 60);
    selector.fitHeight();
    EXPECT_EQ(selector.getHeight(), 268);  // 260 + 8

    // Both from 150 to 170: the top counts at most 100.
    upper.setBounds(0, 150, 50, 20);
    lower.setBounds(0, 150, 50, 20);
    selector.fitHeight();
    EXPECT_EQ(selector.getHeight(), 270);
    EXPECT_EQ(upper.getY(), 150);  // fitting moves no control

    // Both near the top: the bottom counts at least 100.
    upper.setBounds(0, 10, 50, 20);
    lower.setBounds(0, 20, 50, 20);
    selector.fitHeight();
    EXPECT_EQ(selector.getHeight(), 110);
}

TEST_F(DeviceSelector, ADeviceTypeChangeRefreshesTheControlsAndRefits)
{
    qz::SmartAudioDeviceSelector selector(manager, 0, 2, 0, 2, false, false, true, false);
    selector.setSize(500, 10);
    auto* chooser = typeChooser(selector);
    if (chooser == nullptr || chooser->getNumItems() < 2)
        GTEST_SKIP() << "only one device type";
    EXPECT_EQ(chooser->getText(), "JACK");
    const int jackHeight = selector.getHeight();
    // Held weakly: a freed panel's address is often the next panel's.
    const juce::Component::SafePointer<juce::Component> jackPanel(
        selector.getChildComponent(selector.getNumChildComponents() - 1));

    manager.setCurrentAudioDeviceType("ALSA", true);
    ASSERT_TRUE(pumpUntil([&] { return chooser->getText() == "ALSA"; }));
    pump(100);
    const auto* alsaPanel = selector.getChildComponent(selector.getNumChildComponents() - 1);
    EXPECT_TRUE(jackPanel == nullptr || alsaPanel != jackPanel.getComponent());
    EXPECT_EQ(selector.getHeight(), fittedHeight(selector));

    manager.setCurrentAudioDeviceType("JACK", true);
    ASSERT_TRUE(pumpUntil([&] { return chooser->getText() == "JACK"; }));
    pump(100);
    EXPECT_EQ(selector.getHeight(), fittedHeight(selector));
    EXPECT_EQ(selector.getHeight(), jackHeight);
}

}  // namespace
