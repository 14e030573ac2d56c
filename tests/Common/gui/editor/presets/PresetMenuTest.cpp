// The preset menus over a holder with built-in presets (a folder, a heading,
// a ">" entry) and a user preset folder on disk, shown in the test editor on
// the headless backend: the entries and commands, loads, saves through the
// name page, deletes, stepping, and the suspending menu's muted load.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "gui/editor/presets/CMixPresetMenu.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "foundation/ConfigFile.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "foundation/FileSystem.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/editor/presets/InstrumentPresetLoad.h"
#include "tests/Common/foundation/LogCapture.h"
#include "mixer/MixPresetUser.h"
#include "gui/editor/presets/PresetPages.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "tests/Common/mixer/TextHolder.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;
using Menu = CMixPresetMenuBase;

// A holder whose state is one value; it counts what it reads.
class ValueHolder : public TextHolder
{
public:
    // Stands in for a preset name in the menu's display text while nothing is selected, so the
    // loading test expects "Drum Kit" before its first choice.
    const char* kindName() const override { return "Drum Kit"; }
    // This and canLoadSelectedOnly answer true, yet the two selection commands still appear only
    // in menus that were given a PresetSelectionSource; the plain menus in the tests show neither.
    bool canSaveSelected() const override { return true; }
    bool canLoadSelectedOnly() const override { return true; }
    // The pointer must really point to a ChannelMask, since the cast cannot check it. The mask is
    // copied, so a test can look at it after the load has returned. Null becomes nullopt, which is
    // how a load without a selection is told from one with an empty mask.
    void setOwnerData(void* data) override
    {
        MixPresetUser::setOwnerData(data);
        handedSelection = data ? std::optional<ChannelMask>(*static_cast<ChannelMask*>(data)) : std::nullopt;
    }
    bool readState(RawConfigFile& source) override
    {
        ++reads;
        // Has to be caught during the read: the menu has cleared loadingFactory again by the time
        // a load returns, so a test could not see it afterwards.
        factoryFlagAtRead = loadingFactory;
        // The journal is the call list of a recording instrument or lock. Writing "read" into that
        // same list places the read among their calls, so one comparison checks the whole order.
        if (journal)
            journal->push_back("read");
        return TextHolder::readState(source);
    }

    int reads = 0;
    bool factoryFlagAtRead = false;
    std::optional<ChannelMask> handedSelection;
    std::vector<std::string>* journal = nullptr;
};

// The folder command, named after the program that opens folders here.
const std::string kManage = "Manage in " + fileManagerName();

// Built-in: 0 Init, 1 ">Legacy", a folder Rock with 2 Rock A, 3 a heading,
// 4 Rock B; back in the main menu 5 Jazz. User presets: Brushes, Funk.
constexpr const char* kBuiltIn = "Init {\nvalue \"init\"\n}\n"
                                 "\">Legacy\" {\nvalue \"legacy\"\n}\n"
                                 "submenu Rock\n"
                                 "\"Rock A\" {\nvalue \"rock a\"\n}\n"
                                 "\"Loud ones\" HEADER {\n}\n"
                                 "\"Rock B\" {\nvalue \"rock b\"\n}\n"
                                 "submenu MAINMENU\n"
                                 "Jazz {\nvalue \"jazz\"\n}\n";

// Hands out one channel per set, 3 for set 0 and 40 for any other, so the single bit that reaches
// the holder shows which set the menu asked for.
class Selection : public PresetSelectionSource
{
public:
    ChannelMask selectionSet(int which) const override
    {
        ChannelMask mask;
        mask.set(which == 0 ? 3 : 40);
        return mask;
    }
};

// Records the order of what the suspending menu asks of the instrument.
class RecordingInstrument : public PresetLoadSuspension
{
public:
    explicit RecordingInstrument(ValueHolder& holder) : holder(holder) {}
    float masterVolume() override { return volume; }
    // The gain is logged as a whole percentage, so 0.8 gives "volume 80" and muting gives "volume
    // 0". That keeps the expected call lists plain text, without float comparisons.
    void setMasterVolume(float gain) override
    {
        volume = gain;
        calls.push_back("volume " + std::to_string(int(gain * 100)));
    }
    // The answer says whether a load was already under way. The menu has to pass it back to
    // lowerPresetLoading, so that an inner load leaves the outer one's mark standing.
    bool raisePresetLoading() override
    {
        calls.push_back(loading ? "mark nested" : "mark");
        const bool nested = loading;
        loading = true;
        return nested;
    }
    void lowerPresetLoading(bool nested) override
    {
        calls.push_back(nested ? "unmark nested" : "unmark");
        // Only the load that set the mark takes it away. A nested one is logged and leaves loading
        // true.
        if (!nested)
            loading = false;
    }
    // With audioLeaves false this plays an audio thread that does not get out of its block; the
    // menu must then give the load up before suspending or reading anything.
    bool waitForAudioBlock() override
    {
        calls.push_back("wait");
        return audioLeaves;
    }
    bool suspendProcessing() override
    {
        calls.push_back("suspend");
        suspended = true;
        return true;
    }
    bool resumeProcessing() override
    {
        calls.push_back("resume");
        suspended = false;
        return true;
    }
    void refreshMixer() override { calls.push_back("mixer"); }

    ValueHolder& holder;
    // Starts at neither zero nor full gain, so that restoring the former volume differs from both
    // muting and resetting it.
    float volume = 0.8f;
    bool loading = false, suspended = false, audioLeaves = true;
    std::vector<std::string> calls;
};

// Keeps each signal in order of arrival, repeats included, so comparing the whole list also shows
// that a load signalled once and not twice.
class TagRecorder : public CControlListener
{
public:
    void valueChanged(CControl* control) override { tags.push_back(control->getTag()); }
    std::vector<int32_t> tags;
};

class PresetMenus : public ::testing::Test
{
protected:
    // The order matters: the built-in text is read and counted first, then the user files are
    // written, and then the folder is scanned. The user presets thus follow the built-in ones, in
    // indices the tests use as plain numbers: Brushes is 6 and Funk is 7.
    PresetMenus() : editor(nullptr)
    {
        ConfigFile text(kBuiltIn, "presets");
        ReaderContext ctx(text);
        holder.presets.readBlock(ctx);
        // Whatever has been read so far counts as built-in, headings and hidden names included.
        // That makes 6 here (indices 0 to 5), and the first user preset gets index 6. Setting this
        // after the scan would turn the user presets into built-in ones.
        holder.presets.builtInCount = holder.presets.totalCount;
        holder.presets.builtInDone = true;
        holder.presets.setPresetFolder(dir.path(), "/User/");
        makeDirectory(dir.file("User"));
        testsupport::writeFile(dir.file("User/Brushes"), "Brushes {\nvalue \"brushes\"\n}\n");
        testsupport::writeFile(dir.file("User/Funk"), "Funk {\nvalue \"funk\"\n}\n");
        holder.presets.scanPresetFolder();
        editor.open(nullptr);
        editor.buildViews();
        // Borrowed from the editor's frame, so it can be fetched only after the editor is open and
        // must not be used once it is closed.
        window = Headless::Backend::of(editor.getFrame());
    }
    // Closing in the destructor body happens while all members still live. The listener is
    // declared after the editor and so is destroyed before it, although the menus in the frame
    // point to it.
    ~PresetMenus() override { editor.close(); }

    // A menu of the kind in the editor's frame.
    template <class Kind = CMixPresetMenu>
    Kind* addMenu(int32_t flags, PresetSelectionSource* source = nullptr)
    {
        // Each menu gets tag 31 and the same rectangle. The frame takes over the new view, so
        // tests do not delete it. Tests that click add a single menu, since several would lie on
        // top of each other.
        auto* menu = new Kind(&editor, source, CRect(400, 10, 500, 26), &listener, 31, nullptr, holder, flags,
                              std::nullopt, "User Presets");
        editor.getFrame()->addView(menu);
        return menu;
    }
    // Chooses entry index of the menu (inside the sub-menus of path).
    void choose(COptionMenu* menu, int32_t index, std::vector<int32_t> path = {})
    {
        // The answer must be waiting before the click, because the click is what opens the popup.
        // For example, index 1 with path {5} picks Funk: entry 5 is "User Presets" and Funk is the
        // second entry inside it.
        backend.answerPopup(index, std::move(path));
        const CRect r = menu->getViewSize();
        window->click(CPoint(r.left + 5, r.top + 5));
    }
    // Separators come out as "-", so that a list comparison covers them too. A null menu gives an
    // empty list, which turns a missing sub-menu into a failed comparison.
    std::vector<std::string> titles(const COptionMenu* menu) const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            out.push_back(menu->getEntry(i)->isSeparator() ? "-" : menu->getEntry(i)->getTitle());
        return out;
    }
    // Gives the entry's position in this menu, separators counted and sub-menus not searched. It
    // is not a preset index: Jazz is entry 3 but preset 5. With equal titles the first one wins,
    // and -1 means there is none.
    int32_t indexOf(const COptionMenu* menu, const std::string& title) const
    {
        const std::vector<std::string> all = titles(menu);
        const auto found = std::find(all.begin(), all.end(), title);
        return found == all.end() ? -1 : int32_t(found - all.begin());
    }
    // The title has to exist in the menu, because indexOf's -1 would go straight into getEntry.
    bool enabled(const COptionMenu* menu, const std::string& title) const
    {
        return menu->getEntry(indexOf(menu, title))->isEnabled();
    }
    // The name page's field with a typed name, as its OK button sends it.
    int32_t typeName(Menu* menu, const char* text, int32_t kind)
    {
        // The menu tells what a control asks for by its tag, so the kind goes in as the tag and
        // the name as the text. The answer is 1 for a saved name, 0 for a refused one, and -1
        // minus the index for a name already taken.
        CTextEdit field(CRect(0, 0, 100, 16), nullptr, kind);
        field.setText(text);
        return menu->onMenuChoice(&field);
    }

    // Members are destroyed in reverse order, so the folder on disk outlives the holder and the
    // editor, and the backend is there before the editor and goes after it.
    testsupport::TempDir dir;
    ValueHolder holder;
    Headless::Backend backend;
    editortest::TestEditor editor;
    Headless::HeadlessFrame* window;
    TagRecorder listener;
};

TEST_F(PresetMenus, BuiltInPresetsFoldersUserPresetsAndCommandsInOrder)
{
    Menu* menu = addMenu(0);
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Init", ">Legacy", "Rock", "Jazz", "-", "User Presets", "-",
                                                      "Save As...", "Save", "Delete", kManage, "Rescan User Presets"}));
    // A heading takes two entries, a blank one and the title, so positions and preset indices
    // drift apart: Rock B is entry 3 here but preset 4.
    EXPECT_EQ(titles(menu->getSubMenu(2)), (std::vector<std::string>{"Rock A", " ", "Loud ones", "Rock B"}));
    EXPECT_TRUE(menu->getSubMenu(2)->getEntry(2)->isTitle());
    EXPECT_EQ(titles(menu->getUserSubMenu()), (std::vector<std::string>{"Brushes", "Funk"}));
    // The sub-menu's entry carries a marker id in place of a preset index, while the entries
    // inside it carry the real indices.
    EXPECT_EQ(menu->getId(indexOf(menu, "User Presets")), Menu::kUserSubMenuId);
    EXPECT_EQ(menu->getUserSubMenu()->getId(1), 7);   // the preset's index
    // No current preset: "Save" and "Delete" (and the folder entries) are off.
    EXPECT_FALSE(enabled(menu, "Save"));
    EXPECT_FALSE(enabled(menu, "Delete"));
    EXPECT_TRUE(enabled(menu, "Save As..."));

    // Without the user sub-menu (0x02, no 0x08) only the built-in presets.
    Menu* plain = addMenu(Menu::kNoUserSubMenu);
    // The save, delete and folder commands go together with the user sub-menu; nothing follows the
    // last built-in preset, not even a separator.
    EXPECT_EQ(titles(plain), (std::vector<std::string>{"Init", ">Legacy", "Rock", "Jazz"}));
    // With 0x08 a heading stands in its place; a selection source adds its two commands.
    Selection selection;
    Menu* heading = addMenu(Menu::kNoUserSubMenu | Menu::kUserHeading | Menu::kNoManageEntries, &selection);
    EXPECT_EQ(titles(heading), (std::vector<std::string>{"Init", ">Legacy", "Rock", "Jazz", "-", "-GUser Presets",
                                                         "-", "Next Load Selected Only", "Save Selected As...",
                                                         "Save As...", "Save", "Delete"}));
    EXPECT_FALSE(heading->getEntry(5)->isSelectable());
    // The range begins after the second separator, at entry 7, which is the first selection
    // command when there is a source.
    EXPECT_EQ(heading->saveRangeStart(), indexOf(heading, "Next Load Selected Only"));
}

TEST_F(PresetMenus, ChoosingLoadsThePresetSignalsTheEditorAndSetsWhatMaySave)
{
    Menu* menu = addMenu(Menu::kShowsText);
    EXPECT_STREQ(menu->getDisplayText(), "Drum Kit");   // nothing current: the kind
    choose(menu, 1, {indexOf(menu, "User Presets")});   // Funk
    EXPECT_EQ(holder.value, "funk");
    // The flag tells the holder that a built-in preset is being read. Funk comes from the user
    // folder, so it must be off here, and it must be on for Rock A below.
    EXPECT_FALSE(holder.factoryFlagAtRead);
    EXPECT_EQ(holder.presets.selected, 7);
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{31}));
    EXPECT_TRUE(enabled(menu, "Save"));
    EXPECT_TRUE(enabled(menu, "Delete"));
    // The current preset sits inside a sub-menu, so the entry that opens the sub-menu is checked
    // as well.
    EXPECT_TRUE(menu->getEntry(indexOf(menu, "User Presets"))->isChecked());

    choose(menu, 0, {indexOf(menu, "Rock")});
    EXPECT_EQ(holder.value, "rock a");
    EXPECT_TRUE(holder.factoryFlagAtRead);
    // The flag was set during the read and must be down again now, or later reads would pass for
    // built-in ones.
    EXPECT_FALSE(holder.loadingFactory);
    EXPECT_FALSE(enabled(menu, "Save"));
    EXPECT_FALSE(menu->getEntry(indexOf(menu, "User Presets"))->isChecked());
    EXPECT_STREQ(menu->getDisplayText(), "Rock A");
}

TEST_F(PresetMenus, StepSkipsHeadingsAndHiddenNamesAndStopsAtTheEnds)
{
    Menu* menu = addMenu(0);
    // Set directly, without a load, so the first step starts from a known place.
    holder.presets.selected = 0;
    struct Step
    {
        // The direction to step, the answer expected from stepPreset (1 for moved, 0 for no preset
        // left that way), and the index expected afterwards, which is printed if the answer
        // differs.
        int direction, result, current;
    };
    // 0 Init → 2 (">Legacy" skipped) → 4 (the heading skipped) → 5 → 6 Brushes → 7 Funk → end.
    for (const Step& s : {Step{1, 1, 2}, Step{1, 1, 4}, Step{1, 1, 5}, Step{1, 1, 6}, Step{1, 1, 7}, Step{1, 0, 7},
                          Step{-1, 1, 6}})
        EXPECT_EQ(menu->stepPreset(s.direction), s.result) << s.current;
    // The sixth step stays on 7 and the last goes back by one, so the walk ends on Brushes, which
    // has also been loaded.
    EXPECT_EQ(holder.presets.selected, 6);
    EXPECT_EQ(holder.value, "brushes");
    Menu* factoryOnly = addMenu(Menu::kNoUserSubMenu);
    holder.presets.selected = 5;
    // The holder still has presets 6 and 7, but a menu that does not show the user presets must
    // not step into them.
    EXPECT_EQ(factoryOnly->stepPreset(1), 0);   // without the user sub-menu Jazz is the last
}

TEST_F(PresetMenus, NamesAreCleanedNumberedAndATakenOneAsksToOverwrite)
{
    Menu* menu = addMenu(0);
    // With true, spaces inside the name stay. The leading spaces and dot, the "!", the "/" and the
    // trailing space are dropped.
    EXPECT_EQ(menu->sanitizeName("  .My kit!/2 ", true), "My kit2");
    // With false, the tab and the space turn into underscores, and the two bytes of the accented
    // letter, being outside ASCII, are dropped.
    EXPECT_EQ(menu->sanitizeName("a\tb c\xc3\xa9", false), "a_b_c");
    EXPECT_EQ(typeName(menu, " !? ", Menu::kKindName), 0);   // nothing left: refused

    EXPECT_EQ(typeName(menu, "  .My kit!/2 ", Menu::kKindName), 1);
    EXPECT_TRUE(fileExists(dir.file("User/My kit2")));
    EXPECT_EQ(titles(menu->getUserSubMenu()).back(), "My kit2");
    // The new preset is added at the end, after Brushes (6) and Funk (7), and becomes current at
    // once.
    EXPECT_EQ(holder.presets.selected, 8);
    EXPECT_TRUE(enabled(menu, "Save"));

    // A typed name that exists answers the complement of its index; numbered saves go on.
    EXPECT_EQ(typeName(menu, "Funk", Menu::kKindName), -1 - 7);
    EXPECT_EQ(typeName(menu, "Funk", Menu::kKindNumberedName), 1);
    EXPECT_EQ(typeName(menu, "Funk", Menu::kKindNumberedName), 1);
    const std::vector<std::string> user = titles(menu->getUserSubMenu());
    // Each numbered save takes the next free number, so the same typed name gives Funk1 and then
    // Funk2, and Funk itself stays as it was.
    EXPECT_EQ(std::vector<std::string>(user.end() - 2, user.end()), (std::vector<std::string>{"Funk1", "Funk2"}));

    // A name at the length limit keeps its number inside it.
    const std::string longName(300, 'x');
    menu->savePresetAs(longName);
    menu->savePresetAs(longName);
    // The second save gives up one character for the digit: 254 letters and "1" make 255. Adding
    // the number after the cut would make the name one too long.
    EXPECT_EQ(titles(menu->getUserSubMenu()).back(), std::string(254, 'x') + "1");
}

TEST_F(PresetMenus, OverwritingRewritesThePresetAndAFailedWriteSaysSo)
{
    Menu* menu = addMenu(0);
    holder.value = "new funk";
    // The tag carries two values: the preset's index times 2048 plus the command's kind. For Funk
    // that is 14336 plus the kind, which works as long as a kind stays below 2048.
    CTextEdit replace(CRect(), nullptr, 7 * 2048 + Menu::kKindOverwrite);   // the replace page's button
    EXPECT_EQ(menu->onMenuChoice(&replace), 1);
    EXPECT_EQ(holder.presets.selected, 7);
    EXPECT_NE(testsupport::readFile(dir.file("User/Funk")).find("new funk"), std::string::npos);
    EXPECT_TRUE(menu->getUserSubMenu()->getEntry(1)->isChecked());

    // A directory of the same name makes the write fail for any user, while file permissions would
    // not stop a test run as root.
    deleteFile(dir.file("User/Funk"));
    makeDirectory(dir.file("User/Funk"));   // the file cannot be written any more
    menu->savePresetOver(7);
    auto* message = dynamic_cast<MessagePresetPopUpBase*>(editor.getModalPage());
    // The cast gives null both when no page is open and when it is another kind of page. The
    // assertion ends the test there, since the next line reads the page.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getLines().front(), ",bCould not save the preset,");
}

TEST_F(PresetMenus, ManageIsOffWhileTheFolderIsMissingWhenAsked)
{
    holder.presets.setPresetFolder(dir.path(), "/Missing/");
    // A new menu is made for each check, so that each one sees the folder as it is set at that
    // moment.
    EXPECT_FALSE(enabled(addMenu(Menu::kNeedsFolder), kManage));
    // Without the flag the command stays on although the folder is still missing.
    EXPECT_TRUE(enabled(addMenu(0), kManage));
    holder.presets.setPresetFolder(dir.path(), "/User/");
    EXPECT_TRUE(enabled(addMenu(Menu::kNeedsFolder), kManage));
}

TEST_F(PresetMenus, SaveAsOpensTheNamePageAndItsOkSavesUnderTheTypedName)
{
    Menu* menu = addMenu(0);
    holder.value = "mine";
    choose(menu, indexOf(menu, "Save As..."));
    auto* page = dynamic_cast<PresetNamePage*>(editor.getModalPage());
    ASSERT_NE(page, nullptr);
    page->getNameField()->setText("Late Night");
    CTextEdit ok(CRect(), nullptr, 1);   // the page's OK button, released
    // The page only answers that it wants to be closed. Whoever passed the control on has to do
    // the closing, as the check mark test does with closeModalPage.
    EXPECT_EQ(page->onControl(&ok), ModalPage::kClose);
    EXPECT_EQ(titles(menu->getUserSubMenu()).back(), "Late Night");
    EXPECT_TRUE(fileExists(dir.file("User/Late Night")));
    // Emptied so that "mine" can come back only from the saved preset and not from the value left
    // in the holder.
    holder.value.clear();
    menu->loadPreset(holder.presets.selected);
    EXPECT_EQ(holder.value, "mine");
}

TEST_F(PresetMenus, RescanFindsNewFilesAndKeepsTheCurrentPreset)
{
    Menu* menu = addMenu(0);
    choose(menu, 1, {indexOf(menu, "User Presets")});   // Funk
    testsupport::writeFile(dir.file("User/Country"), "Country {\nvalue \"country\"\n}\n");
    choose(menu, indexOf(menu, "Rescan User Presets"));
    EXPECT_EQ(titles(menu->getUserSubMenu()), (std::vector<std::string>{"Brushes", "Country", "Funk"}));
    // Country sorts in before Funk, so Funk moves from index 7 to 8. The rescan must follow the
    // preset itself; keeping the number would make Country current.
    EXPECT_EQ(holder.presets.selected, 8);
    EXPECT_TRUE(menu->getUserSubMenu()->getEntry(2)->isChecked());
    EXPECT_TRUE(enabled(menu, "Delete"));
}

// A command chosen in the menu is done, not a choice: no check stays on it,
// and the check style's mark goes back to the current preset's entry.
TEST_F(PresetMenus, NoCommandKeepsACheckMark)
{
    Menu* menu = addMenu(0);
    choose(menu, 1, {indexOf(menu, "User Presets")});   // Funk
    for (const char* command : {"Save As...", "Save", "Rescan User Presets"}) {
        SCOPED_TRACE(command);
        // "Save" can be chosen here because Funk, a user preset, is current. The commands run one
        // after another on the same menu, so a mark left by one would show up in the next round.
        choose(menu, indexOf(menu, command));
        if (editor.getModalPage())
            editor.closeModalPage();   // the name page, left with Cancel
        EXPECT_FALSE(menu->isCheckEntry(indexOf(menu, command)));
        EXPECT_TRUE(menu->isCheckEntry(indexOf(menu, "User Presets")));
    }
    // A preset saved through the name page is current; "Save As..." still unmarked.
    choose(menu, indexOf(menu, "Save As..."));
    auto* page = dynamic_cast<PresetNamePage*>(editor.getModalPage());
    ASSERT_NE(page, nullptr);
    page->getNameField()->setText("Late Night");
    CTextEdit ok(CRect(), nullptr, 1);
    EXPECT_EQ(page->onControl(&ok), ModalPage::kClose);
    // onControl has only answered kClose, so the page is still open and is taken down here.
    editor.closeModalPage();
    EXPECT_FALSE(menu->isCheckEntry(indexOf(menu, "Save As...")));
    EXPECT_TRUE(menu->isCheckEntry(indexOf(menu, "User Presets")));
}

// A user's preset file renamed in the file manager: the rescan shows the
// file's name, the preset loads from it, and "Save" writes the new name
// into it. A file holding several presets is a list and keeps their names.
TEST_F(PresetMenus, ARenamedPresetFileNamesItsPresetAtTheRescan)
{
    Menu* menu = addMenu(0);
    // Only the file's name changes. The text inside still calls the preset Funk, so the new title
    // can come from nowhere but the file name.
    std::filesystem::rename(dir.file("User/Funk"), dir.file("User/Funk Loud"));
    // With two presets in one file the file name cannot name either of them, so the list must show
    // One and Two and no Pair.
    testsupport::writeFile(dir.file("User/Pair"), "One {\nvalue \"one\"\n}\nTwo {\nvalue \"two\"\n}\n");
    choose(menu, indexOf(menu, "Rescan User Presets"));
    EXPECT_EQ(titles(menu->getUserSubMenu()), (std::vector<std::string>{"Brushes", "Funk Loud", "One", "Two"}));

    choose(menu, 1, {indexOf(menu, "User Presets")});   // Funk Loud
    EXPECT_EQ(holder.value, "funk");
    holder.value = "louder";
    choose(menu, indexOf(menu, "Save"));
    // Searching backwards from position 0 finds a match only at the very start of the file, so
    // this checks what the file begins with. The name is in quotes because it contains a space.
    EXPECT_EQ(testsupport::readFile(dir.file("User/Funk Loud")).rfind("\"Funk Loud\" {", 0), 0u);
    // Reads the file again and, with the value cleared next, makes the load prove what "Save" put
    // on disk.
    choose(menu, indexOf(menu, "Rescan User Presets"));
    holder.value.clear();
    choose(menu, 1, {indexOf(menu, "User Presets")});
    EXPECT_EQ(holder.value, "louder");
    choose(menu, 2, {indexOf(menu, "User Presets")});   // One
    EXPECT_EQ(holder.value, "one");
}

// The folder command names the program that opens folders: the user's
// choice for folders in mimeapps.list, else a system's, else an application
// that says it opens folders; an entry of a program not installed is passed
// over. Without any the command names the file manager plainly.
TEST_F(PresetMenus, TheFolderCommandNamesTheProgramThatOpensFolders)
{
    const std::string user = dir.file("xdg/user"), config = dir.file("xdg/config"), system = dir.file("xdg/system"),
                      systemConfig = dir.file("xdg/etc");
    for (const std::string& folder : {user + "/applications", config, system + "/applications", systemConfig})
        std::filesystem::create_directories(folder);
    // The translated name is written next to the plain one; the expected titles use the plain
    // "Name" line.
    const auto entry = [](const std::string& path, const std::string& name) {
        testsupport::writeFile(path, "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Dateien\n");
    };
    entry(user + "/applications/thunar.desktop", "Thunar");
    entry(system + "/applications/org.gnome.Nautilus.desktop", "Files");
    entry(system + "/applications/pcmanfm.desktop", "PCManFM");
    // The added association names pcmanfm in both files, so the last case also checks that the
    // default list decides: there the title must be Thunar's.
    const auto mimeapps = [](const std::string& path, const std::string& list) {
        testsupport::writeFile(path, "[Added Associations]\ninode/directory=pcmanfm.desktop;\n"
                                     "[Default Applications]\ninode/directory=" + list + "\n");
    };
    // These are the values to set for the test; the former ones go into "before". Pointing all
    // four variables into the temporary folder keeps the machine's own applications out of the
    // result.
    const std::vector<std::pair<const char*, std::string>> saved = {
        {"XDG_DATA_HOME", user}, {"XDG_CONFIG_HOME", config}, {"XDG_DATA_DIRS", system},
        {"XDG_CONFIG_DIRS", systemConfig}};
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const auto& [name, value] : saved) {
        const char* old = std::getenv(name);
        // Copied before setenv runs, because the pointer from getenv may no longer hold after the
        // variable changes. The optional keeps an unset variable apart from one set to an empty
        // text.
        before.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        const char* title;
    };
    // The cases build on each other: each adds a file and leaves the earlier ones in place, so
    // each must win over those before it. In another order the expected titles would no longer
    // hold. The first case shows that installed programs alone do not name the command.
    const std::vector<Case> cases = {
        {"nothing says", [] {}, "Manage in File Manager"},
        {"an application that opens folders",
         [&] { testsupport::writeFile(system + "/applications/mimeinfo.cache", "[MIME Cache]\ninode/directory=org.gnome.Nautilus.desktop;\n"); },
         "Manage in Files"},
        {"the system's choice", [&] { mimeapps(systemConfig + "/mimeapps.list", "pcmanfm.desktop;"); },
         "Manage in PCManFM"},
        {"the user's choice, its first program not installed",
         [&] { mimeapps(config + "/mimeapps.list", "gone.desktop;thunar.desktop;"); }, "Manage in Thunar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Made after the case's files are written, because the title is put together with the
        // menu.
        Menu* menu = addMenu(0);
        // The folder command is the last but one entry, just before the rescan. It is found by
        // position because its title is what is being tested.
        EXPECT_EQ(menu->getEntry(menu->getNbEntries() - 2)->getTitle(), std::string(c.title));
    }
    // Puts each variable back, or removes it if it was unset. kManage was built from the original
    // environment when the program started, so other tests would compare against a different name
    // without this.
    for (const auto& [name, value] : before)
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
}

TEST_F(PresetMenus, SelectedOnlyTogglesAndHandsTheSelectionToTheNextLoad)
{
    Selection selection;
    Menu* menu = addMenu(0, &selection);
    // Looked up once and used throughout, as toggling and loading leave the order of the entries
    // unchanged.
    const int32_t command = indexOf(menu, "Next Load Selected Only");
    choose(menu, command);
    EXPECT_TRUE(menu->isSelectedOnly());
    EXPECT_TRUE(menu->getEntry(command)->isChecked());
    choose(menu, command);   // twice: off and unchecked
    EXPECT_FALSE(menu->isSelectedOnly());
    EXPECT_FALSE(menu->getEntry(command)->isChecked());

    choose(menu, command);
    choose(menu, 0);   // Init, with the selection
    ASSERT_TRUE(holder.handedSelection.has_value());
    EXPECT_TRUE(holder.handedSelection->test(3));
    EXPECT_FALSE(menu->isSelectedOnly());   // for one load only
    // Makes the menu ask its source for the other set, so channel 40 arrives where channel 3 did
    // before.
    holder.alternateSelection = true;
    choose(menu, command);
    choose(menu, 0);
    EXPECT_TRUE(holder.handedSelection->test(40));   // the pads' set
    choose(menu, 0);
    // The command was not chosen again before this load, so the menu must hand over null and not
    // the mask of the load before.
    EXPECT_FALSE(holder.handedSelection.has_value());
}

TEST_F(PresetMenus, DeletingTheLastUserPresetLoadsTheFirstLoadableBuiltInOne)
{
    Menu* menu = addMenu(Menu::kLoadAfterDelete);
    choose(menu, 0, {indexOf(menu, "User Presets")});   // Brushes
    choose(menu, indexOf(menu, "Delete"));
    auto* ask = dynamic_cast<DeletePresetPage*>(editor.getModalPage());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->shownName(), "Brushes?");
    // Unlike the overwrite button, this tag carries no index: the delete applies to the current
    // preset.
    CTextEdit confirm(CRect(), nullptr, Menu::kKindDelete);   // the page's remove button
    EXPECT_EQ(menu->onMenuChoice(&confirm), 1);
    editor.closeModalPage();
    EXPECT_FALSE(fileExists(dir.file("User/Brushes")));
    EXPECT_EQ(titles(menu->getUserSubMenu()), (std::vector<std::string>{"Funk"}));
    EXPECT_EQ(holder.value, "init");   // Init is the first preset that loads
    // Removing the current preset would leave nothing selected; with kLoadAfterDelete the menu
    // loads another one, and its index becomes the current one.
    EXPECT_EQ(holder.presets.selected, 0);

    // Funk kept its place in the menu although its index moved up.
    choose(menu, 0, {indexOf(menu, "User Presets")});
    // With Brushes gone, Funk is preset 6 and the first entry of the sub-menu. Loading the right
    // value shows that the entry's id was renewed after the delete.
    EXPECT_EQ(holder.value, "funk");
    // A delete the disk refuses shows the message and keeps the entry.
    LogCapture log;
    deleteFile(dir.file("User/Funk"));
    makeDirectory(dir.file("User/Funk"));
    // A file inside is needed because an empty directory could still be removed like a file; a
    // directory with content makes the removal fail.
    testsupport::writeFile(dir.file("User/Funk/inside"), "x");
    menu->deleteCurrentPreset();
    auto* message = dynamic_cast<MessagePresetPopUpBase*>(editor.getModalPage());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getLines().front(), ",bCould not delete the preset");
    EXPECT_EQ(titles(menu->getUserSubMenu()), (std::vector<std::string>{"Funk"}));
}

TEST_F(PresetMenus, TheSuspendingMenuLoadsMutedWithProcessingSuspended)
{
    RecordingInstrument instrument(holder);
    auto* menu = new CMixPresetMenuSuspending(&editor, CRect(400, 10, 500, 26), &listener, 40, nullptr, holder,
                                              &instrument, Menu::kShowsText);
    editor.getFrame()->addView(menu);
    // This constructor is given no title for the user presets, so the menu's default has to
    // appear.
    EXPECT_EQ(menu->getEntry(indexOf(menu, "User Presets"))->getTitle(), std::string("User Presets"));

    holder.journal = &instrument.calls;
    choose(menu, indexOf(menu, "Jazz"));
    EXPECT_EQ(holder.value, "jazz");
    // The order is the point: the volume goes down before the wait, the read and the mixer refresh
    // lie between suspend and resume, and the volume returns only once processing runs again. The
    // mark encloses it all.
    EXPECT_EQ(instrument.calls, (std::vector<std::string>{"mark", "volume 0", "wait", "suspend", "read", "mixer",
                                                          "resume", "volume 80", "unmark"}));
    EXPECT_FLOAT_EQ(instrument.volume, 0.8f);
    EXPECT_FALSE(instrument.loading);
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{40}));

    // A load inside a load sets the nested mark.
    instrument.calls.clear();
    // Set by hand to play an outer load. The nested unmark leaves it set, so the test clears it
    // itself afterwards.
    instrument.loading = true;
    menu->loadPreset(0);
    EXPECT_EQ(instrument.calls.front(), "mark nested");
    EXPECT_EQ(instrument.calls.back(), "unmark nested");
    instrument.loading = false;

    // The audio thread stays in its block: nothing is loaded, the volume comes back.
    LogCapture log;
    instrument.calls.clear();
    instrument.audioLeaves = false;
    const int reads = holder.reads;
    menu->loadPreset(5);
    EXPECT_EQ(holder.reads, reads);
    // No "suspend" means there must be no "resume" either, while the steps already taken, the mark
    // and the muting, are undone.
    EXPECT_EQ(instrument.calls, (std::vector<std::string>{"mark", "volume 0", "wait", "volume 80", "unmark"}));
    EXPECT_NE(log.errors().find("The preset was not loaded"), std::string::npos);

    // Saves and deletes keep the holder's current preset in step.
    menu->currentChanged(-1);
    // The value -1 stands for no current preset, and the menu passes it on to the holder.
    EXPECT_EQ(holder.presets.selected, -1);
}

// Plays the lock around a kit load. Its list doubles as the holder's journal, so "read" shows up
// between "lock" and "unlock".
class RecordingFrontLock : public PresetFrontLock
{
public:
    bool lockFront() override
    {
        calls.push_back("lock");
        return audioLeaves;
    }
    void unlockFront() override { calls.push_back("unlock"); }
    std::vector<std::string> calls;
    bool audioLeaves = true;
};

TEST_F(PresetMenus, TheKitMenuLoadsUnderTheFrontLockAndNothingWhenTheAudioThreadStays)
{
    RecordingFrontLock lock;
    // Two tags are in play: 31 is the menu's own and signals a load, while 66 signals that the
    // kit's presets were saved or changed.
    auto* menu = new CMixPresetMenuDrumKit(&editor, nullptr, CRect(400, 10, 500, 26), &listener, 31, nullptr, holder,
                                           &lock, 66, 0, std::nullopt, "User Kits");
    editor.getFrame()->addView(menu);
    holder.journal = &lock.calls;
    choose(menu, indexOf(menu, "Jazz"));
    EXPECT_EQ(lock.calls, (std::vector<std::string>{"lock", "read", "unlock"}));
    EXPECT_EQ(holder.value, "jazz");
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{31}));

    LogCapture log;
    lock.calls.clear();
    lock.audioLeaves = false;
    menu->loadPreset(0);
    // The unlock follows even when lockFront answered false, so an implementation of the lock must
    // accept that call after a failed wait.
    EXPECT_EQ(lock.calls, (std::vector<std::string>{"lock", "unlock"}));
    EXPECT_EQ(holder.value, "jazz");
    EXPECT_NE(log.errors().find("kit preset was not loaded"), std::string::npos);

    // A save over a preset and a list change with a current preset signal the kit's tag.
    listener.tags.clear();
    menu->presetSaved();
    menu->currentChanged(6);
    menu->presetsChanged();
    // Three calls give two signals, for the save and for the changed list; telling the menu the
    // current index adds none.
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{66, 66}));
    holder.presets.selected = 6;
    menu->currentChanged(-1);
    menu->presetsChanged();
    EXPECT_EQ(holder.presets.selected, -1);
}

// Plain switches in place of the program's settings. The menu reads them to build its entries and
// writes the routing switch back when that entry is chosen.
class RecordingSettings : public PresetMenuSettings
{
public:
    bool exportOptionOn() const override { return exportOn; }
    bool presetSetsRouting() const override { return routing; }
    void setPresetSetsRouting(bool on) override { routing = on; }
    bool exportOn = true, routing = true;
};

TEST_F(PresetMenus, TheCallbackMenuLeavesTheLoadToItsListenerAndKeepsItsOwnEntries)
{
    RecordingSettings settings;
    // The three tags are for a load or rescan, a save and an export. The -1 in first place leaves
    // the menu's own tag, 42, in use, as the signals below show.
    auto* menu = new CMixPresetMenuJustCallback(&editor, CRect(400, 10, 500, 26), &listener, 42, nullptr, holder,
                                                &settings, {-1, 43, 44}, 0);
    editor.getFrame()->addView(menu);
    const std::vector<std::string> expected{"Init", ">Legacy", "Rock", "Jazz", "-", "User Presets", "-",
                                            "Save As...", "Save", "Delete", "Export to G2", kManage,
                                            "Rescan User Presets", "-", "Preset Sets Routing"};
    EXPECT_EQ(titles(menu), expected);
    EXPECT_TRUE(menu->getEntry(indexOf(menu, "Preset Sets Routing"))->isChecked());
    EXPECT_TRUE(menu->getStyle() & CIdMenu::kSeparatorGroups);
    EXPECT_FALSE(menu->getStyle() & CIdMenu::kIndependent);

    const int reads = holder.reads;
    choose(menu, indexOf(menu, "Jazz"));
    EXPECT_EQ(holder.reads, reads);   // the listener loads
    // The index is current although nothing was read, so the listener can find out from the holder
    // which preset to load.
    EXPECT_EQ(holder.presets.selected, 5);
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{42}));

    choose(menu, indexOf(menu, "Preset Sets Routing"));
    // Choosing the entry flips the setting through the interface, and the check mark must follow
    // the new value.
    EXPECT_FALSE(settings.routing);
    EXPECT_FALSE(menu->getEntry(indexOf(menu, "Preset Sets Routing"))->isChecked());
    choose(menu, indexOf(menu, "Export to G2"));
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{42, 44}));

    // A rescan rebuilds the list with both entries and tells the first tag (the menu's own).
    choose(menu, indexOf(menu, "Rescan User Presets"));
    EXPECT_EQ(titles(menu), expected);
    EXPECT_EQ(listener.tags.back(), 42);
    menu->presetSaved();
    EXPECT_EQ(listener.tags.back(), 43);
}

TEST(InstrumentPresetLoad, AMixLoadsOnTheInstrumentAndLeavesVolumeMarkAndProcessingAsTheyWere)
{
    Headless::Backend backend;
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(editortest::testEditorEntry)) << host.error();
    // The effect's object field is an untyped pointer, so it is first cast back to AudioEffect,
    // and only from there can the dynamic cast look for the real class.
    auto* instrument = dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
    ASSERT_NE(instrument, nullptr);
    Mixer& mixer = instrument->getMixer();
    // Stores the mix as it is now and answers the new preset's index, so there is a preset to load
    // whatever the built-in list holds.
    const int snapshot = mixer.storeCurrent("Snapshot");
    instrument->setMasterVolume(0.7f);
    InstrumentPresetLoad load(*instrument, instrument->editorLink(), instrument->hostOptions(),
                              instrument->settingSwitches);
    TagRecorder listener;
    {
        // Made without an editor or frame, so the load has to work with no window. The inner block
        // ends the menu's life before the host unloads the instrument it refers to.
        CMixPresetMenuSuspending menu(nullptr, CRect(0, 0, 100, 16), &listener, 31, nullptr, mixer, &load, 0);
        instrument->editorLink().presetLoading = 1;   // inside another load: the nested mark
        menu.loadPreset(snapshot);
        // The inner load must leave the outer mark at 1 and take back its own nested mark.
        EXPECT_EQ(instrument->editorLink().presetLoading, 1);
        EXPECT_EQ(instrument->editorLink().presetLoadingNested, 0);
        instrument->editorLink().presetLoading = 0;
        menu.loadPreset(snapshot);
    }
    EXPECT_EQ(mixer.presets.selected, snapshot);
    EXPECT_EQ(listener.tags, (std::vector<int32_t>{31, 31}));
    EXPECT_FLOAT_EQ(instrument->songTrackGain(), 0.7f);
    EXPECT_EQ(instrument->editorLink().presetLoading, 0);
    // Zero shows that each suspend was matched by a resume over both loads, the nested one
    // included.
    EXPECT_EQ(instrument->suspendDepthNow(), 0);
    host.unload();
}

}  // namespace
