// The editor on the real groove database provider: created by the editor's
// initialisation, its reader opening the databases the instrument's folders
// name, the core database's failure and the usable database as the window
// shows them, another instance's hold on the session mutex seen from the
// instrument's idle, and the provider stopped before the instrument goes.
// Then the notices a provider leaves for the window, on the state-driven
// stand-in, and the meters a search may ask the song to take.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/vst2/AudioEffect.h"
#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/widgets/CIdMenu.h"
#include "provider/DatabaseStatus.h"
#include "provider/ProviderQueryHandOver.h"
#include "gui/editor/main/EditorDatabase.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "plugin/ProductFolders.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "kit/KitPieceProvider.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "midi/MidiProvider.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "online/OnlineMidiManager.h"
#include "foundation/PathUtil.h"
#include "foundation/Registry.h"
#include "database/SQLConnection.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SessionDatabaseMutex.h"
#include "midi/SongMidiTrack.h"
#include "database/MidiEntityInfo.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/Zod2Idiz.h"

namespace {

using namespace VSTGUI;

// The answer of the sqlite3 program, trimmed.
std::string sqlite(const std::string& file, const std::string& sql)
{
    const auto result = testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " +
                                                testsupport::shellQuote(sql) + " 2>&1");
    std::string out = result.output;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class EditorOnProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The session mutex lives in the runtime folder: one of our own, so
        // that no other test program's instrument shares it.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    }
    void TearDown() override
    {
        host.unload();
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    SQLMidiDataProvider* provider() const
    {
        return editor() && editor()->getDatabase() ? editor()->getDatabase()->provider() : nullptr;
    }
    std::string coreDatabase() const
    {
        return appendPathComponent(ProductFolders::writeableComPath(),
                                   std::string("Database/") + SQLMidiDataProvider::kCoreLibraryFolder + "/midiDB");
    }
    // A core library database of this build's layout and one MIDI library.
    void installLibrary()
    {
        std::filesystem::create_directories(std::filesystem::path(coreDatabase()).parent_path());
        {
            SQLMidiConnection connection(coreDatabase(), nullptr);
            ASSERT_EQ(connection.open(0, 0, true), 0);
            connection.close();
        }
        sqlite(coreDatabase(), "PRAGMA user_version=" + std::to_string(SQLConnection::kSchemaVersion) + ";");
        ASSERT_EQ(sqlite(coreDatabase(), "PRAGMA user_version;"), std::to_string(SQLConnection::kSchemaVersion));
        std::filesystem::create_directories(appendPathComponent(instrument()->getMidiLibraryPath(), "Test Grooves"));
    }
    // Idle passes through the host until the condition holds (about five seconds at most).
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 1000 && !condition(); ++i) {
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    testsupport::TempDir runtime;
    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(EditorOnProvider, WithoutACoreDatabaseTheReaderReportsItMissingAndTheWindowTurnsToTheSearchPage)
{
    ASSERT_EQ(provider(), nullptr);   // nothing before the instrument opens
    host.dispatch(effOpen);
    ASSERT_NE(provider(), nullptr);
    EXPECT_TRUE(editor()->getDatabase()->isReaderStarted());
    EXPECT_EQ(editor()->getDatabaseMutexName(), Mrv2MainEditor::kDatabaseMutexName);

    ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);
    ASSERT_TRUE(idleUntil([&] { return editor()->getDatabase()->hasDatabaseFailed(); }));
    EXPECT_EQ(editor()->getDatabase()->getErrorState(), dbstatus::kCoreDatabaseMissing);
    EXPECT_FALSE(editor()->getDatabase()->isDatabaseAvailable());
    // The failed database's prompt shows the search page, once.
    ASSERT_TRUE(idleUntil([&] { return editor()->getCurrentPage() == Mrv2MainEditor::kSearchPage; }));
    editor()->showPage(Mrv2MainEditor::kDrumsPage);
    for (int i = 0; i < 20; ++i)
        host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);
    host.dispatch(effEditClose);
}

// The editor's parts take the provider through the side each uses; a side
// the database left out would silently turn its part off.
TEST_F(EditorOnProvider, EverySideThePartsTakeIsTheProvidersOwn)
{
    host.dispatch(effOpen);
    SQLMidiDataProvider* p = provider();
    ASSERT_NE(p, nullptr);
    const EditorDatabase& database = *editor()->getDatabase();
    EXPECT_EQ(database.tapControls(), static_cast<KnockseekTapControls*>(p));
    EXPECT_EQ(database.databaseProgress(), static_cast<GrooveDatabaseProgress*>(p));
    EXPECT_EQ(database.userMidiLibrary(), static_cast<UserMidiLibrary*>(p));
    EXPECT_EQ(database.browserStateText(), static_cast<BrowserStateText*>(p));
    EXPECT_EQ(database.browserPanel(), static_cast<BrowserPanelState*>(p));
    EXPECT_EQ(database.grooveSearches(), static_cast<GrooveSearchRequests*>(p));
    EXPECT_EQ(database.grooveTagEditing(), static_cast<GrooveTagEditing*>(p));
    EXPECT_EQ(database.columnLayout(), static_cast<BrowserColumnLayout*>(p));
    EXPECT_EQ(database.activeConnection(), p->getActiveConnection());
}

TEST_F(EditorOnProvider, ACoreDatabaseWithoutGroovesOpensTheUserDatabaseAndReportsNoneInstalled)
{
    installLibrary();
    host.dispatch(effOpen);
    ASSERT_NE(provider(), nullptr);
    // The reader gets past the core check and opens the user database; the
    // filter columns then find no groove library in it.
    ASSERT_TRUE(idleUntil([&] { return editor()->getDatabase()->getErrorState() == dbstatus::kNoDatabaseInstalled; }))
        << "status " << editor()->getDatabase()->getErrorState();
    const std::string userDatabase = appendPathComponent(ProductFolders::writeablePath(), "MidiDB");
    EXPECT_EQ(sqlite(userDatabase, "PRAGMA quick_check;"), "ok");

    // Closing the instrument stops the reader and its helpers with the editor.
    host.unload();
    EXPECT_EQ(sqlite(userDatabase, "PRAGMA quick_check;"), "ok");
}

// The online catalogue judges a pack installed by the user database's
// library rows, which reach it through the editor's bridge.
TEST_F(EditorOnProvider, TheUserDatabasesLibrariesReachTheOnlineCatalogueAsInstalled)
{
    // The MIDI library folder the settings name, with one library.
    testsupport::TempDir midi;
    registryWrite(1, "MidiPath", midi.path().c_str());
    instrument()->clearMidiPathCaches();
    installLibrary();
    // Its database, with one groove (a library without grooves is cleaned
    // away by the scan).
    const std::string library = appendPathComponent(ProductFolders::writeableComPath(), "Database/Test Grooves/midiDB");
    std::filesystem::create_directories(std::filesystem::path(library).parent_path());
    {
        KitPieceProvider catalogue;
        ASSERT_TRUE(catalogue.readVendorList());
        MidiLoop loop(4, 4);
        for (int i = 0; i < 8; ++i)
            loop.addNote(i * 0.5, 42, 90, 0.1, 0);
        loop.addNote(0.0, 36, 100, 0.1, 0);
        loop.length = 4.0;
        loop.lengthFinal = 1;
        MidiFile file;
        file[0]->setFromMidiLoop(loop, file.division);
        SQLMidiConnection connection(library, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        ASSERT_FALSE(connection
                         .addLibraryGroove("Beat", "_MRV2MIDI_Test Grooves/", "Beat.mid", "Test Grooves", "1.2", "Test",
                                           "", file, *catalogue.getVendor(0), catalogue, true, {}, {}, true, "", "0")
                         .empty());
        ASSERT_EQ(connection.runPendingSql(false), 0);
        connection.close();
    }
    host.dispatch(effOpen);
    ASSERT_NE(provider(), nullptr);
    ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    EditorProviderBridge* bridge = editor()->getDatabase()->providerBridge();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(idleUntil([&] { return !provider()->getInstalledLibraryRows().empty(); }))
        << "status " << editor()->getDatabase()->getErrorState();
    const std::vector<MidiLibraryInfo> rows = provider()->getInstalledLibraryRows();
    const auto merged = std::find_if(rows.begin(), rows.end(),
                                     [](const MidiLibraryInfo& row) { return row.path == "Test Grooves"; });
    ASSERT_NE(merged, rows.end());
    EXPECT_EQ(merged->version, "1.2");
    // The bridge hands the online catalogue the names of the same rows.
    const std::vector<std::string> names = bridge->getInstalledLibraryNames();
    ASSERT_EQ(names.size(), rows.size());
    EXPECT_EQ(names[merged - rows.begin()], merged->name);

    OnlineMidiManager* catalogue = provider()->getOnlineCatalogue();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_FALSE(catalogue->isLibraryInstalled("Test Grooves"));   // before it asks
    catalogue->refreshInstalledLibraries();
    EXPECT_TRUE(catalogue->isLibraryInstalled("Test Grooves"));
    EXPECT_FALSE(catalogue->isLibraryInstalled("Another Pack"));
    host.dispatch(effEditClose);
    host.unload();
    registryWrite(1, "MidiPath", nullptr);
}

TEST_F(EditorOnProvider, AnotherInstanceHoldingTheDatabaseIsSeenFromTheInstrumentsIdleWhileNoWindowShows)
{
    SessionDatabaseMutex other(Mrv2MainEditor::kDatabaseMutexName);
    host.dispatch(effOpen);
    ASSERT_NE(instrument()->editorLink().idleHook.load(), nullptr);
    host.dispatch(effIdle);
    EXPECT_FALSE(editor()->isDatabaseLockedElsewhere());

    ASSERT_TRUE(other.take([] { return false; }, [] {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));   // past the mutex test's cached answer
    host.dispatch(effIdle);
    EXPECT_TRUE(editor()->isDatabaseLockedElsewhere());
    EXPECT_TRUE(editor()->getDatabase()->isDatabaseLockedElsewhere());
    other.release();

    // The instrument going takes its listener back first.
    Zod2Idiz* plug = instrument();
    editor()->shutdown();
    EXPECT_EQ(plug->editorLink().idleHook.load(), nullptr);
    EXPECT_EQ(editor()->getDatabase(), nullptr);
}

// --- notices and meters, on the stand-in ----------------------------------------------------

class EditorNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.dispatch(effEditOpen, 0, 0, nullptr) != 0);
    }
    void TearDown() override { host.unload(); }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    StateDatabase& database() const { return *stateDatabaseOf(editor()); }

    Headless::Backend backend;
    testhost::TestHost host;
};

TEST_F(EditorNotices, ABrowserRequestShowsTheBrowserPageAtTheNextIdle)
{
    ASSERT_NE(stateDatabaseOf(editor()), nullptr);
    ASSERT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);
    database().raiseNotices(EditorDatabase::kNoticeShowBrowser);
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kDrumsPage);   // nothing before the idle pass
    host.dispatch(effEditIdle);
    EXPECT_EQ(editor()->getCurrentPage(), Mrv2MainEditor::kBrowserPage);
}

TEST_F(EditorNotices, AReaderRestartMarksTheDatabaseUnavailableUntilItLoads)
{
    database().setState(StateDatabase::State::kLoading);
    database().raiseNotices(EditorDatabase::kNoticeReaderRestart);
    host.dispatch(effEditIdle);
    EXPECT_TRUE(editor()->isDatabaseUnavailable());
    database().setState(StateDatabase::State::kUsable);
    database().raiseNotices(EditorDatabase::kNoticeDatabaseLoaded);
    host.dispatch(effEditIdle);
    EXPECT_FALSE(editor()->isDatabaseUnavailable());
}

TEST_F(EditorNotices, AMeterASearchAsksForBecomesTheSongsAndTheMenusChoice)
{
    database().requestMeter(6, 8);
    host.dispatch(effEditIdle);
    SongMidiTrack* song = instrument()->songTrack.get();
    EXPECT_EQ(song->numerator, 6);
    EXPECT_EQ(song->denominator, 8);
    ASSERT_NE(editor()->getTimeSignatureMenu(), nullptr);
    EXPECT_EQ(editor()->getTimeSignatureMenu()->getCurrentId(), 7);
}

TEST(EditorProviderBridgeMeters, OnlyTheMetersOfTheTimeSignatureMenuAreTaken)
{
    const struct
    {
        int numerator, denominator;
        bool taken;
    } cases[] = {{2, 4, true}, {7, 4, true}, {8, 4, false}, {1, 4, false}, {5, 8, true}, {9, 8, true},
                 {10, 8, false}, {12, 8, true}, {13, 8, false}, {4, 8, false}, {4, 2, false}, {3, 16, false}};
    for (const auto& c : cases)
        EXPECT_EQ(EditorProviderBridge::acceptedMeter(c.numerator, c.denominator), c.taken)
            << c.numerator << "/" << c.denominator;

    // Without an instrument a refused meter leaves nothing for the GUI thread.
    EditorProviderBridge bridge({}, "MaroviaTestBridge", false);
    bridge.setTimeSignature(8, 10);
    EXPECT_EQ(bridge.takeRequestedMeter(), 0u);
    bridge.setTimeSignature(8, 11);
    EXPECT_EQ(bridge.takeRequestedMeter(), (11u << 8) | 8u);
    EXPECT_EQ(bridge.takeRequestedMeter(), 0u);
}

TEST(EditorProviderBridgeFiles, TheResultFileCheckFindsAFileByItsAbsolutePath)
{
    // The check splits the row's absolute path at '/' and asks the bridge
    // for those parts, as it does with Conveniences and on the catalogue.
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("Rock"));
    testsupport::writeFile(dir.file("Rock/Beat.mid"), "MThd");
    EditorProviderBridge bridge({}, "MaroviaFileBridge", false);
    const struct
    {
        const char* fileName;
        bool available;
    } cases[] = {{"Beat.mid", true}, {"Gone.mid", false}};
    std::vector<MidiEntityInfo> rows;
    for (const auto& c : cases)
    {
        MidiEntityInfo row;
        row.path = dir.file("Rock") + "/";
        row.fileName = c.fileName;
        rows.push_back(row);
    }
    ProviderQueryHandOver handOver;
    handOver.checkResultFiles(rows, &bridge);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_TRUE(rows[i].fileChecked) << cases[i].fileName;
        EXPECT_EQ(rows[i].fileAvailable, cases[i].available) << cases[i].fileName;
    }
}

}  // namespace
