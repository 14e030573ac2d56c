// The online search mode of the provider against loopback HTTPS: the state
// table walked through the catalogue's reports and the idle step, the online
// database refresh, and a downloaded groove taken over by the idle step.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/online/HttpsHarness.h"
#include "provider/ProviderCatalogueState.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "foundation/Registry.h"
#include "midi/MidiFile.h"
#include "database/SQLFavoriteConnection.h"
#include "foundation/StringCipher.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/ProviderResultList.h"
#include "provider/ResultColumn.h"

using namespace providertest;

namespace {

// Opens members of the provider to the tests through using-declarations, so that a test can set
// state such as catalogueReady or the result rows directly, and keeps a log of the status texts.
// The log is needed because a text such as "Optimizing..." may be replaced by the next one before
// a test gets to look.
class OnlineProvider : public SearchingProvider
{
public:
    using SearchingProvider::SearchingProvider;
    using SQLMidiDataProvider::activeConnection;
    using SQLMidiDataProvider::catalogueState;
    using SQLMidiDataProvider::workers;
    using SQLMidiDataProvider::onlineSearchMode;
    using SQLMidiDataProvider::openOnlineDatabase;
    using SQLMidiDataProvider::resultList;

    // Every status text the refresh shows, in order (the GUI only ever sees
    // the latest).
    void setOnlineStatusText(std::string text) override
    {
        {
            // The inner block ends the lock before the base class is called, so textsLock is never
            // held while provider code runs. The lock itself lets texts arrive on one thread while
            // the test reads them on another.
            std::lock_guard<std::mutex> guard(textsLock);
            // Stored as a copy, since the string itself is moved on to the base class below.
            texts.push_back(text);
        }
        SQLMidiDataProvider::setOnlineStatusText(std::move(text));
    }
    // Empties the log and hands its content over in one step under the lock. Tests call it before
    // a second refresh and drop the result, so that a later showed() can't be answered by a text
    // of the first refresh.
    std::vector<std::string> takeTexts()
    {
        std::lock_guard<std::mutex> guard(textsLock);
        return std::exchange(texts, {});
    }
    // Compares whole texts, not parts of them, and searches everything logged since construction
    // or the last takeTexts().
    bool showed(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(textsLock);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

private:
    std::mutex textsLock;
    std::vector<std::string> texts;
};

// Gives back the first line of the output, so a query asks for a single value, and numbers come
// back as text: a count of ten compares equal to "10". Statements that change data ignore the
// result.
std::string sql(const std::string& file, const std::string& statement)
{
    return sqliteValue(file, statement);
}

// One HTTPS server serves the whole suite, while each test gets a new provider, user database and
// online database. Tests set the server's routes, switch the mode on, run idle steps until the
// state they wait for is reached, and then look into the online database file with sql().
class OnlineMode : public ProviderFixture
{
protected:
    static void SetUpTestSuite() { server = new onlinetest::HttpsServer(onlinetest::certificates().ipCert, onlinetest::certificates().ipKey); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        ProviderFixture::SetUp();
        ASSERT_TRUE(server->running());
        // The server outlives the single test, so requests and routes of the test before must go:
        // several tests check that the request log is empty or wait until it is not.
        server->clearLog();
        server->setRoutes({});
        registryWrite(1, "OnlineCAFile", onlinetest::certificates().caFile.c_str());
        // The tests whose catalogue route stalls write 30 over this value, the same number as
        // their stall.
        registryWrite(1, "OnlineLowSpeedTime", "2");
        // Cleared here and again in TearDown, so a value that a test reads back was written during
        // that test.
        registryWrite(1, "LastOnlineScanSuccessful", nullptr);
        setEndpoint("CatalogueAddress", server->url("/catalogue"));
        setEndpoint("CataloguePrefix", "client=test");
        setEndpoint("PackAddress", server->url("/pack"));
        setEndpoint("PackPrefix", "client=test&key=");
        setEndpoint("GrooveAddress", server->url("/groove"));
        setEndpoint("GroovePrefix", "client=test");
        // A user database whose library names are their paths, as installed
        // libraries have them.
        userDb = bridge.userDatabasePath();
        groovePython("make_groove_db.py", testsupport::shellQuote(userDb) + " --grooves 200 --libraries 2 --folders 3");
        sql(userDb, "UPDATE LIBRARY SET Name = Path");
        // The provider is built last, when the endpoints, the settings and the user database file
        // are in place. The user database is chosen before the online one is opened.
        provider = std::make_unique<OnlineProvider>(&bridge, nullptr);
        ASSERT_TRUE(provider->useUserDatabase(userDb));
        ASSERT_EQ(provider->openOnlineDatabase(onlineDb(), true), 0);
    }
    void TearDown() override
    {
        // The provider goes first, while the endpoints, the settings and the bridge it works with
        // still exist.
        provider.reset();
        clearEndpoints();
        registryWrite(1, "OnlineCAFile", nullptr);
        registryWrite(1, "OnlineLowSpeedTime", nullptr);
        registryWrite(1, "LastOnlineScanSuccessful", nullptr);
        ProviderFixture::TearDown();
    }

    // The path the provider is opened with in SetUp. Packs lie beside it, one folder per key: the
    // key "Funk Pack" has its database in OnlineMidi/Database/Funk Pack/midiDB.
    std::string onlineDb() const { return bridge.writeable + "/OnlineMidi/MidiDB"; }
    std::string packDir(const std::string& key) const { return bridge.writeable + "/OnlineMidi/Database/" + key; }
    // Puts a pack database on disk where the refresh finds it, which is why the tests can answer
    // "/pack" with 404. A second call for the same key removes the old file first, so "Funk Pack"
    // can go from 1.0 to 1.1. The key is quoted for the shell because it holds a space; the
    // version is not, so it must be one plain word.
    void makePack(const std::string& key, const std::string& version)
    {
        std::filesystem::create_directories(packDir(key));
        const std::string out = packDir(key) + "/midiDB";
        std::filesystem::remove(out);
        const auto r = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(std::string(ONLINE_DATA_DIR) + "/make_pack_db.py")
            + " " + testsupport::shellQuote(std::string(GROOVE_DATA_DIR) + "/make_groove_db.py") + " "
            + testsupport::shellQuote(out) + " " + testsupport::shellQuote(key) + " " + version + " 30");
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(r.exitCode, 0);
    }
    // Idle steps until the predicate holds.
    bool idleUntil(const std::function<bool()>& done, int milliseconds = 30000)
    {
        // Work done on other threads is taken over in the idle step, so waiting without it would
        // never see the mode change. The step runs before the predicate in each round, which
        // therefore sees the state that step left behind.
        return onlinetest::waitFor(
            [&] {
                provider->idle(0, 0);
                return done();
            },
            milliseconds);
    }
    // Off, and on again with a fresh catalogue request: a second refresh.
    void refreshAgain()
    {
        provider->setOnlineSearchMode(false);
        // With the flag still set, switching on would send no catalogue request, as the end of the
        // first test checks. The mode is switched off before the flag is cleared, so that
        // switching on starts from the off state.
        provider->catalogueState->catalogueReady.store(false);
        provider->setOnlineSearchMode(true);
        ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    }
    // Wraps pack elements in a successful server answer. An empty string gives a valid catalogue
    // without packs, for tests where only the content of the user database matters.
    static std::string catalogue(const std::string& packs)
    {
        return "<BW_ServerResponse result=\"BW_OK\">" + packs + "</BW_ServerResponse>";
    }

    static inline onlinetest::HttpsServer* server = nullptr;
    std::string userDb;
    std::unique_ptr<OnlineProvider> provider;
};

TEST_F(OnlineMode, SwitchingOnConnectsRefreshesAndEntersTheMode)
{
    // The catalogue lists version 1.0 and the file on disk has the same version. As "/pack"
    // answers 404, the pack rows checked below come from the file that makePack wrote.
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.0\" parents=\"Big Bundle\"/>")}},
                       {"/pack", {.status = 404}}});
    makePack("Funk Pack", "1.0");
    provider->setOnlineSearchMode(true);
    // Checked before any idle step: the call itself sets the connecting state and its text, and
    // nothing has to be taken over first.
    EXPECT_TRUE(provider->isCatalogueConnecting());
    EXPECT_EQ(provider->getOnlineStatusText(), "Connecting...");
    EXPECT_TRUE(provider->isOnlineCatalogueBusy());
    provider->setOnlineSearchMode(true);   // busy: nothing happens
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    EXPECT_TRUE(provider->isCatalogueReady());
    EXPECT_TRUE(provider->isOnlineSearchActive());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    // The first refresh began as a copy of the user database and added the pack.
    EXPECT_EQ(sql(onlineDb(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = '_MRV2MIDI_1'"), "1");
    EXPECT_EQ(sql(onlineDb(), "SELECT Version FROM LIBRARY WHERE Path = 'Funk Pack'"), "1.0");
    // The parent key comes from the parents attribute of the catalogue answer, so this also shows
    // that the refresh stores what the catalogue says about a pack.
    EXPECT_EQ(sql(onlineDb(),
                  "SELECT ParentKey FROM LIBRARY_PARENTS JOIN LIBRARY ON LIBRARY.ID = LibraryID WHERE Path = 'Funk Pack'"),
              "Big Bundle");
    EXPECT_EQ(registryRead(1, "LastOnlineScanSuccessful").value_or(""), "1");

    // Off and on again: the catalogue is not asked again.
    server->clearLog();
    provider->setOnlineSearchMode(false);
    EXPECT_FALSE(provider->isOnlineSearchMode());
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    // The log was cleared just before switching off, so a single new request of any kind would
    // show here.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(OnlineMode, AFailedCatalogueLeavesTheModeOffWithItsText)
{
    server->setRoutes({{"/catalogue", {.status = 503}}});
    provider->setOnlineSearchMode(true);
    // Waits for the failure, not for the mode: after a failed catalogue the mode is never entered,
    // and waiting for it would run into the time limit.
    ASSERT_TRUE(idleUntil([&] { return provider->isCatalogueFailed(); }));
    EXPECT_FALSE(provider->isOnlineSearchMode());
    EXPECT_FALSE(provider->isCatalogueConnecting());
    EXPECT_EQ(provider->getCatalogueErrorText(), "Server temporarily unavailable.");
    EXPECT_EQ(provider->getOnlineStatusText(), "Server temporarily unavailable.");
    // Switching on again connects again.
    provider->setOnlineSearchMode(true);
    EXPECT_TRUE(provider->isCatalogueConnecting());
    EXPECT_FALSE(provider->isCatalogueFailed());
    // The second attempt meets the same 503. Waiting for its failure shows that it really asked
    // the server and did not just change the state.
    ASSERT_TRUE(idleUntil([&] { return provider->isCatalogueFailed(); }));
}

// A catalogue error in the mode leaves the mode on and its column at the front,
// while the catalogue is no longer ready: a column the user or the rhythm
// search shows still goes behind all three fixed columns.
TEST_F(OnlineMode, ACatalogueErrorInTheModeKeepsShownColumnsBehindTheFixedOnes)
{
    server->setRoutes({{"/catalogue", {.body = catalogue("")}}, {"/pack", {.status = 404}}});
    // The columns are built and their layout reset before the mode goes on, so the mode puts its
    // own column into a known order.
    provider->buildResultColumns();
    provider->resetResultColumnLayout();
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    // The error is reported by a direct call, with the mode already on. That gives the combination
    // under test: mode on, catalogue not ready.
    provider->onCatalogueError("Server temporarily unavailable.");
    ASSERT_TRUE(provider->isOnlineSearchMode());
    // Reads the sort ids in the order of the visible columns, anew on each call, because showing
    // and hiding change that order.
    auto sortIds = [&] {
        std::vector<int> ids;
        for (const ResultColumn* column : provider->getVisibleResultColumns())
            ids.push_back(column->sortId);
        return ids;
    };
    ASSERT_EQ(sortIds().front(), 13);
    // The fixed columns 13, 21 and 22 take the indexes 0 to 2, so the score column must land at
    // index 3 whatever is asked for. Position 0 would put it in front of 13 and position 2 between
    // 21 and 22; both must give 13, 21, 22, score.
    for (int position : {-1, 0, 2})
    {
        provider->showResultColumnById(ResultColumn::kScoreSortId, position);
        const std::vector<int> ids = sortIds();
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4),
                  (std::vector<int> {13, 21, 22, ResultColumn::kScoreSortId}))
            << "position " << position;
        // Hidden again, so that the next position starts from the same layout.
        provider->hideResultColumnById(ResultColumn::kScoreSortId);
    }
}

TEST_F(OnlineMode, SwitchingOffDuringWorkStopsItAndEmptiesTheText)
{
    // Replaces the 2 from SetUp, so that this setting is no shorter than the stall below and the
    // request is still open when the mode is switched off.
    registryWrite(1, "OnlineLowSpeedTime", "30");
    server->setRoutes({{"/catalogue", {.body = catalogue(""), .stall = 30}}});
    provider->setOnlineSearchMode(true);
    // Waits until the server has the request. Switching off earlier could stop the work before it
    // had a connection to break off.
    ASSERT_TRUE(onlinetest::waitFor([&] { return !server->requests().empty(); }, 10000));
    const auto before = std::chrono::steady_clock::now();
    provider->setOnlineSearchMode(false);
    // The server holds its answer for 30, so staying below three seconds shows that switching off
    // breaks the request off and does not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    EXPECT_FALSE(provider->isOnlineSearchMode());
}

// Adding a file to the user database switches the browser to it: work the
// catalogue still does stops too, so nothing stays busy (a spinner for ever)
// and no later refresh turns the online search on behind the user's back.
TEST_F(OnlineMode, AddingUserMidiWhileTheCatalogueConnectsStopsTheCatalogue)
{
    registryWrite(1, "OnlineLowSpeedTime", "30");
    server->setRoutes({{"/catalogue", {.body = catalogue(""), .stall = 30}}});
    provider->setOnlineSearchMode(true);
    // The request must have reached the stalling server before the file is added, or there would
    // be no running transfer to stop.
    ASSERT_TRUE(onlinetest::waitFor([&] { return !server->requests().empty(); }, 10000));
    const std::string file = bridge.writeable + "/rock1.mid";
    std::filesystem::copy_file("/usr/share/mma/lib/pflib/rock1.mid", file);
    MidiFile midi;
    ASSERT_EQ(midi.Read(file.c_str()), 1);
    const auto before = std::chrono::steady_clock::now();
    provider->registerUserMidiFile(midi, file, "User MIDI", "Mine", "rock1", true, nullptr);
    // The time includes registering the file as well as stopping the catalogue.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    // A report left over from the stopped catalogue would be taken over in an idle step. Ten steps
    // give it the chance to do so, and the mode must still be off afterwards.
    for (int i = 0; i < 10; ++i)
        provider->idle(0, 0);
    EXPECT_FALSE(provider->isOnlineSearchMode());
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());

    // The same for a sync of the user MIDI folders.
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(provider->isCatalogueConnecting());
    // Called straight after switching on, without waiting for the server, so here the stop may
    // come before the request has arrived.
    provider->syncUserMidiFolders({}, {});
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    // The sync runs on a thread of its own. It has to end before the next part starts, and idle
    // steps go on meanwhile.
    ASSERT_TRUE(onlinetest::waitFor([&] {
        provider->idle(0, 0);
        return !provider->isUserMidiThreadRunning();
    }, 10000));

    // And for the settings page's "Sync File Changes" of one folder, whose
    // grooves the catalogue's refresh would otherwise copy half written; the
    // browser's online button goes off with it.
    ASSERT_TRUE(idleUntil([&] { return provider->isUserDatabaseReady(); }));
    FakeBrowser browser;
    provider->setBrowser(&browser);
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(provider->isCatalogueConnecting());
    // Cleared after switching on, so a recorded "updateOnlineButton 0" can only come from the
    // folder sync below.
    browser.calls.clear();
    const std::string folder = bridge.writeable + "/Mine";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file("/usr/share/mma/lib/pflib/rock1.mid", folder + "/rock1.mid");
    EXPECT_TRUE(provider->syncUserFolder(folder, "Mine"));
    EXPECT_FALSE(provider->isOnlineCatalogueBusy());
    EXPECT_EQ(provider->getOnlineStatusText(), "");
    EXPECT_NE(std::find(browser.calls.begin(), browser.calls.end(), "updateOnlineButton 0"), browser.calls.end());
    ASSERT_TRUE(onlinetest::waitFor([&] {
        provider->idle(0, 0);
        return !provider->isUserMidiThreadRunning();
    }, 10000));
    EXPECT_FALSE(provider->isOnlineSearchMode());
    // The browser is a local of this test, while the provider lives until TearDown and must not
    // keep a pointer to it.
    provider->setBrowser(nullptr);
}

TEST_F(OnlineMode, WithTheCatalogueReadyAndAnotherInstanceHoldingTheDatabaseTheModeStartsAtOnce)
{
    // Set by hand, so that switching on needs no catalogue request; the empty request log at the
    // end confirms it.
    provider->catalogueState->catalogueReady.store(true);
    // Holds the database mutex from a child process, as a second running instance would. It must
    // be held before the mode is switched on.
    MutexHolder other(bridge.mutexName);
    ASSERT_TRUE(other.held());
    provider->setOnlineSearchMode(true);
    // No idle step has run: with the database mutex taken elsewhere no refresh thread is started,
    // and the mode is entered within the call with the online database as it is.
    EXPECT_TRUE(provider->isOnlineSearchMode());
    EXPECT_FALSE(provider->isOnlineDatabaseThreadRunning());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(OnlineMode, ARefreshUpdatesMergesAndRemovesPacks)
{
    // First run: two packs, one the catalogue keeps, one it drops later,
    // and one the user owns through the product that contains it.
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.0\"/>"
                                                         "<pack key=\"Gone Pack\" name=\"Gone\" version=\"1.0\"/>"
                                                         "<pack key=\"Child Pack\" name=\"Child\" version=\"1.0\""
                                                         " parents=\"Big Bundle\"/>")}},
                       {"/pack", {.status = 404}}});
    makePack("Funk Pack", "1.0");
    makePack("Gone Pack", "1.0");
    makePack("Child Pack", "1.0");
    // Names the product and not the pack. "Child Pack" counts as installed because its parents
    // attribute says "Big Bundle".
    bridge.installedLibraryNames = {"Big Bundle"};
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    ASSERT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path IN ('Funk Pack', 'Gone Pack')"), "2");
    // The message puts its own word "Pack" behind "Funk Pack", hence the doubled word.
    EXPECT_TRUE(provider->showed("Adding Funk Pack Pack"));
    // Installed only through its product, and not in the user database: not merged.
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = 'Child Pack'"), "0");
    EXPECT_FALSE(provider->showed("Adding Child Pack Pack"));
    // A favourite of the pack that will be updated.
    sql(onlineDb(), "UPDATE MIDIENTITY SET Favorite = 1 WHERE ID = (SELECT MIN(MIDIENTITY.ID) FROM MIDIENTITY "
                    "JOIN LIBRARY ON LIBRARY.ID = MIDIENTITY.LibraryID WHERE LIBRARY.Path = 'Funk Pack')");
    // A link planted in the folder of the pack that goes must not lead the deletion outside.
    const std::string outside = bridge.root.file("outside");
    std::filesystem::create_directories(outside);
    testsupport::writeFile(outside + "/keep.txt", "keep");
    // A deletion that followed the link would remove keep.txt, which is read again after the
    // second refresh.
    ASSERT_EQ(::symlink(outside.c_str(), (packDir("Gone Pack") + "/link").c_str()), 0);

    // Second run: Funk Pack newer, Gone Pack no longer listed.
    makePack("Funk Pack", "1.1");
    // Both "Gone Pack" and "Child Pack" are missing from this catalogue, and "Funk Pack" is listed
    // with the version just built.
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.1\"/>")}},
                       {"/pack", {.status = 404}}});
    // Drops the texts of the first refresh, so the "Updating" message must come from the second.
    provider->takeTexts();
    refreshAgain();
    EXPECT_EQ(sql(onlineDb(), "SELECT Version FROM LIBRARY WHERE Path = 'Funk Pack'"), "1.1");
    EXPECT_TRUE(
        provider->showed("Updating " + sql(onlineDb(), "SELECT FormattedName FROM LIBRARY WHERE Path = 'Funk Pack'")));
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = 'Child Pack'"), "0");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = 'Gone Pack'"), "0");
    EXPECT_FALSE(std::filesystem::exists(packDir("Gone Pack")));
    EXPECT_EQ(testsupport::readFile(outside + "/keep.txt"), "keep");
    // Exactly one groove was marked before the update. A count of 1 shows that the mark was
    // carried over to the new version's rows and did not spread to others.
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM MIDIENTITY JOIN LIBRARY ON LIBRARY.ID = MIDIENTITY.LibraryID "
                              "WHERE LIBRARY.Path = 'Funk Pack' AND Favorite = 1"),
              "1");
    EXPECT_EQ(sql(onlineDb(), "PRAGMA integrity_check"), "ok");
}

TEST_F(OnlineMode, TheFirstRefreshCopiesWhatAnotherConnectionKeepsWritingIntoTheUserDatabase)
{
    server->setRoutes({{"/catalogue", {.body = catalogue("")}}, {"/pack", {.status = 404}}});
    // Another connection writes the user database and never checkpoints:
    // its rows are only in the write-ahead log when the copy is made.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(userDb.c_str(), &writer), SQLITE_OK);
    // Lets the writer wait up to five seconds for a lock held by another connection, where it
    // would otherwise get SQLITE_BUSY at once.
    sqlite3_busy_timeout(writer, 5000);
    const auto exec = [&](const char* statement) { return sqlite3_exec(writer, statement, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"), SQLITE_OK);
    // The ten grooves are copies of existing rows in which only LibraryID differs, so their file,
    // path and header ids point to rows that exist.
    ASSERT_EQ(exec("INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('Written', 'Written', '1', 'Written');"
                   "INSERT INTO MIDIENTITY(Name, FilenameID, PathID, LibraryID, HeaderID, PowerHandID, Tempo, Intensity,"
                   " Intensity2, TimeSigID, Length, ExtraInfo, Favorite, Prio, ResolutionID, GenreID)"
                   " SELECT Name, FilenameID, PathID, (SELECT ID FROM LIBRARY WHERE Path = 'Written'), HeaderID,"
                   " PowerHandID, Tempo, Intensity, Intensity2, TimeSigID, Length, ExtraInfo, Favorite, Prio,"
                   " ResolutionID, GenreID FROM MIDIENTITY ORDER BY ID LIMIT 10;"),
              SQLITE_OK);
    // Checks the premise of the test. With an empty log the rows would be in the main file, and a
    // plain copy of that file would pass as well.
    ASSERT_GT(std::filesystem::file_size(userDb + "-wal"), 0u);
    std::atomic<bool> done {false};
    std::atomic<int> writes {0};
    // The thread has the writer connection to itself: the test uses it before the start and again
    // after the join.
    std::thread keepWriting([&] {
        while (!done.load())
        {
            // 1 - Favorite turns 0 into 1 and 1 into 0, so every successful round changes a row
            // while the number of rows stays the same.
            if (exec("UPDATE MIDIENTITY SET Favorite = 1 - Favorite WHERE ID = (SELECT MAX(ID) FROM MIDIENTITY)")
                == SQLITE_OK)
                writes.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    provider->setOnlineSearchMode(true);
    // Kept in a variable and asserted after the join. A failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole process.
    const bool entered = idleUntil([&] { return provider->isOnlineSearchMode(); });
    done.store(true);
    keepWriting.join();
    ASSERT_TRUE(entered);
    // Without a successful write the copy would have had no competition and the test would show
    // nothing.
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(sql(onlineDb(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM MIDIENTITY JOIN LIBRARY ON LIBRARY.ID = LibraryID"
                              " WHERE Path = 'Written'"),
              "10");
    // Closed after the checks, because SQLite checkpoints the log when the last connection to a
    // database closes.
    sqlite3_close(writer);
}

TEST_F(OnlineMode, UserMidiFoldersAreCopiedAgainOnlyWhenTheirCountsDifferAndGoWhenRemoved)
{
    server->setRoutes({{"/catalogue", {.body = catalogue("")}}, {"/pack", {.status = 404}}});
    // Three user MIDI folders (no version) of five, five and three grooves.
    sql(userDb, "INSERT INTO LIBRARY(Name, FormattedName, Version, Path) VALUES('Mine', 'Mine', NULL, 'User/Mine'),"
                "('Yours', 'Yours', NULL, 'User/Yours'), ('Gone', 'Gone', NULL, 'User/Gone');"
                "UPDATE MIDIENTITY SET LibraryID = (SELECT ID FROM LIBRARY WHERE Path = 'User/Mine')"
                " WHERE ID IN (SELECT ID FROM MIDIENTITY ORDER BY ID LIMIT 5);"
                "UPDATE MIDIENTITY SET LibraryID = (SELECT ID FROM LIBRARY WHERE Path = 'User/Yours')"
                " WHERE ID IN (SELECT ID FROM MIDIENTITY ORDER BY ID LIMIT 5 OFFSET 5);"
                "UPDATE MIDIENTITY SET LibraryID = (SELECT ID FROM LIBRARY WHERE Path = 'User/Gone')"
                " WHERE ID IN (SELECT ID FROM MIDIENTITY ORDER BY ID LIMIT 3 OFFSET 10);");
    const auto grooves = [&](const char* path) {
        return sql(onlineDb(), std::string("SELECT COUNT(*) FROM MIDIENTITY JOIN LIBRARY ON LIBRARY.ID = LibraryID"
                                           " WHERE Path = '") + path + "'");
    };
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    ASSERT_EQ(grooves("User/Mine"), "5");
    ASSERT_EQ(grooves("User/Gone"), "3");

    // "Mine" gains a groove; "Yours" keeps its count, so a mark made on its
    // online copy stays; "Gone" leaves the user database.
    sql(userDb, "UPDATE MIDIENTITY SET LibraryID = (SELECT ID FROM LIBRARY WHERE Path = 'User/Mine')"
                " WHERE ID = (SELECT MAX(ID) FROM MIDIENTITY);"
                "UPDATE MIDIENTITY SET LibraryID = 1 WHERE LibraryID = (SELECT ID FROM LIBRARY WHERE Path = 'User/Gone');"
                "DELETE FROM LIBRARY WHERE Path = 'User/Gone';");
    // The mark exists only in the online database. Copying "Yours" again would bring back the
    // names of the user database, so five marked rows afterwards show that the folder was left
    // alone.
    sql(onlineDb(), "UPDATE MIDIENTITY SET Name = 'marked' WHERE LibraryID = (SELECT ID FROM LIBRARY"
                    " WHERE Path = 'User/Yours')");
    provider->takeTexts();
    refreshAgain();
    EXPECT_TRUE(provider->showed("Synchronizing user MIDI..."));
    EXPECT_EQ(grooves("User/Mine"), "6");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM MIDIENTITY JOIN LIBRARY ON LIBRARY.ID = LibraryID"
                              " WHERE Path = 'User/Yours' AND MIDIENTITY.Name = 'marked'"),
              "5");
    EXPECT_EQ(sql(onlineDb(), "SELECT COUNT(*) FROM LIBRARY WHERE Path = 'User/Gone'"), "0");
    EXPECT_EQ(grooves("User/Gone"), "0");
}

TEST_F(OnlineMode, AnUnfinishedLastRefreshMakesTheNextOneFinishWithoutAnyChange)
{
    server->setRoutes({{"/catalogue", {.body = catalogue("<pack key=\"Funk Pack\" name=\"Funk\" version=\"1.0\"/>")}},
                       {"/pack", {.status = 404}}});
    makePack("Funk Pack", "1.0");
    provider->setOnlineSearchMode(true);
    ASSERT_TRUE(idleUntil([&] { return provider->isOnlineSearchMode(); }));
    // The first refresh adds a pack, so there is a change and the finishing steps run.
    EXPECT_TRUE(provider->showed("Optimizing..."));
    // Nothing changed and the last refresh finished: no finishing steps.
    provider->takeTexts();
    refreshAgain();
    EXPECT_FALSE(provider->showed("Optimizing..."));
    EXPECT_EQ(registryRead(1, "LastOnlineScanSuccessful").value_or(""), "1");
    // The last refresh stopped while it rewrote the database.
    registryWrite(1, "LastOnlineScanSuccessful", "0");
    // The log isn't emptied here and needs no emptying: it was just shown to hold no
    // "Optimizing...", so finding that text below proves that this refresh ran the finishing
    // steps. The catalogue and the pack are unchanged, which leaves the "0" in the registry as the
    // reason.
    refreshAgain();
    EXPECT_TRUE(provider->showed("Optimizing..."));
    EXPECT_TRUE(provider->showed("Analyzing..."));
    // The value is "1" again, so a further refresh without changes would skip the finishing steps.
    EXPECT_EQ(registryRead(1, "LastOnlineScanSuccessful").value_or(""), "1");
}

TEST_F(OnlineMode, ADownloadedGrooveBecomesTheSelectedRowsLoop)
{
    // The four numbers in the events attribute must become a loop of two events, as checked below.
    server->setRoutes({{"/groove", {.body = "<BW_ServerResponse result=\"BW_OK\" events=\"6591632 0 2192 0.5\" "
                                            "timesig=\"4/4\" endtime=\"4\"/>"}}});
    // The rows are made by hand, without a search. Row 1 of the rows 0 to 2 is selected, so a loop
    // that went to the first or last row would be noticed.
    provider->resultList->results.resize(3);
    provider->setSelectedRow(1);
    ASSERT_TRUE(provider->getOnlineCatalogue() != nullptr);
    ASSERT_TRUE(provider->getOnlineCatalogue()->startDownload("Funk Pack/a.mid"));
    // The download only delivers the answer; the idle step builds the loop and gives it to the
    // selected row.
    ASSERT_TRUE(idleUntil([&] { return provider->resultList->results[1].loop != nullptr; }));
    EXPECT_EQ(provider->resultList->results[1].loop->events.size(), 2u);
    ASSERT_TRUE(provider->getFileLoop() != nullptr);
    ASSERT_TRUE(provider->getPreviewLoop() != nullptr);
    EXPECT_TRUE(bridge.called("startPreview 0 256"));
    // A null pointer asks only whether there is a message. After a successful download there is
    // none.
    EXPECT_FALSE(provider->getDownloadMessage(nullptr));

    server->setRoutes({{"/groove", {.body = "<BW_ServerResponse result=\"BW_NO_MIDI\"/>"}}});
    ASSERT_TRUE(provider->getOnlineCatalogue()->startDownload("Funk Pack/b.mid"));
    // Asking does not use the message up: the call after the wait still returns true and delivers
    // the text.
    ASSERT_TRUE(idleUntil([&] { return provider->getDownloadMessage(nullptr); }));
    std::string text;
    EXPECT_TRUE(provider->getDownloadMessage(&text));
    EXPECT_EQ(text, "MIDI missing on server.");
}

}  // namespace
