// The groove database provider's reader thread against the GUI thread's
// polling and stopping.
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/RhythmMatch.h"
#include "database/SQLMidiConnection.h"
#include "foundation/NamedMutex.h"
#include "midi/MidiLoop.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "provider/ProviderThreads.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderWorkerSlots.h"

using namespace providertest;

TEST(ProviderConcurrency, StartStopRoundsWhileTheGuiPolls)
{
    clearProviderSettings();
    FakeBridge bridge;
    makeGrooveDatabase(bridge.coreDatabasePath(), 4);
    for (int round = 0; round < 6; ++round)
    {
        // The provider is new in each round and declared after the bridge it points to, so it is
        // destroyed before the bridge.
        SQLMidiDataProvider provider(&bridge, nullptr);
        ASSERT_TRUE(provider.startDatabaseReader());
        // The GUI thread's status tests while the reader opens.
        for (int poll = 0; poll < 20 * (round + 1); ++poll)
        {
            provider.isDatabaseUsable();
            provider.canShowResults();
            provider.getErrorText();
            provider.getStatus();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        provider.stopThreads();
    }
    clearProviderSettings();
}

TEST(ProviderConcurrency, StopWhileTheReaderWaitsForAnotherHolder)
{
    FakeBridge bridge;
    // Another holder in this process: the reader's take fails until stopped.
    NamedMutex other;
    // Takes the name the bridge gives to the provider, before the provider starts, so the reader
    // is sure to find it held.
    other.setName(bridge.mutexName, false);
    ASSERT_TRUE(other.tryCreate());
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.startDatabaseReader());
    // Stopping at once could catch a reader that has not yet tried the mutex. Waiting for this
    // report makes sure that the stop has to break into the wait itself.
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    provider.isDatabaseLockedElsewhere();
    provider.stopThreads();
    // The mutex was held throughout, so the reader cannot have got as far as a usable database.
    EXPECT_FALSE(provider.isDatabaseReady());
}

namespace {

// An import that runs a few milliseconds, then lets its thread delete the
// connection the GUI thread may be interrupting.
class ShortImportProvider : public SQLMidiDataProvider
{
public:
    // Writes at most five kit pieces through the connection it is handed and looks for a cancel
    // before each. It returns true even when cancelled, and ignores both names, so the folder
    // given in startImport need not exist.
    bool importUserMidiFolderJob(const std::string&, const std::string&, SQLMidiConnection* connection) override
    {
        for (int i = 0; i < 5 && !isOperationCancelled(); ++i)
        {
            connection->queueInsertKitPiece("Piece " + std::to_string(i));
            connection->runPendingSql(false);
        }
        return true;
    }
    void startImport()
    {
        // The import gets a second connection to the user database and its ownership passes to the
        // thread object, so the GUI side must not count on it still being there. The assertions
        // here leave this function but not the test that called it.
        auto copy = std::make_unique<SQLMidiConnection>(bridge_.userDatabasePath(), nullptr);
        ASSERT_EQ(copy->open(0, 0, true), 0);
        workers->userMidiThread = std::make_unique<UserMIDIThread>(*this, std::move(copy), "/music", "Music");
        ASSERT_TRUE(workers->userMidiThread->start());
    }
    explicit ShortImportProvider(providertest::FakeBridge& bridge) : SQLMidiDataProvider(&bridge, nullptr), bridge_(bridge) {}

private:
    providertest::FakeBridge& bridge_;
};

} // namespace

TEST(ProviderConcurrency, CancelWhileTheImportDeletesItsConnection)
{
    clearProviderSettings();
    FakeBridge bridge;
    makeGrooveDatabase(bridge.coreDatabasePath(), 4);
    ShortImportProvider provider(bridge);
    ASSERT_EQ(provider.openDatabases(bridge.userDatabasePath(), true), 0);
    for (int round = 0; round < 8; ++round)
    {
        provider.startImport();
        // The GUI thread cancels and polls while the job ends on its own.
        for (int poll = 0; poll < 10 * (round + 1); ++poll)
        {
            // The cancel is repeated at every poll and may come before, during or after the job's
            // end. The late ones are the point: they may reach for the connection just as the
            // import thread deletes it.
            provider.cancelUserMidiImport();
            provider.isDatabaseUsable();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // The thread has to be stopped before the next round, where startImport replaces the
        // thread object.
        provider.stopThreads();
    }
    provider.startBackgroundOperation();
    provider.stopThreads();
    clearProviderSettings();
}

namespace {

// A generated groove database with its search data.
void makeSearchableDatabase(const std::string& file, const std::string& arguments)
{
    // The arguments go to the shell unquoted, so one string can hold several options, while the
    // paths are quoted. A failure here ends this helper but not the calling test, which then
    // carries on with the file as it is.
    ASSERT_EQ(testsupport::runCommand(std::string(testsupport::kPython) + " "
                                      + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_groove_db.py") + " "
                                      + testsupport::shellQuote(file) + " " + arguments)
                  .exitCode,
              0);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_EQ(connection.rebuildFullText(), 0);
    connection.close();
}

}  // namespace

TEST(ProviderConcurrency, FilterChangesWhileRowsArriveAndTheGuiWalksTheList)
{
    clearProviderSettings();
    FakeBridge bridge;
    testsupport::TempDir folder;
    const std::string file = folder.file("grooves.db");
    makeSearchableDatabase(file, "--grooves 2000 --libraries 4 --seed 5");
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));
    const std::vector<std::vector<std::string>> filters = {{"1"}, {"2", "3"}, {}, {"4"}};
    size_t walked = 0;
    for (int round = 0; round < 40; ++round)
    {
        // The four filters take turns, the empty one meaning no limit on libraries. A new search
        // is asked for while the rows of the one before may still be arriving.
        provider.query.libraryIds = filters[static_cast<size_t>(round) % filters.size()];
        provider.refreshResults(false);
        // Every fourth change waits for its rows, so walks meet full lists.
        const int steps = round % 4 == 3 ? 4000 : 4;
        for (int step = 0; step < steps && (steps == 4 || provider.getResults().empty()); ++step)
        {
            provider.idle(0, 0);
            // Reading each name's length touches the strings themselves, so a row being written by
            // another thread during the walk would be reported.
            for (const MidiEntityInfo& row : provider.getResults())
                walked += row.name.size();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    EXPECT_TRUE(waitFor([&] {
        provider.idle(0, 0);
        return !provider.isSearching();
    }));
    // The list stops at 200 rows though the file holds 2000 grooves. The sum below proves that at
    // least one walk met rows; over empty lists the test would have shown nothing.
    EXPECT_EQ(provider.getResults().size(), 200u);
    EXPECT_GT(walked, 0u);
    provider.stopThreads();
    clearProviderSettings();
}

TEST(ProviderConcurrency, RapidFilterChangesHandTheAvailabilityOverWithoutRaces)
{
    clearProviderSettings();
    FakeBridge bridge;
    testsupport::TempDir folder;
    const std::string file = folder.file("grooves.db");
    makeSearchableDatabase(file, "--grooves 1500 --libraries 4 --seed 9");
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));
    provider.buildFilterColumns();
    const std::vector<std::vector<std::string>> filters = {{"1"}, {"2", "3"}, {}, {"4"}};
    size_t shown = 0;
    for (int round = 0; round < 60; ++round)
    {
        // Each change replaces the running reader; the GUI applies whatever
        // was handed over and walks the flags meanwhile.
        provider.query.libraryIds = filters[static_cast<size_t>(round) % filters.size()];
        provider.startTagReader();
        for (int step = 0; step < 3; ++step)
        {
            provider.idle(0, 0);
            for (const auto& column : provider.getAllFilterColumns())
            {
                // Reads the flags that an availability result sets, right after idle had its
                // chance to apply one and while the next reader may still be running.
                for (const auto& entry : column->entries)
                    shown += entry->hidden ? 0 : 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ASSERT_TRUE(waitFor([&] { return !provider.isTagReaderRunning(); }));
    // One more idle after the reader has ended, as its last result may have been handed over but
    // not yet applied.
    provider.idle(0, 0);
    // The last filter's libraries are the ones left in the Library column.
    const FilterAvailability last = provider.getFilterAvailability();
    // The last round is 59, and 59 % 4 = 3 selects library 4 alone, yet all four libraries stay
    // available.
    EXPECT_EQ(last.libraries.size(), 4u);   // the one-of group leaves out its own terms
    EXPECT_GT(shown, 0u);
    provider.stopThreads();
    clearProviderSettings();
}

TEST(ProviderConcurrency, GuiSearchesWhileUserMidiJobsWriteThroughTheirOwnConnections)
{
    clearProviderSettings();
    FakeBridge bridge;
    testsupport::TempDir folder;
    const std::string file = folder.file("grooves.db");
    makeSearchableDatabase(file, "--grooves 300 --libraries 2 --seed 3");
    const std::string mine = folder.file("Mine");
    std::filesystem::create_directories(mine);
    int n = 0;
    // Four source files copied three times make 12, named g0.mid to g11.mid. The counter runs on
    // across both loops, so no name comes twice; copy_file would throw on a name that exists, as
    // it would on a missing source.
    for (const char* name : {"rock1", "8beat2", "metal1", "16beat2"})
        for (int copy = 0; copy < 3; ++copy)
            std::filesystem::copy_file(std::string("/usr/share/mma/lib/pflib/") + name + ".mid",
                                       mine + "/g" + std::to_string(n++) + ".mid");
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));
    provider.loadKitPieces();
    size_t rows = 0;
    // Searches at least once, even if the job is already over when the loop begins, so the row
    // count at the end does not hang on timing. It returns when neither the import nor the removal
    // runs, which keeps the removal from starting during the import.
    const auto searchWhileRunning = [&] {
        do
        {
            // The GUI's own searches on the user connection meanwhile.
            rows += provider.getUserConnection()->searchGrooveRows({}, 20).size();
            provider.isDatabaseUsable();
            provider.getProgressPhase();
            provider.getImportedFileCount();
        } while (provider.isUserMidiThreadRunning() || provider.isUserMidiRemoveThreadRunning());
    };
    provider.addUserMidiFolder(mine, "Mine");
    searchWhileRunning();
    provider.removeUserMidiFolder(mine);
    searchWhileRunning();
    provider.stopThreads();
    EXPECT_GT(rows, 0u);
    // The count is that of the import and still stands at 12 after the folder has been removed
    // again.
    EXPECT_EQ(provider.getImportedFileCount(), 12);
    clearProviderSettings();
}

TEST(ProviderConcurrency, RapidRhythmSearchesHandTheRankingConnectionOnWithoutRaces)
{
    clearProviderSettings();
    FakeBridge bridge;
    testsupport::TempDir folder;
    const std::string file = folder.file("grooves.db");
    makeSearchableDatabase(file, "--grooves 1500 --libraries 4 --seed 13");
    FakeFactoryTagInterface tags;
    SearchingProvider provider(&bridge, &tags);
    ASSERT_TRUE(provider.useUserDatabase(file));
    provider.buildResultColumns();
    // Atomic because the ranker adds to it while the test thread reads it. It is declared after
    // the provider and so goes away first; stopThreads has to run before the test ends, or a late
    // ranking would write to a dead counter.
    std::atomic<int> rankings {0};
    // Each ranking reads the database through the connection it was handed:
    // the one the provider keeps from one ranking to the next.
    provider.setRhythmRanker([&](GrooveRhythmLookup& connection, const MidiLoop*, const PieceVendor&,
                                 const LoopContainer*, bool, GrooveQuery, std::vector<RhythmMatch>& out) {
        // The cast holds as long as the provider hands its ranker an SQLMidiConnection. The
        // library ids merely fill the list of matches; what matters is that the connection is
        // really read here, so two rankings using it at once would be noticed.
        for (const MidiLibraryInfo& library : static_cast<SQLMidiConnection&>(connection).getLibraries())
            out.push_back({1.0f, library.id});
        rankings.fetch_add(1);
    });
    MidiLoop take(4, 4, 24, 8);
    take.addNote(0.0, 36, 100, 0.1, 9);
    take.addNote(1.0, 38, 100, 0.1, 9);
    take.setLength(4.0);
    for (int round = 0; round < 40; ++round)
    {
        // Each take stops the running ranking and starts the next one.
        provider.patternRecorded(&take, nullptr, false);
        for (int step = 0; step < 3; ++step)
        {
            provider.idle(0, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    // The last ranking runs to its end and its rows are searched.
    EXPECT_TRUE(waitFor(
        [&] {
            provider.idle(0, 0);
            // Not searching is not enough on its own: if every ranking had been stopped before it
            // reached the ranker, that would be true as well. The counter shows that at least one
            // got through.
            return rankings.load() > 0 && !provider.isSearching();
        },
        std::chrono::seconds(30)));
    provider.stopThreads();
    clearProviderSettings();
}

TEST(ProviderConcurrency, EditsALockKeptBackAreWrittenByTheRetryWhileTheGuiClicks)
{
    clearProviderSettings();
    FakeBridge bridge;
    testsupport::TempDir dir;
    const std::string file = dir.file("grooves.db");
    makeSearchableDatabase(file, "--grooves 60 --libraries 1 --folders 2 --seed 4");
    // Starts with no favourites and, below, with a tag that no groove carries, so the two counts
    // at the end come from the clicks alone.
    sqliteValue(file, "UPDATE MIDIENTITY SET Favorite = 0");
    const std::string tag = sqliteValue(file, "SELECT ID FROM TAGS WHERE ID NOT IN(SELECT TagID FROM REL_ENT_TAGS)"
                                              " LIMIT 1");
    ASSERT_FALSE(tag.empty());
    SearchingProvider provider(&bridge, nullptr);
    ASSERT_TRUE(provider.useUserDatabase(file));

    // Another writer of the file on a thread of its own, holding its write
    // lock twice for longer than a click waits.
    std::thread other([&] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // This writer waits up to 10 seconds for its turn, so a write of the provider's going on
        // at that moment does not make its BEGIN fail.
        sqlite3_busy_timeout(db, 10000);
        for (int hold = 0; hold < 2; ++hold)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // BEGIN IMMEDIATE takes the write lock at once, without writing anything. Twice 60 ms
            // free and 400 ms held makes about 920 ms, and the 60 clicks take at least 600 ms, so
            // many of them fall in a time when the file is locked.
            ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // The GUI thread clicks, idles and polls while the retry writes.
    for (int id = 1; id <= 60; ++id)
    {
        provider.getUserConnection()->setFavorite(std::to_string(id), "1");
        // The pending tags are set again for each click, so every groove gets the tag whatever the
        // call before left in the list.
        provider.getPendingAddTagIds() = {tag};
        provider.applyTagEditsToGroove(std::to_string(id), false, true);
        provider.idle(0, 0);
        provider.hasUnwrittenEdits();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The lock is gone for good after this join, so the wait below ends as soon as the edits held
    // back have been written.
    other.join();
    ASSERT_TRUE(waitFor(
        [&] {
            provider.idle(0, 0);
            return !provider.hasUnwrittenEdits();
        },
        std::chrono::seconds(60)));
    provider.stopThreads();
    // Exactly 60 of each: fewer would mean an edit lost to the lock, and more tag rows than
    // grooves would mean that a retry wrote one twice. The file is read after the provider's
    // threads have stopped.
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM MIDIENTITY WHERE Favorite = 1"), "60");
    EXPECT_EQ(sqliteValue(file, "SELECT count(*) FROM REL_ENT_TAGS WHERE TagID = " + tag), "60");
    clearProviderSettings();
}
