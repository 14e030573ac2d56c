// The library scan: installed MIDI libraries reach the user groove database,
// each replaced whole or not at all, checked with the sqlite3 program and the
// natural-key oracle of the merge; a killed scan and a rebuild under another
// instance's mutex.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "tests/Common/provider/GrooveScripts.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "tests/Common/foundation/LogCapture.h"
#include "foundation/Registry.h"
#include "database/SQLFavoriteConnection.h"
#include "provider/SQLMidiDataProvider.h"

using namespace providertest;
namespace fs = std::filesystem;

namespace {

const std::string kDataDir = MAROVIA_SOURCE_DIR "/tests/Common/database/data";

std::string lastScan()
{
    return registryRead(1, "LastScanSuccessful").value_or("(none)");
}

// All lines of the sqlite3 program's answer.
std::string sqliteAll(const std::string& file, const std::string& sql)
{
    return testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " + testsupport::shellQuote(sql))
        .output;
}

class ProviderScan : public ProviderFixture
{
protected:
    std::string inLibraryFolder(const std::string& name) const { return bridge.midiLibrary + "/" + name; }
    std::string shared(const std::string& name) const { return bridge.writeableCom + "/Database/" + name + "/midiDB"; }
    std::string userDb() const { return bridge.userDatabasePath(); }

    // A generated library database (seeded; the same seed gives the same
    // grooves) whose one library row is the library named path.
    static void makeLibrary(const std::string& file, const std::string& path, const std::string& version, int seed,
                            int grooves = 200)
    {
        fs::create_directories(fs::path(file).parent_path());
        const auto made = testsupport::runCommand(
            std::string(testsupport::kPython) + " " + testsupport::shellQuote(kDataDir + "/make_groove_db.py") + " " +
            testsupport::shellQuote(file) + " --grooves " + std::to_string(grooves) +
            " --libraries 1 --folders 4 --first-library " + std::to_string(seed) + " --seed " + std::to_string(seed));
        ASSERT_EQ(made.exitCode, 0) << file;
        sqliteValue(file, "UPDATE LIBRARY SET Path='" + path + "', Name='" + path + "', Version='" + version + "';");
        ASSERT_EQ(sqliteValue(file, "SELECT Path||' '||Version FROM LIBRARY;"), path + " " + version);
    }

    std::string oracle(const std::string& source, const std::string& library)
    {
        return testsupport::runCommand(std::string(testsupport::kPython) + " " +
                                       testsupport::shellQuote(kDataDir + "/library_merge_oracle.py") + " " +
                                       testsupport::shellQuote(userDb()) + " " + testsupport::shellQuote(source) +
                                       " --library " + library + " --any-favorite")
            .output;
    }

    std::string libraries() { return sqliteAll(userDb(), "SELECT Path||' '||Version FROM LIBRARY ORDER BY Path;"); }
    std::string favoritesOf(const std::string& library)
    {
        return sqliteAll(userDb(), "SELECT P.Path||F.Name FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID "
                                   "JOIN FILENAMES F ON F.ID=M.FilenameID JOIN LIBRARY L ON L.ID=M.LibraryID "
                                   "WHERE M.Favorite=1 AND L.Path='" + library + "' ORDER BY 1;");
    }

    // Library A as the user database has it before the scan: 1.0.0 from the
    // shared folder, with three favourites.
    void installA(SQLMidiDataProvider& provider)
    {
        makeLibrary(shared("A"), "A", "1.0.0", 1);
        fs::create_directories(inLibraryFolder("A"));
        provider.openAndScan(true);
        ASSERT_EQ(provider.scanLibraries(false), SQLMidiDataProvider::ScanOutcome::kCompleted);
        ASSERT_EQ(libraries(), "A 1.0.0\n");
        sqliteValue(userDb(), "UPDATE MIDIENTITY SET Favorite=0; UPDATE MIDIENTITY SET Favorite=1 WHERE ID IN "
                              "(SELECT ID FROM MIDIENTITY ORDER BY ID LIMIT 3);");
        favoritesBefore = favoritesOf("A");
        ASSERT_EQ(std::count(favoritesBefore.begin(), favoritesBefore.end(), '\n'), 3);
    }

    // The newer A in its library folder: the same grooves, each 1 BPM faster.
    void newerA(const std::string& version)
    {
        makeLibrary(inLibraryFolder("A") + "/midiDB", "A", version, 1);
        sqliteValue(inLibraryFolder("A") + "/midiDB", "UPDATE MIDIENTITY SET Tempo=Tempo+1;");
    }

    std::string favoritesBefore;
};

using Outcome = SQLMidiDataProvider::ScanOutcome;

TEST_F(ProviderScan, InstalledLibrariesReachTheUserDatabase)
{
    {
        SQLMidiDataProvider before(&bridge, nullptr);
        installA(before);
    }
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    newerA("1.0.1");
    makeLibrary(inLibraryFolder("B") + "/midiDB", "B", "1.0.0", 2);
    sqliteValue(inLibraryFolder("B") + "/midiDB", "PRAGMA user_version=5;");
    // C: a container file, its database in the shared folder.
    const std::string packed = bridge.root.file("packed");
    fs::create_directories(packed);
    std::ofstream(packed + "/groove.mid") << "MThd";
    const auto pack = testsupport::runCommand(std::string(LIBRARYTOOL_PROGRAM) + " pack " +
                                              testsupport::shellQuote(packed) + " " +
                                              testsupport::shellQuote(inLibraryFolder("C")) + " --midi");
    ASSERT_EQ(pack.exitCode, 0);
    makeLibrary(shared("C"), "C", "2.0", 3);
    fs::create_directories(inLibraryFolder("D"));
    // Never libraries, even with a database of their own.
    makeLibrary(inLibraryFolder("MY MIDIFILES") + "/midiDB", "MY MIDIFILES", "1.0", 4, 20);
    makeLibrary(inLibraryFolder(".svn") + "/midiDB", ".svn", "1.0", 5, 20);
    makeLibrary(shared("notes.txt"), "notes.txt", "1.0", 6, 20);
    std::ofstream(inLibraryFolder("notes.txt")) << "not a container";

    EXPECT_EQ(provider.scanLibraries(false), Outcome::kCompleted);
    // The merges' write-ahead log went into the file at the end of the scan
    // rather than staying on disk while the provider's connections live.
    const fs::path log = userDb() + "-wal";
    EXPECT_LT(fs::exists(log) ? fs::file_size(log) : 0, 64u * 1024);

    EXPECT_EQ(libraries(), "A 1.0.1\nC 2.0\n");
    EXPECT_EQ(favoritesOf("A"), favoritesBefore);
    EXPECT_EQ(oracle(inLibraryFolder("A") + "/midiDB", "A"), "ok\n");
    EXPECT_EQ(oracle(shared("C"), "C"), "ok\n");
    EXPECT_TRUE(provider.isLibraryNeedingNewerProgram());
    EXPECT_TRUE(provider.hasLibraryChangesFound());
    EXPECT_EQ(provider.getLibrariesToMerge(), 2);
    EXPECT_EQ(provider.getLibrariesMerged(), 2);
    EXPECT_FALSE(provider.isScanningForChanges());
    // The last phase reopened the database, which starts the phases again.
    EXPECT_EQ(provider.getProgressPhase(), 0);
    EXPECT_EQ(provider.getCurrentLibraryName(), sqliteValue(shared("C"), "SELECT FormattedName FROM LIBRARY;"));

    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM sqlite_master WHERE type='index' AND name LIKE "
                                    "'IX_SORTINDEX%';"),
              "24");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM MIDIENTITY WHERE ID NOT IN (SELECT docid FROM ent_fts);"),
              "0");
    EXPECT_NE(sqliteValue(userDb(), "SELECT count(*) FROM MIDIENTITY;"), "0");
    EXPECT_EQ(sqliteValue(userDb(), "PRAGMA user_version;"), "4");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM sqlite_stat1;") != "0", true);
    EXPECT_EQ(lastScan(), "1");
    // The favourites file handed its marks back and is empty again.
    EXPECT_EQ(sqliteValue(userDb() + "_fav", "SELECT count(*) FROM FAVORITES;"), "0");
}

TEST_F(ProviderScan, VersionsDecideWhichCopyIsMerged)
{
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    // Equal versions: the shared copy is taken.
    makeLibrary(shared("A"), "A", "1.2", 1);
    makeLibrary(inLibraryFolder("A") + "/midiDB", "A", "1.2.0.0", 1);
    sqliteValue(inLibraryFolder("A") + "/midiDB", "UPDATE MIDIENTITY SET Tempo=Tempo+1;");
    ASSERT_EQ(provider.scanLibraries(false), Outcome::kCompleted);
    EXPECT_EQ(oracle(shared("A"), "A"), "ok\n");

    // The same version again changes nothing, in the database or the settings.
    registryWrite(1, "LastScanSuccessful", nullptr);
    const std::string before = sqliteAll(userDb(), ".dump");
    SQLMidiDataProvider again(&bridge, nullptr);
    again.openAndScan(true);
    registryWrite(1, "LastScanSuccessful", nullptr);
    EXPECT_EQ(again.scanLibraries(false), Outcome::kCompleted);
    EXPECT_FALSE(again.hasLibraryChangesFound());
    EXPECT_EQ(again.getLibrariesToMerge(), 0);
    EXPECT_EQ(again.getProgressPhase(), 0);
    EXPECT_EQ(sqliteAll(userDb(), ".dump"), before);
    EXPECT_EQ(lastScan(), "(none)");
}

// Interrupts the connection at the merge's check of the attached file, as
// the editor interrupts it from its own thread when it cancels its queries
// (the browser reloading its filter columns).
static int interruptTheCheck(unsigned, void* context, void*, void* sqlText)
{
    auto* db = static_cast<sqlite3*>(context);
    if (std::string_view(static_cast<const char*>(sqlText)).find("\"B\".quick_check") != std::string::npos)
    {
        sqlite3_trace_v2(db, 0, nullptr, nullptr);   // once
        sqlite3_interrupt(db);
    }
    return 0;
}

// A fresh install: the installed library's merge is interrupted by the
// editor; that says nothing of the file, and the scan merges it still.
TEST_F(ProviderScan, AMergeTheEditorInterruptsRunsAgainAndTheLibraryArrives)
{
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    makeLibrary(shared("A"), "A", "1.0.0", 1);
    fs::create_directories(inLibraryFolder("A"));
    sqlite3* db = provider.getActiveConnection()->handle();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &interruptTheCheck, db);
    LogCapture log;
    EXPECT_EQ(provider.scanLibraries(false), Outcome::kCompleted);
    EXPECT_EQ(libraries(), "A 1.0.0\n");
    EXPECT_EQ(oracle(shared("A"), "A"), "ok\n");
    EXPECT_NE(log.errors().find("The merge of library A was interrupted; it runs again"), std::string::npos)
        << log.errors();
    EXPECT_EQ(log.errors().find("integrity check fails"), std::string::npos) << log.errors();
    EXPECT_EQ(provider.getLibrariesMerged(), 1);
    EXPECT_EQ(lastScan(), "1");
}

TEST_F(ProviderScan, ForcedRebuildRunsTheFinalStepsWithoutMerging)
{
    SQLMidiDataProvider provider(&bridge, nullptr);
    installA(provider);
    makeLibrary(shared("Z"), "Z", "3", 7, 40);
    fs::create_directories(inLibraryFolder("Z"));
    ASSERT_EQ(provider.scanLibraries(false), Outcome::kCompleted);
    // A favourite waiting in the favourites file, a lost index and documents.
    const std::string waiting = sqliteValue(userDb(), "SELECT P.Path||'|'||F.Name FROM MIDIENTITY M JOIN PATHS P ON "
                                                      "P.ID=M.PathID JOIN FILENAMES F ON F.ID=M.FilenameID JOIN "
                                                      "LIBRARY L ON L.ID=M.LibraryID WHERE L.Path='Z' LIMIT 1;");
    const auto bar = waiting.find('|');
    {
        SQLFavoriteConnection favorites(userDb() + "_fav");
        ASSERT_EQ(favorites.open(0, 0, true), 0);
        favorites.addFavorites({{waiting.substr(0, bar), waiting.substr(bar + 1), "Z", 0}});
        favorites.close();
    }
    sqliteValue(userDb(), "DROP INDEX IX_SORTINDEX3; DELETE FROM sqlite_stat1;");
    registryWrite(1, "LastScanSuccessful", "0");
    provider.closeDatabases();

    SQLMidiDataProvider next(&bridge, nullptr);
    next.openAndScan(false);
    ASSERT_TRUE(next.isDatabaseReady());
    EXPECT_FALSE(next.hasLibraryChangesFound());
    EXPECT_EQ(next.getLibrariesToMerge(), 2);   // the libraries in the database
    EXPECT_EQ(next.getLibrariesMerged(), 0);
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_SORTINDEX%';"), "24");
    EXPECT_NE(sqliteValue(userDb(), "SELECT count(*) FROM sqlite_stat1;"), "0");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM MIDIENTITY WHERE ID NOT IN (SELECT docid FROM ent_fts);"),
              "0");
    EXPECT_EQ(favoritesOf("Z"), waiting.substr(0, bar) + waiting.substr(bar + 1) + "\n");
    EXPECT_EQ(favoritesOf("A"), favoritesBefore);
    EXPECT_EQ(sqliteValue(userDb() + "_fav", "SELECT count(*) FROM FAVORITES;"), "0");
    EXPECT_EQ(lastScan(), "1");
}

TEST_F(ProviderScan, AFailedMergeOrAForeignDatabaseLeavesTheInstalledCopy)
{
    {
        SQLMidiDataProvider before(&bridge, nullptr);
        installA(before);
    }
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    const std::string grooves = sqliteValue(userDb(), "SELECT count(*) FROM MIDIENTITY;");
    const std::string dump = sqliteAll(userDb(), "SELECT * FROM MIDIENTITY ORDER BY ID;");
    // A newer A that cannot be merged: its pattern table lacks a column.
    newerA("1.0.2");
    sqliteValue(inLibraryFolder("A") + "/midiDB", "ALTER TABLE MIDINOW_MAT DROP COLUMN secPatt25;");
    ASSERT_EQ(sqliteValue(inLibraryFolder("A") + "/midiDB", "SELECT count(*) FROM pragma_table_info('MIDINOW_MAT') "
                                                            "WHERE name='secPatt25';"),
              "0");
    // A database in folder E whose row claims to be library A.
    makeLibrary(inLibraryFolder("E") + "/midiDB", "A", "9.0", 8, 30);

    EXPECT_EQ(provider.scanLibraries(false), Outcome::kFailed);
    EXPECT_EQ(libraries(), "A 1.0.0\n");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM MIDIENTITY;"), grooves);
    EXPECT_EQ(sqliteAll(userDb(), "SELECT * FROM MIDIENTITY ORDER BY ID;"), dump);
    EXPECT_EQ(favoritesOf("A"), favoritesBefore);
    EXPECT_EQ(provider.getLibrariesToMerge(), 1);   // E is no candidate
    EXPECT_EQ(provider.getLibrariesMerged(), 0);
    // The final steps still ran: the database is complete and marked so.
    EXPECT_EQ(lastScan(), "1");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_SORTINDEX%';"), "24");
}

// The user database and its favourites file as they are, to be put back.
struct Snapshot
{
    explicit Snapshot(std::string db) : db_(std::move(db)) {}
    void take(const std::string& to)
    {
        fs::create_directories(to);
        for (const char* suffix : {"", "_fav"})
            sqliteValue(db_ + suffix, "PRAGMA wal_checkpoint(TRUNCATE);");
        for (const char* suffix : {"", "_fav"})
            fs::copy_file(db_ + suffix, to + "/MidiDB" + suffix, fs::copy_options::overwrite_existing);
        dir_ = to;
    }
    void restore() const
    {
        for (const char* suffix : {"-wal", "-shm", "-journal", "_fav-wal", "_fav-shm", "_fav-journal"})
            fs::remove(db_ + suffix);
        for (const char* suffix : {"", "_fav"})
            fs::copy_file(dir_ + "/MidiDB" + suffix, db_ + suffix, fs::copy_options::overwrite_existing);
    }
    std::string db_, dir_;
};

// Everything a scan leaves that matters, on natural keys: libraries with
// versions, every groove with its values and favourite mark.
std::string projection(const std::string& db)
{
    return sqliteAll(db, "SELECT L.Path, L.Version, P.Path, F.Name, M.Tempo, M.Favorite FROM MIDIENTITY M "
                         "JOIN LIBRARY L ON L.ID=M.LibraryID JOIN PATHS P ON P.ID=M.PathID "
                         "JOIN FILENAMES F ON F.ID=M.FilenameID ORDER BY 1,3,4;") +
           sqliteAll(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_SORTINDEX%';") +
           sqliteAll(db, "SELECT count(*) FROM MIDIENTITY WHERE ID NOT IN (SELECT docid FROM ent_fts);");
}

// The statements a connection runs, as SQLite traces them.
static int recordStatement(unsigned, void* context, void*, void* sqlText)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(static_cast<const char*>(sqlText));
    return 0;
}

// Every table of a groove database as the sqlite3 program reads it, the
// planner's statistics and the full-text tables' index layout aside: the
// schema with its indexes, the base tables by rowid, the documents by groove
// and the distinct documents by text.
std::string everyTable(const std::string& db)
{
    std::string all = sqliteAll(db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE "
                                    "'sqlite_stat%' ORDER BY name;");
    const std::string tables = sqliteAll(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                             "'%fts%' AND name NOT LIKE 'sqlite_%' ORDER BY name;");
    for (size_t at = 0, end; (end = tables.find('\n', at)) != std::string::npos; at = end + 1)
    {
        const std::string table = tables.substr(at, end - at);
        all += table + ":\n" + sqliteAll(db, "SELECT * FROM " + table + " ORDER BY rowid;");
    }
    return all + sqliteAll(db, "SELECT docid, content FROM ent_fts ORDER BY docid;")
           + sqliteAll(db, "SELECT content FROM rel_fts ORDER BY content;");
}

// A library update that brings a small part of the grooves: the merge
// writes the search data of that library's grooves only, the sort indexes
// stay, and the database ends as the full rebuild of every groove leaves
// it, checked against that rebuild in another copy and against the
// independent reading of the base tables.
TEST_F(ProviderScan, AnUpdatedLibraryGetsTheSearchDataAFullRebuildWouldWrite)
{
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        provider.openAndScan(true);
        makeLibrary(shared("A"), "A", "1.0.0", 1);
        makeLibrary(shared("B"), "B", "1.0.0", 2, 1200);
        makeLibrary(shared("C"), "C", "1.0.0", 3);
        for (const char* name : {"A", "B", "C"})
            fs::create_directories(inLibraryFolder(name));
        ASSERT_EQ(provider.scanLibraries(false), Outcome::kCompleted);
        provider.closeDatabases();
    }
    // Newer A and C: grooves gone, tempos changed (one above every other, one
    // below), fewer tags and kit pieces.
    for (const auto& [name, seed] : {std::pair {"A", 1}, std::pair {"C", 3}})
    {
        const std::string file = inLibraryFolder(name) + "/midiDB";
        makeLibrary(file, name, "1.1", seed);
        sqliteValue(file, "PRAGMA foreign_keys=ON; DELETE FROM MIDIENTITY WHERE ID % 7 = 0;"
                          "UPDATE MIDIENTITY SET Tempo = Tempo + 3 WHERE ID % 5 = 0;"
                          "UPDATE MIDIENTITY SET Tempo = 999, Intensity = -4 WHERE ID = 8;"
                          "DELETE FROM REL_ENT_TAGS WHERE EntID % 4 = 0;"
                          "DELETE FROM REL_ENT_KITS WHERE EntID % 3 = 0 AND KitID % 2 = 0;");
    }
    Snapshot snapshot(userDb());
    snapshot.take(bridge.root.file("before"));

    std::vector<std::string> statements;
    const auto scan = [&](bool forceRebuild) {
        SQLMidiDataProvider provider(&bridge, nullptr);
        provider.openAndScan(true);
        statements.clear();
        sqlite3_trace_v2(provider.getActiveConnection()->handle(), SQLITE_TRACE_STMT, &recordStatement, &statements);
        EXPECT_EQ(provider.scanLibraries(forceRebuild), Outcome::kCompleted);
        EXPECT_EQ(provider.getLibrariesMerged(), 2);
        provider.closeDatabases();
    };
    const auto ran = [&](const std::string& text) {
        return std::any_of(statements.begin(), statements.end(),
                           [&](const std::string& sql) { return sql.find(text) != std::string::npos; });
    };
    scan(false);
    EXPECT_FALSE(ran("DROP INDEX")) << "the sort indexes were dropped";
    EXPECT_FALSE(ran("delete from ent_fts;")) << "the documents of every groove were written again";
    EXPECT_TRUE(ran("insert into ent_fts"));
    EXPECT_EQ(libraries(), "A 1.1\nB 1.0.0\nC 1.1\n");
    EXPECT_EQ(sqliteValue(userDb(), "SELECT maxTempo || ' ' || minIntensity FROM RANGES;"), "999 -4");
    const std::string merged = everyTable(userDb());
    testsupport::writeFile(bridge.root.file("documents.txt"),
                           sqliteAll(userDb(), "SELECT docid, content FROM ent_fts;"));
    EXPECT_EQ(groovePython("groove_oracle.py", "documents " + testsupport::shellQuote(userDb()) + " "
                                                   + testsupport::shellQuote(bridge.root.file("documents.txt"))),
              "ok\n");
    EXPECT_EQ(groovePython("groove_oracle.py", "derived " + testsupport::shellQuote(userDb())), "ok\n");
    // The full-text indexes find what their documents hold.
    EXPECT_EQ(sqliteAll(userDb(), "INSERT INTO ent_fts(ent_fts) VALUES('integrity-check');"
                                  "INSERT INTO rel_fts(rel_fts) VALUES('integrity-check');"),
              "");

    snapshot.restore();
    scan(true);
    ASSERT_TRUE(ran("delete from ent_fts;"));
    EXPECT_EQ(everyTable(userDb()), merged);
}

TEST_F(ProviderScan, ALibraryDatabaseThatRunsForEverIsRefusedAndTheInstanceClosesAtOnce)
{
    {
        SQLMidiDataProvider before(&bridge, nullptr);
        installA(before);
    }
    // H's library rows are a view that never ends; its grooves a view too.
    const std::string hostile = inLibraryFolder("H") + "/midiDB";
    makeLibrary(hostile, "H", "1.0", 9, 20);
    sqliteValue(hostile, "PRAGMA foreign_keys=OFF; DROP TABLE LIBRARY; CREATE VIEW LIBRARY AS "
                         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) "
                         "SELECT x AS ID, 'H' AS Name, 'H' AS FormattedName, '1.0' AS Version, 'H' AS Path FROM n;");
    ASSERT_EQ(sqliteValue(hostile, "SELECT count(*) FROM sqlite_master WHERE type='view';"), "1");

    // The reader thread as the editor starts it, then the instance closed.
    const int code = testsupport::exitCodeWithin(60, [&] {
        SQLMidiDataProvider provider(&bridge, nullptr);
        if (!provider.startDatabaseReader())
            return 2;
        if (!waitFor([&] { return provider.isDatabaseReady(); }, std::chrono::seconds(30)))
            return 3;
        const auto closing = std::chrono::steady_clock::now();
        provider.stopThreads();
        return std::chrono::steady_clock::now() - closing < std::chrono::seconds(1) ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "-1: the scan or the close hung; 3: the scan did not finish; 4: the close was slow";
    EXPECT_EQ(libraries(), "A 1.0.0\n");
}

TEST_F(ProviderScan, AScanKilledAtAnyMomentEndsCorrectAtTheNextStart)
{
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        installA(provider);
        provider.closeDatabases();
    }
    newerA("1.0.1");
    makeLibrary(shared("C"), "C", "2.0", 3, 3000);
    fs::create_directories(inLibraryFolder("C"));
    Snapshot snapshot(userDb());
    snapshot.take(bridge.root.file("snapshot"));

    // The undisturbed scan, timed.
    registryWrite(1, "LastScanSuccessful", "1");
    const auto start = std::chrono::steady_clock::now();
    {
        SQLMidiDataProvider provider(&bridge, nullptr);
        provider.openAndScan(false);
    }
    const auto undisturbed = std::chrono::steady_clock::now() - start;
    const std::string expected = projection(userDb());
    EXPECT_EQ(favoritesOf("A"), favoritesBefore);
    EXPECT_EQ(sqliteValue(userDb() + "_fav", "SELECT count(*) FROM FAVORITES;"), "0");
    ASSERT_NE(expected.find("A|1.0.1"), std::string::npos);

    std::mt19937 random(64);
    const auto limitUs = std::chrono::duration_cast<std::chrono::microseconds>(undisturbed).count();
    int killedWhileRewriting = 0;
    for (int round = 0; round < 4; ++round)
    {
        snapshot.restore();
        registryWrite(1, "LastScanSuccessful", "1");
        const pid_t child = fork();
        if (child == 0)
        {
            {
                SQLMidiDataProvider provider(&bridge, nullptr);
                provider.openAndScan(false);
            }
            _exit(0);
        }
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(limitUs / 10, limitUs * 9 / 10)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        SCOPED_TRACE("round " + std::to_string(round) + (WIFSIGNALED(status) ? " killed" : " ended"));
        if (lastScan() == "0")
            ++killedWhileRewriting;

        SQLMidiDataProvider next(&bridge, nullptr);
        next.openAndScan(false);
        next.closeDatabases();
        EXPECT_EQ(projection(userDb()), expected);
        EXPECT_EQ(sqliteValue(userDb(), "PRAGMA integrity_check;"), "ok");
        EXPECT_EQ(lastScan(), "1");
    }
    EXPECT_GT(killedWhileRewriting, 0);
}

TEST_F(ProviderScan, RebuildWaitsForTheOtherInstanceBeforeTouchingTheFiles)
{
    makeLibrary(shared("A"), "A", "1.0.0", 1, 40);
    fs::create_directories(inLibraryFolder("A"));
    // A user database whose check fails: status 1, and the rebuild recreates
    // the file.
    makeCorruptDatabase(userDb());
    registryWrite(1, "IntegrityCheck", "1");
    const auto bytes = [&] {
        std::ifstream file(userDb(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string corrupt = bytes();
    SQLMidiDataProvider provider(&bridge, nullptr);
    provider.openAndScan(true);
    ASSERT_EQ(provider.getStatus(), 1);
    ASSERT_TRUE(provider.canShowResults());

    MutexHolder holder(bridge.mutexName);
    ASSERT_TRUE(holder.held());
    ASSERT_TRUE(provider.restartDatabaseReader(true, false));
    EXPECT_TRUE(bridge.called("prepareReaderRestart"));
    EXPECT_TRUE(provider.isOnlineRefreshAfterLoad());
    EXPECT_EQ(provider.getStatus(), 0);
    ASSERT_TRUE(waitFor([&] { return provider.hasWaitedForOtherInstance(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(bytes(), corrupt);
    EXPECT_FALSE(provider.isDatabaseReady());

    holder.letGo();
    ASSERT_TRUE(waitFor([&] { return provider.isDatabaseReady(); }, std::chrono::seconds(30)));
    EXPECT_EQ(provider.getStatus(), 0);
    EXPECT_EQ(sqliteValue(userDb(), "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(libraries(), "A 1.0.0\n");
    provider.stopThreads();
}

TEST_F(ProviderScan, RebuildWhileNoResultsCanBeShownDoesNothing)
{
    SQLMidiDataProvider provider(&bridge, nullptr);
    ASSERT_FALSE(provider.canShowResults());   // nothing loaded yet
    EXPECT_FALSE(provider.restartDatabaseReader(true, false));
    EXPECT_FALSE(bridge.called("prepareReaderRestart"));
    EXPECT_FALSE(provider.isOnlineRefreshAfterLoad());
}

} // namespace
