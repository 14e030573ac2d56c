// The older preset panel inside a processor editor's window on the test's
// Xvfb: its name prompt, questions and warnings are JUCE's real modal alert
// windows, answered through their buttons and shown over the editor.
#include "tests/effects/plugin/x11/AlertAnswerer.h"
#include "effects/plugin/LegacyPresetManagerComponent.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/plugin/RecordingProcessor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Answers the base's permission and confirmation hooks at once, without a window, and keeps no
// file chooser folder. The using line takes over the base's constructors.
class Panel : public qz::legacy::PresetManagerComponentBase
{
public:
    using qz::legacy::PresetManagerComponentBase::PresetManagerComponentBase;
    bool canModifyPresets() override { return true; }
    bool confirmDiscardingChanges() override { return true; }
    bool confirmOverwriting() override { return true; }
    juce::File getFileChooserLocation() override { return {}; }
    void setFileChooserLocation(const juce::File&) override {}
    void resized() override
    {
        // The two lists split the 300 by 200 panel set up below into equal halves.
        getBankList().setBounds(0, 0, 150, 200);
        getPresetList().setBounds(150, 0, 150, 200);
    }
};

class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor(juce::AudioProcessor& processor) : juce::AudioProcessorEditor(processor) {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
};

// Gives each test a database of its own in a temporary directory, with two banks, and the panel as
// a child of an editor on the desktop.
class LegacyPanelOnScreen : public MessageLoopTest
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp with the editor still null; TearDown runs even so, hence
        // its null checks.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "Xvfb could not be started";
        const juce::File file(juce::String(dir.file("user.db")));
        ASSERT_TRUE(qz::PresetManager::createDatabase(file));
        manager = std::make_unique<qz::PresetManager>("Product", 8, file);
        ASSERT_TRUE(manager->open(true, false));
        // Index -1 appends, so the banks stand at 0 and 1.
        for (int bank = 0; bank < 2; ++bank)
            ASSERT_TRUE(manager->insertBank(-1, "Bank " + juce::String(bank), {}, false));
        editor = std::make_unique<Editor>(processor);
        panel = std::make_unique<Panel>("legacy", manager.get(), nullptr, &processor, 1, 0);
        panel->setBounds(0, 0, 300, 200);
        editor->setBounds(200, 150, 300, 200);
        editor->addAndMakeVisible(*panel);
        editor->addToDesktop(0);
        editor->setVisible(true);
        pump(200);
    }
    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        // The panel was given raw pointers to the manager and the processor and is a child of the
        // editor, so it goes first.
        panel.reset();
        // JUCE expects the processor to be told before its editor is deleted.
        if (editor != nullptr)
            processor.editorBeingDeleted(editor.get());
        editor.reset();
    }

    // Members die in reverse order: the directory outlives the manager that uses its file, and the
    // processor outlives the editor built on it.
    testsupport::TempDir dir;
    processortest::RecordingProcessor processor;
    std::unique_ptr<qz::PresetManager> manager;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Panel> panel;
};

TEST_F(LegacyPanelOnScreen, TheNamePromptAndQuestionsAreModalAlertsOverTheEditor)
{
    ASSERT_EQ(panel->findEditor(), editor.get());
    {
        // The answerer takes a button and a text for the expected alert. createBank returns only
        // after the alert is answered, so the record can be read at once.
        AlertAnswerer answerer({{"OK", "  Drums  "}});
        panel->createBank(-1);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Enter bank name");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray({"OK", "Cancel"}));
        EXPECT_EQ(answerer.seen[0].editorText, "New bank");
        EXPECT_TRUE(answerer.seen[0].onScreen);
        EXPECT_LT(answerer.seen[0].screenBounds.getCentre().getDistanceFrom(editor->getScreenBounds().getCentre()),
                  60)
            << "centred over the editor";
    }
    EXPECT_EQ(manager->getBankName(2), "Drums") << "trimmed";

    {
        AlertAnswerer answerer({{"OK", "Kept"}});
        juce::String name = "Old";
        // The name goes in and out by reference, and this time the alert offers no Cancel.
        EXPECT_TRUE(panel->askForName(name, true, false));
        EXPECT_EQ(name, "Kept");
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Enter preset name");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray({"OK"}));
    }

    {
        // Two calls use up the two answers in order: the count stays at 3 after No and falls to 2
        // after Yes.
        AlertAnswerer answerer({{"No", {}}, {"Yes", {}}});
        panel->deleteBank(0, true);
        EXPECT_EQ(manager->getNumBanks(), 3) << "No keeps the bank";
        panel->deleteBank(0, true);
        EXPECT_EQ(manager->getNumBanks(), 2);
        ASSERT_EQ(answerer.seen.size(), 2u);
        EXPECT_EQ(answerer.seen[0].title, "Delete bank");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray({"Yes", "No"}));
    }

    {
        AlertAnswerer answerer({{"OK", {}}});
        // Text that holds no bank must lead to a single warning and leave both banks alone.
        juce::SystemClipboard::copyTextToClipboard("not a bank");
        panel->pasteBank(-1);
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Invalid bank");
        EXPECT_EQ(answerer.seen[0].buttons, juce::StringArray({"OK"}));
        EXPECT_EQ(manager->getNumBanks(), 2);
    }
}

}  // namespace
