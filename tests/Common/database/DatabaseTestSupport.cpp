/*
 * Prepares and inspects SQLite files for the groove database tests, mostly from outside the code
 * under test: SQL goes through the sqlite3 program and scripts through Python, as separate
 * processes. These helpers build one shell line, quote the paths and SQL texts in it, and hand
 * back the captured output or whether the exit code was 0. SharedReader, RecordingListener and
 * InsertDenier work inside the test process instead, on a SQLite handle or as callbacks.
 * GrooveDatabaseTest joins both sides: its connection works on a file while sql and value look at
 * the same file through the sqlite3 program.
 */
#include "tests/Common/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <thread>

namespace dbtest {

// SQLite calls an authorizer while it compiles a statement, not for each row, so one INSERT that
// writes many rows counts once.
int InsertDenier::authorize(void* self, int action, const char*, const char*, const char* database, const char*)
{
    auto* denier = static_cast<InsertDenier*>(self);
    // The count moves only when the earlier tests hold, so other actions and other databases leave
    // it alone. With denyAt 2 the first INSERT makes seen 1 and passes, the second is denied, the
    // third makes seen 3 and passes. With denyAt 0 nothing is denied, since the count is raised
    // before it is compared.
    if (action == SQLITE_INSERT && database != nullptr && std::string_view(database) == "main"
        && ++denier->seen == denier->denyAt)
        return SQLITE_DENY;
    return SQLITE_OK;
}

std::string sqliteCli(const std::string& file, const std::string& sql)
{
    return testsupport::runCommand("sqlite3 " + testsupport::shellQuote(file) + " " + testsupport::shellQuote(sql))
        .output;
}

std::string sqliteValue(const std::string& file, const std::string& sql)
{
    std::string out = sqliteCli(file, sql);
    const size_t end = out.find('\n');
    // "a|b\nc\n" gives "a|b". No output gives an empty string, so a missing row and an empty value
    // look the same.
    return end == std::string::npos ? out : out.substr(0, end);
}

std::string python(const std::string& script, const std::string& file)
{
    // The script travels as a file, so its text needs no shell quoting. The folder lives until the
    // output has been taken.
    testsupport::TempDir dir;
    const std::string scriptFile = dir.file("script.py");
    testsupport::writeFile(scriptFile, script);
    return testsupport::runCommand(std::string(testsupport::kPython) + " " + testsupport::shellQuote(scriptFile) + " "
                                   + testsupport::shellQuote(file))
        .output;
}

bool makeGrooveDatabase(const std::string& file, int grooves, int libraries, int folders, int seed)
{
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " " + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_groove_db.py")
        + " " + testsupport::shellQuote(file) + " --grooves " + std::to_string(grooves) + " --libraries "
        + std::to_string(libraries) + " --folders " + std::to_string(folders) + " --seed " + std::to_string(seed));
    return result.exitCode == 0;
}

bool makeLibraryDatabase(const std::string& file, int grooves, int library, int seed, bool sharedGroove)
{
    const auto result = testsupport::runCommand(
        std::string(testsupport::kPython) + " " + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/make_groove_db.py")
        + " " + testsupport::shellQuote(file) + " --grooves " + std::to_string(grooves)
        + " --libraries 1 --folders 8 --first-library " + std::to_string(library) + " --seed "
        + std::to_string(seed) + (sharedGroove ? " --shared-groove" : ""));
    return result.exitCode == 0;
}

std::string mergeOracle(const std::string& target, const std::vector<std::string>& sources,
                        const std::string& options)
{
    std::string line = std::string(testsupport::kPython) + " "
                       + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/library_merge_oracle.py") + " "
                       + testsupport::shellQuote(target);
    for (const std::string& source : sources)
        line += " " + testsupport::shellQuote(source);
    // options go in unquoted so that one string can hold several switches; a caller has to quote
    // what the shell would split.
    return testsupport::runCommand(line + " " + options).output;
}

std::string oracle(const std::string& command, const std::string& database, const std::string& cases)
{
    std::string line = std::string(testsupport::kPython) + " "
                       + testsupport::shellQuote(MAROVIA_TEST_DATA_DIR "/groove_oracle.py") + " " + command + " "
                       + testsupport::shellQuote(database);
    // Without cases the argument is left out altogether, not passed as an empty one.
    if (!cases.empty())
        line += " " + testsupport::shellQuote(cases);
    return testsupport::runCommand(line).output;
}

std::string idsJson(const std::vector<std::string>& ids)
{
    std::string json = "[";
    // The ids become bare JSON numbers: "3" and "12" give [3,12], and no ids give [].
    for (size_t i = 0; i < ids.size(); ++i)
        json += (i > 0 ? "," : "") + ids[i];
    return json + "]";
}

std::string filterJson(const GrooveQuery& filter)
{
    // Holds pointers into filter, so no list is copied. Empty lists are still written, as [].
    const std::pair<const char*, const GrooveQuery::IdList*> lists[] = {
        {"tags", &filter.tagIds},           {"xtags", &filter.excludedTagIds},
        {"kits", &filter.kitPieceIds},      {"xkits", &filter.excludedKitPieceIds},
        {"libs", &filter.libraryIds},       {"xlibs", &filter.excludedLibraryIds},
        {"genres", &filter.genreIds},       {"xgenres", &filter.excludedGenreIds},
        {"sigs", &filter.timeSigIds},       {"xsigs", &filter.excludedTimeSigIds},
        {"res", &filter.resolutionIds},     {"xres", &filter.excludedResolutionIds},
        {"ph", &filter.powerHandIds},       {"xph", &filter.excludedPowerHandIds},
    };
    std::string json = "{";
    // Each list leaves a comma behind, which is valid because "fav" follows the last one.
    for (const auto& [name, list] : lists)
        json += std::string("\"") + name + "\":" + idsJson(*list) + ",";
    return json + "\"fav\":" + (filter.favoritesOnly ? "true" : "false") + "}";
}

void makeCorruptFile(const std::string& file)
{
    // The page size has to be set before the first table fixes it. 200 blobs of 100 bytes fill far
    // more than five pages of 1024 bytes; dd skips two of them (seek=2), and notrunc keeps the
    // pages behind the overwritten ones.
    sqliteCli(file, "PRAGMA page_size=1024; CREATE TABLE t(x); "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                    "INSERT INTO t SELECT randomblob(100) FROM n;");
    // Pages 3 to 5 (of 1024 bytes) hold rows of t; 0xFF is no page type.
    testsupport::runCommand("head -c 3072 /dev/zero | tr '\\000' '\\377' | dd of=" + testsupport::shellQuote(file)
                            + " bs=1024 seek=2 conv=notrunc status=none");
}

void makeFileWithUnusedPages(const std::string& file)
{
    sqliteCli(file, "PRAGMA page_size=1024; CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    // Bytes 28 to 31 of a SQLite header hold the page count, big-endian. The file has 2 pages, the
    // schema and t, so the header then says 4, and two zeroed pages are appended to make the size
    // agree.
    python(R"PY(
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
pages = struct.unpack(">I", data[28:32])[0]   # the header's page count
data[28:32] = struct.pack(">I", pages + 2)
data += bytes(2 * 1024)
open(sys.argv[1], "wb").write(data)
)PY",
           file);
}

SharedReader::SharedReader(const std::string& file)
{
    if (sqlite3_open(file.c_str(), &db_) == SQLITE_OK
        && sqlite3_prepare_v2(db_, "SELECT * FROM t", -1, &statement_, nullptr) == SQLITE_OK)
        reading_ = sqlite3_step(statement_) == SQLITE_ROW;
}

SharedReader::~SharedReader()
{
    // The statement goes first, because sqlite3_close refuses while one is outstanding. Both calls
    // accept null, which covers a constructor that stopped early.
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

int RecordingListener::onRow(int columnCount, const char* const* values, const char* const*)
{
    std::vector<std::string> row;
    for (int i = 0; i < columnCount; ++i)
        row.emplace_back(values[i] != nullptr ? values[i] : "<null>");
    rows.push_back(std::move(row));
    return 0;
}

int RecordingListener::collectRow(void*, int columnCount, char** values, char** names)
{
    return onRow(columnCount, values, names);
}

int RecordingListener::onRowChanged(int operation, const char*, const char* table, int64_t rowId)
{
    changes.push_back(std::to_string(operation) + " " + table + " " + std::to_string(rowId));
    return 0;
}

int runInChild(const std::function<bool()>& work, std::chrono::milliseconds killAfter)
{
    const pid_t child = fork();
    // The child works on a copy of the memory, so only its exit code reaches the parent. _exit
    // skips the exit handlers and stream buffers inherited from the test program.
    if (child == 0)
        _exit(work() ? 0 : 1);
    if (killAfter.count() >= 0)
    {
        std::this_thread::sleep_for(killAfter);
        // A child that has already finished stays a zombie until waitpid, so the signal changes
        // nothing and the status still shows its own exit.
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

void GrooveDatabaseTest::SetUp()
{
    reopen("user.db");
}

void GrooveDatabaseTest::TearDown()
{
    if (connection)
        connection->close();
}

std::string GrooveDatabaseTest::sql(const std::string& text) const
{
    // The setting belongs to a connection, and each call starts a new sqlite3 process, so it has
    // to lead every text.
    return sqliteCli(file, "PRAGMA foreign_keys=ON;" + text);
}

std::string GrooveDatabaseTest::value(const std::string& text) const
{
    return sqliteValue(file, text);
}

void GrooveDatabaseTest::reopen(const std::string& name)
{
    if (connection)
        connection->close();
    // sql and value read this member, so they follow to the new file.
    file = dir.file(name);
    connection = std::make_unique<SQLMidiConnection>(file, nullptr);
    // A failed ASSERT leaves only this function; the caller runs on.
    ASSERT_EQ(connection->open(0, 0, true), 0) << connection->lastError();
}

}  // namespace dbtest
