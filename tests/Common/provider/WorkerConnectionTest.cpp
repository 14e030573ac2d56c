// A worker's own connection: read-only, kept from run to run with the
// source's state copied in, and opened again when a rebuild replaced the
// file. The database is read through SQLite's own interface.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/SQLMidiConnection.h"
#include "provider/ProviderConnections.h"
#include "tests/Common/provider/ProviderFakes.h"
#include "tests/support/TestSupport.h"

using namespace providertest;

namespace {

int kitPiecesNamed(sqlite3* handle, const char* name)
{
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM KITPIECES WHERE Name = ?1", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

int insertKitPiece(sqlite3* handle, const char* name)
{
    return sqlite3_exec(handle, (std::string("INSERT INTO KITPIECES(Name) VALUES('") + name + "')").c_str(), nullptr,
                        nullptr, nullptr);
}

} // namespace

TEST(WorkerConnection, ReadsReadOnlyKeepsItsHandleAndFollowsAReplacedFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("MidiDB");
    makeGrooveDatabase(path, 4);
    auto source = std::make_unique<SQLMidiConnection>(path, nullptr);
    ASSERT_EQ(source->open(0, 0, true), 0);
    MidiLibraryInfo library;
    library.name = "Mine";
    source->libraries = {library};
    source->sortColumn = 3;

    WorkerConnection worker;
    SQLMidiConnection* first = worker.aimAt(*source);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, source.get());
    sqlite3* firstHandle = first->handle();
    EXPECT_EQ(sqlite3_db_readonly(firstHandle, "main"), 1);
    EXPECT_EQ(insertKitPiece(firstHandle, "Refused"), SQLITE_READONLY);
    ASSERT_EQ(first->libraries.size(), 1u);
    EXPECT_EQ(first->libraries[0].name, "Mine");
    EXPECT_EQ(first->sortColumn, 3);

    // What the write path commits, the kept connection reads.
    ASSERT_EQ(insertKitPiece(source->handle(), "Seen"), SQLITE_OK);
    EXPECT_EQ(kitPiecesNamed(firstHandle, "Seen"), 1);

    // The next run: the same handle, the source's state as it is now.
    source->sortColumn = 5;
    SQLMidiConnection* again = worker.aimAt(*source);
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->handle(), firstHandle);
    EXPECT_EQ(again->sortColumn, 5);

    // A rebuild deletes the file and makes a new one at the same path: a
    // handle kept on the old file would still read the old rows.
    source->close();
    source.reset();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((path + suffix).c_str());
    makeGrooveDatabase(path, 4);
    source = std::make_unique<SQLMidiConnection>(path, nullptr);
    ASSERT_EQ(source->open(0, 0, true), 0);
    ASSERT_EQ(insertKitPiece(source->handle(), "New"), SQLITE_OK);
    SQLMidiConnection* rebuilt = worker.aimAt(*source);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(kitPiecesNamed(rebuilt->handle(), "Seen"), 0);
    EXPECT_EQ(kitPiecesNamed(rebuilt->handle(), "New"), 1);
    EXPECT_EQ(sqlite3_db_readonly(rebuilt->handle(), "main"), 1);

    // Another file: a connection on that one.
    const std::string otherPath = dir.file("OnlineDB");
    makeGrooveDatabase(otherPath, 4);
    SQLMidiConnection other(otherPath, nullptr);
    ASSERT_EQ(other.open(0, 0, true), 0);
    SQLMidiConnection* moved = worker.aimAt(other);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->filePath(), otherPath);
    EXPECT_EQ(kitPiecesNamed(moved->handle(), "New"), 0);

    worker.close();
    EXPECT_EQ(worker.get(), nullptr);
    other.close();
    source->close();
}
