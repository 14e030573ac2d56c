// Helpers of the groove database tests: files in a scratch folder, the sqlite3
// program and Debian's Python (sqlite3 module) as independent readers, and a
// listener that records what reaches it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/GrooveQuery.h"
#include "database/SQLConnectionCallbackListener.h"
#include "database/SQLMidiConnection.h"

struct sqlite3;
struct sqlite3_stmt;
#include "tests/support/TestSupport.h"

namespace dbtest {

// Runs the sqlite3 program on the file with one SQL text; standard output.
std::string sqliteCli(const std::string& file, const std::string& sql);
// The first line of sqliteCli's output, without its line end.
std::string sqliteValue(const std::string& file, const std::string& sql);

// Runs a Python script (sqlite3 module) with the file as sys.argv[1]; its
// standard output.
std::string python(const std::string& script, const std::string& file);

// A synthetic groove database written by the seeded generator
// data/make_groove_db.py (base tables only, no search data). True when the
// generator succeeded.
bool makeGrooveDatabase(const std::string& file, int grooves, int libraries, int folders, int seed);

// The database of one generated library, numbered library (path
// "_MRV2MIDI_<library>", version "1.0.<library>"); with sharedGroove its first
// groove is "_MRV2MIDI_Rock/Verse/" + "01.mid".
bool makeLibraryDatabase(const std::string& file, int grooves, int library, int seed, bool sharedGroove);

// data/library_merge_oracle.py: the target against the merged sources on
// natural keys; "ok\n" or its findings. options are passed on as they are.
std::string mergeOracle(const std::string& target, const std::vector<std::string>& sources,
                        const std::string& options = "");

// data/groove_oracle.py with a command ("documents", "derived", "search",
// "available"), the database and a file of cases; "ok\n" or its findings.
std::string oracle(const std::string& command, const std::string& database, const std::string& cases = "");

// A filter as the oracle reads it, and a JSON array of decimal id texts.
std::string filterJson(const GrooveQuery& filter);
std::string idsJson(const std::vector<std::string>& ids);

// A small SQLite file made by the sqlite3 program whose table pages are then
// overwritten with 0xFF bytes by dd: its page 1 (the schema) is intact, so it
// opens, but reading table t or checking it reports corruption.
void makeCorruptFile(const std::string& file);

// A sound SQLite file whose header claims two more pages than anything uses:
// it reads fine, but its quick check reports the pages that are never used.
void makeFileWithUnusedPages(const std::string& file);

// Another connection in the middle of reading table t: it holds a shared lock
// on a file in rollback-journal mode until it is destroyed.
class SharedReader
{
public:
    explicit SharedReader(const std::string& file);
    ~SharedReader();
    SharedReader(const SharedReader&) = delete;
    SharedReader& operator=(const SharedReader&) = delete;
    bool reading() const { return reading_; }

private:
    struct sqlite3* db_ = nullptr;
    struct sqlite3_stmt* statement_ = nullptr;
    bool reading_ = false;
};

// An authorizer that denies the k-th INSERT into the main database
// (counting from 1) and lets everything else through.
struct InsertDenier
{
    int denyAt = 0;
    int seen = 0;
    static int authorize(void* self, int action, const char*, const char*, const char* database, const char*);
};

// Runs work in a child process, which exits 0 when work answers true; with
// killAfter not negative the child is killed (SIGKILL) after that long. The
// child's wait status.
int runInChild(const std::function<bool()>& work, std::chrono::milliseconds killAfter);

// A fixture with a groove database "user.db" in a scratch folder, open on
// the writable flow, and SQL through the sqlite3 program beside it.
class GrooveDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Foreign keys on, like the program's own connections; the output.
    std::string sql(const std::string& text) const;
    // The first line of the output.
    std::string value(const std::string& text) const;
    // Closes the connection and opens one on another file of the folder.
    void reopen(const std::string& name);

    testsupport::TempDir dir;
    std::string file;
    std::unique_ptr<SQLMidiConnection> connection;
};

class RecordingListener : public SQLConnectionCallbackListener
{
public:
    int onRow(int columnCount, const char* const* values, const char* const* names) override;
    int collectRow(void*, int columnCount, char** values, char** names) override;
    int onRowChanged(int operation, const char* database, const char* table, int64_t rowId) override;
    void onExecuteDone() override { ++doneCount; }

    std::vector<std::vector<std::string>> rows;   // "<null>" for a null value
    std::vector<std::string> changes;             // "operation table rowid"
    int doneCount = 0;
};

}  // namespace dbtest
