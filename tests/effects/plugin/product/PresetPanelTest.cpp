// The preset-manager panel: children and layout, selections kept in the
// core across panels, row painting with stars, and the menus, prompts,
// questions, files and clipboard of its commands.
#include "tests/effects/plugin/product/PresetPanelFixture.h"

#include "effects/runtime/PreferencesSet.h"
#include "effects/gui/PresetDirtyIndicator.h"
#include "tests/effects/gui/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testproduct {
namespace {

using Panel = qz::PluginPresetManagerComponent;

// Lines are compared whole, so an entry has to match in its text, its id and its on or off suffix:
// "Paste 4 on" is not found where the menu says "Paste 4 off".
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The event carries a position but does not choose a row. The tests hand the row number to the
// list model themselves, so row 7 can be clicked with y = 11, the middle of a 22-pixel row. The
// same point is passed twice, so the click has no movement in it.
juce::MouseEvent click(juce::Component& list, juce::Point<int> position, juce::ModifierKeys mods)
{
    return syntheticMouseEvent(list, mods, position.toFloat(), position.toFloat(), false);
}

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
// With Alt held, the bank menu's export entry turns into the inline XML one and writes the
// presets' states as elements.
const juce::ModifierKeys kRightWithAlt(juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);

// xmllint's answer, without its line break.
std::string xpath(const juce::File& file, const std::string& expression)
{
    // xmllint's error output is folded into the answer, so a file that does not parse shows its
    // reason in the failed comparison instead of an empty text.
    return juce::String(testsupport::runCommand("xmllint --xpath " + testsupport::shellQuote(expression) + " "
                                   + testsupport::shellQuote(file.getFullPathName().toStdString()) + " 2>&1")
        .output).trimEnd().toStdString();
}

// The table fixes the layout to the pixel. The preset list starts at 203 and is 177 high, so it
// ends at 380, where the button row begins, and it has room for eight rows of 22 pixels (176).
TEST_F(PresetPanelTest, ChildrenAreNamedAndLaidOutForA300By400Panel)
{
    // The loop below expects each listed child to be visible, the dot included, and the dot is
    // hidden while the core is clean.
    core->setDirty(true, false);
    auto& p = open();
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {"loadedPresetLabel", {0, 0, 290, 20}},   {"presetDirtyIndicator", {290, 5, 10, 10}},
        {"bankListBox", {0, 20, 300, 160}},       {"bankAddButton", {0, 180, 150, 20}},
        {"bankRemoveButton", {150, 180, 150, 20}}, {"presetListBox", {0, 203, 300, 177}},
        {"presetLoadButton", {0, 380, 140, 20}},  {"presetSaveButton", {140, 380, 140, 20}},
        {"presetClearButton", {280, 380, 20, 20}},
    };
    for (const auto& c : cases)
    {
        // Children are looked up by component name, so these names are part of what the panel
        // promises; renaming a child breaks the lookup.
        auto* child = p.getChild<juce::Component>(c.name);
        ASSERT_NE(child, nullptr) << c.name;
        EXPECT_EQ(child->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE(child->isVisible()) << c.name;
    }
    EXPECT_EQ(p.getChild<juce::Button>("bankAddButton")->getButtonText(), "+");
    EXPECT_EQ(p.getChild<juce::Button>("presetClearButton")->getButtonText(), "X");
    EXPECT_EQ(p.getChild<juce::Button>("presetSaveButton")->getTooltip(),
              "Save the current state in the highlighted slot");
    EXPECT_EQ(p.findColour(Panel::favouriteStarColourId), juce::Colour(0xffffa500));

    // Style bits give image buttons; a clean core hides the dot.
    core->setDirty(false, false);
    // Two style bits are set and the remove button has none among them, so it must still be a text
    // button. This shows that the bits work independently.
    auto& drawn = open(Panel::drawableClearButton | Panel::drawableAddBankButton);
    EXPECT_NE(drawn.getChild<juce::DrawableButton>("bankAddButton"), nullptr);
    EXPECT_NE(drawn.getChild<juce::DrawableButton>("presetClearButton"), nullptr);
    EXPECT_NE(drawn.getChild<juce::TextButton>("bankRemoveButton"), nullptr);
    EXPECT_FALSE(drawn.getChild<juce::Component>("presetDirtyIndicator")->isVisible());
}

// Banks 0 and 3 get the preset rows 2 and 7. Different rows are used so that a panel keeping one
// row for the whole list, instead of one per bank, would fail on the way back.
TEST_F(PresetPanelTest, EveryBankRemembersItsPresetAndAReopenedPanelRestoresThem)
{
    auto& p = open();
    auto& banks = p.getBankList();
    banks.selectRow(0);
    p.getPresetList().selectRow(2);
    banks.selectRow(3);
    p.getPresetList().selectRow(7);
    banks.selectRow(0);
    EXPECT_EQ(p.getPresetList().getSelectedRow(), 2);
    banks.selectRow(3);
    EXPECT_EQ(p.getShownBank(), 3);
    EXPECT_EQ(p.getPresetList().getSelectedRow(), 7);
    // The shown bank is also written to the core's editor state. The core outlives the panel,
    // which is how the next panel can find it.
    EXPECT_EQ(static_cast<int>(core->getEditorState()["lastSelectedBank"]), 3);

    // The editor closes and opens again.
    auto& reopened = open();
    EXPECT_EQ(reopened.getBankList().getSelectedRow(), 3);
    EXPECT_EQ(reopened.getPresetList().getSelectedRow(), 7);
    reopened.getBankList().selectRow(0);
    EXPECT_EQ(reopened.getPresetList().getSelectedRow(), 2);
    reopened.getBankList().selectRow(1);
    // Bank 1 was never given a preset, so it shows no selection (-1) and does not inherit row 2
    // from the bank shown just before it.
    EXPECT_EQ(reopened.getPresetList().getSelectedRow(), -1);

    // A bank inserted before the remembered ones moves their memory along.
    reopened.getBankList().selectRow(3);
    // Inserting at index 0 shifts the banks up by one: the shown bank 3 becomes 4 with its row 7,
    // and row 2, remembered for bank 0, is now found under bank 1.
    manager->insertBank(0, "Inserted", {}, true);
    EXPECT_EQ(reopened.getShownBank(), 4);
    EXPECT_EQ(reopened.getPresetList().getSelectedRow(), 7);
    EXPECT_EQ(reopened.getRememberedPreset(1), 2);
}

// A closed database must leave the panel usable: the lists report no rows and the commands do
// nothing, then the contents return when the manager opens again.
TEST_F(PresetPanelTest, WithTheUserDatabaseClosedTheListsAreEmptyAndNothingIsAdded)
{
    auto& p = open();
    manager->close(true);
    EXPECT_EQ(bankModel().getNumRows(), 0);
    EXPECT_EQ(presetModel().getNumRows(), 0);
    // The scripted panel takes its answers from queues such as names, answers, files and
    // menuChoices, and logs each prompt in asked, so no real dialog opens.
    p.names = {juce::String("Drums")};
    p.buttonClicked(p.getChild<juce::Button>("bankAddButton"));
    // The add command still asks for a name with the database closed. The count of four banks
    // after reopening shows that "Drums" was not stored.
    EXPECT_EQ(p.asked, std::vector<std::string>{"bank name New bank"});
    for (const char* other : {"bankRemoveButton", "presetLoadButton", "presetSaveButton", "presetClearButton"})
        p.buttonClicked(p.getChild<juce::Button>(other));
    // The count is still one, the bank name prompt from before: none of the other four buttons
    // asked anything.
    EXPECT_EQ(p.asked.size(), 1u);
    ASSERT_TRUE(manager->open(true, true));
    EXPECT_EQ(bankModel().getNumRows(), 4);
    // Nothing here selects a bank after the reopening; the panel picks the first one itself, which
    // is what fills the preset list with its eight slots.
    EXPECT_EQ(p.getBankList().getSelectedRow(), 0);
    EXPECT_EQ(presetModel().getNumRows(), 8);
}

TEST_F(PresetPanelTest, StarsShowAndToggleTheFavouriteFlag)
{
    auto& p = open();
    // Bank 0, preset 1 becomes the favourite; preset 0 stays plain for comparison.
    manager->setPresetFlag(0, 1, 1, false);
    // Paints one row alone onto a transparent image, so the alpha of a pixel tells whether
    // anything was drawn there, without a background or neighbouring rows in the way.
    const auto rowPicture = [&](int preset) {
        juce::Image image(juce::Image::ARGB, 300, 22, true);
        juce::Graphics g(image);
        p.paintPresetRow(g, 0, preset, 300, 22, false, true);
        return image;
    };
    EXPECT_EQ(rowPicture(1).getPixelAt(290, 11), juce::Colour(0xffffa500));
    const juce::Colour plain = rowPicture(0).getPixelAt(290, 11);
    // The plain star is half-transparent grey. JUCE keeps ARGB pixels premultiplied, so colours
    // come back rounded: red 0x80 at alpha 0x66 is stored as about 51 and read back as about 127.
    // The tolerance of 2 absorbs that.
    EXPECT_NEAR(plain.getAlpha(), 0x66, 2);
    EXPECT_NEAR(plain.getRed(), 0x80, 2);
    EXPECT_EQ(rowPicture(5).getPixelAt(290, 11).getAlpha(), 0) << "an empty slot has no star";

    // Clicks around the star's centre (290, 11) of row 0.
    p.getBankList().selectRow(0);
    const int rowWidth = p.getPresetList().getVisibleRowWidth();
    // The click positions below depend on this width, as the star's centre lies 10 pixels in from
    // the right edge of the row. A scroll bar would narrow the rows and move the star.
    ASSERT_EQ(rowWidth, 300);
    // The points lie on both sides of the edge of the sensitive area. 7 pixels left of or above
    // the centre still toggles (283 and 4), 9 pixels left or below does not (281 and 20), and x =
    // 100 is on the name.
    const struct
    {
        juce::Point<int> at;
        juce::ModifierKeys mods;
        bool toggles;
    } cases[] = {
        {{290, 11}, kLeft, true}, {{283, 11}, kLeft, true}, {{290, 4}, kLeft, true},
        {{281, 11}, kLeft, false}, {{290, 20}, kLeft, false}, {{100, 11}, kLeft, false},
    };
    for (const auto& c : cases)
    {
        // The flag is read afresh for each case because earlier hits leave it changed; what counts
        // is whether this click altered it, not its value.
        const int before = manager->getPresetFlag(0, 0);
        presetModel().listBoxItemClicked(0, click(p.getPresetList(), c.at, c.mods));
        EXPECT_EQ(manager->getPresetFlag(0, 0) != before, c.toggles) << c.at.toString();
    }
    // Hidden stars: no toggle, and names run into the star's room.
    p.setStarsShown(false);
    const int before = manager->getPresetFlag(0, 0);
    presetModel().listBoxItemClicked(0, click(p.getPresetList(), {290, 11}, kLeft));
    EXPECT_EQ(manager->getPresetFlag(0, 0), before);
    // 200 letters are far wider than the 300-pixel row, so the name is drawn up to whatever limit
    // the row gives it.
    manager->renamePreset(0, 0, juce::String::repeatedString("l", 200), false);
    // Looks for a clearly drawn pixel in the columns from "from" up to but not including "to".
    // Alpha up to 0x40 is passed over, so a faint smoothed edge does not count as ink.
    const auto inkBetween = [&](const juce::Image& image, int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 22; ++y)
                if (image.getPixelAt(x, y).getAlpha() > 0x40)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkBetween(rowPicture(0), 281, 300));
    p.setStarsShown(true);
    // Just the columns 281 to 283 are searched. Further right the star itself would count as ink;
    // its alpha of at least 0x66 is above the threshold.
    EXPECT_FALSE(inkBetween(rowPicture(0), 281, 284)) << "with stars the name ends 20 pixels early";
}

TEST_F(PresetPanelTest, PasteIsOfferedOnlyWithTextOnTheClipboard)
{
    auto& p = open();
    p.getBankList().selectRow(0);
    // The empty clipboard comes first, so the loop ends with text on it, and the menu built after
    // the loop is the one with pasting enabled.
    for (const bool text : {false, true})
    {
        p.clipboard = text ? "<bank/>" : "";
        const std::string state = text ? " on" : " off";
        // describe() turns a menu into lines of text, id and state, with submenu entries written
        // as a path after their parent's name.
        auto bankMenu = ScriptedPanel::describe(p.createBankMenu(false), "");
        // The parent entry opens a submenu and has id 0. It must be switched off too, not just the
        // two entries inside it.
        EXPECT_TRUE(contains(bankMenu, "Paste... 0" + state));
        EXPECT_TRUE(contains(bankMenu, "Paste.../before this 4" + state));
        EXPECT_TRUE(contains(bankMenu, "Paste.../after this 5" + state));
        // Ids are local to each menu: pasting is 4 or 5 in the bank menu, 4 in the preset menu and
        // 1 in the background menu. Tests that script a choice must use the id of the menu they
        // open.
        EXPECT_TRUE(contains(ScriptedPanel::describe(p.createPresetMenu(5, false), ""), "Paste 4" + state));
        EXPECT_TRUE(contains(ScriptedPanel::describe(p.createBackgroundMenu(), ""), "Paste 1" + state));
    }
    const auto bankMenu = ScriptedPanel::describe(p.createBankMenu(false), "");
    // Factory banks are numbered from 14 upwards in their own order, directly after export at 13.
    // The restore test chooses 14 and 15 on this basis.
    EXPECT_TRUE(contains(bankMenu, "Restore from factory bank.../Factory Kit 14 on"));
    EXPECT_TRUE(contains(bankMenu, "Restore from factory bank.../Factory Brushes 15 on"));
    EXPECT_TRUE(contains(bankMenu, "Export to file 13 on"));
    // An empty slot offers saving, importing and pasting only.
    const auto emptySlot = ScriptedPanel::describe(p.createPresetMenu(5, true), "");
    for (const char* line : {"Rename 1 off", "Load 5 off", "Save 6 on", "Clear 7 off", "Copy 2 off",
                             "Import from file 8 on", "Export to file (inline XML) 9 off"})
        EXPECT_TRUE(contains(emptySlot, line)) << line;
}

TEST_F(PresetPanelTest, SavingAsksOnlyWhereItWouldLoseAnotherPreset)
{
    auto& p = open();
    p.getBankList().selectRow(0);
    // Makes preset 0 the current one, so saving to slot 0 replaces nothing but the preset being
    // edited.
    ASSERT_EQ(core->loadPreset(*manager, 0, 0), "");
    const juce::String current = core->getPresetName();
    const std::string overwriting =
        "question Overwriting preset: You are overwriting this preset, its previous content will be lost. "
        "Continue? [Yes/No]";

    p.savePreset(0);
    EXPECT_TRUE(p.asked.empty()) << "the current preset's own slot";

    // Changes the state away from what was loaded. Without a change, the comparison of the
    // contents before and after could not tell a save from no save.
    core->getProductSetup()->setMarker(0.5f);
    juce::MemoryBlock before, after;
    manager->getPresetContent(0, 1, before);
    // First the question is declined and the slot must keep its exact bytes; then it is accepted
    // and the bytes must differ.
    p.answers = {false};
    p.savePreset(1);
    EXPECT_EQ(p.asked, std::vector<std::string>{overwriting});
    manager->getPresetContent(0, 1, after);
    EXPECT_EQ(after, before);
    p.answers = {true};
    p.savePreset(1);
    manager->getPresetContent(0, 1, after);
    EXPECT_NE(after, before);
    // The current preset came from slot 0, yet slot 1 keeps "b0p1": saving over a filled slot
    // replaces the content and leaves the name.
    EXPECT_EQ(manager->getPresetName(0, 1), "b0p1") << "a filled slot keeps its name";

    p.asked.clear();
    // With the confirmation switched off, the same overwrite goes through without a question.
    qz::getPluginResources()->getPreferences()->setValue(qz::PluginResources::confirmOverwritingPresetId, false,
                                                          false, false);
    p.savePreset(1);
    EXPECT_TRUE(p.asked.empty());

    // Empty slots prompt for a name: the current preset's, else a numbered one.
    core->setPresetNameAndIdentifier({}, {}, false);
    p.names = {std::nullopt};
    p.savePreset(4);
    EXPECT_EQ(p.asked.back(), "preset name New preset 5");
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 4));
    core->setPresetNameAndIdentifier(current, "", false);
    // The spaces around the answer check that the name is trimmed before it is stored.
    p.names = {juce::String("  Fresh  ")};
    p.savePreset(4);
    EXPECT_EQ(p.asked.back(), "preset name " + current.toStdString());
    EXPECT_EQ(manager->getPresetName(0, 4), "Fresh");
}

TEST_F(PresetPanelTest, LoadingOverUnsavedChangesAsksWhenThePreferenceIsOn)
{
    auto& p = open();
    p.getBankList().selectRow(1);
    // The name "Edited" occurs in no bank here, so it serves as a mark: while the core still
    // reports it, no preset has been loaded.
    core->setPresetNameAndIdentifier("Edited", "", false);
    core->setDirty(true, false);
    p.answers = {false};
    p.loadPreset(1);
    EXPECT_EQ(p.asked, std::vector<std::string>{"question Unsaved changes: Loading a new preset will discard unsaved "
                                                "changes. Continue? [Yes/No]"});
    EXPECT_EQ(core->getPresetName(), "Edited");
    p.answers = {true};
    p.loadPreset(1);
    EXPECT_EQ(core->getPresetName(), "b1p1");
    EXPECT_EQ(p.getChild<juce::Label>("loadedPresetLabel")->getText(), "b1p1");

    p.asked.clear();
    // The load before this replaced the edited state, so the core is made dirty again; otherwise
    // the silence below could come from a clean core rather than from the preference.
    core->setDirty(true, false);
    qz::getPluginResources()->getPreferences()->setValue(qz::PluginResources::confirmLosingChangesId, false, false,
                                                          false);
    p.loadPreset(0);
    EXPECT_TRUE(p.asked.empty());
    EXPECT_EQ(core->getPresetName(), "b1p0");
    // An empty slot does not load unless the product allows it.
    p.loadPreset(6);
    EXPECT_EQ(core->getPresetName(), "b1p0");
    p.setLoadingEmptySlotsAllowed(true);
    p.loadPreset(6);
    EXPECT_EQ(core->getPresetName(), manager->getPresetName(1, 6));
    EXPECT_EQ(core->getPresetIdentifier(), juce::String(manager->getPresetId(1, 6)));
}

TEST_F(PresetPanelTest, CuttingABankAsksNothingDeletingItFromTheMenuAsks)
{
    auto& p = open();
    // The bank menu ids used in this test are 3 to cut, 8 to delete and 5 to paste after the
    // clicked bank.
    p.menuChoices = {3};
    p.showBankMenu(1, kRight);
    EXPECT_TRUE(p.asked.empty());
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Bank 3", "Bank 4"));

    // One choice and one answer are queued for each of two menu visits: the first deletion is
    // declined and keeps three banks, the second is accepted and leaves two.
    p.menuChoices = {8, 8};
    p.answers = {false, true};
    p.showBankMenu(0, kRight);
    // The list holds just this one question, which also confirms that the cut before it added
    // none.
    EXPECT_EQ(p.asked, std::vector<std::string>{"question Delete bank: Do you really want to delete this bank? "
                                                "This operation cannot be undone [Yes/No]"});
    EXPECT_EQ(bankNames().size(), 3);
    p.showBankMenu(0, kRight);
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 3", "Bank 4"));

    // The cut bank comes back at the end from the background menu, presets and all.
    p.menuChoices = {1};
    // Deleting a bank left the clipboard alone, so it still holds the bank that was cut first.
    p.showBackgroundMenu();
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 3", "Bank 4", "Bank 2"));
    EXPECT_EQ(presetNames(2)[1], "b1p1");
    // Text that is no bank is refused with one message and changes nothing.
    p.clipboard = "<preset/>";
    p.menuChoices = {5};
    p.showBankMenu(0, kRight);
    EXPECT_EQ(p.asked.back(), "message Invalid bank: The clipboard content is not a valid bank for this product");
    EXPECT_EQ(bankNames().size(), 3);
}

TEST_F(PresetPanelTest, PresetsCopyCutAndPasteBetweenSlots)
{
    auto& p = open();
    p.getBankList().selectRow(2);
    // In the preset menu 2 copies, 3 cuts and 4 pastes. The two choices serve the two menus opened
    // next: copy from slot 1, paste into the empty slot 6.
    p.menuChoices = {2, 4};
    p.showPresetMenu(1, kRight);
    p.showPresetMenu(6, kRight);
    EXPECT_EQ(presetNames(2)[6], "b2p1");
    p.menuChoices = {3};
    p.showPresetMenu(0, kRight);
    EXPECT_TRUE(manager->isPresetSlotEmpty(2, 0));
    EXPECT_TRUE(p.asked.empty());
    p.pastePreset(1);   // over a filled slot, unasked
    EXPECT_EQ(presetNames(2)[1], "b2p0");
    // The cut above emptied slot 0. Copying it replaces the clipboard text, so the preset that was
    // cut can no longer be pasted.
    p.copyPreset(0);
    EXPECT_EQ(p.clipboard, "") << "an empty slot copies as an empty text";
    // Bank text is refused where a preset is expected, the counterpart of pasting preset text as a
    // bank.
    p.clipboard = "<bank/>";
    p.pastePreset(3);
    EXPECT_EQ(p.asked, std::vector<std::string>{"message Invalid preset: The clipboard content is not a valid "
                                                "preset for this product"});
}

TEST_F(PresetPanelTest, ExportProposesTheNameAddsTheExtensionAndWritesInlineXmlWithAlt)
{
    auto& p = open();
    auto* preferences = qz::getPluginResources()->getPreferences();
    const juce::File start = scratch("start");
    start.createDirectory();
    preferences->setValue(qz::PluginResources::lastDialogDirectoryId, start.getFullPathName(), false, false);
    // A bank without a name cannot supply a file name, so the proposal falls back to "Untitled".
    manager->renameBank(1, "", false);

    const juce::File target = scratch("out");
    p.menuChoices = {13};
    p.files = {target};
    p.showBankMenu(1, kRight);
    EXPECT_TRUE(contains(p.lastMenu, "Export to file 13 on"));
    ASSERT_EQ(p.asked.size(), 1u);
    EXPECT_EQ(p.asked[0], "file Choose destination file | " + start.getChildFile("Untitled.sxb").getFullPathName().toStdString()
                              + " | *.sxb | save");
    // The chosen path had no extension; the file must appear under the name with the extension
    // added.
    const juce::File written = target.withFileExtension("sxb");
    ASSERT_TRUE(written.existsAsFile());
    // The folder of the chosen file is remembered for the next dialog. It replaces the "start"
    // folder, which is why the last export in this test is proposed directly in the scratch
    // folder.
    EXPECT_EQ(preferences->getValue(qz::PluginResources::lastDialogDirectoryId).toString(),
              target.getParentDirectory().getFullPathName());
    // The normal form keeps each preset's state in a content attribute and gives the preset no
    // child elements; the inline form below is the exact reverse. The bank has two filled presets,
    // and both counts rest on that.
    EXPECT_EQ(xpath(written, "count(/bank/preset[@content])"), "2");
    EXPECT_EQ(xpath(written, "count(/bank/preset/*)"), "0");

    // With Alt the presets' states are written as elements; the file exists,
    // so the person is asked before it is replaced.
    const juce::File inlined = scratch("inline.sxb");
    inlined.replaceWithText("keep");
    p.asked.clear();
    // Two rounds are queued. In the first the replacement is declined and the file must still read
    // "keep"; in the second it is accepted and the export is written.
    p.menuChoices = {13, 13};
    p.files = {inlined, inlined};
    p.answers = {false, true};
    p.showBankMenu(1, kRightWithAlt);
    EXPECT_TRUE(contains(p.lastMenu, "Export to file (inline XML) 13 on"));
    EXPECT_EQ(p.asked.back(), "question Replace file: The file inline.sxb already exists. Replace it? [Yes/No]");
    EXPECT_EQ(inlined.loadFileAsString(), "keep");
    p.showBankMenu(1, kRightWithAlt);
    EXPECT_EQ(xpath(inlined, "count(/bank/preset[@content])"), "0");
    EXPECT_EQ(xpath(inlined, "count(/bank/preset/*)"), "2");
    EXPECT_TRUE(inlined.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // A name with a separator proposes one file in the start folder; a file
    // that cannot be written is reported.
    p.asked.clear();
    p.getBankList().selectRow(0);
    // The slash would otherwise be taken as a folder: the name is proposed as "Up_Down.sxp", a
    // single file.
    manager->renamePreset(0, 0, "Up/Down", false);
    p.menuChoices = {9};
    // The parent folder does not exist, so opening the file for writing fails and the failure
    // message is reached.
    p.files = {scratch("no-such-folder/preset.sxp")};
    p.showPresetMenu(0, kRight);
    EXPECT_EQ(p.asked.at(0), "file Choose destination file | " + scratch("Up_Down.sxp").getFullPathName().toStdString()
                                 + " | *.sxp | save");
    EXPECT_EQ(p.asked.back(), "message Export failed: The file "
                                  + scratch("no-such-folder/preset.sxp").getFullPathName().toStdString()
                                  + " could not be written");
}

TEST_F(PresetPanelTest, ImportReadsChosenFilesAndRefusesWhatIsNoDocumentOrTooLarge)
{
    auto& p = open();
    // Both files come from banks of this same fixture, so the imported names can be told apart:
    // "Bank 4" and "b0p1".
    const juce::File bankFile = writeBankFile(3, "fourth.sxb");
    const juce::File presetFile = writePresetFile(0, 1, "single.sxp");
    p.menuChoices = {9};
    p.files = {bankFile.withFileExtension("")};   // chosen without extension
    p.showBankMenu(1, kRight);
    // No dialog folder is stored in this test, so the dialog starts at the user's desktop.
    EXPECT_EQ(p.asked[0], "file Choose file | " + juce::File::getSpecialLocation(
                                                      juce::File::userDesktopDirectory).getFullPathName().toStdString()
                              + " | *.sxb | open");
    // The bank is inserted at the clicked index 1 and the later ones move up. "Bank 4" then
    // appears twice, as names need not be unique, and the new copy is selected.
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Bank 4", "Bank 2", "Bank 3", "Bank 4"));
    EXPECT_EQ(p.getBankList().getSelectedRow(), 1);

    // After the insertion, index 2 is the bank that was at index 1 before.
    p.getBankList().selectRow(2);
    p.menuChoices = {8};
    p.files = {presetFile};
    p.showPresetMenu(5, kRight);
    EXPECT_EQ(presetNames(2)[5], "b0p1");
    EXPECT_EQ(p.getPresetList().getSelectedRow(), 5);

    // Over 64 MiB: refused unread, from a file as from the clipboard.
    const juce::File huge = scratch("huge.sxb");
    huge.create();
    // Sets the length to one byte over the limit, the smallest size that must be refused.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), Panel::kMaxDocumentBytes + 1);
    p.asked.clear();
    p.files = {huge};
    p.importBank(0);
    EXPECT_EQ(p.asked.back(), "message Invalid bank: The file does not contain a valid bank for this product");
    // The spaces alone equal the limit, so the tags around them push the text over it.
    p.clipboard = "<bank name=\"x\" product_name=\"Consolio\">"
                  + juce::String::repeatedString(" ", static_cast<int>(Panel::kMaxDocumentBytes)) + "</bank>";
    p.pasteBank(0);
    EXPECT_EQ(p.asked.back(), "message Invalid bank: The clipboard content is not a valid bank for this product");
    // The five banks are the original four and the one imported above; neither oversized document
    // added any.
    EXPECT_EQ(bankNames().size(), 5);
}

TEST_F(PresetPanelTest, RestoringFromAFactoryBankReplacesItOrKeepsItWhenTheCopyFails)
{
    auto& p = open();
    // Choice 14 is the first factory bank, "Factory Kit". It takes the place of bank 1, so the
    // bank count and the order of the others stay the same.
    p.menuChoices = {14};
    p.answers = {true};
    p.showBankMenu(1, kRight);
    EXPECT_EQ(p.asked, std::vector<std::string>{"question Restore bank: The current content of this bank will be "
                                                "entirely replaced with factory presets. Continue? [Yes/No]"});
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Factory Kit", "Bank 3", "Bank 4"));
    // The factory bank has three presets, and its remaining five slots are listed as "-". Nothing
    // of the user's old presets may shine through there.
    EXPECT_EQ(presetNames(1), juce::StringArray("Factory 0", "Factory 1", "Factory 2", "-", "-", "-", "-", "-"));

    // The database refuses every new bank: the user's bank stays.
    const std::string file = manager->getFile().getFullPathName().toStdString();
    // The trigger makes SQLite abort each insert into the banks table, so the copy fails inside
    // the database after the user has already agreed to the replacement.
    ASSERT_EQ(presettest::sqlite(file, "CREATE TRIGGER refuse BEFORE INSERT ON banks "
                                       "BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              "");
    p.asked.clear();
    p.menuChoices = {15};
    p.answers = {true};
    p.showBankMenu(2, kRight);
    EXPECT_EQ(p.asked.back(), "message Restore bank: The factory bank could not be restored. The bank was left as it was.");
    EXPECT_EQ(bankNames(), juce::StringArray("Bank 1", "Factory Kit", "Bank 3", "Bank 4"));
    EXPECT_EQ(presetNames(2)[0], "b2p0");
    // The file is queried directly as well, so the check does not rest on the manager's view
    // alone: four banks are stored and index 2 is still "Bank 3".
    EXPECT_EQ(presettest::sqlite(file, "SELECT count(*) FROM banks; SELECT name FROM banks WHERE bankindex = 2;"),
              "4\nBank 3\n");
}

TEST_F(PresetPanelTest, KeysAndClicksReachTheirCommands)
{
    auto& p = open();
    p.getBankList().selectRow(0);
    // Delete asks; Return loads a filled slot; a double click loads unless it hits the star.
    p.answers = {true};
    // The answer is queued because the Delete key asks first, like the menu command.
    presetModel().deleteKeyPressed(1);
    EXPECT_TRUE(manager->isPresetSlotEmpty(0, 1));
    presetModel().returnKeyPressed(0);
    EXPECT_EQ(core->getPresetName(), "b0p0");
    // Clears the name, which Return has just set to "b0p0". If the double click on the star loaded
    // the preset, the name would come back.
    core->setPresetNameAndIdentifier({}, {}, false);
    presetModel().listBoxItemDoubleClicked(0, click(p.getPresetList(), {290, 11}, kLeft));
    EXPECT_EQ(core->getPresetName(), "");
    presetModel().listBoxItemDoubleClicked(0, click(p.getPresetList(), {100, 11}, kLeft));
    EXPECT_EQ(core->getPresetName(), "b0p0");
    // A right click on a bank opens its menu, on the background the other one.
    bankModel().listBoxItemClicked(0, click(p.getBankList(), {100, 11}, kRight));
    EXPECT_TRUE(contains(p.lastMenu, "Rename 1 on"));
    // y = 150 lies below the four bank rows, which end at 88. A left click is enough to open the
    // background menu.
    bankModel().backgroundClicked(click(p.getBankList(), {100, 150}, kLeft));
    EXPECT_TRUE(contains(p.lastMenu, "Create new 2 on"));
    p.answers = {true};
    bankModel().deleteKeyPressed(0);
    EXPECT_EQ(bankNames().size(), 3);
}

// A panel whose first bank and last preset may not be changed.
class GuardedPanel : public ScriptedPanel
{
public:
    using ScriptedPanel::ScriptedPanel;
    // Bank 0 and preset 7 are locked. The preset rule ignores the bank, so the last slot is locked
    // in each bank, not just in the first.
    bool isBankEditable(int bank) override { return bank != 0; }
    bool isPresetEditable(int, int preset) override { return preset != 7; }
    // Refusals are logged in the order they arrive, so a test can check both that a command was
    // stopped and that it was reported once.
    void bankEditRefused(int bank) override { refused.push_back("bank " + std::to_string(bank)); }
    void presetEditRefused(int, int preset) override { refused.push_back("preset " + std::to_string(preset)); }
    std::vector<std::string> refused;
};

TEST_F(PresetPanelTest, LockedBanksAndPresetsAreRefusedNotChanged)
{
    // This panel is built directly instead of through open(), so the list models have to be taken
    // from its own lists below.
    GuardedPanel p("guarded", core.get(), 0);
    p.setSize(300, 400);
    p.getBankList().selectRow(0);
    auto& banks = *p.getBankList().getModel();
    auto& presets = *p.getPresetList().getModel();
    banks.listBoxItemClicked(0, click(p.getBankList(), {100, 11}, kRight));
    banks.deleteKeyPressed(0);
    banks.returnKeyPressed(0);
    presets.deleteKeyPressed(7);
    presets.listBoxItemClicked(7, click(p.getPresetList(), {100, 11}, kRight));
    // Right click, Delete and Return on bank 0 give one refusal each, and Delete and right click
    // on preset 7 give two more. The order follows the calls.
    EXPECT_EQ(p.refused, (std::vector<std::string>{"bank 0", "bank 0", "bank 0", "preset 7", "preset 7"}));
    EXPECT_TRUE(p.asked.empty());
    // The refusal has to come before the menu is built, not after a choice in it.
    EXPECT_TRUE(p.lastMenu.empty());
    EXPECT_TRUE(banks.getDragSourceDescription(juce::SparseSet<int>()).isVoid());
    juce::SparseSet<int> first;
    // A JUCE range excludes its end, so {0, 1} is row 0 alone, the locked bank, and {1, 2} further
    // down is row 1 alone. A void description means there is nothing to drag.
    first.addRange({0, 1});
    EXPECT_TRUE(banks.getDragSourceDescription(first).isVoid());
    juce::SparseSet<int> second;
    second.addRange({1, 2});
    // For a bank that may be edited, the description is its row number, which identifies the
    // dragged bank.
    EXPECT_EQ(static_cast<int>(banks.getDragSourceDescription(second)), 1);
}

}  // namespace
}  // namespace testproduct
