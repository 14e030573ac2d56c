// The main window's small services in an instrument of the test host: alerts
// only while open and bounded, the two settings written at every close, what
// the desktop's opener may be handed, the search scope, the user MIDI folders'
// lookup, the manual, the main menu's logging and update check, the
// libraries' help items, the developer's "Remove from Database" of a folder
// clicked in the browser, and the teardown that joins every worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/LingeringWorkers.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "tests/Common/online/HttpsHarness.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/CIdMenu.h"
#include "gui/editor/dialogs/CheckForUpdatesDialog.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "gui/browser/LibraryManager.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/widgets/fileselector/FileSelector.h"
#include "database/SQLConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/MidiEntityInfo.h"
#include "plugin/ProductFolders.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "platform/vstgui/headless/PixelProbes.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "tests/Common/gui/editor/main/MainEditorTestSupport.h"
#include "foundation/PathUtil.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "foundation/Registry.h"
#include "foundation/StringCipher.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SessionDatabaseMutex.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "tests/support/TestSupport.h"
#include "foundation/Thread.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

void useStateDatabase();

namespace {

using namespace VSTGUI;

class ServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error(); }
    void TearDown() override { host.unload(); }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    bool open() { return host.dispatch(effEditOpen, 0, 0, nullptr) != 0; }
    const std::vector<Headless::ShellOpenRecord>& shellOpens() const { return backend.shellOpens(); }

    Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace

TEST_F(ServicesTest, AnAlertWhileClosedIsDroppedAndAShownOneIsBounded)
{
    host.dispatch(effOpen);
    editor()->showAlert("while closed");
    EXPECT_TRUE(editor()->getLastAlert().empty());
    ASSERT_TRUE(open());
    EXPECT_EQ(editor()->getModalPage(), nullptr);   // not queued for the opening
    const std::string longText(2000, 'x');
    editor()->showAlertFormatted("%s%%", longText.c_str());
    auto* alert = dynamic_cast<AlertDialog*>(editor()->getModalPage());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessage().size(), 1023u);
    EXPECT_EQ(alert->getMessage(), longText.substr(0, 1023));
    host.dispatch(effEditClose);
}

TEST_F(ServicesTest, ClosingTheWindowAlwaysWritesBothSettings)
{
    ASSERT_TRUE(open());
    instrument()->setSetting("OrgTempoPreview", "7");
    instrument()->setSetting("BrowserExpanded", "x");
    host.dispatch(effEditClose);
    EXPECT_EQ(instrument()->getSetting("OrgTempoPreview").value_or(""), "0");
    EXPECT_EQ(instrument()->getSetting("BrowserExpanded").value_or(""), "1");
}

TEST_F(ServicesTest, OnlyWebAndMailAddressesAndOurOwnFilesReachTheDesktopsOpener)
{
    ASSERT_TRUE(open());
    const std::string ours = appendPathComponent(ProductFolders::writeablePath(), "notes.txt");
    testsupport::writeFile(ours, "ours");
    struct Case
    {
        std::string text;
        bool opened;
    };
    const Case cases[] = {
        {"https://www.example.org/page?x=1", true},
        {"http://www.example.org/", true},
        {"mailto:support@example.org", true},
        {ours, true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"sh -c 'rm -rf ~'", false},
        {"https://example.org/a b", false},
        {"ftp://example.org/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const size_t before = shellOpens().size();
        EXPECT_EQ(editor()->openWithShell(c.text), c.opened) << c.text;
        ASSERT_EQ(shellOpens().size(), before + (c.opened ? 1 : 0)) << c.text;
        if (c.opened) {
            EXPECT_EQ(shellOpens().back().target, c.text);
            EXPECT_TRUE(shellOpens().back().workingFolder.empty());
        }
    }
    host.dispatch(effEditClose);
}

TEST_F(ServicesTest, SearchScopeFoldersAndTheManual)
{
    ASSERT_TRUE(open());
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    EXPECT_EQ(editor()->searchScopePaths(), std::vector<std::string> {"/"});
    testsupport::TempDir folder;
    ASSERT_TRUE(editor()->addUserFolder(folder.path()));
    EXPECT_EQ(editor()->indexOfUserMidiFolder(folder.path()), 0);
    std::string other = folder.path();
    for (char& c : other)
        c = char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    EXPECT_EQ(editor()->indexOfUserMidiFolder(other), -1);   // letter case counts
    EXPECT_EQ(editor()->indexOfUserMidiFolder(folder.path() + "/"), -1);

    // Without "HostPath64" the manual opens nothing; with it, the PDF there.
    registryWrite(5, "HostPath64", "");
    const size_t before = shellOpens().size();
    EXPECT_FALSE(editor()->openManual());
    EXPECT_EQ(shellOpens().size(), before);
    testsupport::writeFile(folder.file("Marovia Operation Manual.pdf"), "%PDF-1.4\n");
    ASSERT_TRUE(registryWrite(1, "HostPath64", folder.path().c_str()));
    ASSERT_EQ(registryReadString("HostPath64").value_or(""), folder.path());
    EXPECT_TRUE(editor()->openManual());
    ASSERT_EQ(shellOpens().size(), before + 1);
    EXPECT_EQ(shellOpens().back().target, folder.file("Marovia Operation Manual.pdf"));
    EXPECT_EQ(shellOpens().back().workingFolder, folder.path());
    registryWrite(5, "HostPath64", "");
    editor()->setUserMidiFolders({});   // the mount goes with its stored file
    EXPECT_EQ(editor()->getMounts().size(), 0u);
    host.dispatch(effEditClose);
}

TEST_F(ServicesTest, TheMainMenuTogglesLoggingAndOpensTheUpdateCheck)
{
    ASSERT_TRUE(open());
    CIdMenu* menu = editor()->getMainMenu();
    ASSERT_NE(menu, nullptr);
    const bool logging = debugLogOpen();
    for (int round = 0; round < 2; ++round) {
        menu->setCurrentById(1);
        editor()->mainMenuCommand(menu, Mrv2MainEditor::kTagMainMenu, 0, 0.f);
    }
    EXPECT_EQ(debugLogOpen(), logging);   // twice: back where it was

    menu->setCurrentById(6);
    editor()->mainMenuCommand(menu, Mrv2MainEditor::kTagMainMenu, 0, 0.f);
    auto* dialog = dynamic_cast<CheckForUpdatesDialog*>(editor()->getModalPage());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getVersionText(), "2.2.1");
    // The command leaves no check mark in the menu the next time it opens.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        EXPECT_FALSE(menu->isCheckEntry(i) && std::string(menu->getEntry(i)->getTitle()) == "Check for Updates");
    EXPECT_TRUE(editor()->isUpdateCheckPending());
    host.dispatch(effEditIdle);   // the check starts from the next idle call
    EXPECT_FALSE(editor()->isUpdateCheckPending());
    // No update service is set up here: the check fails, shown once half a
    // second has passed.
    for (int i = 0; i < 400 && !dialog->isFinished(); ++i) {
        backend.advance(20);
        host.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(dialog->isFinished());
    editor()->closeModalPage();
    host.dispatch(effEditClose);
}

// An instrument on the real groove database: a kit with an add-on MIDI pack
// beside it, the generated core groove library, and a folder of the user's
// own that the settings page would add.
class InstalledGrooves : public ServicesTest
{
protected:
    void SetUp() override
    {
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec {}, "MVX2_UpdateKit", "Update Kit"));
        std::filesystem::create_directories(root.file("MMVX_RockPack"));
        testsupport::writeFile(root.file("MMVX_RockPack/library.manifest"),
                               "id \"MMVX_RockPack\"\nname \"Rock Pack\"\nversion \"1.3\"\n");
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
        folders.midiLibrary = instrument()->getMidiLibraryPath();
        restart();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(mine);
        std::filesystem::copy_file("/usr/share/mma/lib/pflib/rock1.mid", mine + "/rock1.mid");
    }
    void TearDown() override
    {
        // What the update check's test pointed at a loopback service, also
        // when one of its assertions ended it early.
        clearEndpoints();
        registryWrite(1, "OnlineCAFile", nullptr);
        host.dispatch(effEditClose);
        host.unload();
        editortest::removeGeneratedCoreLibrary(folders);
        editortest::forgetInstalledKit();
        useStateDatabase();
    }
    // The instrument made anew, its window open once its groove database is
    // usable (the library scan and the settings are read at its start).
    void restart()
    {
        host.unload();
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start()) << host.error();
        ASSERT_TRUE(open());
        ASSERT_TRUE(idleUntil([&] {
            provider = editor()->getDatabase()->provider();
            return provider != nullptr && provider->isDatabaseUsable();
        }));
    }
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i) {
            backend.advance(20);
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    bool browserLists(const std::string& name) const
    {
        for (const MidiLibraryInfo& row : provider->getLibraryRows())
            if (row.name == name)
                return true;
        return false;
    }

    testsupport::TempDir runtime, root;
    const std::string mine = root.file("Mine");
    editortest::GrooveFolders folders;
    SQLMidiDataProvider* provider = nullptr;
};

// A user MIDI job ends with the browser reopening the databases: the added
// folder is listed and the database is usable again, and so after its removal.
TEST_F(InstalledGrooves, AfterAUserFolderIsAddedOrRemovedTheBrowserListsItsGroovesAgain)
{
    provider->addUserMidiFolder(mine, "Mine");
    EXPECT_TRUE(idleUntil([&] { return provider->isDatabaseUsable() && browserLists("Mine"); }))
        << "changed " << provider->isUserDataChanged() << ", running " << provider->isUserMidiThreadRunning();
    EXPECT_TRUE(browserLists("Library 1"));

    provider->removeUserMidiFolder(mine);
    EXPECT_TRUE(idleUntil([&] { return provider->isDatabaseUsable() && !browserLists("Mine"); }))
        << "changed " << provider->isUserDataChanged() << ", running " << provider->isUserMidiRemoveThreadRunning();
    EXPECT_TRUE(browserLists("Library 1"));
}

// The update check asks the service about what is installed: the add-on MIDI
// packs as well as the sound and MIDI libraries, but not the user's own MIDI
// folders, which the browser lists beside the libraries.
TEST_F(InstalledGrooves, TheUpdateCheckAsksAboutTheInstalledPacksAndLibrariesButNotTheUsersFolders)
{
    onlinetest::HttpsServer server(onlinetest::certificates().ipCert, onlinetest::certificates().ipKey);
    ASSERT_TRUE(server.running());
    onlinetest::Route answer;
    answer.body = "<BW_ServerResponse result=\"BW_INPUT_ERROR\"/>";
    server.setRoutes({{"/update", answer}});
    registryWrite(1, "OnlineCAFile", onlinetest::certificates().caFile.c_str());
    setEndpoint("UpdateAddress", server.url("/update"));
    setEndpoint("UpdatePrefix", "client=test");
    provider->addUserMidiFolder(mine, "Mine");
    ASSERT_TRUE(idleUntil([&] { return provider->isDatabaseUsable() && browserLists("Mine"); }));
    while (editor()->getModalPage())
        editor()->closeModalPage();

    CIdMenu* menu = editor()->getMainMenu();
    ASSERT_NE(menu, nullptr);
    menu->setCurrentById(6);
    editor()->mainMenuCommand(menu, Mrv2MainEditor::kTagMainMenu, 0, 0.f);
    auto* dialog = dynamic_cast<CheckForUpdatesDialog*>(editor()->getModalPage());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(idleUntil([&] { return dialog->isFinished(); }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    EXPECT_NE(body.find("=MMVX_RockPack&version"), std::string::npos) << body;
    EXPECT_NE(body.find("=1.3&type"), std::string::npos) << body;
    EXPECT_NE(body.find("=Marovia%2FMidi%2FLibrary%201&"), std::string::npos) << body;
    EXPECT_EQ(body.find("Mine"), std::string::npos) << body;
    editor()->closeModalPage();
}

// A developer's instrument ("Conveniences" on) on the real groove database
// with two libraries of the MIDI library folder besides the core library:
// each a folder of groove files in two folders and the library database the
// scan merges, made by the generator and pointed at that folder.
class DeveloperLibraries : public InstalledGrooves
{
protected:
    static constexpr const char* kLibrary = "Rock Grooves";
    static constexpr const char* kOtherLibrary = "Funk Grooves";

    void SetUp() override
    {
        InstalledGrooves::SetUp();
        if (HasFatalFailure())
            return;
        int number = 2;
        for (const char* name : {kLibrary, kOtherLibrary}) {
            const std::string database = appendPathComponent(
                ProductFolders::writeableComPath(), std::string("Database/") + name + "/midiDB");
            std::filesystem::create_directories(std::filesystem::path(database).parent_path());
            const auto made = editortest::makeGrooveDatabase(
                database, "--grooves 4 --libraries 1 --folders 2 --first-library " + std::to_string(number) +
                              " --seed " + std::to_string(number));
            ASSERT_EQ(made.exitCode, 0) << made.output;
            const std::string generated = "_MRV2MIDI_" + std::to_string(number) + "/";
            ASSERT_EQ(editortest::sqliteAnswer(
                          database, "UPDATE LIBRARY SET Path='" + std::string(name) + "'; UPDATE PATHS SET Path="
                                    "replace(Path, '" + generated + "', '_MRV2MIDI_" + name + "/'); PRAGMA user_version=" +
                                    std::to_string(SQLConnection::kSchemaVersion) + ";"),
                      "");
            std::istringstream files(editortest::sqliteAnswer(
                database, "SELECT substr(PATHS.Path, 11) || FILENAMES.Name FROM MIDIENTITY JOIN PATHS ON PATHS.ID = "
                          "MIDIENTITY.PathID JOIN FILENAMES ON FILENAMES.ID = MIDIENTITY.FilenameID;"));
            for (std::string file; std::getline(files, file);) {
                const std::string path = appendPathComponent(folders.midiLibrary, file);
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                std::filesystem::copy_file("/usr/share/mma/lib/pflib/rock1.mid", path,
                                           std::filesystem::copy_options::overwrite_existing);
            }
            ++number;
        }
        instrument()->setSetting("Conveniences", "1");
        host.dispatch(effEditClose);
        restart();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(idleUntil([&] { return browserLists("Library 2") && browserLists("Library 3"); }));
        while (editor()->getModalPage())
            editor()->closeModalPage();
        userDatabase = provider->getUserConnection()->filePath();
    }
    void TearDown() override
    {
        if (host.effect())
            instrument()->setSetting("Conveniences", "0");   // settings outlive the instrument
        InstalledGrooves::TearDown();
        std::error_code ignored;
        for (const char* name : {kLibrary, kOtherLibrary})
            std::filesystem::remove_all(appendPathComponent(folders.midiLibrary, name), ignored);
    }
    // The grooves below a folder of the MIDI library in the user database, as
    // "folder/file" lines, read by the sqlite3 program.
    std::string storedGrooves(const std::string& folder) const
    {
        return editortest::sqliteAnswer(
            userDatabase, "SELECT substr(PATHS.Path, 11) || FILENAMES.Name FROM MIDIENTITY JOIN PATHS ON PATHS.ID = "
                          "MIDIENTITY.PathID JOIN FILENAMES ON FILENAMES.ID = MIDIENTITY.FilenameID WHERE PATHS.Path "
                          "LIKE '_MRV2MIDI_" + folder + "/%' ORDER BY 1;");
    }
    // How many rows of the result list lie below a folder of the MIDI library.
    int offered(const std::string& folder) const
    {
        int rows = 0;
        for (const MidiEntityInfo& row : provider->getResults())
            rows += row.path.rfind("_MRV2MIDI_" + folder + "/", 0) == 0 ? 1 : 0;
        return rows;
    }
    Headless::HeadlessFrame* window() const { return Headless::Backend::of(editor()->getFrame()); }

    std::string userDatabase;
};

// "Remove from Database" as the developer reaches it: a library's row and a
// folder of it clicked in the browser, the folder row's menu, OK in the
// question. That folder's grooves leave the user database and the result
// list; the library's other folder and the other library keep theirs, and
// the files stay.
TEST_F(DeveloperLibraries, RemoveFromDatabaseTakesTheFolderClickedInTheBrowserAndNothingElse)
{
    const std::string folder = std::string(kLibrary) + "/01@Folder 1", beside = std::string(kLibrary) + "/02@Folder 2";
    const std::string removed = storedGrooves(folder), kept = storedGrooves(beside) + "\n" + storedGrooves(kOtherLibrary);
    const int grooves = int(std::count(removed.begin(), removed.end(), '\n')) + 1;
    ASSERT_FALSE(removed.empty());
    ASSERT_EQ(std::count(kept.begin(), kept.end(), '\n') + 1, 8 - grooves) << kept;

    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    auto rowOf = [&](FileSelector* column, const std::string& name) {
        for (size_t i = 0; column && i < column->entryCount(); ++i)
            if (column->fsEntryAt(i)->componentName() == name)
                return editor()->frameRectOf(column->fsEntryAt(i)->getLabel()).getCenter();
        ADD_FAILURE() << "no row " << name;
        return CPoint();
    };
    // The result list follows the folder clicked: its grooves alone.
    auto offersOnly = [&](const std::string& place, int count) {
        return !provider->isSearching() && offered(place) == count && int(provider->getResults().size()) == count;
    };
    MRV2FileSelector& browser = *editor()->getLibraryBrowser();
    window()->click(rowOf(&browser, kLibrary));
    ASSERT_TRUE(idleUntil([&] { return offersOnly(kLibrary, 4); })) << provider->getResults().size();
    backend.advance(1000);   // a click of its own, not a double click
    const CPoint at = rowOf(browser.child(), "01@Folder 1");
    window()->click(at);
    ASSERT_TRUE(idleUntil([&] { return offersOnly(folder, grooves); })) << provider->getResults().size();

    backend.advance(1000);
    backend.answerPopup(1);
    window()->click(at, kRButton);
    ASSERT_FALSE(backend.popups().empty());
    EXPECT_EQ(backend.popups().back().titles,
              (std::vector<std::string> {"Add to Database/Edit Tags", "Remove from Database", "Copy Tags...",
                                         "Manage Library Versions..."}));
    ASSERT_NE(dynamic_cast<OkCancelDialog*>(editor()->getModalPage()), nullptr);
    CControl* ok = maineditortest::modalControl(editor()->getModalView(), Mrv2MainEditor::kTagRemoveFoldersConfirmed);
    ASSERT_NE(ok, nullptr);
    // The question is read while the search of the press lands behind it.
    ASSERT_TRUE(idleUntil([&] { return offersOnly(folder, grooves); }));
    Headless::keepIfAsked(*window()->render(), "remove-from-database-question");
    window()->click(editor()->frameRectOf(ok).getCenter());
    EXPECT_EQ(editor()->getModalPage(), nullptr);

    EXPECT_EQ(storedGrooves(folder), "");
    EXPECT_EQ(storedGrooves(beside) + "\n" + storedGrooves(kOtherLibrary), kept)
        << "selected: " << testing::PrintToString(editor()->selectedBrowserPaths());
    std::istringstream files(removed);
    for (std::string file; std::getline(files, file);)
        EXPECT_TRUE(std::filesystem::is_regular_file(appendPathComponent(folders.midiLibrary, file))) << file;
    EXPECT_TRUE(idleUntil([&] { return !provider->isSearching(); }));
    EXPECT_EQ(offered(folder), 0) << "the result list still offers them";
    // The other library is offered as before.
    backend.advance(1000);
    window()->click(rowOf(&browser, kOtherLibrary));
    EXPECT_TRUE(idleUntil([&] { return offersOnly(kOtherLibrary, 4); })) << provider->getResults().size();
}

// "Manage Library Versions..." from a library row's menu, then the dialog's
// copy button: each installed library's version, read from its folder now
// ("1.0.0" without an "Aversion" file), lands in its row of the user
// database, as sqlite3 reads it back, and in the dialog's field.
TEST_F(DeveloperLibraries, TheVersionsDialogsCopyButtonWritesTheInstalledVersions)
{
    testsupport::writeFile(appendPathComponent(folders.midiLibrary, std::string(kLibrary) + "/Aversion"), "2.4.0\n");
    // Rows named by their folders, as installed libraries' are, with versions
    // older than the folders'.
    ASSERT_EQ(editortest::sqliteAnswer(userDatabase, "UPDATE LIBRARY SET Name=Path, Version='0.1.0' WHERE Path IN ('" +
                                                         std::string(kLibrary) + "', '" + kOtherLibrary + "');"),
              "");
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    MRV2FileSelector& browser = *editor()->getLibraryBrowser();
    CPoint row;
    bool listed = false;
    for (size_t i = 0; i < browser.entryCount(); ++i)
        if (browser.fsEntryAt(i)->componentName() == kLibrary) {
            row = editor()->frameRectOf(browser.fsEntryAt(i)->getLabel()).getCenter();
            listed = true;
        }
    ASSERT_TRUE(listed);
    backend.answerPopup(3);
    window()->click(row, kRButton);
    ASSERT_FALSE(backend.popups().empty());
    ASSERT_EQ(backend.popups().back().titles.at(3), "Manage Library Versions...");
    auto* versions = dynamic_cast<LibraryManager*>(editor()->getModalPage());
    ASSERT_NE(versions, nullptr);
    CControl* copy = maineditortest::modalControl(editor()->getModalView(), versions->getCopyTag());
    ASSERT_NE(copy, nullptr);
    window()->click(editor()->frameRectOf(copy).getCenter());

    EXPECT_EQ(editortest::sqliteAnswer(userDatabase, "SELECT Name || ' ' || Version FROM LIBRARY WHERE Path IN ('" +
                                                         std::string(kLibrary) + "', '" + kOtherLibrary +
                                                         "') ORDER BY Name;"),
              std::string(kOtherLibrary) + " 1.0.0\n" + kLibrary + " 2.4.0");
    std::vector<std::string> shown;
    for (CTextEdit* field : versions->getVersionFields())
        shown.push_back(field->getText());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "2.4.0"), shown.end()) << testing::PrintToString(shown);
    editor()->closeModalPage();
}

TEST_F(ServicesTest, HelpItemsOpenSecurePagesAndPlainFilesOfTheLibraryOnly)
{
    testsupport::TempDir root;
    ASSERT_TRUE(testkit::installAddOnLibrary(root.path(), testkit::KitSpec {}, "MVX2_HelpKit", "Help Kit"));
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_TRUE(host.start());
    ASSERT_GT(instrument()->libraryCount(), 0);
    int32_t index = -1;
    for (int32_t k = 0; k < instrument()->libraryCount(); ++k)
        if (instrument()->libraryAt(k) && instrument()->libraryAt(k)->name == "MVX2_HelpKit")
            index = k;
    ASSERT_GE(index, 0);
    auto* library = const_cast<MVXName*>(instrument()->libraryAt(index));
    const std::string guide = appendPathComponent(library->pathName, "Guide.txt");
    const std::string tool = appendPathComponent(library->pathName, "tool.sh");
    testsupport::writeFile(guide, "guide");
    testsupport::writeFile(tool, "#!/bin/sh\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    library->helpItems = {{"Web", "https://www.example.org/help"}, {"Plain", "http://www.example.org/help"},
                          {"Guide", "Guide.txt"},                  {"Escape", "../../bin/sh"},
                          {"Tool", "tool.sh"}};
    ASSERT_TRUE(open());
    struct Case
    {
        int item;
        std::string target;   // empty: refused
        bool inFolder;
    };
    for (const Case& c : {Case {0, "https://www.example.org/help", false}, Case {1, "", false},
                          Case {2, guide, true}, Case {3, "", false}, Case {4, "", false}, Case {9, "", false}}) {
        const size_t before = shellOpens().size();
        editor()->openLibraryHelp(index, c.item);
        if (c.target.empty()) {
            EXPECT_EQ(shellOpens().size(), before) << c.item;
            continue;
        }
        ASSERT_EQ(shellOpens().size(), before + 1) << c.item;
        EXPECT_EQ(shellOpens().back().target, c.inFolder ? std::filesystem::canonical(c.target).string() : c.target);
        EXPECT_EQ(shellOpens().back().workingFolder.empty(), !c.inFolder) << c.item;
    }
    host.dispatch(effEditClose);
    editortest::forgetInstalledKit();
}

TEST(DatabaseMutexBound, ATakeGivesUpAfterItsLimitWhileAnotherInstanceHoldsTheMutex)
{
    testsupport::TempDir runtime;
    editortest::usePrivateRuntimeFolder(runtime);
    SessionDatabaseMutex other("MaroviaBoundTest");
    ASSERT_TRUE(other.take([] { return false; }, [] {}));
    EditorProviderBridge bridge({}, "MaroviaBoundTest", false);
    bridge.setMutexWaitLimit(std::chrono::milliseconds(150));
    SQLMidiDataProvider waiter(&bridge, &bridge);
    EXPECT_FALSE(bridge.takeDatabaseMutex(waiter, nullptr));
    other.release();
    EXPECT_TRUE(bridge.takeDatabaseMutex(waiter, nullptr));
    bridge.releaseDatabaseMutex();
    waiter.stopThreads();
}

TEST(EditorTeardown, ClosingTheInstrumentJoinsTheProviderTheSongwrightLoaderAndBothChangers)
{
    testhost::TestHost probe;   // the folders are known while an instrument is open
    ASSERT_TRUE(probe.loadEntry(editortest::mainEditorEntry));
    const editortest::GrooveFolders folders;
    probe.unload();
    lingering::closeWhileEveryWorkerRuns();
    editortest::removeGeneratedCoreLibrary(folders);
    useStateDatabase();
}
