// The process's database page cache under real SQLite work: a file database
// written, read, changed, rolled back, shrunk (pages renumbered) and
// vacuumed with a small cache (pages recycled and spilled), read with a large
// one, and an in-memory database; sqlite3 itself then checks the file. Only the slots used are
// touched, and closing every connection gives every page back.
#include "plugin/DatabasePageCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

constexpr int kSlotBytes = 40000;

int runSql(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (error != nullptr) {
        ADD_FAILURE() << sql << ": " << error;
        sqlite3_free(error);
    }
    return code;
}

int64_t sqlInteger(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// The library shut down and started again over our cache for the test; the
// built-in one again afterwards (an instrument made later configures its own).
class PageCacheRun
{
public:
    explicit PageCacheRun(int slots) : slots_(slots)
    {
        block_ = std::aligned_alloc(4096, (size_t(slots) * kSlotBytes + 4095) / 4096 * 4096);
        sqlite3_shutdown();
        installed_ = block_ != nullptr && DatabasePageCache::install(block_, kSlotBytes, slots);
    }
    ~PageCacheRun()
    {
        sqlite3_shutdown();
        DatabasePageCache::remove();
        std::free(block_);
    }
    bool installed() const { return installed_; }
    // Pages of the block resident in memory from slot `from` on.
    size_t residentPagesFrom(int from) const
    {
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block_) + size_t(from) * kSlotBytes + page - 1) & ~(page - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(block_) + size_t(slots_) * kSlotBytes;
        if (begin >= end)
            return 0;
        std::vector<unsigned char> resident((end - begin + page - 1) / page);
        if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0)
            return resident.size();
        size_t count = 0;
        for (unsigned char r : resident)
            count += r & 1u;
        return count;
    }

private:
    int slots_;
    void* block_ = nullptr;
    bool installed_ = false;
};

TEST(DatabasePageCache, SqliteWorkRunsOnTheSlotsAndTouchesOnlyThoseUsed)
{
    if (!testsupport::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 not installed";
    testsupport::TempDir dir;
    const std::string path = dir.file("pages.db");
    constexpr int kSlots = 2500;
    PageCacheRun run(kSlots);
    ASSERT_TRUE(run.installed());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    runSql(db, "PRAGMA cache_size = 30");   // pages: recycled and spilled all the time
    runSql(db, "PRAGMA auto_vacuum = FULL");  // deletes move pages to new numbers
    runSql(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB)");
    runSql(db, "BEGIN");
    runSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO t SELECT i, zeroblob(900 + i % 300) FROM n");
    runSql(db, "COMMIT");
    // Changed and rolled back: the pages read again must be the old ones.
    runSql(db, "BEGIN");
    runSql(db, "UPDATE t SET b = zeroblob(10) WHERE id % 2 = 0");
    runSql(db, "DELETE FROM t WHERE id > 2000");
    runSql(db, "ROLLBACK");
    runSql(db, "DELETE FROM t WHERE id % 3 = 0");
    EXPECT_EQ(sqlInteger(db, "SELECT count(*) FROM t"), 2000);
    runSql(db, "VACUUM");

    // A second connection with a cache larger than the slots that are left
    // free of the first one's pages reads the whole file.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    runSql(reader, "PRAGMA cache_size = 5000");
    EXPECT_EQ(sqlInteger(reader, "SELECT sum(length(b)) FROM t"), sqlInteger(db, "SELECT sum(length(b)) FROM t"));
    const int touched = DatabasePageCache::slotsTouched();
    EXPECT_GT(touched, 100);
    EXPECT_LT(touched, kSlots);
    EXPECT_EQ(DatabasePageCache::allocatedPages(), 0);

    // An in-memory database: a cache that never lets pages go.
    sqlite3* memory = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
    runSql(memory, "CREATE TABLE m(x)");
    runSql(memory, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                    "INSERT INTO m SELECT i FROM n");
    EXPECT_EQ(sqlInteger(memory, "SELECT sum(x) FROM m"), 20000LL * 20001 / 2);

    sqlite3_close(memory);
    sqlite3_close(reader);
    sqlite3_close(db);
    EXPECT_EQ(DatabasePageCache::slotsInUse(), 0);
    EXPECT_EQ(DatabasePageCache::allocatedPages(), 0);
    EXPECT_EQ(run.residentPagesFrom(DatabasePageCache::slotsTouched() + 1), 0u);

    const auto check = testsupport::runCommand(
        "sqlite3 " + testsupport::shellQuote(path) + " 'PRAGMA integrity_check; SELECT count(*), sum(id) FROM t'");
    EXPECT_EQ(check.exitCode, 0);
    int64_t sum = 0;
    for (int id = 1; id <= 3000; ++id)
        if (id % 3 != 0)
            sum += id;
    EXPECT_EQ(check.output, "ok\n2000|" + std::to_string(sum) + "\n");
}

// More pages than slots: the rest take allocated memory, and give it back.
TEST(DatabasePageCache, PagesBeyondTheSlotsAreAllocated)
{
    testsupport::TempDir dir;
    PageCacheRun run(16);
    ASSERT_TRUE(run.installed());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file("many.db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    runSql(db, "PRAGMA cache_size = 1000");
    runSql(db, "CREATE TABLE t(b BLOB)");
    runSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO t SELECT zeroblob(2000) FROM n");
    EXPECT_EQ(sqlInteger(db, "SELECT count(*) FROM t"), 200);
    EXPECT_EQ(DatabasePageCache::slotsTouched(), 16);
    EXPECT_GT(DatabasePageCache::allocatedPages(), 50);
    sqlite3_close(db);
    EXPECT_EQ(DatabasePageCache::slotsInUse(), 0);
    EXPECT_EQ(DatabasePageCache::allocatedPages(), 0);
}

}  // namespace
