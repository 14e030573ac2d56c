// Test fixture: the preset-manager panel on the test product's core, its user
// database holding a few banks and its factory database two, with scripted
// alerts, name prompts, file choosers, menus and clipboard.
#pragma once

#include "tests/effects/plugin/product/CoreFixture.h"
#include "tests/effects/plugin/MenuLines.h"
#include "effects/plugin/PluginPresetManagerComponent.h"
#include "effects/plugin/PresetListBoxes.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/runtime/PresetTestSupport.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testproduct {

// Stands in for the user: an override that prompts first records what was shown, then takes its
// reply from the front of the matching queue. An exhausted queue acts as a refusal or cancel, so
// an unexpected prompt cannot block a test and still leaves its trace in `asked`.
class ScriptedPanel : public qz::PluginPresetManagerComponent
{
public:
    using qz::PluginPresetManagerComponent::PluginPresetManagerComponent;

    bool askForName(juce::String& name, bool preset) override
    {
        // Logged before `name` is overwritten, so the entry holds the name the panel proposed, not
        // the scripted answer.
        asked.push_back(std::string(preset ? "preset name " : "bank name ") + name.toStdString());
        if (names.empty())
            return false;
        const auto answer = names.front();
        names.pop_front();
        // A queued nullopt is a cancelled prompt: it is used up, and `name` stays as the caller
        // passed it.
        if (!answer)
            return false;
        name = answer->trim();
        return true;
    }
    void showMessage(const juce::String& title, const juce::String& text) override
    {
        asked.push_back("message " + title.toStdString() + ": " + text.toStdString());
    }
    bool askQuestion(const juce::String& title, const juce::String& text, const juce::String& yes,
                     const juce::String& no) override
    {
        asked.push_back("question " + title.toStdString() + ": " + text.toStdString() + " [" + yes.toStdString()
                        + "/" + no.toStdString() + "]");
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    juce::File chooseFile(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                          bool forSaving) override
    {
        asked.push_back("file " + title.toStdString() + " | " + initial.getFullPathName().toStdString() + " | "
                        + patterns.toStdString() + (forSaving ? " | save" : " | open"));
        if (files.empty())
            return {};
        const juce::File file = files.front();
        files.pop_front();
        return file;
    }
    int showMenu(juce::PopupMenu& menu) override
    {
        // Captured before a choice is taken, so the items can be checked even when no choice is
        // queued and 0, JUCE's result for a dismissed menu, is returned.
        lastMenu = describe(menu, "");
        if (menuChoices.empty())
            return 0;
        const int choice = menuChoices.front();
        menuChoices.pop_front();
        return choice;
    }
    juce::String getClipboardText() override { return clipboard; }
    void putOnClipboard(const juce::String& text) override { clipboard = text; }

    // Every item as "path/text id on|off", submenus first by their own line.
    static std::vector<std::string> describe(const juce::PopupMenu& menu, const std::string& path)
    {
        return menuLines(menu, path);
    }

    // One log for names, messages, questions and files, in the order they came up; menus go to
    // `lastMenu` instead.
    std::vector<std::string> asked;
    std::deque<bool> answers;
    std::deque<std::optional<juce::String>> names;
    std::deque<juce::File> files;
    std::deque<int> menuChoices;
    std::vector<std::string> lastMenu;
    juce::String clipboard;
};

class PresetPanelTest : public CoreTest
{
protected:
    // Every test begins with eight slots per bank and no panel; a test wanting another layout
    // calls start() again before open().
    PresetPanelTest() { start(8); }

    // A new core whose resources give every bank `slots` slots (0: any
    // number), with four banks of two stored presets.
    void start(int slots)
    {
        // The panel was given a raw pointer to the core, so it goes first, and both are gone
        // before the database files are deleted.
        panel.reset();
        core.reset();
        // Set before makeCore(), as the slot count has to be in place when the core and its
        // resources are made.
        presetSlotsPerBank() = slots;
        const juce::File root(juce::String(folder.path()));
        root.getChildFile("user").deleteRecursively();
        root.getChildFile("shared/Brantwick/Consolio/factory-presets.db").deleteFile();
        makeFactoryDatabase();
        core = makeCore();
        manager = qz::getPluginResources()->getUserPresetManager();
        // Bank names count from 1 but preset names from 0: bank index 1 is "Bank 2" and holds
        // "b1p0" and "b1p1".
        for (int bank = 0; bank < 4; ++bank)
            manager->insertBank(bank, "Bank " + juce::String(bank + 1), {}, false);
        // Two stored presets in every bank: "b<bank>p0" and "b<bank>p1".
        for (int bank = 0; bank < 4; ++bank)
            for (int preset = 0; preset < 2; ++preset)
                if (slots > 0 || manager->insertEmptyPreset(bank, preset, false))
                        core->storePresetAs(*manager, bank, preset,
                                        "b" + juce::String(bank) + "p" + juce::String(preset));
        core->setPresetNameAndIdentifier({}, {}, false);
    }

    ~PresetPanelTest() override
    {
        // The slot count outlives the fixture, so it is put back for later tests after a start(0).
        panel.reset();
        presetSlotsPerBank() = 8;
    }

    // A new panel, as a reopened editor makes it once the old one is gone.
    ScriptedPanel& open(int buttonStyle = 0)
    {
        // Without this reset, make_unique would build the new panel while the old one still
        // existed. References from an earlier open() end here, along with their queued answers and
        // log.
        panel.reset();
        panel = std::make_unique<ScriptedPanel>("presets", core.get(), buttonStyle);
        // The tests' mouse positions rely on this size: four rows of 22 pixels end at y 88, so a
        // drop at y 150 falls below the last row.
        panel->setSize(300, 400);
        return *panel;
    }

    void makeFactoryDatabase()
    {
        // Must be the same path that start() deletes, or a second start() would meet the old
        // database.
        const juce::File file = juce::File(juce::String(folder.path())).getChildFile(
            "shared/Brantwick/Consolio/factory-presets.db");
        ASSERT_TRUE(qz::PresetManager::createDatabase(file));
        // A local manager, gone before start() makes the core. It uses eight slots whatever count
        // the user banks have.
        qz::PresetManager factory(qz::PluginResources::kApplicationName, 8, file);
        ASSERT_TRUE(factory.open(true, false));
        factory.insertBank(0, "Factory Kit", {}, false);
        factory.insertBank(1, "Factory Brushes", {}, false);
        for (int preset = 0; preset < 3; ++preset)
        {
            factory.setPresetContent(0, preset, presettest::stateContent("<state marker=\"7\"/>"), false);
            factory.renamePreset(0, preset, "Factory " + juce::String(preset), false);
        }
    }

    // Needs an open() first, since `panel` is null until then.
    juce::ListBoxModel& bankModel() { return *panel->getBankList().getModel(); }
    juce::ListBoxModel& presetModel() { return *panel->getPresetList().getModel(); }

    juce::StringArray bankNames() const
    {
        juce::StringArray names;
        for (int bank = 0; bank < manager->getNumBanks(); ++bank)
            names.add(manager->getBankName(bank));
        return names;
    }
    juce::StringArray presetNames(int bank) const
    {
        juce::StringArray names;
        // With eight fixed slots the result has eight entries, "-" for each empty one; with 0
        // slots it is only as long as the bank.
        for (int preset = 0; preset < manager->getNumPresets(bank); ++preset)
            names.add(manager->isPresetSlotEmpty(bank, preset) ? "-" : manager->getPresetName(bank, preset));
        return names;
    }

    // A bank or preset document of the user database written to a file.
    juce::File writeBankFile(int bank, const juce::String& fileName)
    {
        // The caller owns the returned XML. It reflects the bank as it is now, so a rename has to
        // come before this call to reach the file.
        const std::unique_ptr<juce::XmlElement> document(manager->createBankXml(bank, false));
        const juce::File file = juce::File(juce::String(folder.path())).getChildFile(fileName);
        document->writeTo(file);
        return file;
    }
    juce::File writePresetFile(int bank, int preset, const juce::String& fileName)
    {
        const std::unique_ptr<juce::XmlElement> document(manager->createPresetXml(bank, preset, false));
        const juce::File file = juce::File(juce::String(folder.path())).getChildFile(fileName);
        document->writeTo(file);
        return file;
    }
    // Gives only a path in the test's folder; nothing is created until the caller writes to it.
    juce::File scratch(const juce::String& name) const
    {
        return juce::File(juce::String(folder.path())).getChildFile(name);
    }

    std::unique_ptr<Core> core;
    // Borrowed from the plugin resources, not owned, and fetched again by each start().
    qz::PresetManager* manager = nullptr;
    // Declared after `core`, so it is also destroyed before it.
    std::unique_ptr<ScriptedPanel> panel;
};

}  // namespace testproduct
