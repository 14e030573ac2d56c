// The groove browser over a MIDI library of the test's own: what the library
// browser lists beside the folders (container libraries, the mounts and the
// "User Libraries" node) and which libraries count as installed; presses on
// its rows with their context menus and the seek in a playing row; a folder
// chosen again reopening the place below it; the user MIDI list with its
// preview, rename field and the tree's menu; the removal confirmations and
// the frame's press that dismisses them; "Show in Browser" for each place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CDialog.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "tools/librarytool/ContainerWriter.h"
#include "gui/widgets/tree/FileSystemProvider.h"
#include "plugin/ProductFolders.h"
#include "tests/Common/gui/widgets/fileselector/GrooveLibrary.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "tests/Common/gui/editor/main/GrooveTransferFixture.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/FileSystem.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "foundation/Registry.h"
#include "foundation/StringList.h"
#include "gui/widgets/TextViews.h"
#include "gui/widgets/DropItems.h"
#include "gui/editor/main/TransferState.h"
#include "gui/editor/main/SongArea.h"
#include "gui/song/MRV2SongMidiTrackView.h"
#include "gui/song/TimeBar.h"
#include "gui/widgets/tree/TreeCtrl.h"

namespace {

using namespace VSTGUI;
using namespace transfertest;
namespace fs = std::filesystem;

constexpr const char* kInstrumentKey = "SOFTWARE/Brantwick/Grandelle/Marovia";

bool entryEnabled(CIdMenu* menu, int32_t id)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        if (menu->getId(i) == id)
            return menu->getEntry(i)->isEnabled();
    return false;
}

std::string entryTitle(CIdMenu* menu, int32_t id)
{
    for (int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        if (menu->getId(i) == id)
            return menu->getEntry(i)->getTitle();
    return {};
}

// Midi/  Funk/ (Verse_1.mid, Fills/Fill_1.mid)   Jazz/ (Aversion 2.1.0, midiDB)
//        Rock/ (no database)   Pack.bwfs (a MIDI library container, version 3.0.0)
//        Other.bwfs (a container that is no MIDI library)   .cache/   MY MIDIFILES/ (.keep only)
class GrooveBrowser : public TransferEditor
{
protected:
    void SetUp() override
    {
        library = place.file("Midi");
        for (const char* folder : {"Funk/Fills", "Jazz", "Rock", ".cache", "MY MIDIFILES"})
            groovelib::makeFolder(library + "/" + folder);
        groovelib::writeGroove(library + "/Funk/Verse_1.mid", {36, 38});
        groovelib::writeGroove(library + "/Funk/Fills/Fill_1.mid", {45});
        groovelib::writeGroove(library + "/Jazz/Swing.mid", {51});
        testsupport::writeFile(library + "/Jazz/Aversion", "2.1.0\n");
        testsupport::writeFile(library + "/Jazz/midiDB", "db");
        groovelib::writeGroove(library + "/Rock/Beat.mid", {36});
        testsupport::writeFile(library + "/MY MIDIFILES/.keep", "");
        writeContainer(library + "/Pack.bwfs", {'M', 'I', 'D', 'I', 0});
        writeContainer(library + "/Other.bwfs", {'M', 'I', 'D', 'X', 0});
        registryWrite(1, "MidiPath", library.c_str(), kInstrumentKey);
        TransferEditor::SetUp();
        ASSERT_EQ(instrument()->getMidiLibraryPath(), library);
        // The mounts folder is known while an instrument runs (it is the
        // program's writeable folder's): mounts other tests stored go.
        std::error_code ignored;
        fs::remove_all(Mrv2MainEditor::mountsFolder(), ignored);
        // Databases kept in the common writeable folder (known once the instrument runs).
        ASSERT_FALSE(ProductFolders::writeableComPath().empty());
        for (const char* name : {"Funk", "Pack.bwfs", "Other.bwfs"}) {
            groovelib::makeFolder(fs::path(databaseFile(name)).parent_path().string());
            testsupport::writeFile(databaseFile(name), "db");
        }
        editor()->loadMounts();
        editor()->rebuildBrowser();
    }
    void TearDown() override
    {
        std::error_code ignored;
        if (!ProductFolders::writeableComPath().empty())
            for (const char* name : {"Funk", "Pack.bwfs", "Other.bwfs"})
                fs::remove_all(fs::path(databaseFile(name)).parent_path(), ignored);
        // The mounts the tests added go while the instrument still knows
        // their folder, so that the program's later tests start without them.
        if (!ProductFolders::writeablePath().empty())
            fs::remove_all(Mrv2MainEditor::mountsFolder(), ignored);
        TransferEditor::TearDown();
        registryWrite(1, "MidiPath", nullptr, kInstrumentKey);
        if (!userFolder.empty())
            fs::remove_all(userFolder, ignored);
    }
    static std::string databaseFile(const std::string& name)
    {
        std::string common = ProductFolders::writeableComPath();
        if (common.empty() || common.back() != '/')
            common += '/';
        return common + "Database/" + name + "/midiDB";
    }
    void writeContainer(const std::string& path, std::vector<uint8_t> header)
    {
        const std::string groove = place.file("inside.mid");
        groovelib::writeGroove(groove, {36, 42});
        ContainerWriter pack(path, header);
        pack.addFile("Grooves/Groove_B.mid", testsupport::readBytes(groove));
        const std::string version = "3.0.0";
        pack.addFile("Aversion", std::vector<uint8_t>(version.begin(), version.end()));
        ASSERT_TRUE(pack.finish()) << pack.lastError();
    }
    MRV2FileSelector& browser() const { return *editor()->getLibraryBrowser(); }
    // The browser's first column's row of that name.
    FSEntry* topRow(const std::string& name) const
    {
        for (size_t i = 0; i < browser().entryCount(); ++i)
            if (browser().fsEntryAt(i)->componentName() == name)
                return browser().fsEntryAt(i);
        return nullptr;
    }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }
    // A press on a column's selected row: at its middle, or on its play bar at a fraction.
    void pressRow(MRV2FileSelector& column, CButtonState buttons, float fraction = -1.f)
    {
        const CRect r = column.currentEntry()->getLabel()->getViewSize();
        CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (fraction >= 0.f) {
            const int span = r.getWidth() - 12 - 16;   // without the arrow and the play button
            at = CPoint(r.left + 16 + int(span * fraction), r.bottom - 2);
        }
        column.mousePressed(at, buttons);
    }
    // A folder of the user MIDI root of this test, chosen in the tree.
    MRV2FileSelector* chooseUserFolder(std::initializer_list<const char*> files)
    {
        const std::string stem = "browser-" + std::to_string(::getpid());
        userFolder = editor()->getUserMidiFolder() + "/" + stem;
        groovelib::makeFolder(userFolder);
        for (const char* name : files)
            groovelib::writeGroove(userFolder + "/" + name, {36, 38});
        TreeCtrl* tree = editor()->transferState().browserViews.userFolderTree;
        tree->rebuild();
        StringList path;
        path.insertBack(fileNameOf(editor()->getUserMidiFolder()));
        path.insertBack(stem);
        EXPECT_TRUE(tree->openPath(path, false, false, true));
        EXPECT_TRUE(editor()->folderEvent(1, 1, CPoint(), 2));
        return editor()->getUserFileList();
    }

    // The browser page with the user MIDI panel slid in by its toggle.
    void showUserMidiPanel()
    {
        editor()->showPage(Mrv2MainEditor::kBrowserPage);
        if (!editor()->isBrowserCollapsed()) {
            window()->click(editor()->frameRectOf(editor()->getUserMidiToggle()).getCenter());
            backend.advance(600);
        }
    }
    // The user MIDI tree's visible row of the folder of that name.
    TreeItem* userTreeRow(const std::string& folderName) const
    {
        for (TreeItem* r : editor()->transferState().browserViews.userFolderTree->getRows())
            if (r->isVisible() && r->getItem() &&
                fileNameOf(withoutTrailingSeparators(r->getItem()->path())) == folderName)
                return r;
        return nullptr;
    }

    testsupport::TempDir place;
    std::string library;
    std::string userFolder;
};

TEST_F(GrooveBrowser, TheBrowserListsContainerLibrariesMountsAndTheInstalledLibrariesInWholeColumns)
{
    auto installed = editor()->getInstalledMidiLibraries();
    std::sort(installed.begin(), installed.end());
    using Library = std::pair<std::string, std::string>;
    EXPECT_EQ(installed, (std::vector<Library> {{"Funk", "1.0.0"}, {"Jazz", "2.1.0"}, {"Pack.bwfs", "3.0.0"}}));
    // Only the MIDI library container is a folder of the browser.
    const PathTree* pack = editor()->folderTree.child("Pack.bwfs");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->target, "&" + library + "/Pack.bwfs");
    EXPECT_EQ(editor()->folderTree.child("Other.bwfs"), nullptr);
    EXPECT_EQ(editor()->folderTree.child(Mrv2MainEditor::kUserLibrariesNode), nullptr);
    // The expanded browser's 874 pixels hold four columns of 200.
    EXPECT_EQ(browser().getWidthLeft(), 800);
    ASSERT_TRUE(browser().selectPath("Pack.bwfs/Grooves/Groove_B.mid"));
    EXPECT_EQ(editor()->current.name, "Groove B");
    ASSERT_NE(editor()->loop, nullptr);
    EXPECT_GT(editor()->loop->events.size(), 0u);

    // A mount: the "User Libraries" node and the mount's own node.
    testsupport::TempDir mounted;
    groovelib::makeFolder(mounted.file("Grooves"));
    groovelib::writeGroove(mounted.file("Grooves/Mine.mid"), {36});
    ASSERT_TRUE(editor()->addUserFolder(mounted.file("Grooves")));
    editor()->rebuildBrowser();
    EXPECT_NE(editor()->folderTree.child(Mrv2MainEditor::kUserLibrariesNode), nullptr);
    const PathTree* mount = editor()->folderTree.child("Grooves");
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->payload, &editor()->getMounts()[0]);
    EXPECT_TRUE(browser().selectPath("Grooves/Mine.mid"));
}

// The user MIDI panel opening and closing changes the browser area's width:
// the columns are cut anew to whole columns, still in the window and open at
// the groove chosen before, which is not read again.
TEST_F(GrooveBrowser, TheColumnsFollowTheAreasWidthInWholeColumnsAndStayOpenWhereTheyWere)
{
    ASSERT_TRUE(browser().selectPath("Funk/Fills/Fill_1.mid"));
    const auto* chosen = editor()->loop.get();
    ASSERT_NE(chosen, nullptr);
    const int32_t closedAt = int32_t(editor()->getPageView(Mrv2MainEditor::kBrowserPage)->getViewSize().getWidth()) + 1;
    struct Case
    {
        int32_t panelAt;
        int32_t columns;
    };
    for (const Case c : {Case {Mrv2MainEditor::kWindowWidth - 222, 600}, Case {closedAt, 800}}) {
        SCOPED_TRACE(c.panelAt);
        editor()->placeUserMidiPanel(c.panelAt);
        EXPECT_EQ(browser().getWidthLeft(), c.columns);
        ASSERT_NE(browser().getContainer(), nullptr);
        EXPECT_LE(editor()->frameRectOf(browser().getContainer()).right,
                  editor()->frameRectOf(editor()->getUserMidiPanel()).left);
        EXPECT_EQ(browser().path(), "Funk/Fills/Fill_1.mid");
        EXPECT_EQ(editor()->loop.get(), chosen);
        EXPECT_EQ(editor()->current.name, "Fill 1");
    }
}

TEST_F(GrooveBrowser, AFileOfTheUsersOwnAloneGivesTheUserLibrariesNode)
{
    groovelib::writeGroove(library + "/MY MIDIFILES/Mine.mid", {36});
    editor()->rebuildBrowser();
    EXPECT_NE(editor()->folderTree.child(Mrv2MainEditor::kUserLibrariesNode), nullptr);
}

TEST_F(GrooveBrowser, ContextPressesOpenTheMenuOfTheirRowWithItsEnableRules)
{
    const BrowserPageViews& v = editor()->transferState().browserViews;
    groovelib::writeGroove(library + "/MY MIDIFILES/Mine.mid", {36});
    testsupport::TempDir mounted;
    groovelib::makeFolder(mounted.file("Gone"));
    ASSERT_TRUE(editor()->addUserFolder(mounted.file("Gone")));
    editor()->rebuildBrowser();
    struct Case
    {
        const char* path;
        int column;
        int32_t buttons;
        bool available, userMidi;
        CIdMenu* menu;   // none: no menu opens
    };
    const Case cases[] = {
        {"Funk/Verse_1.mid", 1, 8, true, true, v.grooveContextMenu},
        {"Funk/Verse_1.mid", 1, 8 | 1024, false, false, v.grooveContextMenu},
        {"Funk/Verse_1.mid", 1, 130, true, false, v.grooveContextMenu},
        {"MY MIDIFILES", 0, 8, true, true, v.libraryFolderContextMenu},
        {"Gone", 0, 1032, true, true, v.userFolderContextMenu},
        {"Funk", 0, 8, true, true, nullptr},
        {"Funk/Verse_1.mid", 1, 2, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.buttons));
        stateDatabaseOf(editor())->setState(c.available ? StateDatabase::State::kUsable
                                                        : StateDatabase::State::kLoading);
        rows->usable = c.userMidi;
        ASSERT_TRUE(browser().selectPath(c.path));
        MRV2FileSelector& column = c.column == 0 ? browser() : *browser().mrvChild();
        const size_t before = backend.popups().size();
        pressRow(column, c.buttons);
        if (!c.menu) {
            EXPECT_EQ(backend.popups().size(), before);
            continue;
        }
        ASSERT_EQ(backend.popups().size(), before + 1);
        EXPECT_EQ(backend.popups().back().titles.size(), size_t(c.menu->getNbEntries()));
        if (c.menu == v.grooveContextMenu) {
            for (int32_t id : {1, 2, 3})
                EXPECT_EQ(entryEnabled(c.menu, id), c.available) << id;
            EXPECT_EQ(entryEnabled(c.menu, 4), c.userMidi);
        }
    }
    // A mount whose folder went: the menu says so.
    fs::remove_all(mounted.file("Gone"));
    ASSERT_TRUE(browser().selectPath("Gone"));
    pressRow(browser(), 8);
    EXPECT_EQ(entryTitle(v.userFolderContextMenu, 160), "Folder missing");
    EXPECT_FALSE(entryEnabled(v.userFolderContextMenu, 160));
}

TEST_F(GrooveBrowser, TwoPressesOnThePlayingRowAtHalfItsPlayBarJumpToTheMiddle)
{
    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    ASSERT_NE(editor()->loop, nullptr);
    EXPECT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kBrowserSource);
    editor()->setPreviewPlaying(1);
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    ASSERT_TRUE(editor()->isPreviewPlaying());
    ASSERT_EQ(player->currentLoop(), editor()->loop.get());
    MRV2FileSelector& files = *browser().mrvChild();
    pressRow(files, kLButton, 0.5f);
    EXPECT_LT(player->getPendingPosition(), 0.0);   // the first press only selects
    pressRow(files, kLButton, 0.5f);
    EXPECT_NEAR(player->getPendingPosition(), 0.5 * editor()->loop->getRoundedLength(), 0.05);
    editor()->setPreviewPlaying(0);
}

// A groove chosen in the browser plays at the song's tempo (the host's, when
// the song follows it); at its own only when "Original tempo" is on.
TEST_F(GrooveBrowser, ABrowserGroovePlaysAtTheSongsTempoUnlessItsOwnIsAskedFor)
{
    ASSERT_TRUE(groovelib::writeGroove(library + "/Rock/Beat.mid", {36}, 96.0));
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    ASSERT_TRUE(browser().selectPath("Rock/Beat.mid"));
    ASSERT_NE(editor()->loop, nullptr);
    EXPECT_DOUBLE_EQ(editor()->tempo, 96.0);
    EXPECT_DOUBLE_EQ(player->getFixedTempo(), 0.0);
    editor()->setOrgTempoPreview(1);
    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    ASSERT_TRUE(browser().selectPath("Rock/Beat.mid"));
    EXPECT_DOUBLE_EQ(player->getFixedTempo(), 96.0);
    editor()->setOrgTempoPreview(0);
}

TEST_F(GrooveBrowser, AFolderChosenAgainReopensThePlaceBelowItThatWasOpenLast)
{
    ASSERT_TRUE(browser().selectPath("Funk/Fills/Fill_1.mid"));
    ASSERT_TRUE(browser().selectPath("Jazz"));
    // Choosing "Funk" as a click does: the browser goes back down to the fill.
    FSEntry* funk = topRow("Funk");
    ASSERT_NE(funk, nullptr);
    browser().choose(funk);
    EXPECT_EQ(browser().path(), "Funk/Fills/Fill_1.mid");
    // A folder never visited below just opens.
    FSEntry* rock = topRow("Rock");
    ASSERT_NE(rock, nullptr);
    browser().choose(rock);
    EXPECT_EQ(browser().path(), "Rock");
}

TEST_F(GrooveBrowser, TheUserListTakesThePreviewOverOnlyFromItselfOrWhenNothingPlays)
{
    MRV2FileSelector* list = chooseUserFolder({"A_b.mid", "C.mid"});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entryCount(), 2u);
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    editor()->setPreviewPlaying(1);
    // While the browser's groove plays, a user file is only read.
    list->choose(list->fsEntryAt(0));
    ASSERT_NE(editor()->transferState().userFilePreviewLoop, nullptr);
    EXPECT_EQ(player->currentLoop(), editor()->loop.get());
    EXPECT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kBrowserSource);
    // A double click takes it over and plays it.
    editor()->fileClicked(2, list, Mrv2MainEditor::kUserFileListKind);
    EXPECT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kUserFilesSource);
    EXPECT_EQ(player->currentLoop(), editor()->transferState().userFilePreviewLoop.get());
    EXPECT_TRUE(editor()->isPreviewPlaying());
    // Now the browser's selection is read without taking the player.
    ASSERT_TRUE(browser().selectPath("Jazz/Swing.mid"));
    EXPECT_EQ(player->currentLoop(), editor()->transferState().userFilePreviewLoop.get());
    EXPECT_EQ(editor()->getCurrentGroove().name, "A_b");
    editor()->setPreviewPlaying(0);
}

TEST_F(GrooveBrowser, TheFileMenusRenameOpensTheFieldOverTheRowAndItsTextRenamesTheFile)
{
    MRV2FileSelector* list = chooseUserFolder({"Funk.mid"});
    ASSERT_NE(list, nullptr);
    list->choose(list->fsEntryAt(0));
    backend.answerPopup(1);   // "Rename"
    pressRow(*list, kRButton);
    RenameFileDialog* field = editor()->transferState().browserViews.renameField;
    ASSERT_NE(field, nullptr);
    const CRect row = list->currentEntry()->getLabel()->getFrameRect();
    EXPECT_EQ(field->getFrameRect().left, row.left + 18);
    EXPECT_EQ(field->getFrameRect().top, row.top + 1);
    EXPECT_EQ(std::string(field->getTextField()->getText()), "Funk");
    field->getTextField()->setText("a/b:c?.txt");
    field->commitText();
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(fileExists(userFolder + "/abc.mid"));
    EXPECT_FALSE(fileExists(userFolder + "/Funk.mid"));
    // The list shows (and selects) it at the next update.
    editor()->periodicUpdate();
    ASSERT_NE(editor()->getUserFileList(), nullptr);
    EXPECT_EQ(editor()->getUserFileList()->currentFileName(), "abc.mid");
}

TEST_F(GrooveBrowser, TheTreesMenuActsOnFoldersBelowTheRootOnlyAndRenameStartsInTheTree)
{
    chooseUserFolder({"Funk.mid"});
    const BrowserPageViews& v = editor()->transferState().browserViews;
    TreeCtrl* tree = v.userFolderTree;
    backend.cancelPopup();
    EXPECT_TRUE(editor()->folderEvent(1, 1, editor()->frameRectOf(tree).getTopLeft(), 8));
    for (int32_t id : {1, 2})
        EXPECT_TRUE(entryEnabled(v.userFolderMenu, id)) << id;
    backend.answerPopup(1);   // "Rename"
    editor()->folderEvent(1, 1, editor()->frameRectOf(tree).getTopLeft(), 1032);
    EXPECT_NE(tree->getRenameEditor(), nullptr);
    tree->endRename();
    // The root itself is neither renamed nor removed.
    StringList root;
    root.insertBack(fileNameOf(editor()->getUserMidiFolder()));
    ASSERT_TRUE(tree->openPath(root, false, false, true));
    backend.cancelPopup();
    editor()->folderEvent(1, 1, editor()->frameRectOf(tree).getTopLeft(), 8);
    for (int32_t id : {1, 2})
        EXPECT_FALSE(entryEnabled(v.userFolderMenu, id)) << id;
}

TEST_F(GrooveBrowser, AConfirmationStandsBesideItsPointGoesWithAPressElsewhereAndItsAnswerActs)
{
    MRV2FileSelector* list = chooseUserFolder({"Funk.mid", "Soul.mid"});
    ASSERT_NE(list, nullptr);
    list->choose(list->fsEntryAt(0));
    const CPoint at(500, 300);
    editor()->showRemoveConfirmation(at, Mrv2MainEditor::kRemoveUserFilesTag);
    RemoveFileDialog* files = editor()->removeConfirmation(Mrv2MainEditor::kRemoveUserFilesTag);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->getFrameRect().right, at.x);
    EXPECT_EQ((files->getFrameRect().top + files->getFrameRect().bottom) / 2, at.y);
    EXPECT_EQ(files->getMessage()->getLines(), std::vector<std::string> {"Remove selected file(s)?"});
    editor()->showRemoveConfirmation(at, Mrv2MainEditor::kRemoveBrowserFolderTag);
    RemoveFileDialog* folder = editor()->removeConfirmation(Mrv2MainEditor::kRemoveBrowserFolderTag);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->getFrameRect().left, at.x);
    EXPECT_EQ(folder->getMessage()->getLines(), (std::vector<std::string> {"Remove this folder", "from Browser?"}));
    // A press outside one of them forgets that one; the other stays.
    window()->mouseDown(CPoint(files->getFrameRect().left + 5, files->getFrameRect().top + 5));
    window()->mouseUp(CPoint(files->getFrameRect().left + 5, files->getFrameRect().top + 5));
    EXPECT_EQ(editor()->removeConfirmation(Mrv2MainEditor::kRemoveBrowserFolderTag), nullptr);
    ASSERT_EQ(editor()->removeConfirmation(Mrv2MainEditor::kRemoveUserFilesTag), files);
    // Its delete button removes the selected file and nothing else.
    CControl* remove = files->getConfirmButton();
    for (const float value : {1.f, 0.f}) {
        remove->setValue(value);
        files->valueChanged(remove);
    }
    EXPECT_FALSE(files->isVisible());
    EXPECT_FALSE(fileExists(userFolder + "/Funk.mid"));
    EXPECT_TRUE(fileExists(userFolder + "/Soul.mid"));
}

TEST_F(GrooveBrowser, ShowInBrowserFindsAFavouriteInTheUserListALibraryGrooveInTheBrowserAndElseTheFileManager)
{
    chooseUserFolder({"Funk.mid"});
    const std::string stem = fileNameOf(userFolder);
    // A favourite: its folder in the tree, the file in the list.
    editor()->showInBrowser({std::string(kFavouritesPlaceholder), stem, "Funk.mid"}, "");
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    ASSERT_NE(editor()->getUserFileList(), nullptr);
    EXPECT_EQ(editor()->getUserFileList()->currentFileName(), "Funk.mid");
    EXPECT_EQ(editor()->transferState().browserViews.userFolderTree->getSelectedPath().join('/'),
              fileNameOf(editor()->getUserMidiFolder()) + "/" + stem);
    // A library groove: selected in the browser.
    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    editor()->showInBrowser({std::string(kMidiPlaceholder), "Funk", "Fills", "Fill_1.mid"}, "");
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
    EXPECT_EQ(browser().path(), "Funk/Fills/Fill_1.mid");
    // Anywhere else: the system's file manager.
    const std::string elsewhere = place.file("inside.mid");
    const size_t reveals = backend.reveals().size();
    StringList parts(elsewhere, '/');
    editor()->showInBrowser(parts.items(), "");
    ASSERT_EQ(backend.reveals().size(), reveals + 1);
    EXPECT_EQ(backend.reveals().back(), parts.join('/'));
}

TEST_F(GrooveBrowser, TheDatabaseRebuildShowsItsPageAndRunsAtTheNextUpdateNotInsideTheCommand)
{
    CKickButton button(CRect(0, 0, 10, 10), editor(), 64, nullptr);
    button.setValue(1.f);
    editor()->valueChanged(&button);
    EXPECT_NE(editor()->getModalPage(), nullptr);
    EXPECT_TRUE(editor()->transferState().databaseRebuildPending);
    editor()->periodicUpdate();
    EXPECT_FALSE(editor()->transferState().databaseRebuildPending);
    EXPECT_EQ(editor()->getModalPage(), nullptr);
}

}  // namespace

// A path deeper than the area's four columns: the lists' content widens and
// scrolls so that the last column shows whole, the chosen rows take their
// picture's selected look while their neighbours keep the normal one, and a
// groove chosen near the root narrows the content back to the area.
TEST_F(GrooveBrowser, ADeepPathScrollsItsLastColumnIntoViewAndTheChosenRowsStandOut)
{
    for (const char* folder : {"Deep/A/B/C", "Deep/Z"})
        groovelib::makeFolder(library + "/" + folder);
    groovelib::writeGroove(library + "/Deep/A/B/C/Groove.mid", {36, 38});
    editor()->rebuildBrowser();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    auto* lists = dynamic_cast<CScrollView*>(editor()->getLibraryListArea());
    ASSERT_NE(lists, nullptr);
    const CRect area = editor()->frameRectOf(lists);

    // The folders as chosen one by one; then the groove clicked in its column.
    ASSERT_TRUE(browser().selectPath("Deep/A/B/C"));
    ASSERT_EQ(browser().columnCount(), 5);
    EXPECT_GE(lists->getContainerSize().getWidth(), 5 * 200);
    FileSelector* last = &browser();
    const FileSelector* second = browser().child();
    while (last->child())
        last = last->child();
    ASSERT_GT(last->entryCount(), 0u);
    const CRect row = editor()->frameRectOf(last->fsEntryAt(0)->getLabel());
    EXPECT_GE(row.left, area.left) << "the grooves' column lies in the lists' area";
    EXPECT_LE(row.right, area.right);
    window()->click(CPoint(int(row.left + row.right) / 2, int(row.top + row.bottom) / 2));
    backend.advance(300);
    ASSERT_EQ(editor()->current.name, "Groove");
    const CRect groove = editor()->frameRectOf(last->currentEntry()->getLabel());
    EXPECT_GE(groove.left, area.left) << "the chosen groove stays in the lists' area";
    EXPECT_LE(groove.right, area.right);

    // Column 2 lists A (chosen) and Z.
    ASSERT_NE(second, nullptr);
    const CRect chosen = editor()->frameRectOf(second->currentEntry()->getLabel());
    SharedPointer<CBitmap> picture = window()->render();
    const int x = int(chosen.right) - 30;   // clear of the name and of the chosen row's arrow
    const int y = int(chosen.top) + 14;      // below the test skin's frame digits
    const std::vector<Headless::PixelExpect> probes = {
        {x, y, editortest::skinColour("browser_folder_back.png", 0), 1, "A, the chosen folder"},
        {x, y + 20, editortest::skinColour("browser_folder_back.png", 1), 1, "Z, the next row"},
    };
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "deep-browser-path");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;

    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    EXPECT_EQ(lists->getContainerSize().getWidth(), area.getWidth());
    EXPECT_EQ(editor()->frameRectOf(browser().getContainer()).left, area.left) << "the first column shows again";
}

// With the browser expanded the user MIDI panel waits outside the page; its
// toggle slides it in over columns that reach the page's right edge. The
// lists then end at the panel (their bar too), and nothing of them is drawn
// inside it; sliding it out again gives the lists the page's width back.
TEST_F(GrooveBrowser, TheUserMidiPanelSlidInOverAnExpandedBrowserEndsItsListsAtThePanel)
{
    groovelib::makeFolder(library + "/Deep/A/B/C");
    for (int i = 10; i < 40; ++i)
        groovelib::writeGroove(library + "/Deep/A/B/C/Groove" + std::to_string(i) + ".mid", {36, 38});
    editor()->setBrowserCollapsed(false, false);
    host.dispatch(effEditClose);
    ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    editor()->rebuildBrowser();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    ASSERT_TRUE(browser().selectPath("Deep/A/B/C/Groove10.mid"));
    CViewContainer* page = editor()->getPageView(Mrv2MainEditor::kBrowserPage);
    auto* lists = dynamic_cast<CScrollView*>(editor()->getLibraryListArea());
    ASSERT_NE(lists, nullptr);
    const CRect pageRect = editor()->frameRectOf(page);
    const int32_t fullRight = int32_t(editor()->frameRectOf(lists).right);
    ASSERT_GT(fullRight, pageRect.right - 20) << "the expanded browser's lists take the page's width";

    const CRect toggle = editor()->frameRectOf(editor()->getUserMidiToggle());
    window()->click(toggle.getCenter());
    backend.advance(600);
    const CRect panel = editor()->frameRectOf(editor()->getUserMidiPanel());
    ASSERT_EQ(panel.left, pageRect.left + Mrv2MainEditor::kWindowWidth - 222) << "the panel slid in";
    const CRect area = editor()->frameRectOf(lists);
    EXPECT_EQ(area.right, panel.left - 2) << "the lists end at the panel";
    ASSERT_NE(lists->getHorizontalScrollbar(), nullptr);
    EXPECT_LE(editor()->frameRectOf(lists->getHorizontalScrollbar()).right, panel.left) << "and so does their bar";
    EXPECT_EQ(browser().getWidthLeft() % 200, 0);
    EXPECT_LE(browser().getWidthLeft(), area.getWidth()) << "the columns are laid out for the narrower lists";
    FileSelector* last = &browser();
    while (last->child())
        last = last->child();
    ASSERT_NE(last->currentEntry(), nullptr);
    const CRect chosen = editor()->frameRectOf(last->currentEntry()->getLabel());
    EXPECT_GE(chosen.left, area.left) << "the chosen groove stays whole in the lists";
    EXPECT_LE(chosen.right, area.right);

    // Inside the panel, below the tree's rows and beside the deepest column's
    // rows: the page's own background, not a groove row.
    const CRect tree = editor()->frameRectOf(editor()->transferState().browserViews.userFolderTree);
    const int y = int(tree.bottom) - 12;
    SharedPointer<CBitmap> picture = window()->render();
    std::vector<Headless::PixelExpect> probes;
    for (const int x : {int(panel.left) + 20, int(panel.left) + 100, int(panel.left) + 180})
        probes.push_back({x, y, maineditortest::browserPageColour(pageRect, x, y), 2, "panel at x " + std::to_string(x)});
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "user-midi-panel-over-lists");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;

    window()->click(editor()->frameRectOf(editor()->getUserMidiToggle()).getCenter());
    backend.advance(600);
    const CRect out = editor()->frameRectOf(editor()->getUserMidiPanel());
    EXPECT_EQ(out.getWidth(), 0) << "slid out";
    EXPECT_EQ(editor()->frameRectOf(lists).right, out.left - 2) << "slid out, the lists take the page again";
    EXPECT_GE(editor()->frameRectOf(lists).right, fullRight - 2);
    EXPECT_EQ(panel.right, pageRect.right - 1) << "in, the panel ended at the page's edge";
}

// A file another program writes into the folder the list shows appears once
// that folder is clicked in the tree, the root's row as a folder's below it:
// the click lists the folder anew.
TEST_F(GrooveBrowser, AFileWrittenIntoTheListedFolderAppearsWhenItsFolderIsClickedInTheTree)
{
    ASSERT_NE(chooseUserFolder({"One.mid"}), nullptr);
    showUserMidiPanel();
    auto rowOf = [&](const std::string& folder) { return userTreeRow(fileNameOf(folder)); };
    auto listed = [&]() {
        std::vector<std::string> names;
        if (MRV2FileSelector* list = editor()->getUserFileList())
            for (size_t i = 0; i < list->entryCount(); ++i)
                names.push_back(list->fsEntryAt(i)->componentName());
        return names;
    };
    const std::string root = editor()->getUserMidiFolder();
    const std::string stray = "Written Outside " + std::to_string(::getpid()) + ".mid";
    for (const std::string& folder : {userFolder, root}) {
        SCOPED_TRACE(folder);
        TreeItem* row = rowOf(folder);
        ASSERT_NE(row, nullptr);
        window()->click(editor()->frameRectOf(row).getCenter());
        backend.advance(300);
        const std::vector<std::string> before = listed();
        ASSERT_EQ(std::count(before.begin(), before.end(), stray), 0);
        groovelib::writeGroove(folder + "/" + stray, {42});
        backend.advance(1000);   // a click of its own, not a double click
        window()->click(editor()->frameRectOf(rowOf(folder)).getCenter());
        backend.advance(300);
        const std::vector<std::string> after = listed();
        EXPECT_EQ(std::count(after.begin(), after.end(), stray), 1);
        EXPECT_EQ(after.size(), before.size() + 1);
        std::error_code ignored;
        fs::remove(folder + "/" + stray, ignored);
    }
}

// A groove dragged with the mouse from low in the fifth column (the lists
// scrolled sideways to show that column, the column down to show the row) to
// bar 3 of the song track lands under the pointer there.
TEST_F(GrooveBrowser, AGrooveDraggedFromADeepColumnLandsUnderThePointer)
{
    groovelib::makeFolder(library + "/Deep/A/B/C");
    for (int i = 10; i < 40; ++i)
        groovelib::writeGroove(library + "/Deep/A/B/C/Groove" + std::to_string(i) + ".mid", {36, 38});
    editor()->rebuildBrowser();
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    ASSERT_TRUE(browser().selectPath("Deep/A/B/C/Groove39.mid"));
    auto* lists = dynamic_cast<CScrollView*>(editor()->getLibraryListArea());
    ASSERT_NE(lists, nullptr);
    ASSERT_GT(lists->getScrollOffset().x, 0) << "the lists are scrolled to their last column";
    FileSelector* last = &browser();
    while (last->child())
        last = last->child();
    ASSERT_NE(last->currentEntry(), nullptr);
    ASSERT_GT(last->getScrollView()->getScrollOffset().y, 0) << "the column is scrolled to its last row";
    const CRect row = editor()->frameRectOf(last->currentEntry()->getLabel());

    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(track, nullptr);
    const CRect shown = editor()->frameRectOf(track->getScrollView());
    const double beats = 8.3;
    const CPoint target(int(shown.left + track->scrollOffset() + beats * track->getPixelsPerBeat() + 0.5),
                        int(shown.top + 20));
    ASSERT_TRUE(shown.pointInside(target));
    window()->mouseDown(CPoint(int(row.left) + 40, int(row.top + row.bottom) / 2));
    for (int step = 1; step <= 4; ++step)
        window()->mouseMove(CPoint(int(row.left) + 40 + (target.x - int(row.left) - 40) * step / 4,
                                   int(row.top + row.bottom) / 2 + (target.y - int(row.top + row.bottom) / 2) * step / 4),
                            kLButton);
    window()->mouseUp(target);
    backend.advance(100);
    ASSERT_EQ(song().containerCount(), 1);
    EXPECT_EQ(song().containerAt(0)->Name, "Groove39");
    EXPECT_NEAR(song().containerAt(0)->getStartPosition(), beats, 1.0) << "dropped at beat " << beats;
}

// A user file written with its track information (the blocks it came from)
// lands under the pointer, within half a grid step, whether it is dragged
// from the user list or dropped from outside the window; the pointers lie
// just below an odd beat, where a drop a few pixels late rounds up a step.
TEST_F(GrooveBrowser, AUserFileWithItsTrackInformationLandsUnderThePointer)
{
    chooseUserFolder({});
    addBlock(2.0, 8.0, "Two Bars", true);
    const std::string file = editor()->writeSelectionAsMidi(userFolder + "/");
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(fileExists(file + "trackinfo"));
    MRV2FileSelector* list = chooseUserFolder({});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entryCount(), 1u);
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    const CRect toggle = editor()->frameRectOf(editor()->getUserMidiToggle());
    window()->click(toggle.getCenter());
    backend.advance(500);
    auto* track = dynamic_cast<MRV2SongMidiTrackView*>(editor()->getSongArea().songTrackView);
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->getTimeBar(), nullptr);
    const double step = track->getTimeBar()->getGridStep() / track->getPixelsPerBeat();   // beats between grid lines
    for (const bool fromOutside : {false, true})
        for (const double beats : {10.75, 14.8}) {
            SCOPED_TRACE((fromOutside ? "dropped from outside at beat " : "dragged from the user list to beat ") +
                         std::to_string(beats));
            song().clearAll();
            track->createBlockViews(-1, false);
            const CRect shown = editor()->frameRectOf(track->getScrollView());
            const CPoint target(int(shown.left + track->scrollOffset() + beats * track->getPixelsPerBeat() + 0.5),
                                int(shown.top + 20));
            if (fromOutside) {
                DropItemList items;
                items.append(DropItem {file, 0, 0, DropItem::kPlainFile});
                EXPECT_TRUE(editor()->dropItems(target, items));
            } else {
                list->choose(list->fsEntryAt(0));
                const CRect row = editor()->frameRectOf(list->currentEntry()->getLabel());
                const CPoint from(int(row.left) + 40, int(row.top + row.bottom) / 2);
                window()->mouseDown(from);
                for (int i = 1; i <= 4; ++i)
                    window()->mouseMove(CPoint(from.x + (target.x - from.x) * i / 4, from.y + (target.y - from.y) * i / 4),
                                        kLButton);
                window()->mouseUp(target);
                backend.advance(100);
            }
            ASSERT_EQ(song().containerCount(), 1);
            EXPECT_EQ(song().containerAt(0)->Name, "Two Bars");
            EXPECT_NEAR(song().containerAt(0)->getStartPosition(), beats, step / 2) << "grid step " << step;
        }
}

// The names of the MIDI files in a folder, sorted.
std::vector<std::string> grooveFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ignored))
        if (e.path().extension() == ".mid")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A groove dragged from the browser onto a folder row of the user MIDI tree
// is written into that folder, not into the one the user list shows: with
// the browser area expanded (the panel slid in by its toggle) and with the
// Songwright open below it (the panel in its place at once).
TEST_F(GrooveBrowser, AGrooveDroppedOnAFolderRowOfTheUserTreeGoesIntoThatFolder)
{
    const std::string name = "target-" + std::to_string(::getpid());
    const std::string target = editor()->getUserMidiFolder() + "/" + name;
    groovelib::makeFolder(target);
    ASSERT_NE(chooseUserFolder({"Kept.mid"}), nullptr);   // the list shows userFolder
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    for (const bool songwrightOpen : {false, true}) {
        SCOPED_TRACE(songwrightOpen ? "Songwright open" : "browser expanded");
        if (songwrightOpen) {
            const CRect button = editor()->frameRectOf(editor()->getSongArea().songwrightButton);
            window()->click(button.getCenter());
            backend.advance(500);
            ASSERT_TRUE(editor()->isBrowserCollapsed());
        } else {
            ASSERT_FALSE(editor()->isBrowserCollapsed());
            const CRect toggle = editor()->frameRectOf(editor()->getUserMidiToggle());
            window()->click(toggle.getCenter());
            backend.advance(500);
        }
        ASSERT_EQ(editor()->frameRectOf(editor()->getUserMidiPanel()).left,
                  editor()->frameRectOf(editor()->getPageView(Mrv2MainEditor::kBrowserPage)).left +
                      Mrv2MainEditor::kWindowWidth - 222)
            << "the panel is in its place";
        TreeItem* row = userTreeRow(name);
        ASSERT_NE(row, nullptr);
        const CRect onTree = editor()->frameRectOf(row);

        ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
        const CRect groove = editor()->frameRectOf(browser().mrvChild()->currentEntry()->getLabel());
        const CPoint from(int(groove.left) + 40, int(groove.top + groove.bottom) / 2);
        const CPoint to(int(onTree.left) + 30, int(onTree.top + onTree.bottom) / 2);
        window()->mouseDown(from);
        window()->mouseMove(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), kLButton);
        window()->mouseMove(to, kLButton);
        window()->mouseUp(to);
        backend.advance(100);
        EXPECT_EQ(grooveFilesIn(target), std::vector<std::string> {"Verse 1.mid"}) << "into the folder under the pointer";
        EXPECT_EQ(grooveFilesIn(userFolder), std::vector<std::string> {"Kept.mid"}) << "not into the list's folder";
        std::error_code ignored;
        for (const char* written : {"/Verse 1.mid", "/Verse 1.midtrackinfo"})
            fs::remove(target + written, ignored);
    }
    std::error_code ignored;
    fs::remove_all(target, ignored);
}

// A user groove database that takes new files.
class AcceptingUserRows : public UserMidiRows
{
public:
    bool canAddUserMidi() override { return true; }
};

// While a browser groove is dragged, the user MIDI tree marks the folder row
// under the pointer and the file list shows its drop mark while the pointer
// is over it; the drop puts both out.
TEST_F(GrooveBrowser, TheUserTreeAndListMarkWhereADraggedGrooveWouldGo)
{
    editor()->setUserMidiRows(std::make_unique<AcceptingUserRows>());
    ASSERT_NE(chooseUserFolder({"Kept.mid"}), nullptr);
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    // The user MIDI panel slid in by its toggle, and the Songwright opened
    // below the browser: only then does the file list take a dropped groove.
    // (The layout the last test left is the one this window opened in.)
    const int32_t panelInPlace =
        int32_t(editor()->frameRectOf(editor()->getPageView(Mrv2MainEditor::kBrowserPage)).left) +
        Mrv2MainEditor::kWindowWidth - 222;
    if (editor()->frameRectOf(editor()->getUserMidiPanel()).left != panelInPlace) {
        window()->click(editor()->frameRectOf(editor()->getUserMidiToggle()).getCenter());
        backend.advance(500);
    }
    if (!editor()->isBrowserCollapsed()) {
        window()->click(editor()->frameRectOf(editor()->getSongArea().songwrightButton).getCenter());
        backend.advance(500);
    }
    ASSERT_TRUE(editor()->isBrowserCollapsed());
    ASSERT_EQ(editor()->frameRectOf(editor()->getUserMidiPanel()).left, panelInPlace);
    const BrowserPageViews& v = editor()->transferState().browserViews;
    TreeItem* row = userTreeRow(fileNameOf(userFolder));
    ASSERT_NE(row, nullptr);
    const CRect onTree = editor()->frameRectOf(row);
    // The list as far as the panel shows it.
    CRect files = editor()->frameRectOf(v.files);
    files.bound(editor()->frameRectOf(editor()->getUserMidiPanel()));
    const CPoint onFiles(int(files.left + files.right) / 2, int(files.bottom) - 10);
    ASSERT_FALSE(v.treeHoverOverlay->isVisible());

    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    const CRect groove = editor()->frameRectOf(browser().mrvChild()->currentEntry()->getLabel());
    const CPoint from(int(groove.left) + 40, int(groove.top + groove.bottom) / 2);
    const CPoint toTree(int(onTree.left) + 30, int(onTree.top + onTree.bottom) / 2);
    window()->mouseDown(from);
    window()->mouseMove(CPoint((from.x + toTree.x) / 2, (from.y + toTree.y) / 2), kLButton);
    EXPECT_FALSE(row->isHovered());
    window()->mouseMove(toTree, kLButton);
    EXPECT_TRUE(row->isHovered()) << "the folder under the pointer";
    EXPECT_FALSE(v.treeHoverOverlay->isVisible());
    window()->mouseMove(onFiles, kLButton);
    EXPECT_FALSE(row->isHovered());
    EXPECT_TRUE(v.treeHoverOverlay->isVisible()) << "the list takes the groove";
    window()->mouseMove(CPoint(onFiles.x, int(files.bottom) + 5), kLButton);
    EXPECT_FALSE(v.treeHoverOverlay->isVisible()) << "below the panel the list is hidden";
    window()->mouseMove(onFiles, kLButton);
    window()->mouseUp(onFiles);
    backend.advance(100);
    EXPECT_FALSE(v.treeHoverOverlay->isVisible());
    EXPECT_FALSE(row->isHovered());
    EXPECT_EQ(grooveFilesIn(userFolder), (std::vector<std::string> {"Kept.mid", "Verse 1.mid"})) << "the mark told true";
    std::error_code ignored;
    for (const char* written : {"/Verse 1.mid", "/Verse 1.midtrackinfo"})
        fs::remove(userFolder + written, ignored);
}

// The page's preview settings reach the user MIDI list's preview as they do
// the browser's: the original-tempo button gives the playing user groove its
// own tempo, a new stretch plays it again stretched, and while any setting
// differs from the default both lists mark their selected file.
TEST_F(GrooveBrowser, TheUserListsPreviewFollowsThePreviewSettingsAndBothListsMarkTheirFile)
{
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    MRV2FileSelector* list = chooseUserFolder({"Slow.mid"});
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(groovelib::writeGroove(userFolder + "/Slow.mid", {36, 38}, 84.0));
    ASSERT_TRUE(browser().selectPath("Funk/Verse_1.mid"));
    list->choose(list->fsEntryAt(0));
    editor()->fileClicked(2, list, Mrv2MainEditor::kUserFileListKind);   // a double click plays it
    auto* player = dynamic_cast<MvMidiPlayer*>(instrument()->previewPlayer());
    ASSERT_EQ(editor()->getActiveGrooveSource(), Mrv2MainEditor::kUserFilesSource);
    ASSERT_TRUE(editor()->isPreviewPlaying());
    ASSERT_NE(player->currentLoop(), nullptr);
    const double length = player->currentLoop()->length;
    auto marked = [](MRV2FileSelector* selector) {
        // The file's column: the deepest one with a chosen row.
        while (selector->mrvChild() && selector->mrvChild()->currentEntry())
            selector = selector->mrvChild();
        FSEntry* row = selector->currentEntry();
        auto* label = row ? dynamic_cast<MVKfsLabel*>(row->getLabel()) : nullptr;
        return label && label->hasMarkFlag();
    };
    EXPECT_FALSE(marked(list));
    EXPECT_FALSE(marked(&browser()));

    const BrowserPageViews& v = editor()->transferState().browserViews;
    window()->click(editor()->frameRectOf(v.originalTempoButton).getCenter());
    EXPECT_NEAR(player->getFixedTempo(), 84.0, 1e-3) << "the user groove's own tempo";
    EXPECT_TRUE(marked(list));
    EXPECT_TRUE(marked(&browser()));
    Headless::keepIfAsked(*window()->render(), "browser-page-preview-modified");

    backend.answerPopup(0);   // "1/2x (Half Tempo)"
    window()->click(editor()->frameRectOf(v.tempoFactorButton).getCenter());
    ASSERT_DOUBLE_EQ(editor()->getPreviewTempoFactor(), 2.0);
    EXPECT_TRUE(editor()->isPreviewPlaying()) << "played again";
    EXPECT_EQ(player->currentLoop(), editor()->transferState().userFilePreviewLoop.get());
    EXPECT_DOUBLE_EQ(player->currentLoop()->length, 2 * length) << "stretched";

    backend.answerPopup(1);   // "1x (Default Tempo)"
    window()->click(editor()->frameRectOf(v.tempoFactorButton).getCenter());
    window()->click(editor()->frameRectOf(v.originalTempoButton).getCenter());
    EXPECT_DOUBLE_EQ(player->getFixedTempo(), 0.0);
    EXPECT_FALSE(marked(list));
    EXPECT_FALSE(marked(&browser()));
    editor()->setPreviewPlaying(0);
}

namespace {

// A user folder holding no MIDI file, chosen in the tree, lists nothing: no
// row, and the list's area shows the panel's background.
TEST_F(GrooveBrowser, AnEmptyUserFolderListsNoRow)
{
    ASSERT_NE(chooseUserFolder({}), nullptr);
    showUserMidiPanel();
    MRV2FileSelector* list = editor()->getUserFileList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->entryCount(), 0u);
    // Where a first row would stand, and lower down: the page's background.
    const CRect area = editor()->frameRectOf(editor()->transferState().browserViews.files);
    const CRect pageRect = editor()->frameRectOf(editor()->getPageView(Mrv2MainEditor::kBrowserPage));
    SharedPointer<CBitmap> picture = window()->render();
    std::vector<Headless::PixelExpect> probes;
    for (const int dy : {4, 8, 13, 40})
        for (const int dx : {10, 100, 180}) {
            const int x = int(area.left) + dx, y = int(area.top) + dy;
            probes.push_back({x, y, maineditortest::browserPageColour(pageRect, x, y), 2,
                              "list area at " + std::to_string(dx) + ", " + std::to_string(dy)});
        }
    const Headless::ProbeReport report = Headless::checkPixels(*picture, probes, "empty-user-folder");
    EXPECT_TRUE(report.passed) << report.failures << report.keptPicture;
}


// Files dragged in from the file manager onto a folder row of the user MIDI
// tree: every MIDI file of the drag is written into that folder, anything
// else is left out.
TEST_F(GrooveBrowser, MidiFilesDroppedFromOutsideOnATreeFolderAllGoIntoIt)
{
    const std::string name = "outside-" + std::to_string(::getpid());
    const std::string target = editor()->getUserMidiFolder() + "/" + name;
    groovelib::makeFolder(target);
    ASSERT_NE(chooseUserFolder({"Kept.mid"}), nullptr);
    showUserMidiPanel();
    TreeItem* row = userTreeRow(name);
    ASSERT_NE(row, nullptr);
    const std::string notes = place.file("Notes.txt");
    testsupport::writeFile(notes, "not a groove");
    const std::string first = place.file("Outside One.mid");
    const std::string second = place.file("Outside Two.mid");
    groovelib::writeGroove(first, {36, 38});
    groovelib::writeGroove(second, {42});
    const CRect onTree = editor()->frameRectOf(row);
    window()->dropFiles(CPoint(onTree.left + 30, (onTree.top + onTree.bottom) / 2), {notes, first, second});
    backend.advance(100);
    EXPECT_EQ(grooveFilesIn(target), (std::vector<std::string> {"Outside One.mid", "Outside Two.mid"}));
    EXPECT_EQ(grooveFilesIn(userFolder), std::vector<std::string> {"Kept.mid"});
    std::error_code ignored;
    fs::remove_all(target, ignored);
}

}  // namespace
