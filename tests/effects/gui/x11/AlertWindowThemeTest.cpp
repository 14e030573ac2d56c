// An alert window made by the light theme on a real display: it takes its
// associated component's look-and-feel and draws on the theme's background;
// its picture goes to snow-white-alert.png in the test's build folder.
#include "effects/gui/SnowWhiteTheme.h"

#include <gtest/gtest.h>

namespace {

class AlertWindowTheme : public testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(AlertWindowTheme, AlertsTakeTheAssociatedLookAndFeelAndTheThemeBackground)
{
    auto& theme = qz::getSnowWhiteTheme();
    juce::LookAndFeel_V2 other;
    juce::Component editor;
    editor.setLookAndFeel(&other);
    std::unique_ptr<juce::AlertWindow> alert(theme.createAlertWindow(
        "Saving", "The preset was saved.\nA second line.", "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, &editor));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(&alert->getLookAndFeel(), &other);

    std::unique_ptr<juce::AlertWindow> themed(theme.createAlertWindow(
        "Saving", "The preset was saved.\nA second line.", "OK", {}, {}, juce::MessageBoxIconType::NoIcon, 1, nullptr));
    themed->setLookAndFeel(&theme);
    themed->setSize(320, themed->getHeight());
    const auto image = themed->createComponentSnapshot(themed->getLocalBounds());
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("snow-white-alert.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    EXPECT_EQ(image.getPixelAt(3, image.getHeight() / 2), qz::themeBackground);
    EXPECT_FLOAT_EQ(theme.getAlertWindowMessageFont().getHeight(), 18.0f);
    themed->setLookAndFeel(nullptr);
    alert->setLookAndFeel(nullptr);
    editor.setLookAndFeel(nullptr);
}

} // namespace
