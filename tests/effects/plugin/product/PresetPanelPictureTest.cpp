// The preset panel in the light theme, drawn headless into preset-panel.png
// in the test's build folder for review, and probed where its drawing is
// known: the dirty dot, the selected rows, the stars and empty slots.
#include "tests/effects/plugin/product/PresetPanelFixture.h"

#include "effects/gui/SnowWhiteTheme.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

TEST_F(PresetPanelTest, ThePanelInTheLightThemeShowsBanksStarsAndTheDirtyDot)
{
    manager->renameBank(0, "Studio Kits", false);
    manager->renameBank(1, "Brushes", false);
    manager->renameBank(2, "Rock", false);
    manager->renameBank(3, "Electronic", false);
    manager->setPresetFlag(1, 0, 1, false);
    ASSERT_EQ(core->loadPreset(*manager, 1, 1), "");
    core->setDirty(true, false);

    auto& p = open();
    p.setLookAndFeel(&qz::getSnowWhiteTheme());
    p.getBankList().selectRow(1);
    p.getPresetList().selectRow(1);
    juce::Image image(juce::Image::RGB, 300, 400, true);
    {
        juce::Graphics g(image);
        g.fillAll(qz::themeBackground);
        p.paintEntireComponent(g, false);
    }
    p.setLookAndFeel(nullptr);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("preset-panel.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));

    EXPECT_EQ(p.getChild<juce::Label>("loadedPresetLabel")->getText(), "b1p1");
    // The dot fills its 10-pixel box at the top right.
    EXPECT_EQ(image.getPixelAt(295, 10), juce::Colours::black);
    // The second bank's and second preset's rows are selected: blue to the right of their texts.
    EXPECT_EQ(image.getPixelAt(250, 20 + 22 + 11), juce::Colour(0xff0000ff));
    EXPECT_EQ(image.getPixelAt(250, 203 + 22 + 11), juce::Colour(0xff0000ff));
    EXPECT_EQ(image.getPixelAt(250, 20 + 11), qz::themeBackground);
    // The favourite's star is orange, the other one grey over the background.
    EXPECT_EQ(image.getPixelAt(290, 203 + 11), juce::Colour(0xffffa500));
    const juce::Colour plain = image.getPixelAt(290, 203 + 2 * 22 + 11);
    EXPECT_EQ(plain, qz::themeBackground) << "the third slot is empty: no star";
    const juce::Colour grey = image.getPixelAt(290, 203 + 22 + 11);
    EXPECT_NE(grey, juce::Colour(0xff0000ff)) << "a star over the selected row";
}

}  // namespace
}  // namespace testproduct
