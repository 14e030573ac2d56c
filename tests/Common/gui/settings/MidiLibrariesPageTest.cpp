// The MIDI libraries page over a temporary MIDI library folder and user
// database: which folders get rows and under which heading, the rules for
// adding a user library, removal at the next idle cycle, the changed state,
// the lists OK hands to the provider (or keeps, with an alert, while it
// cannot take them) and the folder opened as a file URI.
#include <gtest/gtest.h>

#include <filesystem>

#include "gui/settings/BrowserSettingsView.h"
#include "plugin/MidiFolderPaths.h"
#include "gui/widgets/CIdMenu.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/FileManagerName.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextButtons.h"
#include "tests/Common/gui/settings/SettingsFixture.h"
#include "tests/Common/gui/widgets/SkinColours.h"
#include "platform/vstgui/view/ShellTargets.h"

using namespace VSTGUI;
using namespace settingstest;

namespace {

// Each test lays out folders below the temporary place, calls open() for a page over a fresh user
// database, then drives the page's controls and checks rows, alerts, the marker and what the
// provider recorded. A test that changes the folders on disk opens the page again before it looks
// at the rows.
class MidiLibrariesPageTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: it makes the instrument that is asked for the User MIDI path.
        SettingsFixture::SetUp();
        userMidi = instrument->getUserMidiPath();
        std::filesystem::create_directories(userMidi);
    }
    void TearDown() override
    {
        // The page has to leave the frame while the frame still exists; the base then forgets the
        // frame.
        close();
        SettingsFixture::TearDown();
    }
    // A folder below the MIDI library folder (made), with a file when named.
    std::string libraryFolder(const std::string& name, const std::string& file = "")
    {
        // "07@FUNK" with file "midiDB" gives the folder 07@FUNK below the MIDI folder, holding a
        // file midiDB with the content "x". An existing folder is reused without an error.
        const std::string path = midiFolder + "/" + name;
        std::filesystem::create_directories(path);
        if (!file.empty())
            testsupport::writeFile(path + "/" + file, "x");
        return path;
    }
    BrowserSettingsView* open(const std::vector<std::pair<std::string, std::string>>& libraries = {})
    {
        // Makes open() repeatable within a test: the earlier page and its database go before their
        // successors are made.
        close();
        // The counter gives each opening its own file, user1.db, user2.db and so on, so no rows
        // carry over from an earlier opening. The check is EXPECT because ASSERT needs a function
        // that returns nothing.
        EXPECT_TRUE(provider.useDatabase(place.file("user" + std::to_string(++openings) + ".db"), libraries));
        page = new BrowserSettingsView(&editor, instrument, CRect(0, 24, 500, 295), frame, nullptr);
        frame->addView(page);
        // The marker is a fixture member, so tests can read the page's changed state from its
        // visibility.
        page->setChangedMarker(&marker);
        return page;
    }
    void close()
    {
        // There may be no page yet: the first open() and a TearDown() after a test without a page
        // both come through here.
        if (page != nullptr)
            frame->removeView(page);
        // Reset so that a second close() does not remove the same view twice.
        page = nullptr;
        // Only after the page is gone, as it shows what these databases hold.
        provider.closeDatabases();
    }
    // Names of the list's visible rows and headings, top to bottom.
    std::vector<std::string> shownRows()
    {
        std::vector<std::pair<int, std::string>> rows;
        // The views' order in the container need not be their order on screen, so positions are
        // collected and sorted. Headings get a "# " prefix, which tells a heading from a row with
        // the same text.
        CViewContainer* content = page->getList()->getScrollContainer();
        for (int32_t i = 0; i < content->getNbViews(); ++i)
        {
            CView* view = content->getView(i);
            // A heading without rows stays in the container and is merely hidden, so visibility
            // decides here, not presence.
            if (!view->isVisible())
                continue;
            if (auto* row = dynamic_cast<BrowserSettingsView::UserFolderEntity*>(view))
                rows.emplace_back(view->getViewSize().top, row->name);
            else if (auto* heading = dynamic_cast<Label*>(view))
                rows.emplace_back(view->getViewSize().top, std::string("# ") + heading->getText());
        }
        // Pairs sort by top edge first, and by name where two views share the same top.
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> names;
        for (const auto& [top, name] : rows)
            names.push_back(name);
        return names;
    }
    void add(const std::string& folder)
    {
        // The fake editor returns this list when the page asks for folders, so it must be set
        // before the button is reported.
        editor.chosen = {folder};
        CControl* button = findAddButton();
        // The value is set before the report, in the order the kit uses for a click. A page must
        // be open, and it must have the button.
        button->setValue(1.f);
        page->valueChanged(button);
    }
    CControl* findAddButton()
    {
        // Looks through the page's direct children only; views inside the scrolling list are not
        // searched.
        for (int32_t i = 0; i < page->getNbViews(); ++i)
            if (auto* control = dynamic_cast<CControl*>(page->getView(i));
                control != nullptr && control->getTag() == BrowserSettingsView::kAddTag)
                return control;
        return nullptr;
    }
    void menuChoice(CIdMenu* menu, int32_t id)
    {
        // Makes the choice without opening a popup. The page applies it to the selected row, so a
        // test selects the row first.
        menu->setCurrentById(id);
        page->valueChanged(menu);
    }

    std::string userMidi;
    int openings = 0;
    // Null while no page is open.
    BrowserSettingsView* page = nullptr;
    // Never added to the frame; only its visibility matters.
    CView marker {CRect(0, 0, 8, 8)};
};

}  // namespace

// Each folder stands for one rule, and the expected list shows both the filtering and the
// displayed names: underscores become spaces, # becomes a slash, and the number with its @ goes
// from 07@FUNK_AND_SOUL.
TEST_F(MidiLibrariesPageTest, ExtraFoldersAreListedUnderThirdPartyUnlessTheyArePacks)
{
    libraryFolder("07@FUNK_AND_SOUL");              // a plain folder: listed in title case
    libraryFolder("03@_GROUP");                     // a group folder: no row
    libraryFolder("05@PACK_WITH_DB", "midiDB");     // a pack: no row
    libraryFolder("04@INSTALLED_PACK");             // known as an installed library: no row
    libraryFolder("MY MIDIFILES");                  // never an extra folder
    libraryFolder("20@_USER_LIBRARIES");
    libraryFolder(".hidden");
    libraryFolder("01@MRV_FOLK#SOUL");
    // The version "2.0" sets this library apart from a user folder, whose version is empty. The
    // registered path is not the path on disk; what agrees is the last part, 04@INSTALLED_PACK,
    // which useDatabase() stores as the name.
    open({{"Lib/04@INSTALLED_PACK", "2.0"}});
    EXPECT_EQ(shownRows(), (std::vector<std::string> {"User MIDI", "# Third-Party", "Marovia 1 Folk/Soul",
                                                      "Funk and Soul"}));
    // ASSERT, because the next check indexes the second row.
    ASSERT_EQ(page->getExtraFolderRows().size(), 2u);
    // The row keeps the real folder name in its path although it shows a title.
    EXPECT_EQ(page->getExtraFolderRows()[1]->path, midiFolder + "/07@FUNK_AND_SOUL");
    EXPECT_FALSE(page->getUserLibrariesHeading()->isVisible());

    // Without extra folders the heading goes and nothing follows User MIDI.
    std::filesystem::remove_all(midiFolder + "/07@FUNK_AND_SOUL");
    std::filesystem::remove_all(midiFolder + "/01@MRV_FOLK#SOUL");
    // The group, pack, installed and hidden folders are still on disk, so this opening also shows
    // that none of them keeps the heading alive.
    open({{"Lib/04@INSTALLED_PACK", "2.0"}});
    EXPECT_EQ(shownRows(), std::vector<std::string> {"User MIDI"});
    EXPECT_FALSE(page->getExtraFoldersHeading()->isVisible());
}

// The list shows its scroll bar only while some of its rows are out of sight.
TEST_F(MidiLibrariesPageTest, TheListsScrollBarShowsOnlyWithRowsOutOfSight)
{
    const CColor thumb = skinColour("VertScrollbar.png", 0);
    // Counts the pixels of the whole window that have exactly the thumb's colour. This works only
    // while nothing else in the window uses that colour, which the count of 0 for the short list
    // confirms.
    const auto barPixels = [&] {
        auto picture = window->render();
        int n = 0;
        for (int y = 0; y < int(picture->getHeight()); ++y)
            for (int x = 0; x < int(picture->getWidth()); ++x)
                n += picture->getPixel(x, y) == thumb;
        return n;
    };
    open();
    ASSERT_EQ(shownRows(), std::vector<std::string> {"User MIDI"});
    EXPECT_EQ(barPixels(), 0);
    // Twenty folders, 10 to 29, give 22 entries with User MIDI and the heading, more than fit in
    // the page's height of 271.
    for (int i = 10; i < 30; ++i)
        libraryFolder(std::to_string(i) + "@EXTRA_" + std::to_string(i));
    open();
    ASSERT_GT(shownRows().size(), 20u);
    EXPECT_GT(barPixels(), 0);
}

TEST_F(MidiLibrariesPageTest, MyMidiFilesIsListedWhenItHoldsSomethingOrIsIncluded)
{
    const std::string myMidi = instrument->midiFolderPaths().getMyMidiFilesPath();
    std::filesystem::create_directories(myMidi);
    // A hidden file does not count as content, so the folder is still treated as empty.
    testsupport::writeFile(myMidi + "/.keep", "");
    open();
    EXPECT_EQ(page->getMyMidiFilesRow(), nullptr);
    // Registered with an empty version, which marks a user folder: the row now appears although
    // the folder holds nothing to list.
    open({{myMidi, ""}});
    ASSERT_NE(page->getMyMidiFilesRow(), nullptr);
    EXPECT_TRUE(page->getMyMidiFilesRow()->isChecked());
    testsupport::writeFile(myMidi + "/groove.mid", "MThd");
    // This database has no libraries, so the row comes from the file alone and its checkbox is
    // off.
    open();
    ASSERT_NE(page->getMyMidiFilesRow(), nullptr);
    EXPECT_FALSE(page->getMyMidiFilesRow()->isChecked());
    EXPECT_EQ(shownRows(), (std::vector<std::string> {"User MIDI", "# User Libraries", "My MIDI Files"}));

    // Registered folders that vanished are listed with their checkbox on;
    // the user libraries follow the editor's list.
    editor.userLibraries.add(std::make_unique<MountInfo>("Mine", place.file("mine")));
    // Only "mine" is made; "gone" exists in the database alone.
    std::filesystem::create_directories(place.file("mine"));
    // "mine" is also in the editor's list and lands under User Libraries with the name given
    // there, "Mine". "gone" is not, so it falls under Third-Party with the last part of its path
    // as its name.
    open({{place.file("gone"), ""}, {place.file("mine"), ""}});
    EXPECT_EQ(shownRows(), (std::vector<std::string> {"User MIDI", "# Third-Party", "gone", "# User Libraries",
                                                      "My MIDI Files", "Mine"}));
    ASSERT_EQ(page->getExtraFolderRows().size(), 1u);
    EXPECT_TRUE(page->getExtraFolderRows()[0]->isChecked());
    EXPECT_FALSE(page->getExtraFolderRows()[0]->exists);
    EXPECT_TRUE(page->getUserLibraryRows()[0]->isChecked());
}

// The cases run in order on one page and accepted folders stay, so later cases depend on earlier
// ones.
TEST_F(MidiLibrariesPageTest, AddingRefusesPacksUserMidiRootsAndPathsAddedBefore)
{
    const std::string inside = libraryFolder("07@FUNK");
    const std::string outside = place.file("grooves");
    std::filesystem::create_directories(outside);
    open();
    struct Case
    {
        std::string folder;
        const char* alert;   // null: accepted
    };
    // Three cases are accepted, which gives row 0 for the folder above User MIDI, row 1 for
    // outside and row 2 for outside with its slash. The second entry for outside is refused only
    // because the first was accepted; keep that order, since the checks after the loop use these
    // indexes.
    const Case cases[] = {
        {midiFolder, BrowserSettingsView::kPacksRefusal},
        {inside, BrowserSettingsView::kPacksRefusal},
        {place.path(), BrowserSettingsView::kPacksRefusal},   // holds the MIDI library folder
        {userMidi, BrowserSettingsView::kUserMidiRefusal},
        {userMidi + "/sub", BrowserSettingsView::kUserMidiRefusal},
        {std::filesystem::path(userMidi).parent_path().string(), nullptr},   // holds User MIDI
        {"/", BrowserSettingsView::kRootRefusal},
        {"\\", BrowserSettingsView::kRootRefusal},
        {outside, nullptr},
        {outside, BrowserSettingsView::kAddedRefusal},
        {outside + "/", nullptr},   // another path, by its trailing separator
    };
    for (const Case& c : cases)
    {
        // Leaves only this case's alert to compare.
        editor.alerts.clear();
        const size_t before = page->getUserLibraryRows().size();
        add(c.folder);
        if (c.alert == nullptr)
        {
            EXPECT_TRUE(editor.alerts.empty()) << c.folder << ": " << (editor.alerts.empty() ? "" : editor.alerts[0]);
            // ASSERT, so that back() is not called on an empty list.
            ASSERT_EQ(page->getUserLibraryRows().size(), before + 1) << c.folder;
            EXPECT_EQ(page->getUserLibraryRows().back()->path, c.folder);
            EXPECT_TRUE(page->getUserLibraryRows().back()->isChecked());
        }
        else
        {
            // Exactly one alert, and the row count below shows that a refused folder adds no row.
            EXPECT_EQ(editor.alerts, std::vector<std::string> {c.alert}) << c.folder;
            EXPECT_EQ(page->getUserLibraryRows().size(), before) << c.folder;
        }
    }
    EXPECT_EQ(editor.dialogTitles.back(), BrowserSettingsView::kAddTitle);
    EXPECT_EQ(page->getUserLibraryRows()[1]->name, "grooves");
    EXPECT_EQ(page->getUserLibraryRows()[2]->name, outside + "/") << "named by the folder as chosen";
    // The three accepted folders have not been applied yet.
    EXPECT_TRUE(marker.isVisible());
    // A dialog without a choice changes nothing.
    editor.chosen.clear();
    add("");
    EXPECT_EQ(page->getUserLibraryRows().size(), 3u);
}

TEST_F(MidiLibrariesPageTest, RemoveActsAtTheNextIdleCycleAndACheckboxBackAndForthChangesNothing)
{
    editor.userLibraries.add(std::make_unique<MountInfo>("Mine", place.file("mine")));
    std::filesystem::create_directories(place.file("mine"));
    // Both folders are registered, so the page starts with its checkboxes agreeing with the
    // database.
    open({{place.file("mine"), ""}, {userMidi, ""}});
    ASSERT_EQ(page->getUserLibraryRows().size(), 1u);
    // Valid up to refresh(), which takes the row away; do not use it after that.
    BrowserSettingsView::UserFolderEntity* mine = page->getUserLibraryRows()[0];
    EXPECT_FALSE(page->hasChanges());

    // A checkbox off and on again: unchanged.
    mine->checkbox->setValue(0.f);
    // The changed state compares with what was opened rather than remembering that something was
    // touched: off differs, on again does not.
    page->valueChanged(mine->checkbox);
    EXPECT_TRUE(page->hasChanges());
    EXPECT_TRUE(marker.isVisible());
    mine->checkbox->setValue(1.f);
    page->valueChanged(mine->checkbox);
    EXPECT_FALSE(page->hasChanges());
    EXPECT_FALSE(marker.isVisible());
    // Succeeds with nothing to apply and starts no sync.
    EXPECT_TRUE(page->applyChanges());
    EXPECT_EQ(provider.syncs, 0) << "nothing applied";

    // The menu acts on the selected row, and the arrow marks which one that is.
    page->selectRow(mine);
    EXPECT_TRUE(mine->arrow->isVisible());
    EXPECT_FALSE(page->getUserMidiRow()->arrow->isVisible());
    // Only notes the removal: the row is still counted, while the marker already shows the change.
    menuChoice(page->getUserLibraryMenu(), BrowserSettingsView::kRemoveEntry);
    EXPECT_TRUE(page->isRemovePending());
    EXPECT_EQ(page->getUserLibraryRows().size(), 1u);
    EXPECT_TRUE(marker.isVisible());
    // Stands for the idle cycle, which carries out the pending removal and drops the selection
    // with the row.
    page->refresh();
    EXPECT_TRUE(page->getUserLibraryRows().empty());
    EXPECT_EQ(page->getSelectedRow(), nullptr);
    EXPECT_EQ(shownRows(), std::vector<std::string> {"User MIDI"});
}

TEST_F(MidiLibrariesPageTest, OkHandsBothListsToTheProviderOrKeepsThemWithAnAlertWhileItIsBusy)
{
    const std::string extra = libraryFolder("07@FUNK");
    std::filesystem::create_directories(place.file("mine"));
    editor.userLibraries.add(std::make_unique<MountInfo>("Mine", place.file("mine")));
    // Only User MIDI is registered, so "mine" and the extra folder start with their checkboxes
    // off.
    open({{userMidi, ""}});
    page->getExtraFolderRows()[0]->checkbox->setValue(1.f);
    page->valueChanged(page->getExtraFolderRows()[0]->checkbox);
    std::filesystem::create_directories(place.file("more"));
    add(place.file("more"));

    // While a job runs the provider cannot take the lists: the edits stay.
    provider.startJob(1);
    // Refused with an alert, and no sync is started, so the same edits can be applied once the job
    // has ended.
    EXPECT_FALSE(page->applyChanges());
    EXPECT_EQ(editor.alerts, std::vector<std::string> {BrowserSettingsView::kBusyAlert});
    EXPECT_TRUE(page->hasChanges());
    EXPECT_EQ(provider.syncs, 0);
    provider.stopJob();

    ASSERT_TRUE(page->applyChanges());
    // The lists are written on the job's thread, so they may be read only after it has been
    // joined.
    provider.stopJob();   // joins the sync job
    ASSERT_EQ(provider.syncs, 1);
    std::vector<std::string> all, enabled;
    for (const MountInfo& m : provider.syncedAll)
        all.push_back(m.name + "=" + m.path);
    for (const MountInfo& m : provider.syncedEnabled)
        enabled.push_back(m.name + "=" + m.path);
    // The full list holds the user libraries whether checked or not, here "mine" (unchecked) and
    // "more", without User MIDI and the extra folder. The names expected are those of the folders,
    // not the editor's "Mine".
    EXPECT_EQ(all, (std::vector<std::string> {"mine=" + place.file("mine"), "more=" + place.file("more")}));
    // The enabled list holds the checked rows in the order User MIDI, user libraries, extra
    // folders. "mine" is absent because its checkbox is off.
    EXPECT_EQ(enabled, (std::vector<std::string> {"User MIDI=" + userMidi, "more=" + place.file("more"),
                                                  "Funk=" + extra}));
    // The cover keeps the edits as well.
    page->placeCover(1);
    // Drops the busy alert, so the count of one belongs to this refusal.
    editor.alerts.clear();
    EXPECT_FALSE(page->applyChanges());
    EXPECT_EQ(editor.alerts.size(), 1u);
}

TEST_F(MidiLibrariesPageTest, TheMenusFollowTheRowAndOpenTheFolderAsAFileUri)
{
    // The leading dash could be read as a command option, and the space has to be escaped in a
    // URI; one name tests both.
    const std::string dashed = place.file("-rf music");
    std::filesystem::create_directories(dashed);
    editor.userLibraries.add(std::make_unique<MountInfo>("Dash", dashed));
    // This folder is never made, so its row has the menu of a missing folder.
    editor.userLibraries.add(std::make_unique<MountInfo>("Gone", place.file("gone")));
    open({{dashed, ""}});
    std::vector<std::pair<std::string, bool>> shown;
    // Keeps the titles and enabled states of the latest menu, without its separators.
    backend.setPopupObserver([&](COptionMenu* menu) {
        shown.clear();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (!menu->getEntry(i)->isSeparator())
                shown.emplace_back(menu->getEntry(i)->getTitle(), menu->getEntry(i)->isEnabled());
    });
    // One such call comes before each of the three menus opened below, not after it.
    backend.cancelPopup();
    // The rows follow the order of the editor's list: Dash, then Gone.
    BrowserSettingsView::UserFolderEntity* dash = page->getUserLibraryRows()[0];
    BrowserSettingsView::UserFolderEntity* gone = page->getUserLibraryRows()[1];
    // A right click on the name selects the row and opens its menu.
    window->click(dash->nameButton->getFrameRect().getCenter(), kRButton);
    EXPECT_EQ(page->getSelectedRow(), dash);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>> {
                         {"Remove", true}, {"Open in " + fileManagerName(), true}, {"Sync File Changes", true}}));
    backend.cancelPopup();
    page->selectRow(gone);
    page->openRowMenu(CPoint(10, 10));
    // A missing folder can still be removed, but its open entry turns into a disabled notice and
    // it cannot be synced.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>> {
                         {"Remove", true}, {"Folder missing", false}, {"Sync File Changes", false}}));
    // This index counts separators, which the observer skips, so it need not match a position in
    // shown.
    EXPECT_NE(page->getUserLibraryMenu()->getEntry(2)->getIcon(), nullptr);
    backend.cancelPopup();
    page->selectRow(page->getUserMidiRow());
    page->openRowMenu(CPoint(10, 10));
    // User MIDI has no Remove entry, and it is not registered in this opening.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>> {{"Open in " + fileManagerName(), true},
                                                                 {"Sync File Changes", false}}));

    // Open: the folder as a file URI, so the name is never an option.
    page->selectRow(dash);
    menuChoice(page->getUserLibraryMenu(), BrowserSettingsView::kOpenEntry);
    ASSERT_EQ(backend.shellOpens().size(), 1u);
    // The space becomes %20 and the dash stays. The temporary path is compared unescaped, so it
    // must not need escaping itself.
    EXPECT_EQ(backend.shellOpens()[0].target, "file://" + place.path() + "/-rf%20music");
    // Sync: the provider imports that folder again.
    menuChoice(page->getUserLibraryMenu(), BrowserSettingsView::kSyncEntry);
    // Joins the import job before its record is read. The row for Dash is still selected, so that
    // folder is the one imported.
    provider.stopJob();
    EXPECT_EQ(provider.imports, std::vector<std::string> {dashed + "|Dash"});
}
