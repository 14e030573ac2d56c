// The preset panel in a window of its own on an Xvfb that the test process
// starts: JUCE's modal alert windows and name prompt answered through their
// buttons, the system clipboard, and a bank row dragged by xdotool's pointer.
#include "tests/effects/plugin/x11/AlertAnswerer.h"
#include "tests/effects/plugin/product/CoreFixture.h"
#include "effects/plugin/PluginPresetManagerComponent.h"
#include "effects/plugin/PresetListBoxes.h"
#include "effects/runtime/PresetManager.h"
#include "effects/gui/SnowWhiteTheme.h"
#include "tests/effects/plugin/x11/ProgramXvfb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace testproduct {
namespace {

const XvfbServer* server = nullptr;

class XvfbEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        server = &programXvfb();
    }
};

[[maybe_unused]] const auto* const kXvfb = testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A top-level window that lets its children drag rows.
class Host : public juce::Component, public juce::DragAndDropContainer
{
};

class PresetPanelOnScreen : public CoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server->display().empty()) << "Xvfb could not be started";
        core = makeCore();
        manager = qz::getPluginResources()->getUserPresetManager();
        for (int bank = 0; bank < 3; ++bank)
            manager->insertBank(bank, "Bank " + juce::String(bank + 1), {}, false);
        panel = std::make_unique<qz::PluginPresetManagerComponent>("presets", core.get(), 0);
        panel->setBounds(0, 0, 300, 400);
        host.setBounds(100, 100, 300, 400);
        host.addAndMakeVisible(*panel);
        host.addToDesktop(0);
        host.setVisible(true);
        panel->setAlertParent(&host);
        pump(200);
    }
    void TearDown() override
    {
        host.removeFromDesktop();
        panel.reset();
    }

    static bool xdotool(const std::string& arguments)
    {
        const bool ok = std::system(("xdotool " + arguments).c_str()) == 0;
        pump(60);
        return ok;
    }
    // The screen position of a point of the bank list.
    std::string onBankList(int x, int y) const
    {
        const auto screen = panel->getBankList().localPointToGlobal(juce::Point<int>(x, y));
        return std::to_string(screen.x) + " " + std::to_string(screen.y);
    }
    juce::StringArray bankNames() const
    {
        juce::StringArray names;
        for (int bank = 0; bank < manager->getNumBanks(); ++bank)
            names.add(manager->getBankName(bank));
        return names;
    }

    std::unique_ptr<Core> core;
    qz::PresetManager* manager = nullptr;
    Host host;
    std::unique_ptr<qz::PluginPresetManagerComponent> panel;
};

TEST_F(PresetPanelOnScreen, TheNamePromptIsAnAlertWindowWithAnEditorAndTrimsTheName)
{
    {
        AlertAnswerer answerer({{"OK", "  Room kit  "}});
        panel->buttonClicked(panel->getChild<juce::Button>("bankAddButton"));
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Rename bank");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray("OK", "Cancel"));
        EXPECT_EQ(answerer.seen[0].editorText, "New bank");
        EXPECT_TRUE(answerer.seen[0].onScreen);
    }
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Bank 2", "Bank 3", "Room kit"));
    {
        AlertAnswerer answerer({{"Cancel", "Ignored"}});
        panel->renameBank(0);
        EXPECT_EQ(answerer.seen.at(0).editorText, "Bank 1");
    }
    EXPECT_EQ(manager->getBankName(0), "Bank 1");
}

TEST_F(PresetPanelOnScreen, QuestionsAndMessagesAreModalAlertsAnsweredByTheirButtons)
{
    panel->getBankList().selectRow(1);
    {
        AlertAnswerer answerer({{"No", {}}, {"Yes", {}}});
        auto* remove = panel->getChild<juce::Button>("bankRemoveButton");
        panel->buttonClicked(remove);
        EXPECT_EQ(bankNames().size(), 3);
        panel->buttonClicked(remove);
        ASSERT_EQ(answerer.seen.size(), 2u);
        EXPECT_EQ(answerer.seen[0].title, "Delete bank");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray("Yes", "No"));
    }
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Bank 3"));

    // The system clipboard carries a bank from one place to another; text that
    // is no bank ends in one message.
    panel->copyBank(1);
    panel->pasteBank(0);
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 3", "Bank 1", "Bank 3"));
    juce::SystemClipboard::copyTextToClipboard("not a bank");
    AlertAnswerer answerer({{"OK", {}}});
    panel->pasteBank(0);
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, "Invalid bank");
    EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray("OK"));
    EXPECT_EQ(bankNames().size(), 3);
}

TEST_F(PresetPanelOnScreen, ABankRowDraggedByThePointerMovesTheBankAndMarksTheGap)
{
    ASSERT_TRUE(xdotool("mousemove " + onBankList(150, 11)));
    ASSERT_TRUE(xdotool("mousedown 1"));
    // Down in small steps, as a hand moves, to below the middle of the third row.
    for (int y = 14; y <= 2 * 22 + 15; y += 4)
        ASSERT_TRUE(xdotool("mousemove " + onBankList(150, y)));
    ASSERT_TRUE(xdotool("mousemove " + onBankList(152, 2 * 22 + 15)));
    // A loaded machine may deliver the pointer's events late.
    EXPECT_TRUE(pumpUntil([&] { return panel->getBankList().getDropIndex() == 3; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    // The container ends its drag only after the drop has been handled.
    EXPECT_TRUE(pumpUntil([&] { return manager->getBankName(2) == "Bank 1" && !host.isDragAndDropActive(); }));
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 2", "Bank 3", "Bank 1"));
    EXPECT_EQ(panel->getBankList().getDropIndex(), -1);

    // A drag that leaves the list takes its mark away.
    ASSERT_TRUE(xdotool("mousemove " + onBankList(150, 11)));
    ASSERT_TRUE(xdotool("mousedown 1"));
    for (int y = 14; y <= 40; y += 4)
        ASSERT_TRUE(xdotool("mousemove " + onBankList(150, y)));
    EXPECT_TRUE(pumpUntil([&] { return panel->getBankList().getDropIndex() >= 0; }));
    ASSERT_TRUE(xdotool("mousemove " + onBankList(150, 300)));
    ASSERT_TRUE(xdotool("mousemove " + onBankList(150, 320)));
    EXPECT_TRUE(pumpUntil([&] { return panel->getBankList().getDropIndex() == -1; }));
    ASSERT_TRUE(xdotool("mouseup 1"));
    // The drag image flies back to the list; JUCE must not meet it on the
    // desktop when it shuts down.
    EXPECT_TRUE(pumpUntil([&] {
        return !host.isDragAndDropActive() && !juce::Desktop::getInstance().getAnimator().isAnimating();
    }));
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 2", "Bank 3", "Bank 1"));
}

TEST_F(PresetPanelOnScreen, TheWindowShowsThePanelInTheLightTheme)
{
    for (int preset = 0; preset < 3; ++preset)
        ASSERT_TRUE(core->storePresetAs(*manager, 0, preset, "Groove " + juce::String(preset + 1)));
    manager->setPresetFlag(0, 2, 1, true);
    core->setDirty(true, false);
    host.setLookAndFeel(&qz::getSnowWhiteTheme());
    // The editor opens again: a new panel shows the dot of a dirty preset.
    panel = std::make_unique<qz::PluginPresetManagerComponent>("presets", core.get(), 0);
    panel->setBounds(0, 0, 300, 400);
    host.addAndMakeVisible(*panel);
    pump(200);
    ASSERT_TRUE(panel->isShowing());
    const juce::Image picture = host.createComponentSnapshot(host.getLocalBounds(), true, 1.0f);
    host.setLookAndFeel(nullptr);
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("preset-panel-on-screen.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(picture, stream));

    EXPECT_EQ(panel->getChild<juce::Label>("loadedPresetLabel")->getText(), "Groove 3");
    EXPECT_EQ(picture.getPixelAt(295, 10), juce::Colours::black);
    EXPECT_EQ(picture.getPixelAt(290, 203 + 2 * 22 + 11), juce::Colour(0xffffa500));
    EXPECT_EQ(picture.getPixelAt(250, 20 + 11), juce::Colour(0xff0000ff)) << "the first bank is selected";
}

}  // namespace
}  // namespace testproduct
