// The older preset-manager panel on a user and a factory preset database in a
// scratch folder and a recording processor: remembered selections in the
// processor's property set, reactions to the manager's messages, stars, and
// the bank and preset operations with scripted prompts, files and clipboard.
#include "effects/plugin/LegacyPresetManagerComponent.h"
#include "tests/effects/plugin/MenuLines.h"
#include "tests/effects/runtime/MessageLoop.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/runtime/PresetTestSupport.h"
#include "tests/effects/plugin/RecordingProcessor.h"
#include "tests/effects/gui/RepaintCounter.h"
#include "tests/effects/gui/SyntheticMouse.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

namespace {

using processortest::RecordingProcessor;
using Strings = std::vector<std::string>;

// The five hooks answer from settings; the modal steps are scripted.
class TestPanel : public qz::legacy::PresetManagerComponentBase
{
public:
    using qz::legacy::PresetManagerComponentBase::PresetManagerComponentBase;
    ~TestPanel() override = default;

    bool canModifyPresets() override { return modifiable; }
    bool confirmDiscardingChanges() override { return askBeforeDiscarding; }
    bool confirmOverwriting() override { return askBeforeOverwriting; }
    juce::File getFileChooserLocation() override { return location; }
    void setFileChooserLocation(const juce::File& directory) override { location = directory; }

    void resized() override
    {
        getBankList().setBounds(0, 0, 150, 200);
        getPresetList().setBounds(150, 0, 150, 200);
    }

    bool askForName(juce::String& name, bool forPreset, bool withCancel) override
    {
        asked.push_back(std::string(forPreset ? "preset name " : "bank name ") + name.toStdString()
                        + (withCancel ? " [OK/Cancel]" : " [OK]"));
        if (names.empty() || !names.front())
        {
            if (!names.empty())
                names.pop_front();
            return false;
        }
        name = names.front()->trim();
        names.pop_front();
        return true;
    }

    bool modifiable = true;
    bool askBeforeDiscarding = false;
    bool askBeforeOverwriting = false;
    juce::File location;
    Strings asked;
    std::deque<std::optional<juce::String>> names;
    std::deque<bool> answers;
    std::deque<juce::Array<juce::File>> files;
    std::deque<int> menuChoices;
    juce::String clipboard;

    using qz::legacy::PresetManagerComponentBase::showMenu;

protected:
    void showWarning(const juce::String& title, const juce::String& text) override
    {
        asked.push_back("warning " + title.toStdString() + ": " + text.toStdString());
    }
    bool confirm(const juce::String& title, const juce::String& text) override
    {
        asked.push_back("confirm " + title.toStdString() + ": " + text.toStdString());
        return next(answers, false);
    }
    bool askToContinue(const juce::String& title, const juce::String& text) override
    {
        asked.push_back("continue? " + title.toStdString() + ": " + text.toStdString());
        return next(answers, true);
    }
    juce::Array<juce::File> chooseFilesToOpen(const juce::String& title, const juce::String& patterns,
                                              bool several) override
    {
        asked.push_back("open " + title.toStdString() + " " + patterns.toStdString() + (several ? " several" : ""));
        return next(files, juce::Array<juce::File>());
    }
    juce::File chooseFileToSave(const juce::String& title, const juce::String& patterns) override
    {
        asked.push_back("save " + title.toStdString() + " " + patterns.toStdString());
        const auto chosen = next(files, juce::Array<juce::File>());
        return chosen.isEmpty() ? juce::File() : chosen.getFirst();
    }
    int showMenu(const juce::PopupMenu&) override { return next(menuChoices, 0); }
    juce::String getClipboardText() override { return clipboard; }
    void putOnClipboard(const juce::String& text) override { clipboard = text; }

private:
    template <typename T>
    static T next(std::deque<T>& queue, T otherwise)
    {
        if (queue.empty())
            return otherwise;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

class LegacyPresetPanelTest : public MessageLoopTest
{
protected:
    LegacyPresetPanelTest() { start(8, 4); }

    // A user database of `banks` banks; in each, presets 0 … 5 stored
    // ("b<bank>p<preset>"), the rest empty. A factory database of one bank.
    void start(int slots, int banks)
    {
        panel.reset();
        manager.reset();
        factory.reset();
        const std::string userFile = dir.file("user" + std::to_string(++generation) + ".db");
        ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(userFile)));
        manager = std::make_unique<qz::PresetManager>("Product", slots, juce::File(userFile));
        ASSERT_TRUE(manager->open(true, false));
        for (int bank = 0; bank < banks; ++bank)
        {
            ASSERT_TRUE(manager->insertBank(-1, "Bank " + juce::String(bank), {}, false));
            for (int preset = 0; preset < std::min(6, slots); ++preset)
                store(bank, preset, "b" + juce::String(bank) + "p" + juce::String(preset));
        }
        const std::string factoryFile = dir.file("factory" + std::to_string(generation) + ".db");
        ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(factoryFile)));
        factory = std::make_unique<qz::PresetManager>("Product", slots, juce::File(factoryFile));
        ASSERT_TRUE(factory->open(true, false));
        ASSERT_TRUE(factory->insertBank(0, "Factory", {}, false));
        ASSERT_TRUE(factory->setPresetContent(0, 0, presettest::stateContent("<f/>"), false));
        ASSERT_TRUE(factory->renamePreset(0, 0, "Factory 0", false));
        userPath = userFile;
    }

    void store(int bank, int preset, const juce::String& name)
    {
        ASSERT_TRUE(manager->setPresetContent(bank, preset, presettest::stateContent("<s n=\"" + name + "\"/>"), false));
        ASSERT_TRUE(manager->renamePreset(bank, preset, name, false));
    }

    TestPanel& open(int starMode = 1)
    {
        panel.reset();
        panel = std::make_unique<TestPanel>("legacy", manager.get(), factory.get(), &processor, starMode, 0);
        panel->setBounds(0, 0, 300, 200);
        panel->setVisible(true);
        return *panel;
    }

    qz::ListBoxModelProxy& bankProxy() { return *static_cast<qz::ListBoxModelProxy*>(panel->getBankList().getModel()); }
    qz::ListBoxModelProxy& presetProxy()
    {
        return *static_cast<qz::ListBoxModelProxy*>(panel->getPresetList().getModel());
    }

    juce::MouseEvent click(juce::ModifierKeys mods, juce::Point<float> at)
    {
        return syntheticMouseEvent(panel->getPresetList(), mods, at, at, false);
    }

    // Delivers the manager's pending action messages.
    static void settle() { pump(30); }

    juce::StringArray presetNames(int bank) const
    {
        juce::StringArray names;
        for (int preset = 0; preset < manager->getNumPresets(bank); ++preset)
            names.add(manager->isPresetSlotEmpty(bank, preset) ? "-" : manager->getPresetName(bank, preset));
        return names;
    }

    juce::File writePresetFile(int bank, int preset, const juce::String& name)
    {
        const std::unique_ptr<juce::XmlElement> element(manager->createPresetXml(bank, preset, false));
        const juce::File file(juce::String(dir.file(name.toStdString())));
        EXPECT_TRUE(element->writeTo(file));
        return file;
    }

    // Python's sqlite3 module checks the user database's rules.
    std::string checkDatabase() const
    {
        return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                       + testsupport::shellQuote(testsupport::sourceDir()
                                                                 + "/tests/effects/runtime/data/preset_db_check.py")
                                       + " " + testsupport::shellQuote(userPath) + " 8 2>&1")
            .output;
    }

    testsupport::TempDir dir;
    int generation = 0;
    std::string userPath;
    std::unique_ptr<qz::PresetManager> manager;
    std::unique_ptr<qz::PresetManager> factory;
    RecordingProcessor processor;
    std::unique_ptr<TestPanel> panel;
};

// Children, buttons and keys.

TEST_F(LegacyPresetPanelTest, ChildrenCarryTheirIdsAndTheButtonStylesChooseDrawableButtons)
{
    struct Row
    {
        const char* name;
        const char* id;
        int drawableBit;   // 0: always a text button; -1: not a button
    };
    const Row rows[] = {{"loadedPresetLabel", "loaded", -1}, {"presetDirtyIndicator", "dirty", -1},
                        {"bankListBox", "banklist", -1},     {"addBankButton", "addbank", 2},
                        {"removeBankButton", "removebank", 4}, {"presetListBox", "presetlist", -1},
                        {"loadPresetButton", "loadpreset", 0}, {"savePresetButton", "savepreset", 0},
                        {"clearPresetButton", "clearpreset", 1}};
    for (int styles : {0, 7, 2})
    {
        panel.reset();
        panel = std::make_unique<TestPanel>("legacy", manager.get(), nullptr, &processor, 0, styles);
        for (const Row& row : rows)
        {
            auto* child = panel->getChild<juce::Component>(row.name);
            ASSERT_NE(child, nullptr) << row.name;
            EXPECT_EQ(child->getComponentID(), row.id);
            EXPECT_TRUE(child->isVisible());
            if (row.drawableBit < 0)
                continue;
            const bool drawable = row.drawableBit > 0 && (styles & row.drawableBit) != 0;
            EXPECT_EQ(dynamic_cast<juce::DrawableButton*>(child) != nullptr, drawable) << row.name << " " << styles;
            EXPECT_EQ(dynamic_cast<juce::TextButton*>(child) != nullptr, !drawable) << row.name << " " << styles;
        }
    }
    panel->setLoadedPresetText("b0p1");
    EXPECT_EQ(panel->getChild<juce::Label>("loadedPresetLabel")->getText(), "b0p1");
    panel->setDirtyIndicatorVisible(false);
    EXPECT_FALSE(panel->getChild<juce::Component>("presetDirtyIndicator")->isVisible());
    EXPECT_FALSE(panel->hasFavouriteStars());
}

TEST_F(LegacyPresetPanelTest, ButtonsAndKeysActOnTheSelectedRows)
{
    auto& ui = open();
    auto press = [&](const char* name) { ui.buttonClicked(ui.getChild<juce::Button>(name)); };
    ui.getPresetList().deselectAllRows();
    ui.getBankList().deselectAllRows();
    press("loadPresetButton");
    press("removeBankButton");
    EXPECT_TRUE(processor.states.empty());
    EXPECT_TRUE(ui.asked.empty()) << "nothing selected: nothing happens";

    ui.getBankList().selectRow(1);
    ui.getPresetList().selectRow(2);
    press("loadPresetButton");
    ASSERT_EQ(processor.states.size(), 1u);
    EXPECT_EQ(processor.lastPresetName, "b1p2");
    ui.returnKeyPressed(presetProxy(), 3);
    EXPECT_EQ(processor.lastPresetName, "b1p3");
    ui.returnKeyPressed(presetProxy(), 7);
    EXPECT_EQ(processor.states.size(), 2u) << "return on an empty preset loads nothing";

    ui.answers = {true};
    press("clearPresetButton");
    EXPECT_TRUE(manager->isPresetSlotEmpty(1, 2));
    ui.answers = {true};
    ui.deleteKeyPressed(presetProxy(), 3);
    EXPECT_TRUE(manager->isPresetSlotEmpty(1, 3));

    ui.names = {juce::String("Added")};
    press("addBankButton");
    EXPECT_EQ(manager->getBankName(4), "Added");
    ui.answers = {true};
    press("removeBankButton");
    settle();
    EXPECT_EQ(manager->getNumBanks(), 4);
    EXPECT_EQ(manager->getBankName(1), "Bank 2");
    EXPECT_EQ(ui.getBankList().getSelectedRow(), 1) << "the row at the old index";
    ui.answers = {true};
    ui.deleteKeyPressed(bankProxy(), 0);
    EXPECT_EQ(manager->getBankName(0), "Bank 2");
    EXPECT_EQ(ui.getRememberedPresets().size(), 3);
}

// Selection memory and the manager's messages.

TEST_F(LegacyPresetPanelTest, EachBankRemembersItsPresetAcrossSelectionsAndReopening)
{
    auto& ui = open();
    ui.getBankList().selectRow(2);
    ui.getPresetList().selectRow(4);
    ui.getBankList().selectRow(0);
    EXPECT_EQ(ui.getPresetList().getSelectedRow(), -1);
    ui.getBankList().selectRow(2);
    EXPECT_EQ(ui.getShownBank(), 2);
    EXPECT_EQ(ui.getPresetList().getSelectedRow(), 4);

    panel.reset();
    auto& properties = processor.getProperties();
    EXPECT_EQ(properties.getIntValue("lsP;2", -1), 4);
    EXPECT_EQ(properties.getIntValue("lsB", -1), 2);
    EXPECT_FALSE(properties.containsKey("lsP;0")) << "only banks with a remembered preset";

    auto& reopened = open();
    EXPECT_EQ(reopened.getBankList().getSelectedRow(), 2);
    EXPECT_EQ(reopened.getPresetList().getSelectedRow(), 4);
    EXPECT_EQ(reopened.getRememberedPresets(), juce::Array<int>({-1, -1, 4, -1}));
}

TEST_F(LegacyPresetPanelTest, MessagesRefreshOnlyWhatTheyConcern)
{
    auto& ui = open();
    ui.getBankList().selectRow(2);
    auto* repaints = RepaintCounter::attachTo(ui.getPresetList());
    repaints->requests = 0;
    ui.actionListenerCallback("pm_ph;0;1");
    EXPECT_EQ(repaints->requests, 0) << "another bank's preset";
    ui.actionListenerCallback("pm_ph;2;1");
    EXPECT_GT(repaints->requests, 0);

    // A renamed bank, the database closed and opened again.
    manager->renameBank(1, "Renamed", true);
    settle();
    ui.getPresetList().selectRow(3);
    manager->close(true);
    settle();
    EXPECT_EQ(ui.getBankList().getModel()->getNumRows(), 0);
    EXPECT_EQ(ui.getPresetList().getModel()->getNumRows(), 0) << "a closed manager lists nothing";
    EXPECT_EQ(processor.getProperties().getIntValue("lsP;2", -1), 3);
    ASSERT_TRUE(manager->open(true, true));
    settle();
    EXPECT_EQ(ui.getBankList().getSelectedRow(), 2);
    EXPECT_EQ(ui.getPresetList().getSelectedRow(), 3);
}

TEST_F(LegacyPresetPanelTest, DeletingTheOnlyBankLeavesNothingSelected)
{
    start(8, 1);
    auto& ui = open();
    ASSERT_EQ(ui.getBankList().getSelectedRow(), 0);
    ASSERT_GT(ui.getPresetList().getModel()->getNumRows(), 0);
    ui.deleteBank(0, false);
    settle();
    EXPECT_EQ(manager->getNumBanks(), 0);
    EXPECT_EQ(ui.getBankList().getSelectedRow(), -1);
    EXPECT_EQ(ui.getShownBank(), -1);
    EXPECT_EQ(ui.getPresetList().getModel()->getNumRows(), 0);
    EXPECT_TRUE(ui.getRememberedPresets().isEmpty());
}

// Stars and clicks.

TEST_F(LegacyPresetPanelTest, StarsAreDrawnOnlyInStarModeAndEmptyPresetsIgnoreTheirStar)
{
    const juce::Colour star(0xff00ff00), name(0xffff0000), background(0xffffffff);
    auto paintRow = [&](int starMode, int preset) {
        auto& ui = open(starMode);
        for (int id : {qz::legacy::PresetManagerComponentBase::presetRowBackgroundColourId})
            ui.setColour(id, background);
        ui.setColour(qz::legacy::PresetManagerComponentBase::presetRowNameColourId, name);
        ui.setColour(qz::legacy::PresetManagerComponentBase::presetRowNumberColourId, name);
        ui.setColour(qz::legacy::PresetManagerComponentBase::starColourId, star);
        ui.setColour(qz::legacy::PresetManagerComponentBase::favouriteStarColourId, star);
        ui.setStarColumnWidth(40);
        store(0, preset, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        juce::Image image(juce::Image::ARGB, 150, 22, true);
        juce::Graphics g(image);
        ui.paintPresetRow(g, 0, preset, 150, 22, false);
        return image;
    };
    auto countIn = [](const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt(x, y).getARGB() == colour.getARGB() ? 1 : 0;
        return count;
    };
    const juce::Rectangle<int> starColumn(110, 0, 40, 22);

    const auto withoutStars = paintRow(0, 1);
    EXPECT_EQ(countIn(withoutStars, starColumn, star), 0) << "no star without star mode";
    EXPECT_GT(countIn(withoutStars, starColumn, name), 0) << "the name runs over the ignored star column";

    const auto withStars = paintRow(1, 1);
    EXPECT_GT(countIn(withStars, starColumn, star), 10) << "a star in its column";
    EXPECT_EQ(countIn(withStars, {105, 0, 45, 22}, name), 0) << "the name stops before the column";

    // A click on the star of an empty preset does nothing; on a stored one it toggles.
    auto& ui = open(1);
    ui.getBankList().selectRow(0);
    const auto centre = ui.getStarCentre();
    manager->clearPreset(0, 7, false);
    ui.listBoxItemClicked(presetProxy(), 7, click(juce::ModifierKeys::leftButtonModifier, centre));
    EXPECT_EQ(manager->getPresetFlag(0, 7), 0);
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 7));
    ui.listBoxItemClicked(presetProxy(), 2, click(juce::ModifierKeys::leftButtonModifier, centre));
    EXPECT_EQ(manager->getPresetFlag(0, 2), 1);
    ui.listBoxItemClicked(presetProxy(), 2, click(juce::ModifierKeys::leftButtonModifier, centre + juce::Point<float>(8, 0)));
    EXPECT_EQ(manager->getPresetFlag(0, 2), 0) << "the area is enlarged by 3 pixels";
    ui.listBoxItemClicked(presetProxy(), 2, click(juce::ModifierKeys::leftButtonModifier, {20, 5}));
    EXPECT_EQ(manager->getPresetFlag(0, 2), 0) << "away from the star";
}

TEST_F(LegacyPresetPanelTest, DoubleClicksLoadStoredPresetsOnly)
{
    auto& ui = open(1);
    ui.getBankList().selectRow(1);
    ui.listBoxItemDoubleClicked(presetProxy(), 7, click(juce::ModifierKeys::leftButtonModifier, {20, 5}));
    EXPECT_TRUE(processor.states.empty()) << "an empty preset loads nothing";
    ui.listBoxItemDoubleClicked(presetProxy(), 3, click(juce::ModifierKeys::leftButtonModifier, ui.getStarCentre()));
    EXPECT_TRUE(processor.states.empty()) << "a double click on the star loads nothing";
    ui.listBoxItemDoubleClicked(presetProxy(), 3, click(juce::ModifierKeys::leftButtonModifier, {20, 5}));
    ASSERT_EQ(processor.states.size(), 1u);
    juce::MemoryBlock expected;
    manager->getPresetContent(1, 3, expected);
    EXPECT_EQ(processor.states[0], std::string(static_cast<const char*>(expected.getData()), expected.getSize()));
    EXPECT_EQ(processor.stateSources[0], 1);
    EXPECT_EQ(processor.lastPresetName, "b1p3");
    EXPECT_EQ(processor.lastPresetId, juce::String(manager->getPresetId(1, 3)));

    // Unsaved changes are confirmed only when the hook asks for it.
    processor.stateChanged = true;
    ui.askBeforeDiscarding = true;
    ui.answers = {false};
    ui.loadPreset(1, 4);
    EXPECT_EQ(processor.states.size(), 1u);
    EXPECT_EQ(ui.asked.back(),
              "confirm Unsaved changes: Loading a new preset will discard unsaved changes. Continue?");
    EXPECT_TRUE(processor.stateChanged);
}

// Operations.

TEST_F(LegacyPresetPanelTest, SavingAsksForANameOnlyForEmptySlotsAndNeverOverTheLastLoaded)
{
    auto& ui = open();
    processor.state = presettest::stateContent("<saved/>");
    ui.names = {std::nullopt};
    ui.savePreset(0, 6);
    EXPECT_EQ(ui.asked, Strings{"preset name New preset 7 [OK/Cancel]"});
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 6)) << "Cancel stores nothing";

    ui.names = {juce::String("  Mine  ")};
    ui.savePreset(0, 6);
    EXPECT_EQ(manager->getPresetName(0, 6), "Mine");
    EXPECT_EQ(processor.lastGetStateSource, 1);
    EXPECT_EQ(processor.lastPresetName, "Mine");
    EXPECT_EQ(processor.lastPresetId, juce::String(manager->getPresetId(0, 6)));

    // Over the preset loaded last: no question, even when the hook asks for one.
    ui.asked.clear();
    ui.askBeforeOverwriting = true;
    processor.stateChanged = true;
    ui.savePreset(0, 6);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_FALSE(processor.stateChanged);

    // Over another preset: asked, and "No" keeps it.
    ui.answers = {false};
    ui.savePreset(0, 2);
    EXPECT_EQ(ui.asked, Strings{"confirm Overwriting preset: You are overwriting this preset, its previous content "
                                "will be lost. Continue?"});
    EXPECT_EQ(manager->getPresetName(0, 2), "b0p2");
    juce::MemoryBlock content;
    manager->getPresetContent(0, 2, content);
    EXPECT_NE(content, processor.state);

    ui.modifiable = false;
    ui.asked.clear();
    ui.savePreset(0, 7);
    EXPECT_TRUE(ui.asked.empty()) << "a refused modification ends silently";
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 7));
}

TEST_F(LegacyPresetPanelTest, ExportsAddTheirExtensionAskBeforeReplacingAndReportFailures)
{
    auto& ui = open();
    const juce::File folder(juce::String(dir.path()));
    struct Case
    {
        bool bank;
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{true, "bankfile", "bankfile.sxb"}, Case{false, "presetfile", "presetfile.sxp"},
                          Case{true, "bank.xml", "bank.xml"}, Case{false, "preset.txt", "preset.txt"}})
    {
        ui.files = {juce::Array<juce::File>{folder.getChildFile(c.chosen)}};
        if (c.bank)
            ui.exportBank(1);
        else
            ui.exportPreset(1, 2);
        const juce::File written = folder.getChildFile(c.written);
        ASSERT_TRUE(written.existsAsFile()) << c.written;
        EXPECT_EQ(ui.location, folder);
        // Read back by another XML reader.
        const auto lint =
            testsupport::runCommand("xmllint --noout " + testsupport::shellQuote(written.getFullPathName().toStdString()));
        EXPECT_EQ(lint.output, "") << c.written;
        EXPECT_EQ(juce::parseXML(written)->getTagName(), c.bank ? "bank" : "preset");
    }

    // An existing file is asked about; "No" leaves it.
    const juce::File existing = folder.getChildFile("bankfile.sxb");
    existing.replaceWithText("keep");
    ui.asked.clear();
    ui.answers = {false};
    ui.files = {juce::Array<juce::File>{folder.getChildFile("bankfile")}};
    ui.exportBank(0);
    EXPECT_EQ(ui.asked.back(), "confirm Replace file: The file bankfile.sxb already exists. Replace it?");
    EXPECT_EQ(existing.loadFileAsString(), "keep");

    // A file that cannot be written is reported.
    const juce::File blocked = existing.getChildFile("inside.sxb");   // under a plain file
    ui.files = {juce::Array<juce::File>{blocked}};
    ui.exportPreset(0, 0);
    EXPECT_EQ(ui.asked.back(), "warning Export failed: The file " + blocked.getFullPathName().toStdString()
                                   + " could not be written");
}

TEST_F(LegacyPresetPanelTest, ImportingPresetsAsANewBankFillsAtMostItsSlots)
{
    start(4, 2);
    auto& ui = open();
    juce::Array<juce::File> chosen;
    // Four presets of bank 1, then one of bank 0; chosen without their
    // extension, which the panel adds.
    for (int i = 0; i < 5; ++i)
    {
        const juce::File file = writePresetFile(i < 4 ? 1 : 0, i % 4, "file" + juce::String(i) + ".sxp");
        chosen.add(file.withFileExtension({}));
    }
    ui.files = {chosen};
    ui.names = {juce::String("Imported")};
    ui.performBankMenuItem(0, 12);   // "Import presets as new bank..." / "after this"
    settle();
    ASSERT_EQ(manager->getNumBanks(), 3);
    EXPECT_EQ(manager->getBankName(1), "Imported");
    EXPECT_EQ(presetNames(1).joinIntoString(","), "b1p0,b1p1,b1p2,b1p3");
    EXPECT_EQ(ui.getBankList().getSelectedRow(), 1);
    EXPECT_EQ(ui.getRememberedPresets().size(), 3);
    EXPECT_EQ(ui.asked.front(), "open Choose files *.sxp several");
}

TEST_F(LegacyPresetPanelTest, ASkippedPresetFileIsAskedAboutAndAbortStops)
{
    start(8, 1);
    auto& ui = open();
    const juce::File folder(juce::String(dir.path()));
    const juce::File bad = folder.getChildFile("bad.sxp");
    bad.replaceWithText("<notapreset/>");
    const juce::File good = writePresetFile(0, 1, "good.sxp");
    ui.files = {juce::Array<juce::File>{bad, good, good}};
    ui.names = {juce::String("Mixed")};
    ui.answers = {true};
    ui.importPresetsAsNewBank(-1);
    EXPECT_EQ(presetNames(1).joinIntoString(","), "b0p1,b0p1,-,-,-,-,-,-");
    EXPECT_EQ(ui.asked.back(), "continue? Invalid preset: \"" + bad.getFullPathName().toStdString()
                                   + "\"\ndoes not contain a valid preset for this product and will be skipped");

    ui.files = {juce::Array<juce::File>{bad, good}};
    ui.names = {juce::String("Stopped")};
    ui.answers = {false};
    ui.importPresetsAsNewBank(-1);
    EXPECT_EQ(manager->getBankName(2), "Stopped");
    EXPECT_EQ(presetNames(2)[0], "-") << "Abort stops before the next file";
}

TEST_F(LegacyPresetPanelTest, ClipboardCopiesPastesAndKeepsRememberedPresetsAligned)
{
    auto& ui = open();
    ui.clipboard = "something";
    manager->clearPreset(2, 7, false);
    ui.copyPreset(false, 2, 7);
    EXPECT_EQ(ui.clipboard, "") << "an empty slot empties the clipboard";

    ui.copyPreset(true, 2, 1);
    EXPECT_TRUE(manager->isPresetSlotEmpty(2, 1)) << "cut";
    ui.pastePreset(3, 7);
    EXPECT_EQ(manager->getPresetName(3, 7), "b2p1");

    // Remember a preset in banks 2 and 3, then fail a bank paste before bank 1.
    ui.getBankList().selectRow(2);
    ui.getPresetList().selectRow(5);
    ui.getBankList().selectRow(3);
    ui.getPresetList().selectRow(4);
    const auto remembered = ui.getRememberedPresets();
    ui.clipboard = "<bank>not a bank of this product</bank>";
    ui.pasteBank(1);
    EXPECT_EQ(ui.asked.back(), "warning Invalid bank: The clipboard content is not a valid bank for this product");
    EXPECT_EQ(ui.getRememberedPresets(), remembered) << "a failed paste inserts no entry";
    ui.clipboard = "";
    ui.importBank(1);   // cancelled chooser
    EXPECT_EQ(ui.getRememberedPresets(), remembered);

    // A good paste inserts -1 at its place: bank 3's preset moves with it.
    ui.copyBank(false, 0);
    ui.pasteBank(1);
    settle();
    ASSERT_EQ(manager->getNumBanks(), 5);
    EXPECT_EQ(ui.getRememberedPresets(), juce::Array<int>({-1, -1, -1, 5, 4}));
    ui.getBankList().selectRow(4);
    EXPECT_EQ(ui.getPresetList().getSelectedRow(), 4);
    EXPECT_EQ(checkDatabase(), "ok\n");
}

TEST_F(LegacyPresetPanelTest, RestoringFromTheFactoryReplacesTheBankOrKeepsItWhenTheCopyFails)
{
    auto& ui = open();
    ui.answers = {true};
    ui.performBankMenuItem(1, 14);
    EXPECT_EQ(ui.asked.back(), "confirm Restore bank: The current content of this bank will be entirely replaced "
                               "with factory presets. Continue?");
    EXPECT_EQ(manager->getNumBanks(), 4);
    EXPECT_EQ(manager->getBankName(1), "Factory");
    EXPECT_EQ(presetNames(1)[0], "Factory 0");

    // The database refuses new banks: the user's bank stays as it was.
    ASSERT_EQ(presettest::sqlite(userPath, "CREATE TRIGGER refuse BEFORE INSERT ON banks BEGIN SELECT RAISE(ABORT, "
                                           "'refused'); END;"),
              "");
    ui.answers = {true};
    ui.restoreBank(2, 0);
    EXPECT_EQ(manager->getNumBanks(), 4);
    EXPECT_EQ(manager->getBankName(2), "Bank 2");
    EXPECT_EQ(presetNames(2)[0], "b2p0");
    EXPECT_EQ(ui.asked.back(), "warning Restore bank: The factory bank could not be restored. The bank was left as it was.");
    EXPECT_EQ(checkDatabase(), "ok\n");
}

TEST_F(LegacyPresetPanelTest, MenusOfferEveryOperation)
{
    auto& ui = open();
    ui.clipboard = "";
    EXPECT_EQ(menuLines(ui.createBankMenu(0)),
              (Strings{"Rename 1 on", "Create new... 0 on", "Create new.../before this 6 on",
                       "Create new.../after this 7 on", "Delete 8 on", "Copy 2 on", "Cut 3 on", "Paste... 0 off",
                       "Paste.../before this 4 off", "Paste.../after this 5 off", "Import from file... 0 on",
                       "Import from file.../before this 9 on", "Import from file.../after this 10 on",
                       "Import from file.../Import presets as new bank... 0 on",
                       "Import from file.../Import presets as new bank.../before this 11 on",
                       "Import from file.../Import presets as new bank.../after this 12 on", "Export to file 13 on",
                       "Restore from factory bank... 0 on", "Restore from factory bank.../Factory 14 on"}));
    manager->clearPreset(0, 7, false);
    EXPECT_EQ(menuLines(ui.createPresetMenu(0, 7)),
              (Strings{"Rename 1 off", "Load 5 off", "Save 6 on", "Clear 7 off", "Copy 2 off", "Cut 3 off",
                       "Paste 4 off", "Import from file 8 on", "Export to file 9 off"}));
    ui.clipboard = "x";
    EXPECT_EQ(menuLines(ui.createBackgroundMenu()), (Strings{"Paste 1 on", "Create new 2 on", "Import from file 3 on"}));

    // The background menu creates a bank after the last one.
    ui.menuChoices = {2};
    ui.names = {juce::String("Last")};
    ui.backgroundClicked(bankProxy(), click(juce::ModifierKeys::rightButtonModifier, {5, 150}));
    EXPECT_EQ(ui.asked.back(), "bank name New bank [OK/Cancel]");
    EXPECT_EQ(manager->getBankName(4), "Last");
    EXPECT_EQ(ui.getRememberedPresets().size(), 5);
}

TEST_F(LegacyPresetPanelTest, ThePanelDrawsNumberedRowsSelectionsAndStars)
{
    using Panel = qz::legacy::PresetManagerComponentBase;
    manager->setPresetFlag(1, 2, 1, false);
    manager->clearPreset(1, 5, false);
    auto& ui = open(1);
    const juce::Colour selected(0xff2050c0), favourite(0xffffa500), plain(0xffb0b0b0), white(0xffffffff);
    for (int id : {Panel::bankRowBackgroundColourId, Panel::presetRowBackgroundColourId})
    {
        ui.setColour(id, white);
        ui.setColour(id + Panel::kSelectedColourOffset, selected);
    }
    for (int id : {Panel::bankRowNameColourId, Panel::bankRowNumberColourId, Panel::presetRowNameColourId,
                   Panel::presetRowNumberColourId})
    {
        ui.setColour(id, juce::Colours::black);
        ui.setColour(id + Panel::kSelectedColourOffset, white);
    }
    ui.setColour(Panel::starColourId, plain);
    ui.setColour(Panel::favouriteStarColourId, favourite);
    ui.setNumberColumnWidth(24);
    ui.setStarColumnWidth(20);
    ui.getBankList().selectRow(1);
    ui.getPresetList().selectRow(3);

    juce::Image image(juce::Image::RGB, 300, 200, true);
    {
        juce::Graphics g(image);
        g.fillAll(white);
        ui.paintEntireComponent(g, false);
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile("legacy-preset-panel.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));

    const int row = 22;
    EXPECT_EQ(image.getPixelAt(140, row + 11), selected) << "the selected bank row, right of its name";
    EXPECT_EQ(image.getPixelAt(140, 11), white);
    EXPECT_EQ(image.getPixelAt(150 + 120, 3 * row + 11), selected) << "the selected preset row";
    // Stars centred at (150 - 20 + 6, 11) in each preset row.
    EXPECT_EQ(image.getPixelAt(150 + 136, 2 * row + 11), favourite);
    EXPECT_EQ(image.getPixelAt(150 + 136, 11), plain);
    EXPECT_EQ(image.getPixelAt(150 + 136, 5 * row + 11), plain) << "empty presets show their star too";
    // Numbers end at the number column's right edge; names start 5 pixels after it.
    auto inkIn = [&](juce::Rectangle<int> area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() < 0.5f)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn({10, 4, 14, 14})) << "bank number";
    EXPECT_FALSE(inkIn({24, 4, 5, 14})) << "the gap between number and name";
    EXPECT_TRUE(inkIn({29, 4, 20, 14})) << "bank name";
}

}  // namespace
