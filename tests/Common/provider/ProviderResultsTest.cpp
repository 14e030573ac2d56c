// The browser's result search through the provider: a filter change starts a
// search on the query thread, rows arrive there, the idle step hands the list
// to the GUI thread in pages; the row callbacks, the missing-file list, the
// change notices, the first load, the result columns and the dragged pattern.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sqlite3.h>

#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "online/OnlineMidiManager.h"
#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderThreads.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/ProviderConnections.h"

using namespace providertest;

namespace {

// The bridge whose result paths lie below its scratch folder and whose file
// test looks at the disk.
class FileBridge : public FakeBridge
{
public:
    std::string getResultPath(const MidiEntityInfo& row) override
    {
        // Path and file name are joined without a separator, so row.path has to bring its own
        // trailing slash.
        return midiLibrary + "/" + row.path + row.fileName;
    }
    bool filePartsExist(const std::vector<std::string>& parts) override
    {
        // Parts are joined by slashes with none in front of the first: {"a", "b", "c.mid"} becomes
        // "a/b/c.mid".
        std::string path;
        for (size_t i = 0; i < parts.size(); ++i)
            path += (i ? "/" : "") + parts[i];
        // Counted before the disk is asked, so tests for absent files count as well.
        // FileChecksRunOnTheGuiThreadForNewRowsOnly relies on that, as it creates no file.
        fileTests.fetch_add(1);
        return std::filesystem::is_regular_file(path);
    }
    std::atomic<int> fileTests {0};
};

// The searching provider, recording the first load's order and holding a
// catalogue refresh while asked to.
class ResultsProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::databaseReady;
    // This and the four overrides below note their name first and then run the real step, so the
    // order vector shows the sequence of calls while the provider still ends up with working
    // columns.
    void buildFilterColumns() override
    {
        order.push_back("filter columns");
        SQLMidiDataProvider::buildFilterColumns();
    }
    void resetVisibleFilterColumns() override
    {
        order.push_back("visible filter columns");
        SQLMidiDataProvider::resetVisibleFilterColumns();
    }
    void loadValueRanges() override
    {
        order.push_back("value ranges");
        SQLMidiDataProvider::loadValueRanges();
    }
    void buildResultColumns() override
    {
        order.push_back("result columns");
        SQLMidiDataProvider::buildResultColumns();
    }
    void resetResultColumnLayout() override
    {
        order.push_back("result layout");
        SQLMidiDataProvider::resetResultColumnLayout();
    }
    // The real refresh is not called. The count tells a test that one was started, and the loop
    // keeps the worker busy until holdRefresh is cleared; a test that sets the flag must clear it
    // again or the thread never ends.
    void refreshOnlineDatabase() override
    {
        refreshes.fetch_add(1);
        while (holdRefresh.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Puts a running refresh thread into the slot the provider looks at, without going through the
    // steps that normally lead to a refresh. The slot takes over the ownership.
    void startRefreshThread()
    {
        auto thread = std::make_unique<OnlineDatabaseThread>(*this);
        thread->start();
        workers->install(&ProviderWorkerSlots::onlineDatabaseThread, std::move(thread));
    }
    std::vector<std::string> visibleTitles() const
    {
        std::vector<std::string> titles;
        // Columns without a title appear by their sort id, which is why the expected lists below
        // contain texts such as "21", "22" and "13".
        for (const ResultColumn* column : getVisibleResultColumns())
            titles.push_back(column->title.empty() ? std::to_string(column->sortId) : column->title);
        return titles;
    }

    using SQLMidiDataProvider::catalogueState;
    using SQLMidiDataProvider::scanProgress;
    using SQLMidiDataProvider::userConnection;

    std::vector<std::string> order;
    // Atomic because the test's thread sets and reads these while refreshOnlineDatabase runs on
    // the refresh thread.
    std::atomic<bool> holdRefresh {false};
    std::atomic<int> refreshes {0};
};

std::vector<std::string> idsOf(const std::vector<MidiEntityInfo>& rows)
{
    // Keeps the order of the rows, so comparing two id lists also compares the sorting.
    std::vector<std::string> ids;
    for (const MidiEntityInfo& row : rows)
        ids.push_back(row.entityId);
    return ids;
}

// Idle steps until the search has ended (and no further page is due).
bool idleUntilDone(ResultsProvider& provider)
{
    // The idle call has to be inside the wait: it is what hands over arrived rows and asks for
    // further pages, so waiting without it would run into the 20 seconds. The result is false on a
    // timeout.
    return waitFor(
        [&] {
            provider.idle(0, 0);
            return !provider.isSearching() && !provider.isMoreResultsPending();
        },
        std::chrono::seconds(20));
}

// 3,000 generated grooves in 5 libraries of 600, with their search data.
class GeneratedResults : public ProviderFixture
{
protected:
    // Generating 3,000 grooves is done once for the whole suite. The file is shared by its tests,
    // so a test that changes the data works on a copy.
    static void SetUpTestSuite()
    {
        folder = new testsupport::TempDir;
        file = folder->file("grooves.db");
        makeSearchableGrooveDatabase(file, "--grooves 3000 --libraries 5 --folders 8 --seed 3");
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        ProviderFixture::SetUp();
        provider = std::make_unique<ResultsProvider>(&bridge, &tags);
        ASSERT_TRUE(provider->useUserDatabase(file));
        provider->setBrowser(&browser);
        // The default filter of the suite. Library 2 has 600 grooves and all of them are found
        // with this tempo and time signature, so these two values do not cut the list down.
        provider->query.libraryIds = {"2"};
        provider->query.tempo = "117";
        provider->query.timeSigId = "2";
    }
    void TearDown() override
    {
        // The provider holds pointers to the bridge and the browser, so it has to end before the
        // base fixture is taken down.
        provider.reset();
        ProviderFixture::TearDown();
    }
    // The oracle's verdict on a whole result of the scripted filter.
    std::string oracleOn(const std::vector<std::string>& ids)
    {
        // The oracle gets the filter as it stands in the provider at the time of the call,
        // together with the ids in the order shown. A test may therefore change the query first,
        // but not between its search and this call.
        const GrooveQuery& f = provider->query;
        const std::string cases = folder->file("cases.jsonl");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // completely written before Python opens it.
        std::ofstream(cases) << "{\"label\":\"provider\",\"filter\":{\"libs\":" << idsJson(f.libraryIds)
                             << ",\"fav\":false},\"sort\":-1,\"desc\":1,\"tempo\":\"" << f.tempo
                             << "\",\"timeSig\":\"" << f.timeSigId << "\",\"ids\":" << idsJson(ids) << "}\n";
        return groovePython("groove_oracle.py", "search " + testsupport::shellQuote(file) + " "
                                                    + testsupport::shellQuote(cases));
    }

    // A pointer and not an object, so that the scratch folder is removed in TearDownTestSuite and
    // not at some point during the end of the program.
    static inline testsupport::TempDir* folder = nullptr;
    static inline std::string file;
    FakeFactoryTagInterface tags;
    FakeBrowser browser;
    std::unique_ptr<ResultsProvider> provider;
};

TEST_F(GeneratedResults, AFilterChangeReachesTheBrowserAsPagesEqualToTheOracle)
{
    provider->refreshResults(false);
    // The search counts as running as soon as refreshResults returns, even before the first idle
    // step. Without that, idleUntilDone could stop at once with an empty list.
    EXPECT_TRUE(provider->isSearching());
    ASSERT_TRUE(idleUntilDone(*provider));
    const std::vector<std::string> first = idsOf(provider->getResults());
    // A page has 200 rows, a third of the 600 that match.
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(provider->getPageOffset(), 0);
    const auto dirty = std::find(browser.calls.begin(), browser.calls.end(), "setResultsDirty");
    ASSERT_NE(dirty, browser.calls.end());
    // The iterator may point at the last call, so its successor is checked before it is read. The
    // view notice has to come directly after the results notice.
    ASSERT_NE(dirty + 1, browser.calls.end());
    EXPECT_EQ(*(dirty + 1), "setViewDirty");
    EXPECT_TRUE(std::find(browser.calls.begin(), browser.calls.end(), "scrollToTop") != browser.calls.end());

    // The next page runs at OFFSET 200 behind the rows shown.
    provider->startSearch(false);
    ASSERT_TRUE(idleUntilDone(*provider));
    EXPECT_EQ(provider->getPageOffset(), 200);
    const std::vector<std::string> two = idsOf(provider->getResults());
    ASSERT_EQ(two.size(), 400u);
    // The first 200 rows are still in front and in the same order: the second page was appended
    // and nothing was sorted anew.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), two.begin()));

    // A restored list of 450 rows asks for three more pages, one per
    // finished query: 600 rows are the whole result of the library.
    provider->setRestoreRowCount(450);
    provider->refreshResults(false);
    ASSERT_TRUE(idleUntilDone(*provider));
    // The queries run at offsets 0, 200, 400 and 600. The one at 600 finds no more rows, so the
    // offset ends at 600 while the list stays at 600 rows.
    EXPECT_EQ(provider->getPageOffset(), 600);
    const std::vector<std::string> whole = idsOf(provider->getResults());
    ASSERT_EQ(whole.size(), 600u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), whole.begin()));
    // The list was put together from pages, so this also shows that no groove is missing or
    // doubled at the page borders.
    EXPECT_EQ(oracleOn(whole), "ok\n");
    for (const MidiEntityInfo& row : provider->getResults())
    {
        // No pattern ranking is set here, and -1 is the score of an unranked row.
        ASSERT_EQ(row.matchScore, -1.0f);
        ASSERT_TRUE(row.libraryInstalled);
        ASSERT_GT(row.normalizedIntensity, 0.0);
    }
}

TEST_F(GeneratedResults, FilterChangesWhileRowsArriveAndTheGuiReadsTheList)
{
    // Rows keep arriving on the query thread while the GUI thread starts
    // searches and walks the shown list without pause.
    const std::vector<std::vector<std::string>> filters = {{"1"}, {"2", "3"}, {}, {"4"}, {"5", "1"}};
    // Adding up the id lengths makes the walk really read each row's text, and the check at the
    // end shows that it met rows at all.
    size_t walked = 0;
    // The five filters and the cycle of four short or long rounds have no common factor, so 60
    // rounds go through all 20 combinations three times.
    for (int round = 0; round < 60; ++round)
    {
        provider->query.libraryIds = filters[static_cast<size_t>(round) % filters.size()];
        provider->refreshResults(false);
        // Every fourth change waits for its rows, so the walks also meet
        // full lists.
        const int steps = round % 4 == 3 ? 2000 : 5;
        // A short round does its 5 idle steps whatever the list holds. A long one stops as soon as
        // rows are shown and gives up after 2,000 steps of at least a millisecond.
        for (int step = 0; step < steps && (steps == 5 || provider->getResults().empty()); ++step)
        {
            provider->idle(0, 0);
            if (steps > 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const MidiEntityInfo& row : provider->getResults())
                walked += row.entityId.size();
        }
    }
    ASSERT_TRUE(idleUntilDone(*provider));
    // The last round, number 59, filters on libraries 5 and 1. That is far more than one page, so
    // a full first page of 200 must be shown.
    EXPECT_EQ(provider->getResults().size(), 200u);
    EXPECT_GT(walked, 0u);
}

TEST_F(GeneratedResults, NothingIsSearchedWhileTheDatabaseIsNotUsable)
{
    provider->refreshResults(false);
    ASSERT_TRUE(idleUntilDone(*provider));
    provider->setSelectedRow(7);
    const std::vector<std::string> shown = idsOf(provider->getResults());
    // Another library than the one shown, so a search that ran in spite of the block would be seen
    // by different ids.
    provider->query.libraryIds = {"3"};

    MutexHolder other(bridge.mutexName);
    ASSERT_TRUE(other.held());
    std::this_thread::sleep_for(std::chrono::milliseconds(80));   // past the cached answer
    provider->refreshResults(false);   // another instance holds the database
    other.letGo();
    // loadPending is set by hand to stand for a first load that has not been done yet.
    provider->loadPending.store(true);
    provider->refreshResults(false);   // still loading
    EXPECT_FALSE(provider->isSearching());
    // A refused refresh must not touch what the user sees: the old rows stay although the filter
    // has changed, and so does the selection.
    EXPECT_EQ(idsOf(provider->getResults()), shown);
    EXPECT_EQ(provider->getSelectedRow(), 7);
}

TEST_F(GeneratedResults, TheFinishedSearchReselectsTheSelectedGroove)
{
    provider->refreshResults(false);
    ASSERT_TRUE(idleUntilDone(*provider));
    // The filter is not changed between the two searches, so the same groove comes back at row 42
    // and its row number can be predicted.
    const std::string chosen = provider->getResults()[42].entityId;
    provider->setSelectedEntityId(chosen);
    // Forget the calls of the first search, so that the scroll found below belongs to the second
    // one.
    browser.calls.clear();
    provider->refreshResults(false);
    ASSERT_TRUE(idleUntilDone(*provider));
    EXPECT_EQ(provider->getSelectedRow(), 42);
    EXPECT_TRUE(std::find(browser.calls.begin(), browser.calls.end(), "scrollToRow 42 select") != browser.calls.end());
}

TEST_F(GeneratedResults, TheFirstLoadBuildsTheColumnsOnceThenSearches)
{
    // Asks for the first load again. A single idle step has to do all of it, up to starting the
    // search.
    provider->loadPending.store(true);
    provider->order.clear();
    provider->idle(0, 0);
    // The order matters for the first two steps: the layout picks its visible columns from the
    // records that the building has just made.
    EXPECT_EQ(provider->order, (std::vector<std::string> {"result columns", "result layout", "filter columns",
                                                           "visible filter columns", "value ranges"}));
    EXPECT_TRUE(bridge.called("onDatabaseLoaded"));
    EXPECT_TRUE(std::find(browser.calls.begin(), browser.calls.end(), "updateResultColumnsMenu") != browser.calls.end());
    EXPECT_TRUE(provider->isSearching());
    EXPECT_EQ(provider->getAllResultColumns().size(), 14u);
    // Cleared once more to show that the idle steps which bring in the rows do not build the
    // columns a second time.
    provider->order.clear();
    ASSERT_TRUE(idleUntilDone(*provider));
    EXPECT_TRUE(provider->order.empty());
    EXPECT_EQ(provider->getResults().size(), 200u);
}

TEST_F(GeneratedResults, AReopenWaitsForTheCatalogueRefresh)
{
    // Set before the thread starts, otherwise the refresh could be over before the first idle step
    // and there would be nothing to wait for.
    provider->holdRefresh.store(true);
    provider->startRefreshThread();
    provider->setReopenPending(true);
    // Repeated, since one idle step that does not reopen would not show that the later ones hold
    // back too.
    for (int i = 0; i < 20; ++i)
        provider->idle(0, 0);
    EXPECT_TRUE(provider->isReopenPending());
    provider->holdRefresh.store(false);
    EXPECT_TRUE(waitFor([&] {
        provider->idle(0, 0);
        return !provider->isReopenPending();
    }));
}

// While the catalogue connects or brings its pack databases up to date, the
// refresh that follows needs the databases as they are: the reopen waits.
TEST_F(GeneratedResults, AReopenWaitsWhileTheCatalogueConnectsOrUpdates)
{
    // The loop goes over pointers to two flags of the catalogue state, so each is tested alone
    // while the other is off.
    for (std::atomic<bool> ProviderCatalogueState::*work :
         {&ProviderCatalogueState::catalogueConnecting, &ProviderCatalogueState::catalogueUpdating})
    {
        ((*provider->catalogueState).*work).store(true);
        provider->setReopenPending(true);
        for (int i = 0; i < 20; ++i)
            provider->idle(0, 0);
        EXPECT_TRUE(provider->isReopenPending());
        ((*provider->catalogueState).*work).store(false);
        EXPECT_TRUE(waitFor([&] {
            provider->idle(0, 0);
            return !provider->isReopenPending();
        }));
    }
}

// The filter columns are read on this thread right after an interrupt (a
// catalogue refresh, a rescan): a search worker still ending its batch would
// share the connection's rows with those reads.
TEST_F(GeneratedResults, AnInterruptLeavesNoSearchWorkerOnTheConnection)
{
    ASSERT_TRUE(idleUntilDone(*provider));
    for (int round = 0; round < 20; ++round)
    {
        // There is no pause between start and interrupt, so the interrupt meets the worker at
        // varying points of its start and its batch. The twenty rounds spread those points.
        provider->refreshResults(false);
        provider->interruptQueries();
        // Read directly after the call and without waiting: interruptQueries itself must not
        // return before the worker has left the connection.
        ASSERT_FALSE(provider->userConnection->executing.load()) << "round " << round;
    }
    ASSERT_TRUE(idleUntilDone(*provider));
}

TEST_F(GeneratedResults, TheFirstLoadAfterARescanRefreshesTheCatalogueAndLeavesTheModeAsItWas)
{
    testsupport::TempDir own;
    const std::string online = own.file("online.db");
    // The catalogue gets its own copy, as two connections with different roles should not share
    // the suite's file.
    std::filesystem::copy_file(file, online);
    provider->connections->onlineConnection = std::make_unique<SQLMidiConnection>(online, &bridge);
    ASSERT_EQ(provider->connections->onlineConnection->open(1, 0, true), 0);
    // open does not stand alone here: the library list is read and stored by hand, as the test
    // puts this connection in place itself.
    provider->connections->onlineConnection->libraries = provider->connections->onlineConnection->getLibraries();
    ASSERT_NE(provider->getOnlineCatalogue(), nullptr);
    struct Case
    {
        const char* label;
        int catalogueState;
        bool modeBefore;
        int refreshes;
    };
    // With the pack list still unknown no refresh starts. Once it is known there is exactly one,
    // with the online mode on or off, and the mode must be the same afterwards.
    const Case cases[] = {
        {"pack list not known yet", OnlineMidiManager::kRequesting, false, 0},
        {"mode off", OnlineMidiManager::kPackListKnown, false, 1},
        {"mode on", OnlineMidiManager::kPackListKnown, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        provider->refreshes.store(0);
        provider->getOnlineCatalogue()->setState(c.catalogueState);
        provider->setOnlineSearchFlag(c.modeBefore);
        provider->scanProgress->onlineRefreshAfterLoad.store(true);
        provider->loadPending.store(true);
        provider->idle(0, 0);
        // The request is used up by this first load even in the case that starts no refresh, so it
        // cannot fire again at a later load.
        EXPECT_FALSE(provider->isOnlineRefreshAfterLoad());
        // Idle steps go on while the thread runs, because they are what notices its end and
        // finishes the refresh.
        ASSERT_TRUE(waitFor([&] {
            provider->idle(0, 0);
            return !provider->isOnlineDatabaseThreadRunning();
        }));
        provider->idle(0, 0);
        EXPECT_EQ(provider->refreshes.load(), c.refreshes);
        EXPECT_EQ(provider->isOnlineSearchMode(), c.modeBefore);
        ASSERT_TRUE(idleUntilDone(*provider));
    }
    provider->setOnlineSearchFlag(false);
    // The copy lies in a folder that is removed when this test returns, while the provider lives
    // on until TearDown. The connection therefore has to be closed here.
    provider->connections->onlineConnection->close();
    provider->connections->onlineConnection.reset();
}

TEST_F(GeneratedResults, MissingFilesAreListedFromAWorker)
{
    // Every groove of library 2 gets its file, then three are deleted; the
    // grooves of the other libraries have none, so the fixture narrows the
    // check to library 2's rows.
    FileBridge files;
    ResultsProvider own(&files, &tags);
    ASSERT_TRUE(own.useUserDatabase(file));
    SQLMidiConnection reader(file, nullptr);
    ASSERT_EQ(reader.open(1, 0, true), 0);
    std::vector<std::string> deleted;
    for (const MidiEntityInfo& row : reader.getAllGrooveRows())
    {
        if (row.libraryId != "2")
            continue;
        const std::string path = files.getResultPath(row);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Four bytes are enough, as FileBridge asks whether a regular file exists and does not
        // read it.
        std::ofstream(path) << "MThd";
        // Takes the first three grooves of library 2 whose id ends in 7. The file is written and
        // then removed, so its folder exists and just the file is missing.
        if (deleted.size() < 3 && row.entityId.back() == '7')
        {
            deleted.push_back(row.entityId);
            std::filesystem::remove(path);
        }
    }
    reader.close();
    ASSERT_EQ(deleted.size(), 3u);
    own.showMissingFiles();
    // The worker's end alone is not enough: the rows reach getResults through an idle step, so the
    // wait also asks for a list that is not empty.
    ASSERT_TRUE(waitFor([&] {
        own.idle(0, 0);
        return !own.getResults().empty() && !own.isMissingFileListRunning();
    }));
    std::vector<std::string> listed;
    for (const MidiEntityInfo& row : own.getResults())
    {
        EXPECT_FALSE(row.fileAvailable);
        // Grooves of the other libraries are listed too, since none of them has a file. They are
        // passed over here.
        if (row.libraryId == "2")
            listed.push_back(row.entityId);
    }
    // The rows come in the order of the list and the deleted ids in that of the reader. Both are
    // sorted as text to compare them as sets.
    std::sort(listed.begin(), listed.end());
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(listed, deleted);
}

TEST_F(GeneratedResults, MissingFilesFollowADatabaseAReinstallPutInPlace)
{
    // A second install renders the grooves into a new folder and moves a new
    // database over the old one; the provider opens it again. The next list
    // must read the new file's paths, not those of the file it replaced.
    FileBridge files;
    ResultsProvider own(&files, &tags);
    testsupport::TempDir place;
    const std::string installed = place.file("MidiDB");
    std::filesystem::copy_file(file, installed);
    // Creates a file for each groove row at the place this database's paths name. An ASSERT in
    // here leaves the lambda and not the test.
    const auto makeFiles = [&](const std::string& path) {
        SQLMidiConnection reader(path, nullptr);
        ASSERT_EQ(reader.open(1, 0, true), 0);
        for (const MidiEntityInfo& row : reader.getAllGrooveRows())
        {
            const std::string groove = files.getResultPath(row);
            std::filesystem::create_directories(std::filesystem::path(groove).parent_path());
            std::ofstream(groove) << "MThd";
        }
        reader.close();
    };
    // The expected list is empty, so it cannot be waited for by its rows. The wait is for the
    // worker's end, and one more idle step hands over what it may have found last.
    const auto listMissing = [&] {
        own.showMissingFiles();
        EXPECT_TRUE(waitFor([&] {
            own.idle(0, 0);
            return !own.isMissingFileListRunning();
        }));
        own.idle(0, 0);
        return own.getResults().size();
    };
    makeFiles(installed);
    ASSERT_TRUE(own.useUserDatabase(installed));
    EXPECT_EQ(listMissing(), 0u);

    const std::string rebuilt = place.file("MidiDB.new");
    std::filesystem::copy_file(file, rebuilt);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(rebuilt.c_str(), &handle), SQLITE_OK);
    // Every path gets a new top folder, so the rebuilt database and the installed one have no
    // groove file in common.
    ASSERT_EQ(sqlite3_exec(handle, "UPDATE PATHS SET Path = 'again/' || Path", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    makeFiles(rebuilt);
    // With the old files gone, a list made from the replaced database would report its grooves as
    // missing and the count could not be 0.
    for (const auto& entry : std::filesystem::directory_iterator(files.midiLibrary))
        if (entry.path().filename() != "again")
            std::filesystem::remove_all(entry.path());
    // The rename puts a new file under the same name. A connection opened earlier goes on reading
    // the old file, so an unchanged path does not mean unchanged data.
    std::filesystem::rename(rebuilt, installed);
    ASSERT_TRUE(own.useUserDatabase(installed));
    EXPECT_EQ(listMissing(), 0u);
}

TEST_F(GeneratedResults, FileChecksRunOnTheGuiThreadForNewRowsOnly)
{
    FileBridge files;
    ResultsProvider own(&files, &tags);
    ASSERT_TRUE(own.useUserDatabase(file));
    own.query.libraryIds = {"2"};
    own.setVerifyFiles(true);
    own.refreshResults(false);
    ASSERT_TRUE(idleUntilDone(own));
    // One test for each row of the first page. No file was created, yet the rows stay in the list
    // and are merely marked.
    EXPECT_EQ(files.fileTests.load(), 200);
    own.startSearch(false);
    ASSERT_TRUE(idleUntilDone(own));
    // 200 more for the second page. Testing the whole list again would have made it 600.
    EXPECT_EQ(files.fileTests.load(), 400);
    for (const MidiEntityInfo& row : own.getResults())
        ASSERT_FALSE(row.fileAvailable);
}

TEST_F(GeneratedResults, TheSearchIndexIsRefreshedForThePendingGroovesOnly)
{
    testsupport::TempDir own;
    const std::string copy = own.file("grooves.db");
    std::filesystem::copy_file(file, copy);
    // Grooves 5 and 6 get the play style 16 (and lose their other tags)
    // behind the search index's back.
    sqliteValue(copy, "DELETE FROM REL_ENT_TAGS WHERE EntID IN (5,6) OR TagID=16;"
                      "INSERT INTO REL_ENT_TAGS(EntID,TagID,IsFactory) VALUES(5,16,1),(6,16,1);");
    ResultsProvider indexed(&bridge, &tags);
    ASSERT_TRUE(indexed.useUserDatabase(copy));
    GrooveQuery tagged;
    tagged.tagIds = {"16"};
    // Searches by tag 16 with a limit above the 3,000 grooves, so no match is cut off, and sorts
    // the ids so that the order of the hits does not matter.
    auto found = [&] {
        std::vector<std::string> ids = idsOf(indexed.getUserConnection()->searchGrooveRows(tagged, 5000));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // The tags are already in the table, but the search goes by the index, which does not know of
    // them yet.
    EXPECT_TRUE(found().empty());
    indexed.getPendingIndexRefresh().grooveIds = {5};
    indexed.refreshSearchIndex();
    EXPECT_EQ(found(), (std::vector<std::string> {"5"}));   // only the pending groove
    // A default refresh record names no groove and stands for the whole index, which now brings in
    // groove 6 as well.
    indexed.getPendingIndexRefresh() = FullTextRefresh();
    indexed.refreshSearchIndex();
    EXPECT_EQ(found(), (std::vector<std::string> {"5", "6"}));   // all of them
}

// A 29-column row of the search with the given id, library version and path.
struct RowTexts
{
    // values points into the strings of texts, so texts must not change once the pointers are
    // taken, and a copied RowTexts would still point into the first one.
    std::vector<std::string> texts;
    std::vector<const char*> values;
    // Columns 7, 8 and 15 are written without a check, so a row needs at least 16 columns. Those
    // not set hold the text "1".
    RowTexts(const std::string& id, const char* version, int columns = SQLMidiDataProvider::kRowColumnCount)
    {
        texts.assign(static_cast<size_t>(columns), "1");
        texts[0] = id;
        texts[7] = "LIBPATH";
        for (const std::string& t : texts)
            values.push_back(t.c_str());
        // Set as a pointer and not through texts, because a std::string cannot hold the null that
        // marks a missing version.
        values[8] = version;
        values[15] = "4.5";
    }
};

class RowCallbacks : public ProviderFixture
{
protected:
    RowCallbacks() : provider(&bridge, &tags) {}
    // Plays a whole search without a database or a thread: prepare the context, deliver the rows,
    // then take them over as the idle step would. Rows that arrive before takeIncomingResults are
    // not in getResults yet.
    static std::vector<MidiEntityInfo> arrive(ResultsProvider& target, const std::vector<std::string>& ids)
    {
        target.prepareRowContext();
        for (const std::string& id : ids)
        {
            RowTexts row(id, "1.0");
            EXPECT_EQ(target.onRow(29, row.values.data(), nullptr), 0);
        }
        target.takeIncomingResults();
        return target.getResults();
    }
    FakeFactoryTagInterface tags;
    ResultsProvider provider;
};

TEST_F(RowCallbacks, RowsOfAnotherWidthAreRefusedAndNullVersionsMarkUserRows)
{
    provider.prepareRowContext();
    // One column too few and one too many, through both ways in. A refused row must leave nothing
    // behind, which the count of two rows below confirms.
    for (int columns : {28, 30})
    {
        RowTexts row("5", "1.0", columns);
        EXPECT_EQ(provider.onRow(columns, row.values.data(), nullptr), -1);
        EXPECT_EQ(provider.collectRow(nullptr, columns, const_cast<char**>(row.values.data()), nullptr), -1);
    }
    RowTexts user("6", nullptr);
    // collectRow has the parameters of an sqlite3_exec callback and so wants char**. The cast
    // merely fits the type.
    EXPECT_EQ(provider.collectRow(nullptr, 29, const_cast<char**>(user.values.data()), nullptr), 0);
    RowTexts library("7", "2.1");
    EXPECT_EQ(provider.onRow(29, library.values.data(), nullptr), 0);
    provider.takeIncomingResults();
    ASSERT_EQ(provider.getResults().size(), 2u);
    // A null version becomes an empty text plus a flag, so the flag and not the text tells a
    // user's row from a library row.
    EXPECT_TRUE(provider.getResults()[0].noLibraryVersion);
    EXPECT_EQ(provider.getResults()[0].libraryVersion, "");
    EXPECT_FALSE(provider.getResults()[1].noLibraryVersion);
    EXPECT_EQ(provider.getResults()[1].kitCount, "1");
}

TEST_F(RowCallbacks, RhythmScoresOrderTheRowsAsTheyArrive)
{
    // Distances: 10 at 30, 11 at 120 (score 0), 20 and 21 at 50; 12 is not
    // ranked (-1).
    struct Case
    {
        bool descending;
        std::vector<std::string> arrival;
        std::vector<std::string> expected;
    };
    // The score is 100 minus the distance and not below 0: 30 gives 70, 50 gives 50, and 120 gives
    // 0 and not -20. Grooves 20 and 21 tie at 50. Descending keeps them in order of arrival,
    // ascending turns them round, so one list is the exact reverse of the other.
    const Case cases[] = {
        {true, {"12", "11", "20", "10", "21"}, {"10", "20", "21", "11", "12"}},
        {false, {"12", "11", "20", "10", "21"}, {"12", "11", "21", "20", "10"}},
    };
    for (const Case& c : cases)
    {
        // A new provider for each case, so that neither rows nor score order are left from the one
        // before.
        ResultsProvider fresh(&bridge, &tags);
        fresh.setKnockseekRanking({"10", "11", "20", "21"}, {30.0f, 120.0f, 50.0f, 50.0f});
        fresh.setScoreOrder(true, c.descending);
        std::vector<MidiEntityInfo> rows = arrive(fresh, c.arrival);
        EXPECT_EQ(idsOf(rows), c.expected) << (c.descending ? "descending" : "ascending");
        for (const MidiEntityInfo& row : rows)
        {
            const float expected = row.entityId == "10" ? 70.0f
                                   : row.entityId == "11" ? 0.0f
                                   : row.entityId == "12" ? -1.0f
                                                          : 50.0f;
            EXPECT_EQ(row.matchScore, expected) << row.entityId;
        }
    }
}

TEST_F(RowCallbacks, OnlyOnlineLeavesOutInstalledLibraries)
{
    testsupport::TempDir folder;
    const std::string user = folder.file("user.db"), online = folder.file("online.db");
    // The ids differ between the two databases (1 and 11 for library A), while name, version and
    // path agree. An installed library therefore cannot be recognised by comparing ids.
    for (const auto& [path, sql] : {std::pair {user, "INSERT INTO LIBRARY(ID,Name,FormattedName,Version,Path) "
                                                     "VALUES(1,'A','A','1','PA'),(2,'B','B','1','PB');"},
                                    std::pair {online, "INSERT INTO LIBRARY(ID,Name,FormattedName,Version,Path) "
                                                       "VALUES(11,'A','A','1','PA'),(12,'B','B','1','PB'),"
                                                       "(13,'C','C','1','PC');"}})
    {
        makeGrooveDatabase(path, 4);
        sqliteValue(path, sql);
    }
    ASSERT_TRUE(provider.useUserDatabase(user));
    provider.connections->onlineConnection = std::make_unique<SQLMidiConnection>(online, &bridge);
    ASSERT_EQ(provider.connections->onlineConnection->open(1, 0, true), 0);
    provider.connections->onlineConnection->libraries = provider.connections->onlineConnection->getLibraries();
    struct Case
    {
        std::vector<std::string> in, out;
    };
    // With 11 and 12 both installed nothing remains, and {"-1"} takes the place of the empty list
    // so that it differs from a query that named no library. In the second case 13 remains; in the
    // third, {} stays {}.
    for (const Case& c : {Case {{"11", "12"}, {"-1"}}, Case {{"11", "13"}, {"13"}}, Case {{}, {}}})
    {
        GrooveQuery query;
        query.libraryIds = c.in;
        EXPECT_EQ(provider.withoutInstalledLibraries(query).libraryIds, c.out);
    }
    // Searched on the catalogue, {"-1"} finds nothing.
    provider.setActiveConnection(true);
    provider.setOnlineSearchFlag(true);
    provider.setSearchOnlyOnline(true);
    provider.query.libraryIds = {"11", "12"};
    provider.refreshResults(false);
    ASSERT_TRUE(idleUntilDone(provider));
    EXPECT_TRUE(provider.getResults().empty());
    // Back to the user connection first, so that the provider is not left on a connection that is
    // about to be closed.
    provider.setActiveConnection(false);
    provider.connections->onlineConnection->close();
    provider.connections->onlineConnection.reset();
}

TEST_F(RowCallbacks, TheEditorHearsOfEveryHundredthChangeAndOfTheExpectedCount)
{
    testsupport::TempDir folder;
    const std::string user = folder.file("user.db");
    makeGrooveDatabase(user, 4);
    ASSERT_TRUE(provider.useUserDatabase(user));
    provider.getUserConnection()->expectedChangeCount.store(137);
    // The count belongs to the process and goes on from test to test, so all expectations are
    // relative to its value here.
    const int64_t base = SQLMidiDataProvider::processChangeCount();
    int expected = 0;
    for (int i = 1; i <= 250; ++i)
    {
        provider.onTableChange(i % 2 ? 18 : 23, "main", "MIDIENTITY", i);
        // Multiples of 100 are those of the process count, not of i. From a base of 0 the notices
        // come at 100, 137 and 200, three in all; from a base of 70 at 30, 130, 137 and 230, four
        // in all. If both reasons meet in one change it counts once.
        expected += (base + i) % 100 == 0 || i == 137 ? 1 : 0;
    }
    provider.onTableChange(9, "main", "MIDIENTITY", 1);    // a delete
    provider.onTableChange(18, "main", "TAGS", 1);         // another table
    EXPECT_EQ(tags.changes.load(), expected);
    // The delete and the change to TAGS add nothing to the count.
    EXPECT_EQ(SQLMidiDataProvider::processChangeCount(), base + 250);
}

TEST_F(RowCallbacks, InsertsThroughTheUserConnectionReachTheProviderAndTheConnectionsOwnCount)
{
    testsupport::TempDir folder;
    const std::string user = folder.file("user.db");
    makeGrooveDatabase(user, 4);
    ASSERT_EQ(provider.openDatabases(user, true), 0);
    SQLMidiConnection* connection = provider.getUserConnection();
    const int64_t base = SQLMidiDataProvider::processChangeCount();
    const int insertedBefore = connection->insertedEntities.load();
    // The statements go straight to the SQLite handle, past the provider's own methods, so the
    // counts can only come from the hook on the connection. The library row is needed for its id
    // and is not counted, which leaves 2 for three inserts.
    ASSERT_EQ(sqlite3_exec(connection->handle(),
                           "INSERT INTO LIBRARY(Name,FormattedName,Version,Path) VALUES('L','L','','L');"
                           "INSERT INTO MIDIENTITY(Name,LibraryID) SELECT 'a',ID FROM LIBRARY WHERE Path='L';"
                           "INSERT INTO MIDIENTITY(Name,LibraryID) SELECT 'b',ID FROM LIBRARY WHERE Path='L';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(SQLMidiDataProvider::processChangeCount(), base + 2);
    EXPECT_EQ(connection->insertedEntities.load(), insertedBefore + 2);
}

// Result columns ----------------------------------------------------------

class Columns : public ProviderFixture
{
protected:
    Columns() : provider(&bridge, &tags) {}
    FakeFactoryTagInterface tags;
    ResultsProvider provider;
};

TEST_F(Columns, BuildingTwiceLeavesFourteenFreshRecords)
{
    // The second call has to replace the records of the first; appending would give 28.
    provider.buildResultColumns();
    provider.buildResultColumns();
    ASSERT_EQ(provider.getAllResultColumns().size(), 14u);
    for (const auto& column : provider.getAllResultColumns())
    {
        EXPECT_EQ(column->width, column->initialWidth);
        EXPECT_FALSE(column->sorted);
        EXPECT_EQ(column->direction, 0);
    }
    EXPECT_EQ(provider.getAllResultColumns()[2]->title, "Name");
    EXPECT_EQ(provider.getAllResultColumns()[2]->initialWidth, 150);
}

TEST_F(Columns, TheDefaultLayoutWithPatternAndOnline)
{
    MidiContainer pattern(new MidiLoop());
    struct Case
    {
        bool withPattern, online;
        std::vector<std::string> titles;
    };
    const std::vector<std::string> base = {"21", "22", "Name", "Family", "Intensity", "Power Hand", "Sign", "Bars",
                                           "Tempo"};
    std::vector<std::string> withMatching = base;
    // "Matching" goes behind the two untitled columns at the front, and the online column "13"
    // goes before them.
    withMatching.insert(withMatching.begin() + 2, "Matching");
    std::vector<std::string> online = base;
    online.insert(online.begin(), "13");
    for (const Case& c : {Case {false, false, base}, Case {true, false, withMatching}, Case {false, true, online}})
    {
        // The provider takes over the pattern it is given, so it gets a clone and the original
        // stays with the test.
        provider.setKnockseekPattern(c.withPattern ? std::unique_ptr<MidiContainer>(pattern.clone()) : nullptr);
        provider.setOnlineSearchFlag(c.online);
        provider.buildResultColumns();
        provider.resetResultColumnLayout();
        EXPECT_EQ(provider.visibleTitles(), c.titles);
    }
    provider.setKnockseekPattern(nullptr);
    // The last case was the online one, so "Name" is at index 3 behind "13", "21" and "22". The
    // layout widens it to 185 from the initial 150 of its record.
    EXPECT_EQ(provider.getVisibleResultColumns()[3]->width, 185);   // "Name" at its default width
}

TEST_F(Columns, ShowHideWidthAndMove)
{
    provider.buildResultColumns();
    provider.resetResultColumnLayout();
    // Here the first -1 is the column's id and the second the position. Without a position the
    // column goes to the first place behind the two fixed ones.
    provider.showResultColumnById(-1, -1);
    EXPECT_EQ(provider.visibleTitles()[2], "Matching");
    provider.showResultColumn("Matching", 7);   // already shown: nothing changes
    EXPECT_EQ(provider.visibleTitles().size(), 10u);
    EXPECT_EQ(provider.visibleTitles()[2], "Matching");
    provider.hideResultColumnById(-1);
    provider.hideResultColumn("Nope");
    // 9 base columns, 10 with "Matching", and 9 again after hiding it. Hiding an unknown title
    // changes nothing.
    EXPECT_EQ(provider.visibleTitles().size(), 9u);

    provider.showResultColumn("Library", 99);   // beyond the end: appended
    EXPECT_EQ(provider.visibleTitles().back(), "Library");

    // The two fixed columns keep their width of 28 whatever is asked for.
    for (int index : {0, 1})
    {
        provider.setResultColumnWidth(index, 300);
        EXPECT_EQ(provider.getVisibleResultColumns()[static_cast<size_t>(index)]->width, 28);
    }
    provider.setResultColumnWidth(2, 300);
    provider.setResultColumnWidth(99, 300);
    EXPECT_EQ(provider.getVisibleResultColumns()[2]->width, 300);

    const std::vector<std::string> before = provider.visibleTitles();
    // With ten columns shown, these moves are refused: to a fixed place, from a fixed place, to
    // index 10 just past the end, onto itself, and from a negative index.
    for (const auto& [from, to] : {std::pair {3, 0}, std::pair {0, 3}, std::pair {3, 10}, std::pair {3, 3},
                                   std::pair {-1, 2}})
    {
        provider.moveResultColumn(from, to);
        EXPECT_EQ(provider.visibleTitles(), before) << from << " -> " << to;
    }
    // The column at 8 is taken out and put in at 2, and those between move one place to the right.
    provider.moveResultColumn(8, 2);
    EXPECT_EQ(provider.visibleTitles()[2], before[8]);
    EXPECT_EQ(provider.visibleTitles()[3], before[2]);
}

TEST_F(Columns, ShowingDuringAnActiveOnlineSearchKeepsBehindThreeFixedColumns)
{
    testsupport::TempDir folder;
    const std::string online = folder.file("online.db");
    makeGrooveDatabase(online, 4);
    provider.connections->onlineConnection = std::make_unique<SQLMidiConnection>(online, &bridge);
    ASSERT_EQ(provider.connections->onlineConnection->open(1, 0, true), 0);
    // An online search counts as active once several things are set together: databases ready,
    // catalogue connection active, catalogue refreshed and the mode flag on.
    provider.databaseReady.store(true);   // as the reader thread says once the databases are open
    provider.setActiveConnection(true);
    provider.noteCatalogueRefreshed();
    provider.setOnlineSearchFlag(true);
    provider.buildResultColumns();
    provider.resetResultColumnLayout();
    // Checked first, since without an active online search the position below would be measured
    // against a different number of fixed columns.
    ASSERT_TRUE(provider.isOnlineSearchActive());
    provider.showResultColumnById(-1, -1);
    EXPECT_EQ(provider.visibleTitles()[3], "Matching");
    provider.setActiveConnection(false);
    provider.connections->onlineConnection->close();
    provider.connections->onlineConnection.reset();
}

TEST_F(Columns, ThePatternIsWrittenAsAStandardMidiFileForItsDrag)
{
    // Time signature, hits and tempo differ from one another on purpose, so that the report below
    // shows where each of its values came from.
    auto* loop = new MidiLoop(6, 8);
    loop->addHitAt(0.0, 36, 100);
    loop->addHitAt(1.5, 38, 90);
    loop->length = 3.0;
    auto pattern = std::make_unique<MidiContainer>(loop);
    // The tempo comes from the bridge and not from the loop, and must be set before the file is
    // written.
    bridge.tempo = 97.0;
    const std::string file = bridge.root.file("Marovia2Drag0.mid");
    EXPECT_FALSE(provider.writeKnockseekPatternFile(file));   // no pattern yet
    provider.setKnockseekPattern(std::move(pattern));

    ASSERT_TRUE(provider.writeKnockseekPatternFile(file));
    // An independent MIDI library reads the file back. Tempo is stored as whole microseconds per
    // beat, 618557 for 97 bpm, which turns back into 96.99995; rounding to three places gives
    // 97.0.
    const std::string report = testsupport::runCommand(
        std::string(testsupport::kPython)
        + " -c 'import mido,sys; f=mido.MidiFile(sys.argv[1]); t=f.tracks; "
          "m=[x for x in t[0] if x.is_meta]; n=[(x.type,x.note) for x in t[0] if x.type==\"note_on\" and x.velocity>0]; "
          "print(len(t), f.ticks_per_beat, [x.name for x in m if x.type==\"track_name\"], "
          "[round(mido.tempo2bpm(x.tempo),3) for x in m if x.type==\"set_tempo\"], "
          "[(x.numerator,x.denominator) for x in m if x.type==\"time_signature\"], n)' "
        + testsupport::shellQuote(file)).output;
    EXPECT_EQ(report, "1 960 ['Marovia 2 Song'] [97.0] [(6, 8)] [('note_on', 36), ('note_on', 38)]\n");
    // Missing folders are not created; the call reports false.
    EXPECT_FALSE(provider.writeKnockseekPatternFile(bridge.root.file("no/such/folder/p.mid")));
}

}  // namespace
