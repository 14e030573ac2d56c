// Merging groove databases from outside: the result against a Python
// projection on natural keys, idempotence and all-or-nothing checked with the
// sqlite3 program's dump, hostile files, paths that need encoding, one
// library copied out of another groove database, and a merge killed at
// random moments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "foundation/Registry.h"
#include "foundation/Thread.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLiteSafety.h"

using dbtest::sqliteCli;
using dbtest::sqliteValue;

namespace {

constexpr const char* kLibraryA = "_MRV2MIDI_1";
constexpr const char* kLibraryB = "_MRV2MIDI_2";

using dbtest::InsertDenier;

void copyFile(const std::string& from, const std::string& to)
{
    testsupport::writeBytes(to, testsupport::readBytes(from));
}

class LibraryMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        libraryA = dir.file("a.db");
        libraryB = dir.file("b.db");
        // Both hold "_MRV2MIDI_Rock/Verse/" + "01.mid", each with tags, kit pieces and a
        // pattern of its own.
        ASSERT_TRUE(dbtest::makeLibraryDatabase(libraryA, 400, 1, 11, true));
        ASSERT_TRUE(dbtest::makeLibraryDatabase(libraryB, 300, 2, 12, true));
        target = dir.file("user.db");
        connection = std::make_unique<SQLMidiConnection>(target, nullptr);
        ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
    }
    void TearDown() override { connection->close(); }

    std::string dump() const { return sqliteCli(target, ".dump"); }

    // The merge left no schema B and no open transaction behind.
    void expectConnectionClean() const
    {
        sqlite3* h = connection->handle();
        EXPECT_NE(sqlite3_get_autocommit(h), 0);
        sqlite3_stmt* list = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT name FROM pragma_database_list", -1, &list, nullptr), SQLITE_OK);
        std::string names;
        while (sqlite3_step(list) == SQLITE_ROW)
            names += reinterpret_cast<const char*>(sqlite3_column_text(list, 0)) + std::string(" ");
        sqlite3_finalize(list);
        EXPECT_EQ(names, "main ");
    }

    testsupport::TempDir dir;
    std::string libraryA;
    std::string libraryB;
    std::string target;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(LibraryMerge, ReplacedLibrariesEqualTheirSourcesOnNaturalKeys)
{
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryB, kLibraryB));
    // Versions are the sources' ("1.0.1", "1.0.2"), written in the same unit.
    EXPECT_EQ(dbtest::mergeOracle(target, {libraryA, libraryB}), "ok\n");
    expectConnectionClean();

    // A newer copy replaces the old one whole: grooves the new one lacks go.
    const std::string newerA = dir.file("a2.db");
    ASSERT_TRUE(dbtest::makeLibraryDatabase(newerA, 250, 1, 99, true));
    ASSERT_EQ(sqliteCli(newerA, "UPDATE LIBRARY SET Version='2.0';"), "");
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(newerA, kLibraryA));
    EXPECT_EQ(dbtest::mergeOracle(target, {newerA, libraryB}), "ok\n");
    EXPECT_EQ(sqliteValue(target, "SELECT Version FROM LIBRARY WHERE Path='_MRV2MIDI_1'"), "2.0");
}

TEST_F(LibraryMerge, GroovesSharingFolderAndFileKeepTheirOwnRowsAndTheSecondMergeChangesNothing)
{
    ASSERT_TRUE(connection->mergeLibraryDatabase(libraryA.c_str()));
    ASSERT_TRUE(connection->mergeLibraryDatabase(libraryB.c_str()));
    EXPECT_EQ(dbtest::mergeOracle(target, {libraryA, libraryB}, "--version -1"), "ok\n");
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID"
                                  " JOIN FILENAMES F ON F.ID=M.FilenameID JOIN MIDINOW_MAT X ON X.EntID=M.ID"
                                  " WHERE P.Path='_MRV2MIDI_Rock/Verse/' AND F.Name='01.mid'"),
              "2");

    const std::string before = dump();
    ASSERT_TRUE(connection->mergeLibraryDatabase(libraryA.c_str()));
    ASSERT_TRUE(connection->mergeLibraryDatabase(libraryB.c_str()));
    EXPECT_EQ(dump(), before);
    expectConnectionClean();
}

TEST_F(LibraryMerge, FailureAtAnyStatementLeavesTheDatabaseAsItWas)
{
    // Library B is installed, its grooves in "_MRV2MIDI_Rock/Verse/" favourites;
    // library A shares that folder, which the old compensation deleted with
    // every groove in it.
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryB, kLibraryB));
    ASSERT_EQ(sqliteCli(target, "UPDATE MIDIENTITY SET Favorite=1 WHERE PathID IN"
                                " (SELECT ID FROM PATHS WHERE Path='_MRV2MIDI_Rock/Verse/');"),
              "");
    connection->close();
    const std::string installed = dir.file("installed.db");
    copyFile(target, installed);

    // A user database that holds library A among others, for the copy.
    const std::string userDatabase = dir.file("other-user.db");
    ASSERT_TRUE(dbtest::makeGrooveDatabase(userDatabase, 300, 3, 4, 5));
    SQLMidiConnection source(userDatabase, nullptr);

    struct Operation
    {
        const char* name;
        int inserts;
        std::function<bool()> run;
    };
    const Operation operations[] = {
        {"merge", 14, [&] { return connection->mergeLibraryDatabase(libraryA.c_str()); }},
        {"copy", 12, [&] { return connection->copyLibraryFrom(kLibraryA, source); }},
        {"replace", 14, [&] { return connection->replaceLibraryFromDatabase(libraryB, kLibraryB); }},
    };
    for (const Operation& operation : operations)
    {
        copyFile(installed, target);
        ASSERT_EQ(connection->open(0, 0, true), 0);
        const std::string before = dump();
        ASSERT_NE(before.find("_MRV2MIDI_Rock/Verse/"), std::string::npos);
        for (int k = 1; k <= operation.inserts; ++k)
        {
            SCOPED_TRACE(std::string(operation.name) + ", INSERT " + std::to_string(k) + " denied");
            LogCapture log;
            InsertDenier denier {k};
            sqlite3_set_authorizer(connection->handle(), &InsertDenier::authorize, &denier);
            EXPECT_FALSE(operation.run());
            sqlite3_set_authorizer(connection->handle(), nullptr, nullptr);
            EXPECT_GE(denier.seen, k) << log.errors();
            EXPECT_EQ(dump(), before);
            expectConnectionClean();
            EXPECT_NE(log.errors().find("nothing of it was kept"), std::string::npos);
        }
        // Without the hook the same operation goes through.
        EXPECT_TRUE(operation.run()) << operation.name;
        EXPECT_NE(dump(), before) << operation.name;
        connection->close();
    }
}

namespace {

// The derived search data as the sqlite3 program reads it: documents by
// groove, distinct documents by text, the value ranges and the kit counts.
std::string searchData(const std::string& file)
{
    return sqliteCli(file, "SELECT docid, content FROM ent_fts ORDER BY docid; SELECT content FROM rel_fts ORDER BY "
                           "content; SELECT * FROM RANGES; SELECT * FROM KITCOUNT ORDER BY EntID;");
}

}  // namespace

// A replacement that brings its library's search data up to date ends where
// the same replacements followed by a rebuild of every groove's search data
// end: the library whose row was the last one (its new row takes the old
// id) and one whose new row takes a new id.
TEST_F(LibraryMerge, AReplacementWithItsSearchDataEndsAsAFullRebuild)
{
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryB, kLibraryB));
    ASSERT_EQ(connection->rebuildFullText(), 0);
    const std::string newerA = dir.file("a2.db");
    const std::string newerB = dir.file("b2.db");
    ASSERT_TRUE(dbtest::makeLibraryDatabase(newerA, 250, 1, 31, true));
    ASSERT_TRUE(dbtest::makeLibraryDatabase(newerB, 200, 2, 32, true));
    ASSERT_EQ(sqliteCli(newerB, "UPDATE MIDIENTITY SET Tempo = 777 WHERE ID = 3;"), "");
    const std::string idOfB = "SELECT ID FROM LIBRARY WHERE Path='_MRV2MIDI_2'";
    const std::string oldB = sqliteValue(target, idOfB);
    const std::string rebuilt = dir.file("rebuilt.db");
    connection->close();
    ASSERT_EQ(sqliteCli(target, "PRAGMA wal_checkpoint(TRUNCATE);"), "0|0|0\n");
    copyFile(target, rebuilt);
    ASSERT_EQ(connection->open(0, 0, true), 0);

    ASSERT_TRUE(connection->replaceLibraryFromDatabase(newerB, kLibraryB, true));
    EXPECT_EQ(sqliteValue(target, idOfB), oldB);
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(newerA, kLibraryA, true));
    expectConnectionClean();
    {
        SQLMidiConnection full(rebuilt, nullptr);
        ASSERT_EQ(full.open(0, 0, true), 0);
        ASSERT_TRUE(full.replaceLibraryFromDatabase(newerB, kLibraryB));
        ASSERT_TRUE(full.replaceLibraryFromDatabase(newerA, kLibraryA));
        ASSERT_EQ(full.rebuildFullText(), 0);
        full.close();
    }
    EXPECT_EQ(sqliteValue(target, "SELECT maxTempo FROM RANGES"), "777");
    EXPECT_EQ(searchData(target), searchData(rebuilt));
    EXPECT_EQ(dbtest::oracle("derived", target), "ok\n");
    EXPECT_EQ(sqliteCli(target, "INSERT INTO ent_fts(ent_fts) VALUES('integrity-check');"
                                "INSERT INTO rel_fts(rel_fts) VALUES('integrity-check');"),
              "");
    EXPECT_EQ(dbtest::mergeOracle(target, {newerA, newerB}), "ok\n");
}

namespace {

// Refuses one kind of change to one table of the main database.
struct TableDenier
{
    int action;
    std::string table;
    int seen = 0;
    static int authorize(void* self, int action, const char* table, const char*, const char* database, const char*)
    {
        auto* denier = static_cast<TableDenier*>(self);
        if (action != denier->action || table == nullptr || denier->table != table || database == nullptr
            || std::string_view(database) != "main")
            return SQLITE_OK;
        ++denier->seen;
        return SQLITE_DENY;
    }
};

}  // namespace

TEST_F(LibraryMerge, AFailedSearchDataStepLeavesTheOldCopyAndItsSearchData)
{
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryB, kLibraryB));
    ASSERT_EQ(connection->rebuildFullText(), 0);
    const std::string newerB = dir.file("b2.db");
    ASSERT_TRUE(dbtest::makeLibraryDatabase(newerB, 200, 2, 32, true));
    const std::string before = dump();
    for (const TableDenier& refused : {TableDenier {SQLITE_DELETE, "rel_fts"}, TableDenier {SQLITE_INSERT, "ent_fts"},
                                       TableDenier {SQLITE_INSERT, "rel_fts"}, TableDenier {SQLITE_INSERT, "KITCOUNT"},
                                       TableDenier {SQLITE_INSERT, "RANGES"}})
    {
        SCOPED_TRACE(refused.table);
        TableDenier denier = refused;
        LogCapture log;
        sqlite3_set_authorizer(connection->handle(), &TableDenier::authorize, &denier);
        EXPECT_FALSE(connection->replaceLibraryFromDatabase(newerB, kLibraryB, true));
        sqlite3_set_authorizer(connection->handle(), nullptr, nullptr);
        EXPECT_GT(denier.seen, 0);
        EXPECT_EQ(dump(), before);
        expectConnectionClean();
        EXPECT_NE(log.errors().find("nothing of it was kept"), std::string::npos);
    }
}

TEST_F(LibraryMerge, MergeRunsOnlyOnAnIdleConnectionOutsideATransactionAndWithinItsTimeBound)
{
    ASSERT_EQ(connection->beginBatch(), 0);
    EXPECT_FALSE(connection->mergeLibraryDatabase(libraryA.c_str()));
    connection->endBatch();

    const std::string before = dump();
    LogCapture log;
    connection->mergeTimeLimitSeconds = 1e-6;
    EXPECT_FALSE(connection->mergeLibraryDatabase(libraryA.c_str()));
    EXPECT_NE(log.errors().find("took longer than"), std::string::npos);
    EXPECT_EQ(dump(), before);
    expectConnectionClean();
}

// A copy out of the connection's own file, and an export of a connection
// that is busy or not open, write nothing: not into the database, not
// beside the export's target.
TEST_F(LibraryMerge, CopyFromItsOwnFileAndExportsOfBusyOrClosedConnectionsAreRefused)
{
    ASSERT_TRUE(connection->mergeLibraryDatabase(libraryA.c_str()));
    const std::string before = dump();
    SQLMidiConnection sameFile(target, nullptr);
    LogCapture log;
    EXPECT_FALSE(connection->copyLibraryFrom(kLibraryA, sameFile));
    EXPECT_NE(log.errors().find("into the same database"), std::string::npos);

    const std::string exported = dir.file("export.db");
    connection->idle = false;
    const LibraryExportResult busy = connection->exportLibraryDatabase(exported, kLibraryA);
    connection->idle = true;
    const LibraryExportResult closed = sameFile.exportLibraryDatabase(exported, kLibraryA);
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.problem, "the connection is busy");
    EXPECT_FALSE(closed.ok);
    EXPECT_EQ(closed.problem, "the database is not open");
    EXPECT_FALSE(std::filesystem::exists(exported));
    EXPECT_EQ(dump(), before);
    expectConnectionClean();

    // The same connection, idle again, exports the library.
    EXPECT_TRUE(connection->exportLibraryDatabase(exported, kLibraryA).ok);
}

// Interrupts the connection's statement once the statement named by text
// starts, as the editor's cancelled queries interrupt the connection from
// another thread.
struct InterruptAt
{
    sqlite3* db;
    std::string text;
    int times = 1;
};

static int interruptAt(unsigned, void* context, void*, void* sqlText)
{
    auto* at = static_cast<InterruptAt*>(context);
    if (at->times > 0 && std::string_view(static_cast<const char*>(sqlText)).find(at->text) != std::string::npos)
    {
        --at->times;
        sqlite3_interrupt(at->db);
    }
    return 0;
}

// A merge whose check was interrupted (the instance closing, or another
// thread cancelling this connection's queries) judged nothing of the file:
// it is not reported as a failed integrity check, and the next merge of the
// same good file goes through.
TEST_F(LibraryMerge, AnInterruptedCheckIsNoFailedCheckAndTheNextMergeTakesTheFile)
{
    const std::string before = dump();
    {
        // The merge on a worker whose stop was asked, as at shutdown.
        struct StoppedWorker : Thread
        {
            SQLMidiConnection* connection = nullptr;
            const char* source = nullptr;
            bool merged = true;
            int run() override
            {
                requestStop();
                merged = connection->replaceLibraryFromDatabase(source, kLibraryA);
                return 0;
            }
        } worker;
        worker.connection = connection.get();
        worker.source = libraryA.c_str();
        LogCapture log;
        ASSERT_TRUE(worker.start());
        worker.join();
        EXPECT_FALSE(worker.merged);
        EXPECT_EQ(log.errors().find("integrity check"), std::string::npos) << log.errors();
        EXPECT_NE(log.errors().find("stopped"), std::string::npos) << log.errors();
        EXPECT_FALSE(connection->lastMergeInterrupted()) << "a stop is not retried";
    }
    EXPECT_EQ(dump(), before);
    expectConnectionClean();

    for (const char* interrupted : {"quick_check", "table_xinfo", "INSERT"})
    {
        SCOPED_TRACE(interrupted);
        InterruptAt at {connection->handle(), interrupted};
        sqlite3_trace_v2(connection->handle(), SQLITE_TRACE_STMT, &interruptAt, &at);
        LogCapture log;
        EXPECT_FALSE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
        sqlite3_trace_v2(connection->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(at.times, 0) << "the statement ran";
        EXPECT_EQ(log.errors().find("integrity check fails"), std::string::npos) << log.errors();
        EXPECT_TRUE(connection->lastMergeInterrupted());
        EXPECT_EQ(dump(), before);
        expectConnectionClean();
    }

    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
    EXPECT_FALSE(connection->lastMergeInterrupted());
    EXPECT_EQ(dbtest::mergeOracle(target, {libraryA}), "ok\n");
}

TEST_F(LibraryMerge, HostileFilesAreRefusedAndTheDatabaseStaysAsItWas)
{
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryB, kLibraryB));
    const std::string before = dump();

    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> make;
        bool replace;   // through replaceLibraryFromDatabase for library A
    };
    auto edited = [&](const char* sql) {
        return [this, sql](const std::string& file) {
            copyFile(libraryA, file);
            ASSERT_EQ(sqliteCli(file, sql), "");
        };
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& file) {
             dbtest::python("import os, sys\nopen(sys.argv[1], 'wb').write(os.urandom(65536))\n", file);
         },
         false},
        {"truncated",
         [this](const std::string& file) {
             std::vector<uint8_t> bytes = testsupport::readBytes(libraryA);
             bytes.resize(bytes.size() / 2);
             testsupport::writeBytes(file, bytes);
         },
         false},
        {"missing", [](const std::string&) {}, false},
        {"schema version 5", edited("PRAGMA user_version=5;"), false},
        {"view named MIDIENTITY",
         edited("PRAGMA foreign_keys=OFF; DROP TRIGGER trig_delete_FTS4entity;"
                " ALTER TABLE MIDIENTITY RENAME TO OLDENTITY; CREATE VIEW MIDIENTITY AS SELECT * FROM OLDENTITY;"),
         false},
        {"trigger", edited("CREATE TRIGGER wipe AFTER INSERT ON TAGS BEGIN DELETE FROM GENRE; END;"), false},
        {"hit patterns without group 25",
         edited("ALTER TABLE MIDINOW_MAT DROP COLUMN firstCount25; ALTER TABLE MIDINOW_MAT DROP COLUMN secCount25;"
                " ALTER TABLE MIDINOW_MAT DROP COLUMN firstPatt25; ALTER TABLE MIDINOW_MAT DROP COLUMN secPatt25;"),
         false},
        {"index on an expression", edited("CREATE INDEX by_lower ON MIDIENTITY(lower(Name));"), false},
        {"table of its own", edited("CREATE TABLE notes(x);"), false},
        {"groove name of 100 kB",
         edited("UPDATE MIDIENTITY SET Name=printf('%.*c', 100000, 'x') WHERE ID=(SELECT min(ID) FROM MIDIENTITY);"),
         true},
        {"number of 20 kB in a pattern column",
         edited("UPDATE MIDINOW_MAT SET secPatt3=zeroblob(20000) WHERE EntID=(SELECT min(EntID) FROM MIDINOW_MAT);"),
         false},
        {"library row of another library", edited("UPDATE LIBRARY SET Path='_MRV2MIDI_2';"), true},
        {"second library row", edited("INSERT INTO LIBRARY(Name, Path, Version) VALUES('B', '_MRV2MIDI_2', '9');"),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string("hostile-") + c.name + ".db");
        c.make(file);
        registryWrite(1, "IntegrityCheck", "0");
        LogCapture log;
        const bool merged = c.replace ? connection->replaceLibraryFromDatabase(file, kLibraryA)
                                      : connection->mergeLibraryDatabase(file.c_str());
        EXPECT_FALSE(merged);
        EXPECT_NE(log.errors().find("is not merged: "), std::string::npos) << log.errors();
        EXPECT_EQ(registryRead(1, "IntegrityCheck").value_or(""), "0");
        EXPECT_EQ(dump(), before);
        expectConnectionClean();
    }
}

TEST_F(LibraryMerge, FoldersThatLeaveTheMidiFoldersAreNotTaken)
{
    // Three of A's folders name places anywhere on the disk; their grooves
    // stay behind, everything else comes along.
    ASSERT_EQ(sqliteCli(libraryA, "UPDATE PATHS SET Path='/etc/' WHERE ID=(SELECT min(ID) FROM PATHS);"
                                  "UPDATE PATHS SET Path='Rock/../../' WHERE ID=(SELECT min(ID)+1 FROM PATHS);"
                                  "UPDATE PATHS SET Path='C:\\Windows\\' WHERE ID=(SELECT min(ID)+2 FROM PATHS);"),
              "");
    const std::string portable = "(substr(Path,1,10)='_MRV2MIDI_')";
    const std::string kept = sqliteValue(libraryA, "SELECT count(*) FROM MIDIENTITY M JOIN PATHS P ON P.ID=M.PathID"
                                                   " WHERE " + portable);
    ASSERT_NE(kept, sqliteValue(libraryA, "SELECT count(*) FROM MIDIENTITY"));
    LogCapture log;
    ASSERT_TRUE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
    EXPECT_NE(log.errors().find(": 3 folder(s) name places outside the MIDI folders"), std::string::npos)
        << log.errors();
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM PATHS WHERE NOT " + portable), "0");
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM MIDIENTITY"), kept);
    expectConnectionClean();
}

TEST_F(LibraryMerge, AMergeThatFillsTheDiskLeavesNoWriteAheadLogBehind)
{
    const std::string big = dir.file("big.db");
    ASSERT_TRUE(dbtest::makeLibraryDatabase(big, 20000, 3, 13, false));
    sqliteValue(target, "PRAGMA wal_checkpoint(TRUNCATE);");
    const auto walBytes = [&] {
        std::error_code error;
        const auto size = std::filesystem::file_size(target + "-wal", error);
        return error ? 0 : size;
    };
    {
        // Room for the user database as it is, not for the merge's log.
        testsupport::FileSizeLimit full(std::filesystem::file_size(big) / 4);
        LogCapture log;
        EXPECT_FALSE(connection->replaceLibraryFromDatabase(big, "_MRV2MIDI_3"));
        EXPECT_NE(log.errors().find("nothing of it was kept"), std::string::npos);
    }
    EXPECT_EQ(walBytes(), 0u);
    expectConnectionClean();
    // The next start finds a database it can open and merge into.
    connection->close();
    ASSERT_EQ(connection->open(0, 0, false), 0) << connection->lastError();
    EXPECT_TRUE(connection->replaceLibraryFromDatabase(libraryA, kLibraryA));
}

// Every statement the connection's own handle runs, as SQLite expands it.
int recordStatement(unsigned kind, void* context, void* statement, void*)
{
    if (kind == SQLITE_TRACE_STMT)
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<std::vector<std::string>*>(context)->push_back(sql);
            sqlite3_free(sql);
        }
    return 0;
}

TEST_F(LibraryMerge, TheIntegrityCheckReadsTheAttachedCopy)
{
    // A file whose table pages are damaged while its schema still reads: the
    // sqlite3 program's own quick_check finds it.
    const std::string damaged = dir.file("damaged.db");
    copyFile(libraryA, damaged);
    dbtest::python("import sys\n"
                   "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                   "page = 4096\n"
                   "last = len(data) // page - 1\n"
                   "for p in (last, last - 1):\n"
                   "    data[p * page + 8:p * page + 600] = b'\\xff' * 592\n"
                   "open(sys.argv[1], 'wb').write(bytes(data))\n",
                   damaged);
    ASSERT_NE(sqliteCli(damaged, "PRAGMA quick_check;"), "ok\n");

    std::vector<std::string> statements;
    sqlite3_trace_v2(connection->handle(), SQLITE_TRACE_STMT, &recordStatement, &statements);
    const std::string before = dump();
    {
        LogCapture log;
        EXPECT_FALSE(connection->mergeLibraryDatabase(damaged.c_str()));
        EXPECT_NE(log.errors().find(damaged + " is not merged: its integrity check"), std::string::npos)
            << log.errors();
    }
    EXPECT_EQ(dump(), before);
    expectConnectionClean();
    // The file is checked where it is attached, on this connection: no
    // second opening by its path that the attached file could differ from.
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < statements.size(); ++i)
            if (statements[i].find(text) != std::string::npos)
                return int(i);
        return -1;
    };
    const int attached = at("ATTACH DATABASE");
    const int checked = at("PRAGMA \"B\".quick_check");
    ASSERT_GE(attached, 0);
    EXPECT_GT(checked, attached);

    statements.clear();
    EXPECT_TRUE(connection->mergeLibraryDatabase(libraryA.c_str()));
    EXPECT_GT(at("PRAGMA \"B\".quick_check"), at("ATTACH DATABASE"));
    sqlite3_trace_v2(connection->handle(), 0, nullptr, nullptr);
}

TEST_F(LibraryMerge, FoldersWithBlanksQuotesAndOtherLettersAttach)
{
    const std::string folder = dir.file("Lib 'one' \"two\" #3 ?4 %41 Grüße ü");
    ASSERT_EQ(testsupport::runCommand("mkdir " + testsupport::shellQuote(folder)).exitCode, 0);
    const std::string file = folder + "/midiDB";
    copyFile(libraryA, file);

    // The URI against Python's own percent-encoding of the path.
    const std::string reference = dbtest::python(
        "import sys, urllib.parse\nprint('file:' + urllib.parse.quote(sys.argv[1], safe='') + '?mode=ro', end='')\n",
        file);
    EXPECT_EQ(groovedb::readOnlyUri(file), reference);

    ASSERT_TRUE(connection->replaceLibraryFromDatabase(file, kLibraryA));
    EXPECT_EQ(dbtest::mergeOracle(target, {libraryA}), "ok\n");
}

TEST_F(LibraryMerge, CopyTakesOneLibraryWithTheTagsTheTargetHolds)
{
    // A user database of three libraries whose folders and file names
    // overlap, with 'Play Style' tags the target lacks and a library without
    // grooves.
    const std::string userDatabase = dir.file("user-source.db");
    ASSERT_TRUE(dbtest::makeGrooveDatabase(userDatabase, 600, 3, 4, 21));
    ASSERT_EQ(sqliteCli(userDatabase, "INSERT INTO LIBRARY(Name, FormattedName, Path) VALUES('Empty', 'Empty', 'E');"),
              "");
    // Open as the user database is while it is copied from: a write-ahead
    // log, sort indexes and statistics.
    SQLMidiConnection source(userDatabase, nullptr);
    ASSERT_EQ(source.open(0, 0, true), 0);
    ASSERT_EQ(source.createSortIndexes(), 0);
    ASSERT_EQ(source.analyze(), 0);

    const std::string before = dump();
    EXPECT_TRUE(connection->copyLibraryFrom("E", source));
    EXPECT_EQ(dump(), before);

    ASSERT_TRUE(connection->copyLibraryFrom(kLibraryB, source));
    EXPECT_EQ(dbtest::mergeOracle(target, {userDatabase}, "--library _MRV2MIDI_2 --copy --version none"), "ok\n");
    EXPECT_EQ(sqliteValue(target, "SELECT group_concat(Path) FROM LIBRARY"), kLibraryB);
    // Only the library's own folders came along.
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM PATHS WHERE ID NOT IN (SELECT PathID FROM MIDIENTITY)"), "0");
    // Its 'Play Style' assignments other than "Shuffle" were dropped.
    EXPECT_EQ(sqliteValue(target, "SELECT count(*) FROM TAGS T JOIN TAGGROUP G ON G.ID=T.GroupID"
                                  " WHERE G.Name='Play Style'"),
              "1");
    EXPECT_NE(sqliteValue(userDatabase, "SELECT count(*) FROM REL_ENT_TAGS A JOIN TAGS T ON T.ID=A.TagID"
                                        " JOIN TAGGROUP G ON G.ID=T.GroupID WHERE G.Name='Play Style'"
                                        " AND T.Name<>'Shuffle'"),
              "0");
    expectConnectionClean();
}

TEST(LibraryMergeCrash, KilledMergeLeavesTheLibraryWholeOrAbsent)
{
    constexpr int kGrooves = 30000;
    testsupport::TempDir dir;
    const std::string library = dir.file("library.db");
    const std::string pristine = dir.file("pristine.db");
    const std::string target = dir.file("user.db");
    ASSERT_TRUE(dbtest::makeLibraryDatabase(library, kGrooves, 1, 3, false));
    {
        SQLMidiConnection connection(pristine, nullptr);
        ASSERT_EQ(connection.open(0, 0, true), 0);
        connection.close();
    }

    // One merge in a child process; killed after `after` unless negative.
    auto mergeInChild = [&](std::chrono::milliseconds after) {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((target + suffix).c_str());
        copyFile(pristine, target);
        return dbtest::runInChild(
            [&] {
                SQLMidiConnection connection(target, nullptr);
                return connection.open(0, 0, true) == 0 && connection.mergeLibraryDatabase(library.c_str());
            },
            after);
    };
    // What the reopened file holds of the library: every table the merge
    // writes, so that a merge committed piecemeal shows.
    auto contentAfterReopen = [&] {
        EXPECT_EQ(sqliteValue(target, "PRAGMA integrity_check"), "ok");
        return sqliteValue(target, "SELECT (SELECT count(*) FROM LIBRARY) || ' ' || (SELECT count(*) FROM PATHS)"
                                   " || ' ' || (SELECT count(*) FROM FILENAMES) || ' ' || (SELECT count(*) FROM HEADER)"
                                   " || ' ' || (SELECT count(*) FROM KITPIECES) || ' ' || (SELECT count(*) FROM TAGS)"
                                   " || ' ' || (SELECT count(*) FROM MIDIENTITY) || ' ' || (SELECT count(*) FROM"
                                   " REL_ENT_KITS) || ' ' || (SELECT count(*) FROM REL_ENT_TAGS) || ' ' ||"
                                   " (SELECT count(*) FROM MIDINOW_MAT)");
    };
    copyFile(pristine, target);
    const std::string absent = contentAfterReopen();

    const auto start = std::chrono::steady_clock::now();
    const int status = mergeInChild(std::chrono::milliseconds(-1));
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string present = contentAfterReopen();
    ASSERT_EQ(sqliteValue(target, "SELECT count(*) FROM MIDIENTITY"), std::to_string(kGrooves));

    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> moment(0, whole.count());
    for (int round = 0; round < 3; ++round)
    {
        const std::chrono::milliseconds after(moment(random));
        SCOPED_TRACE("killed after " + std::to_string(after.count()) + " of " + std::to_string(whole.count()) + " ms");
        mergeInChild(after);
        const std::string content = contentAfterReopen();
        EXPECT_TRUE(content == absent || content == present) << content << " is neither " << absent << " nor "
                                                             << present;
    }
}
