// A panel of widgets in the light theme, drawn headless into
// snow-white-panel.png in the test's build folder for review, and probed
// where the theme's drawing is known.
#include "effects/gui/SnowWhiteTheme.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

namespace {

class SnowWhitePanel : public MessageLoopTest
{
};

// One popup menu drawn by the theme: background and items of 22 pixels.
class MenuPicture : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        auto& theme = qz::getSnowWhiteTheme();
        theme.drawPopupMenuBackground(g, getWidth(), getHeight());
        const struct
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
            const char* shortcut;
        } items[] = {
            {"Open", false, true, false, true, false, "Ctrl+O"},
            {"Save", false, true, true, false, false, ""},
            {"", true, true, false, false, false, ""},
            {"Recent", false, true, false, false, true, ""},
            {"Disabled", false, false, false, false, false, ""},
        };
        int y = 2;
        for (const auto& item : items)
        {
            const int h = item.separator ? 8 : 22;
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(2, y);
            theme.drawPopupMenuItem(g, {0, 0, getWidth() - 4, h}, item.separator, item.active, item.highlighted,
                                    item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += h;
        }
    }
};

TEST_F(SnowWhitePanel, ThemedWidgetsDrawTogether)
{
    auto& theme = qz::getSnowWhiteTheme();
    juce::Component panel;
    panel.setLookAndFeel(&theme);
    panel.setSize(460, 300);

    juce::TextButton ok("OK"), off("Disabled");
    juce::ToggleButton toggle("Tick me");
    juce::ComboBox combo;
    juce::TextEditor single, multi;
    juce::ScrollBar bar(true);
    MenuPicture menu;
    off.setEnabled(false);
    toggle.setToggleState(true, juce::dontSendNotification);
    combo.addItem("Choice", 1);
    combo.setSelectedId(1, juce::dontSendNotification);
    multi.setMultiLine(true);
    bar.setRangeLimits(0, 100);
    bar.setCurrentRange(20, 40);

    for (juce::Component* c : std::initializer_list<juce::Component*>{&ok, &off, &toggle, &combo, &single, &multi, &bar, &menu})
        panel.addAndMakeVisible(c);
    // Text takes the editor's colour when inserted, so it comes after the theme.
    single.setText("Single line");
    multi.setText("Multi\nline");
    ok.setBounds(10, 10, 80, 30);
    off.setBounds(100, 10, 100, 30);
    toggle.setBounds(10, 50, 190, 24);
    combo.setBounds(10, 84, 190, 28);
    single.setBounds(10, 122, 190, 26);
    multi.setBounds(10, 158, 190, 60);
    bar.setBounds(210, 10, 22, 280);
    menu.setBounds(250, 10, 200, 110);

    // A title bar drawn beside them.
    juce::DocumentWindow window("Title bar", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    window.setLookAndFeel(&theme);

    juce::Image image(juce::Image::RGB, 460, 300, true);
    {
        juce::Graphics g(image);
        g.fillAll(qz::themeBackground);
        panel.paintEntireComponent(g, false);
        g.setOrigin(250, 130);
        theme.drawDocumentWindowTitleBar(window, g, 200, 26, 0, 200, nullptr, false);
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("snow-white-panel.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));

    // The scroll bar's track is the frame colour at 0.3 over the background,
    // with a solid frame-coloured edge on its left.
    EXPECT_EQ(image.getPixelAt(210, 150), qz::themeFrame);
    // The highlighted menu item is the accent, the ticked one carries a dot.
    EXPECT_EQ(image.getPixelAt(440, 45), qz::themeAccent);
    // The combo box's arrow points down in the text colour.
    // Its button spans x 176 to 197 (the label ends at 166 in the box), the
    // arrow 9.45 wide from y 95.6.
    EXPECT_LT(image.getPixelAt(187, 97).getBrightness(), 0.4f);
    EXPECT_GT(image.getPixelAt(187, 103).getBrightness(), 0.7f);

    for (juce::Component* c : panel.getChildren())
        c->setLookAndFeel(nullptr);
    panel.setLookAndFeel(nullptr);
    window.setLookAndFeel(nullptr);
}

} // namespace
