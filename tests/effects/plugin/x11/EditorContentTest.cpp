// The framework's editor, its database announcements and the content that
// binds widgets through their component properties, on the test's Xvfb.
#include "tests/effects/plugin/x11/EditorFixture.h"
#include "effects/plugin/PresetListBoxes.h"
#include "effects/runtime/PresetManager.h"
#include "tests/effects/runtime/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace testproduct {
namespace {

// Editor

TEST_F(EditorTest, TheEditorFollowsItsContentAndAHostResizeReachesTheContent)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    EXPECT_EQ(editor->getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 560, 360));

    content.setSize(600, 400);
    EXPECT_EQ(editor->getWidth(), 600);
    EXPECT_EQ(editor->getHeight(), 400);
    // Moved and shrunk: the editor takes its right and bottom edges and does
    // not size the content back to itself.
    content.setBounds(10, 20, 300, 200);
    EXPECT_EQ(editor->getWidth(), 310);
    EXPECT_EQ(editor->getHeight(), 220);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(10, 20, 300, 200));
    const juce::Image picture = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(picture.getPixelAt(4, 4), juce::Colour(0xFF0000FFu));   // the editor's own background

    // A host's resize reaches the content.
    editor->setSize(700, 500);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 700, 500));
}

TEST_F(EditorTest, EveryModalWindowClosesWhenTheEditorOpensAndWhenItCloses)
{
    start(Core::Editor::factories, true);
    std::vector<int> results;
    auto modal = [&results] {
        auto* box = new juce::Component("modal");
        box->setSize(50, 50);
        box->addToDesktop(0);
        box->enterModalState(false, juce::ModalCallbackFunction::create([&results](int r) { results.push_back(r); }),
                             true);
    };
    modal();
    modal();
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);
    open();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    modal();
    close();
    pump(50);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0}));
}

// Preset databases

// Records what the content would show instead of showing it.
struct Shown
{
    std::vector<std::string> messages;
    std::vector<std::string> revealed;
};

class RecordingContent : public juce::Component, public qz::PluginSimpleEditorContent
{
public:
    RecordingContent(qz::PluginCore& core, const qz::EditorContentOptions& options, Shown& record)
        : qz::PluginSimpleEditorContent(core, options), shown(record)
    {
    }
    void presetDatabasesChecked() override { ++checks; }

    int checks = 0;

protected:
    void showMessage(const juce::String& title, const juce::String& text) override
    {
        shown.messages.push_back(title.toStdString() + " | " + text.toStdString());
    }
    void revealToUser(const juce::File& file) override { shown.revealed.push_back(file.getFullPathName().toStdString()); }

private:
    Shown& shown;
};

class DatabaseAnnouncements : public EditorTest
{
protected:
    // Factory banks made with these version codes.
    void makeFactory(const std::vector<int>& createdWith)
    {
        ASSERT_TRUE(factoryFile().deleteFile());
        ASSERT_TRUE(qz::PresetManager::createDatabase(factoryFile()));
        qz::PresetManager factory(qz::PluginResources::kApplicationName, 8, factoryFile());
        ASSERT_TRUE(factory.open(true, false));
        for (size_t i = 0; i < createdWith.size(); ++i)
        {
            const juce::String text = "<bank manager_format_version=\"1\" name=\"Factory " + juce::String((int) i)
                                      + "\" product_name=\"" + qz::PluginResources::kApplicationName
                                      + "\" created_with=\"" + juce::String(createdWith[i]) + "\"/>";
            auto document = juce::parseXML(text);
            ASSERT_TRUE(factory.insertBankFromXml(-1, *document, "", false));
        }
    }

    std::unique_ptr<RecordingContent> content(bool import = true)
    {
        qz::EditorContentOptions options;
        options.importNewFactoryBanks = import;
        auto made = std::make_unique<RecordingContent>(*core, options, shown);
        pump(30);
        return made;
    }

    qz::PresetManager& user() { return *qz::getPluginResources()->getUserPresetManager(); }

    Shown shown;
};

TEST_F(DatabaseAnnouncements, AFreshUserDatabaseTakesTheFactoryBanksSilently)
{
    makeFactory({5000, 5123});
    start(Core::Editor::plain, true);
    ASSERT_EQ(user().getNumBanks(), 0);
    ASSERT_EQ(user().getUserVersion(), 0);
    auto first = content();
    EXPECT_EQ(user().getNumBanks(), 2);
    EXPECT_EQ(user().getUserVersion(), 5123);
    EXPECT_EQ(first->getNewFactoryBankCount(), 0);
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(first->checks, 1);
    EXPECT_EQ(presettest::sqlite(user().getFile().getFullPathName().toStdString(), "PRAGMA user_version;"), "5123\n");
}

TEST_F(DatabaseAnnouncements, ADatabaseThatLackedThreeNewerBanksIsToldOnce)
{
    makeFactory({3000, 5000, 5100, 5123});
    start(Core::Editor::plain, true);
    ASSERT_TRUE(user().insertBank(0, "Mine", {}, false));
    ASSERT_TRUE(user().writeUserVersion(4000));

    // Without the option nothing is merged.
    content(false);
    EXPECT_EQ(user().getNumBanks(), 1);

    auto first = content();
    EXPECT_EQ(user().getNumBanks(), 4);
    EXPECT_EQ(shown.messages, (std::vector<std::string>{
                                  "New banks added! | 3 new factory banks have been found and\nhave been added at the "
                                  "bottom of your bank list"}));
    EXPECT_EQ(first->getNewFactoryBankCount(), 0);
    // A later editor finds nothing new.
    auto second = content();
    EXPECT_EQ(user().getNumBanks(), 4);
    EXPECT_EQ(shown.messages.size(), 1u);
}

TEST_F(DatabaseAnnouncements, BrokenOrMissingDatabasesAreReportedOncePerProcess)
{
    const std::string title = "Consolio error | ";
    // Missing factory database, two editors of two instances.
    ASSERT_TRUE(factoryFile().deleteFile());
    start(Core::Editor::plain, true);
    {
        auto core2 = makeCore();
        auto first = content();
        RecordingContent second(*core2, {}, shown);
        pump(30);
    }
    EXPECT_EQ(shown.messages, (std::vector<std::string>{
                                  title + "Installation corrupted! The database of factory presets is missing.\n\n"
                                          "Re-run the installer to fix the problem"}));

    // Malformed factory and user databases, in a new session.
    const juce::File userFile = user().getFile();
    core.reset();
    qz::PluginSimpleEditorContent::resetOncePerProcessMessages();
    shown = {};
    ASSERT_TRUE(factoryFile().replaceWithText("no database"));
    ASSERT_TRUE(userFile.replaceWithText("no database either"));
    start(Core::Editor::plain, true);
    content();
    content();
    EXPECT_EQ(shown.messages,
              (std::vector<std::string>{
                  title + "Installation corrupted! The database of factory presets is malformed.\n\n"
                          "Re-run the installer to fix the problem",
                  title + "The database of presets is malformed.\n\nPlease send the following file to Brantwick for "
                          "investigation:\n" + userFile.getFullPathName().toStdString()}));
    EXPECT_EQ(shown.revealed, (std::vector<std::string>{userFile.getFullPathName().toStdString()}));
}

// Content bound by properties

TEST_F(EditorTest, StepButtonsWrapTallyCountsAreClampedAndStepsLessParametersStay)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    core->setParameterIndex(handles::shape, 3, true);
    ASSERT_EQ(setup().getParameterIndex(handles::shape), 3);
    click(centre(*content.shapeButton));
    EXPECT_EQ(setup().getParameterIndex(handles::shape), 0);
    click(centre(*content.shapeButton));
    EXPECT_EQ(setup().getParameterIndex(handles::shape), 1);
    EXPECT_EQ(content.shapeButton->getButtonText(), "Shape: triangle");

    // A tally of six frames on four steps: counts beyond the steps give the last.
    auto tally = content.createTallyButton(handles::shape, "tally6", makeTestStrip(6, juce::Colours::grey));
    content.addAndMakeVisible(*tally);
    tally->setBounds(250, 300, 20, 20);
    tally->setCount(4);
    click(centre(*tally));
    EXPECT_EQ(tally->getCount(), 5);
    EXPECT_EQ(setup().getParameterIndex(handles::shape), 3);

    // A step button on a parameter without steps changes nothing.
    auto slots = content.createButton(handles::slots, "slots", {});
    content.addAndMakeVisible(*slots);
    slots->setBounds(250, 330, 40, 20);
    const int before = setup().getParameterIndex(handles::slots);
    click(centre(*slots));
    EXPECT_EQ(setup().getParameterIndex(handles::slots), before);

    // Switch, sync switch, radio, combo and event button.
    ASSERT_TRUE(setup().getParameterBoolValue(handles::enabled));
    click(centre(*content.enabledSwitch));
    EXPECT_FALSE(setup().getParameterBoolValue(handles::enabled));
    const bool synced = setup().isParameterSynced(handles::time);
    click(centre(*content.timeSync));
    EXPECT_NE(setup().isParameterSynced(handles::time), synced);
    click(centre(*content.radios[1]));
    EXPECT_EQ(setup().getParameterIndex(handles::ratio), 1);
    content.rangeCombo->setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ(setup().getParameterIndex(handles::range), 1);
    // Every change came back into the widgets through the core.
    core->setParameterIndex(handles::ratio, 0, true);
    EXPECT_TRUE(content.radios[0]->getToggleState());
    EXPECT_FALSE(content.radios[1]->getToggleState());
    // A right click reaches the product's hook with the widget and its address.
    click(centre(*content.bands), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(content.rightClicks, (std::vector<std::string>{"bands bands"}));
}

TEST_F(EditorTest, SlidersGetTheirStepsAndTheValueDisplayShowsWhileDragging)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    EXPECT_DOUBLE_EQ(content.bands->getInterval(), 0.25);
    core->setParameterSynced(handles::time, true, true);
    EXPECT_NEAR(content.time->getInterval(), 1.0 / 3.0, 1e-12);
    core->setParameterSynced(handles::time, false, true);
    EXPECT_EQ(content.time->getInterval(), 0.0);

    GestureRecorder recorder(*core);
    bool shownWhileDragging = false;
    now += 1000;
    press(at(*content.gain, {20, 12}));
    mouse(at(*content.gain, {120, 12}), juce::ModifierKeys::leftButtonModifier);
    shownWhileDragging = content.gainDisplay->isVisible();
    release(at(*content.gain, {120, 12}));
    EXPECT_TRUE(shownWhileDragging);
    EXPECT_FALSE(content.gainDisplay->isVisible());
    EXPECT_EQ(recorder.begins, 1);
    EXPECT_EQ(recorder.ends, 1);
    EXPECT_EQ(recorder.undoPoints, 1);
    EXPECT_NEAR(setup().getParameterNormalizedValue(handles::gain), content.gain->getValue(), 1e-6);
    EXPECT_GT(content.gain->getValue(), 0.3);
}

TEST_F(EditorTest, ThreeTapsOneSecondApartSetATimeOfOneSecondAndAnotherTapButtonStartsOver)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    juce::int64 clock = 1'000'000;
    content.setTapClock([&clock] { return clock; });
    ASSERT_TRUE(core->setParameterSynced(handles::time, false, true));
    const float before = setup().getParameterUserValue(handles::time);
    auto other = content.createTapButton(handles::gain, "gainTap", {});
    content.addAndMakeVisible(*other);
    other->setBounds(250, 300, 40, 20);

    move(centre(*content.time));
    ASSERT_TRUE(content.timeTap->isVisible());
    auto tap = [&](juce::Button& button) {
        click(centre(button));
        clock += 1000;
    };
    tap(*content.timeTap);
    tap(*content.timeTap);
    tap(*other);
    move(centre(*content.time));
    tap(*content.timeTap);
    EXPECT_EQ(setup().getParameterUserValue(handles::time), before);
    tap(*content.timeTap);
    EXPECT_EQ(setup().getParameterUserValue(handles::time), before);
    tap(*content.timeTap);
    EXPECT_NEAR(setup().getParameterUserValue(handles::time), 1.0f, 1e-3f);
}

TEST_F(EditorTest, TheTapButtonAppearsOverItsControlAndFadesOutAfterTheMouseLeaves)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    auto& helper = content.getTapButtonVisibilityHelper();
    content.timeTap->setAlpha(0.2f);
    move(centre(*content.time));
    EXPECT_TRUE(content.timeTap->isVisible());
    EXPECT_EQ(content.timeTap->getAlpha(), 1.0f);
    EXPECT_EQ(helper.getTimerInterval(), 500);
    // Over the tap button itself it stays.
    move(centre(*content.timeTap));
    pump(700);
    EXPECT_TRUE(content.timeTap->isVisible());
    // Off the control: gone within the check and the fade.
    move(at(content, {300, 340}));
    const auto left = std::chrono::steady_clock::now();
    EXPECT_TRUE(pumpUntil([&] { return ! content.timeTap->isVisible(); }, 2000));
    EXPECT_GE(millisecondsSince(left), 400.0);
    // A control whose parameter no longer offers one shows none.
    content.timeTapOffered = false;
    move(centre(*content.time));
    EXPECT_FALSE(content.timeTap->isVisible());
}

TEST_F(EditorTest, ADoubleClickShowsTheValueEditorAndAClickOutsideHidesIt)
{
    start(Core::Editor::factories, true);
    open();
    auto& content = factory();
    doubleClick(centre(*content.gain));
    ASSERT_TRUE(content.gainEditor->isVisible());
    EXPECT_TRUE(content.gainEditor->hasKeyboardFocus(false));
    content.gainEditor->setText("-12");
    key(juce::KeyPress(juce::KeyPress::returnKey));
    pump(30);   // the editor tells its listeners by a message
    EXPECT_NEAR(setup().getParameterUserValue(handles::gain), -12.0f, 1e-4f);
    // No number: nothing is set and the editor shows the value again.
    content.gainEditor->setText("loud");
    key(juce::KeyPress(juce::KeyPress::returnKey));
    pump(30);
    EXPECT_NEAR(setup().getParameterUserValue(handles::gain), -12.0f, 1e-4f);
    EXPECT_EQ(content.gainEditor->getText(), setup().getParameterValueText(handles::gain, false));

    click(centre(*content.bands));
    EXPECT_FALSE(content.gainEditor->isVisible());
    EXPECT_EQ(content.getEditorVisibilityHelper().getShownEditor(), nullptr);
}

TEST_F(EditorTest, AStateLoadedByAnUndoStepLeavesThePresetPanelAlone)
{
    start(Core::Editor::factories, true);
    auto* manager = qz::getPluginResources()->getUserPresetManager();
    ASSERT_TRUE(manager->insertBank(0, "Bank", {}, false));
    ASSERT_TRUE(core->storePresetAs(*manager, 0, 0, "first"));
    ASSERT_TRUE(core->storePresetAs(*manager, 0, 1, "second"));
    open();
    auto& panel = *factory().presets;
    ASSERT_TRUE(core->loadPreset(*manager, 0, 1).isEmpty());
    EXPECT_EQ(panel.getShownPresetName(), "second");
    EXPECT_EQ(panel.getPresetList().getSelectedRow(), panel.rowOfPreset(1));

    core->beginParameterGesture(handles::gain, true);
    core->setParameterNormalizedValue(handles::gain, 0.9f, true);
    core->endParameterGesture(handles::gain, true);
    EXPECT_TRUE(panel.isDirtyShown());
    panel.getPresetList().selectRow(panel.rowOfPreset(0));
    panel.showPresetName("looked at");
    core->undo();
    EXPECT_EQ(panel.getShownPresetName(), "looked at");
    EXPECT_EQ(panel.getPresetList().getSelectedRow(), panel.rowOfPreset(0));

    // Any other load shows the loaded preset.
    ASSERT_TRUE(core->loadPreset(*manager, 0, 1).isEmpty());
    EXPECT_EQ(panel.getShownPresetName(), "second");
    EXPECT_EQ(panel.getPresetList().getSelectedRow(), panel.rowOfPreset(1));
    EXPECT_FALSE(panel.isDirtyShown());
}

}  // namespace
}  // namespace testproduct
