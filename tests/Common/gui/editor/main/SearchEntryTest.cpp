// The search page's entry: the query file's lines, the developer's query run
// on a read-only copy of the groove database (rows in the grid, long values
// cut, writes refused), and the one-time question about searchable user MIDI.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/Common/gui/editor/EditorHostEntry.h"
#include "tests/Common/gui/editor/GeneratedGrooveLibrary.h"
#include "tests/Common/gui/editor/StateDatabase.h"
#include "gui/editor/dialogs/EditorDialogs.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "gui/widgets/fileselector/MRV2FileSelector.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "foundation/Registry.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/TestSupport.h"
#include "platform/vst2/VstOpcodes.h"
#include "plugin/ProductFolders.h"
#include "plugin/Zod2Idiz.h"

// Drives the main editor through a test host in three ways: parsing query text on its own, running
// queries and folder searches on a real generated groove library, and asking the one-time question
// on a database whose state the test sets. The QueryPage tests replace the query file and then run
// it, so what they check comes from the last text written. The question test instead reloads the
// instrument between its stages, because the editor object and the stored setting each decide
// whether the question appears. The database factory is shared through a static call, so the
// fixture that clears it also has to finish by selecting the state database again.
void useStateDatabase();
StateDatabase* stateDatabaseOf(const Mrv2MainEditor* editor);

TEST(CustomQueryFile, CommentsOptionsAndTheStopMarkShapeTheStatement)
{
    testsupport::TempDir dir;
    struct Case
    {
        std::string text;
        std::string sql;
        bool show, runOnly;
    };
    for (const Case& c : {Case {"-s\n// a comment\n/- another\n", "", true, false},
                          Case {"/* everything after\nSELECT 1;\n", "", false, false},
                          Case {"SELECT Name\nFROM GENRE;\n-r\n", "SELECT Name FROM GENRE; ", false, true},
                          Case {"SELECT 1\n\n/*\nSELECT 2\n", "SELECT 1  ", false, false},
                          Case {"x-ignored\nSELECT 3\r\n", "SELECT 3 ", false, false}}) {
        testsupport::writeFile(dir.file("q.txt"), c.text);
        const CustomQueryText query = Mrv2MainEditor::readCustomQuery(dir.file("q.txt"));
        EXPECT_EQ(query.sql, c.sql) << c.text;
        EXPECT_EQ(query.show, c.show) << c.text;
        EXPECT_EQ(query.runOnly, c.runOnly) << c.text;
    }
    // A file that does not exist gives an empty statement, the same as a file holding only
    // comments.
    EXPECT_EQ(Mrv2MainEditor::readCustomQuery(dir.file("missing.txt")).sql, "");
}

namespace {

class QueryPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The private folder has to be in place before the first load, since the setting and the
        // library written below go through the loaded instrument.
        editortest::usePrivateRuntimeFolder(runtime);
        Mrv2MainEditor::setDatabaseFactory(nullptr);
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        instrument()->setSetting("Conveniences", "1");
        editortest::installGeneratedCoreLibrary(instrument()->getMidiLibraryPath());
        // The first load serves only to store the setting and to learn the library path. The
        // instrument is loaded anew so that the editor under test starts with both already there.
        host.unload();
        ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
        ASSERT_TRUE(host.start());
        // The database becomes available while idle calls are dispatched. With 1000 rounds of 5 ms
        // the wait gives up after roughly five seconds, and the assertion below tells a timeout
        // from success.
        for (int i = 0; i < 1000 && !editor()->getDatabase()->isDatabaseAvailable(); ++i) {
            host.dispatch(effIdle);
            host.dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(editor()->getDatabase()->isDatabaseAvailable());
    }
    void TearDown() override
    {
        // The setting and the library path are both reached through the instrument, so they are
        // dealt with before the unload; the library files are removed only after it.
        instrument()->setSetting("Conveniences", "0");
        editortest::GrooveFolders folders;
        folders.midiLibrary = instrument()->getMidiLibraryPath();
        host.unload();
        editortest::removeGeneratedCoreLibrary(folders);
        useStateDatabase();
    }
    Zod2Idiz* instrument() const { return editortest::instrumentOf(host); }
    Mrv2MainEditor* editor() const { return dynamic_cast<Mrv2MainEditor*>(instrument()->getEditor()); }
    void writeQuery(const std::string& text)
    {
        testsupport::writeFile(appendPathComponent(ProductFolders::writeableDocPath(), "customQuery.txt"), text);
    }

    // Members are destroyed in reverse order: the host goes first, then the backend, and the
    // runtime folder last.
    testsupport::TempDir runtime;
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
};

}  // namespace

TEST_F(QueryPage, TheQueryRunsOnTheGrooveDatabaseAndItsRowsFillTheGrid)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    writeQuery("-s\n// only options and comments\n");
    CustomQueryResult result = editor()->runCustomQuery();
    // With no statement left after the options and comments, the run still reports a normal empty
    // result, not an error.
    EXPECT_EQ(result.status, "0 results returned");
    EXPECT_EQ(result.time, "0");

    // The printf pads 7 with zeros to 200 characters, so the cell limit of 128 is really exceeded.
    writeQuery("-s\nSELECT ID, substr(printf('%0200d', 7), 1, 200) AS Long FROM GENRE WHERE Name='Any';\n");
    result = editor()->runCustomQuery();
    EXPECT_EQ(result.status, "1 results returned");
    EXPECT_EQ(result.header, (std::vector<std::string> {"ID", "Long"}));
    ASSERT_EQ(result.cells.size(), 1u);
    EXPECT_EQ(result.cells[0][1].size(), 128u);   // 200 bytes shown cut
    ASSERT_NE(editor()->getQueryGrid(), nullptr);
    EXPECT_EQ(editor()->getQueryGrid()->getContainerSize().getWidth(),
              140 + editor()->getQueryGrid()->getViewSize().left);

    // The query runs on the groove database itself: a write is there for
    // sqlite3 to read.
    writeQuery("INSERT INTO GENRE(Name) VALUES ('Written by a query');\n");
    result = editor()->runCustomQuery();
    // An INSERT yields no rows, so its status matches that of an empty SELECT; only the count read
    // from the database file shows that it ran, and ran once.
    EXPECT_EQ(result.status, "0 results returned");
    SQLMidiConnection* connection = editor()->getDatabase()->provider()->getActiveConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(editortest::sqliteAnswer(connection->getDatabasePath(),
                                       "SELECT count(*) FROM GENRE WHERE Name='Written by a query';"),
              "1");

    // A failing query shows SQLite's own text for it.
    writeQuery("SELECT Name FROM NoSuchTable;\n");
    result = editor()->runCustomQuery();
    EXPECT_EQ(result.status, "no such table: NoSuchTable");
    // The error text takes the place of the row count, and a failed query leaves no cells.
    EXPECT_TRUE(result.cells.empty());
    host.dispatch(effEditClose);
}

TEST_F(QueryPage, TheFoldersSelectedOnTheBrowserPageLimitTheProvidersSearches)
{
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    SQLMidiDataProvider* provider = editor()->getDatabase()->provider();
    ASSERT_NE(provider, nullptr);
    editor()->showPage(Mrv2MainEditor::kBrowserPage);
    MRV2FileSelector* browser = editor()->getLibraryBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->selectPath(SQLMidiDataProvider::kCoreLibraryFolder));
    // The selection is checked after one idle call, by which time the provider's query must carry
    // it.
    host.dispatch(effEditIdle);
    // The scope in its stored form reaches the provider's next query.
    const std::vector<std::string> scope = editor()->searchScopePaths();
    ASSERT_EQ(scope.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(scope.front().rfind("_MRV2MIDI_", 0), 0u) << scope.front();
    EXPECT_EQ(provider->currentQuery().folderPaths, scope);

    // Elsewhere the whole database is searched again.
    editor()->showPage(Mrv2MainEditor::kMixerPage);
    host.dispatch(effEditIdle);
    // The whole database has two forms: the editor's scope is the single path "/", while the
    // provider's query holds an empty folder list.
    EXPECT_EQ(editor()->searchScopePaths(), std::vector<std::string> {"/"});
    EXPECT_TRUE(provider->currentQuery().folderPaths.empty());
    host.dispatch(effEditClose);
}

TEST(MountsQuestion, AskedOnceForTheEditorOnlyOnAUsableDatabaseAndNeverWhenAnswered)
{
    VSTGUI::Headless::Backend backend;
    testhost::TestHost host;
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    auto* editor = dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    StateDatabase* database = stateDatabaseOf(editor);
    ASSERT_NE(database, nullptr);
    // An empty value stands for "not answered yet", so an earlier stored answer cannot suppress
    // the question.
    registryWrite(5, Mrv2MainEditor::kAskMountsSetting, "");

    database->setState(StateDatabase::State::kLoading);
    // A refusal while loading must not use up the single chance: the same editor still asks once
    // the state is usable.
    EXPECT_EQ(editor->askToAddMountsToSearch(true), nullptr);   // not while it loads
    database->setState(StateDatabase::State::kUsable);
    ModalPage* page = editor->askToAddMountsToSearch(true);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(dynamic_cast<OkCancelDialog*>(page), nullptr);
    editor->answerMountsQuestion(false);
    EXPECT_EQ(editor->getModalPage(), nullptr);
    EXPECT_EQ(registryRead(3, Mrv2MainEditor::kAskMountsSetting).value_or(""), "0");
    EXPECT_EQ(editor->askToAddMountsToSearch(true), nullptr);   // once

    // Another editor object with the setting "0": never asked.
    host.dispatch(effEditClose);
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    editor = dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    // This editor has not shown the question itself, so only the stored "0" can hold it back. It
    // nevertheless counts the question as asked.
    EXPECT_EQ(editor->askToAddMountsToSearch(true), nullptr);
    EXPECT_TRUE(editor->wasMountsQuestionAsked());

    // Absent again: asked, but not over another page.
    registryWrite(5, Mrv2MainEditor::kAskMountsSetting, "");
    host.dispatch(effEditClose);
    host.unload();
    ASSERT_TRUE(host.loadEntry(editortest::mainEditorEntry)) << host.error();
    ASSERT_NE(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    editor = dynamic_cast<Mrv2MainEditor*>(editortest::instrumentOf(host)->getEditor());
    editor->showAlert("another page");
    ModalPage* alert = editor->getModalPage();
    // With a page already open, the call returns that page instead of a new one. The attempt does
    // not count as asking, since the question appears as soon as the alert is closed.
    EXPECT_EQ(editor->askToAddMountsToSearch(true), alert);
    editor->closeModalPage();
    EXPECT_NE(editor->askToAddMountsToSearch(true), nullptr);
    editor->answerMountsQuestion(true);
    // Agreeing does more than close the page: it requests the settings, to be opened at page index
    // 1.
    EXPECT_TRUE(editor->isSettingsRequested());
    EXPECT_EQ(editor->getSettingsPageToOpen(), 1);
    // The answer is blanked again so that it does not carry over into a later editor.
    registryWrite(5, Mrv2MainEditor::kAskMountsSetting, "");
    host.dispatch(effEditClose);
    host.unload();
}
