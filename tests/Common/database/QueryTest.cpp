// Prepared queries: how rows and values arrive, rebinding, and how failures
// are logged and marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Common/foundation/LogCapture.h"
#include "tests/Common/database/DatabaseTestSupport.h"
#include "foundation/Registry.h"
#include "database/QueryOnce.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLQuery.h"

namespace {

// Each test gets a fresh database file in its own temporary folder, holding an empty table t and
// reached through one open connection. The tests write through that connection and some read the
// result back with the separate sqlite3 program, so a value counts as stored only when another
// process can see it.
class QueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = std::make_unique<SQLMidiConnection>(dir.file("q.db"), nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests use the
        // connection without checking it again.
        ASSERT_EQ(connection->open(0, 2, true), 0) << connection->lastError();
        // The id is SQLite's row id, so rows inserted without one come back in insertion order
        // under ORDER BY id. The value column has no declared type and therefore converts nothing
        // that is bound to it.
        SQLQuery create("CREATE TABLE t(id integer primary key, value)");
        ASSERT_EQ(create.execute(connection.get(), nullptr, nullptr), 0);
    }
    void TearDown() override { connection->close(); }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, then the folder that holds its file.
    testsupport::TempDir dir;
    std::unique_ptr<SQLMidiConnection> connection;
};

}  // namespace

TEST_F(QueryTest, RowsReachTheListenerOrElseTheVector)
{
    // One statement with two placeholders stores two rows, a with id 1 and b with id 2, so a full
    // read below yields two rows.
    SQLQuery insert("INSERT INTO t(value) VALUES(?),(?)", std::vector<std::string> {"a", "b"});
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);

    struct Case
    {
        const char* sql;
        bool withVector;
        bool withListener;
        size_t vectorRows;      // the vector starts with one row of its own
        size_t listenerRows;
        bool cancelled = false;   // the connection's cancel flag during the run
    };
    // The expected sizes tell three outcomes apart: a vector of 3 is its own row plus the two
    // found, a vector of 1 was neither filled nor cleared, and listener rows of 2 mean the
    // listener took the result in the vector's place.
    const Case cases[] = {
        {"SELECT value FROM t WHERE id > 99", true, true, 1, 0},   // no rows: nothing touched
        {"SELECT value FROM t ORDER BY id", true, true, 1, 2},     // listener wins
        {"SELECT value FROM t ORDER BY id", true, false, 3, 0},
        {"SELECT value FROM t ORDER BY id", false, false, 0, 0},
        {"SELECT value FROM t ORDER BY id", true, true, 1, 0, true},    // a cancelled search delivers nothing
        {"SELECT value FROM t ORDER BY id", true, false, 1, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        std::vector<ResultRow> rows(1);
        dbtest::RecordingListener listener;
        SQLQuery query(c.sql);
        // Cancelling is not a failure: execute still has to return 0, and just the delivery of
        // rows is suppressed.
        connection->setCancelled(c.cancelled);
        EXPECT_EQ(query.execute(connection.get(), c.withVector ? &rows : nullptr,
                                c.withListener ? &listener : nullptr),
                  0);
        connection->setCancelled(false);
        if (c.withVector)
        {
            EXPECT_EQ(rows.size(), c.vectorRows);
        }
        EXPECT_EQ(listener.rows.size(), c.listenerRows);
        // Index 0 is the row the vector started with, so the first row found sits at index 1. Rows
        // are appended, never written over the old ones.
        if (c.vectorRows == 3)
        {
            EXPECT_EQ(rows[1].values, std::vector<std::string> {"a"});
            EXPECT_EQ(rows[1].names, std::vector<std::string> {"value"});
        }
    }
}

TEST_F(QueryTest, ColumnValuesArriveAsTheirTexts)
{
    struct Case
    {
        const char* expression;
        const char* text;
    };
    // Integers keep all their digits, while reals come with six significant digits, so 1.0/3 ends
    // as 0.333333 and 2.5e7 turns to exponent form. NULL and a blob share one marker text, which
    // means a listener cannot tell them apart. 2147483648 is one more than a signed 32-bit integer
    // can hold.
    const Case cases[] = {
        {"1099511627776", "1099511627776"},                // 2^40: all 64 bits
        {"2147483648", "2147483648"},                      // a 4/4 hit pattern with its downbeat
        {"-9223372036854775808", "-9223372036854775808"},
        {"0.1", "0.1"},
        {"2.5e7", "2.5e+07"},
        {"1.0/3", "0.333333"},
        {"'caf\xc3\xa9'", "caf\xc3\xa9"},
        {"NULL", "<null>"},
        {"x'00ff'", "<null>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        dbtest::RecordingListener listener;
        SQLQuery query(std::string("SELECT ") + c.expression);
        ASSERT_EQ(query.execute(connection.get(), nullptr, &listener), 0);
        ASSERT_EQ(listener.rows.size(), 1u);
        EXPECT_EQ(listener.rows[0][0], c.text);
    }
}

TEST_F(QueryTest, RebindingTakesEffectOnlyWithANonEmptyValue)
{
    SQLQuery insert("INSERT INTO t(value) VALUES(?)", std::string("first"));
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);   // same value again, statement reset
    // An empty text does not clear the parameter; the value bound before stays in force for the
    // next run.
    insert.setBindText("");
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);   // keeps "first"
    insert.setBindValues({"second"});
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);
    // Outside values never change what the statement does.
    insert.setBindText("x'); DROP TABLE t; --");
    ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);

    // Five runs give five lines: three of the first value, since the empty rebinding changed
    // nothing, then one for each later value. The last is stored as plain text and the table is
    // still there to be read.
    EXPECT_EQ(dbtest::sqliteCli(connection->filePath(), "SELECT value FROM t ORDER BY id"),
              "first\nfirst\nfirst\nsecond\nx'); DROP TABLE t; --\n");
}

TEST_F(QueryTest, NumericValuesAreBoundAsNumbersAndOtherTextsAsTexts)
{
    // Stored in a column without affinity, each value keeps the type it was
    // bound with; the third parameter is not marked numeric.
    struct Case
    {
        std::vector<std::string> values;
        // The sqlite3 program separates columns with a bar, so the type and value of a, b and c
        // make six fields on one line.
        const char* stored;   // typeof and value of the three, as sqlite3 reads them
    };
    // A text becomes an integer or a real only when the whole of it reads as a finite number: 1e3
    // is stored as the real 1000.0, but a leading space, trailing letters, inf and nan leave it a
    // text. The first integer in the third case is the largest that 64 bits hold.
    const Case cases[] = {
        {{"120", "7", "120"}, "integer|120|integer|7|text|120"},
        {{"96.5", "-3", "5"}, "real|96.5|integer|-3|text|5"},
        {{"9223372036854775807", "1e3", "x"}, "integer|9223372036854775807|real|1000.0|text|x"},
        // No number: the text as given (SQLite reads it as it reads any text).
        {{"", " 12", "abc"}, "text||text| 12|text|abc"},
        {{"12abc", "inf", "nan"}, "text|12abc|text|inf|text|nan"},
    };
    SQLQuery create("CREATE TABLE typed(a, b, c)");
    ASSERT_EQ(create.execute(connection.get(), nullptr, nullptr), 0);
    // Both statements are prepared once and reused over the cases, so a parameter must also be
    // able to change its type from one run to the next, for example from integer to real.
    SQLQuery insert("INSERT INTO typed VALUES(?, ?, ?)");
    SQLQuery clear("DELETE FROM typed");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // Emptying the table first leaves one row per case, which is why the output is compared
        // with a single line.
        ASSERT_EQ(clear.execute(connection.get(), nullptr, nullptr), 0);
        // The mask has one bit per parameter, lowest first. 0x3 is binary 011: the first and
        // second are marked numeric, the third is not, so its 120 stays a text.
        insert.setBindValues(c.values, 0x3);
        ASSERT_EQ(insert.execute(connection.get(), nullptr, nullptr), 0);
        EXPECT_EQ(dbtest::sqliteCli(connection->filePath(),
                                    "SELECT typeof(a), a, typeof(b), b, typeof(c), c FROM typed"),
                  std::string(c.stored) + "\n");
    }
}

TEST_F(QueryTest, PreparedQuerySurvivesAReopenOfItsConnection)
{
    SQLQuery count("SELECT count(*) FROM t");
    std::vector<ResultRow> rows;
    ASSERT_EQ(count.execute(connection.get(), &rows, nullptr), 0);
    connection->close();   // the statement still holds the old handle
    // The connection now has a new handle, and the query prepared on the old one must run on it
    // without being built again by the caller.
    ASSERT_EQ(connection->open(0, 2, true), 0);
    // Rows are appended, so without this the check of row 0 below would read the answer of the
    // first run.
    rows.clear();
    EXPECT_EQ(count.execute(connection.get(), &rows, nullptr), 0);
    EXPECT_EQ(rows.at(0).values.at(0), "0");
}

TEST_F(QueryTest, FailuresSetLastErrorAndAreLoggedUnlessExpected)
{
    struct Case
    {
        std::string sql;
        int code;
        std::string log;   // what the error log holds afterwards
    };
    // The head has 21 characters and the tail 6, so 8973 spaces between them bring the statement
    // to 9000. That is long enough to be logged in blocks of 4000, 4000 and 1000 characters, which
    // must join up without a gap or a repeat.
    const std::string head = "SELECT missing_column";
    const std::string longSql = head + std::string(9000 - head.size() - 6, ' ') + "FROM t";
    // The order matters: the insert of id 1 succeeds first, so the same insert in the next case
    // breaks the primary key and returns 19, SQLite's constraint code. Failed drops and constraint
    // errors stay out of the log but still count as failures. A long statement starts on a line of
    // its own in the log.
    const Case cases[] = {
        {"drop table missing", 1, ""},
        {"drop index missing", 1, ""},
        {"INSERT INTO missing VALUES(1)", 1,
         "SQL_ERROR (1): no such table: missing\nIn query: INSERT INTO missing VALUES(1)\n"},
        {"INSERT INTO t(id) VALUES(1); ", 0, ""},
        {"INSERT INTO t(id) VALUES(1)", 19, ""},   // constraint: expected by callers
        {longSql, 1,
         "SQL_ERROR (1): no such column: missing_column\nIn query: \n" + longSql.substr(0, 4000) + longSql.substr(4000, 4000)
             + longSql.substr(8000) + "\n"},
    };
    ASSERT_EQ(longSql.size(), 9000u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql.substr(0, 40));
        LogCapture log;
        // Cleared for each case, so a text found afterwards must come from this statement and not
        // from the one before.
        connection->setLastError("");
        SQLQuery query(c.sql);
        EXPECT_EQ(query.execute(connection.get(), nullptr, nullptr), c.code);
        EXPECT_EQ(log.errors(), c.log);
        if (c.code != 0)
        {
            EXPECT_FALSE(connection->lastError().empty());
            EXPECT_EQ(query.failureText(), connection->lastError());
        }
    }
}

// A statement run once hands its failure's text to the caller, the text the
// connection keeps as its last error; a success leaves the caller's text.
TEST_F(QueryTest, QueryOnceHandsBackTheFailureText)
{
    std::string failure;
    EXPECT_EQ(groovedb::queryOnce(*connection, "SELECT missing_column FROM t", {}, nullptr, &failure), 1);
    EXPECT_EQ(failure, "no such column: missing_column");
    EXPECT_EQ(failure, connection->lastError());
    std::vector<ResultRow> rows;
    // The failure text still holds the message of the first call, and a successful run must not
    // touch it. A count gives one row even over an empty table, so the vector ends with exactly
    // one.
    EXPECT_EQ(groovedb::queryOnce(*connection, "SELECT count(*) FROM t WHERE id > ?", {"0"}, &rows, &failure), 0);
    EXPECT_EQ(failure, "no such column: missing_column");
    ASSERT_EQ(rows.size(), 1u);
}

TEST(QueryCorruption, CorruptResultMarksTheIntegrityCheckEvenWithoutLogging)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("corrupt.db");
    dbtest::makeCorruptFile(file);
    // Set to 0 beforehand, so that a 1 left behind by an earlier run cannot make the last check
    // pass.
    registryWrite(1, "IntegrityCheck", "0");

    SQLMidiConnection connection(file, nullptr);
    // Opening succeeds on the damaged file; the damage shows only when the table is read.
    ASSERT_EQ(connection.open(0, 2, true), 0) << connection.lastError();
    connection.logErrors = false;
    LogCapture log;
    SQLQuery read("SELECT count(*) FROM t");
    // 11 is SQLite's code for a corrupt database. With logging off the log stays empty, yet the
    // last error and the registry mark must still be written, because the mark does not depend on
    // the log.
    EXPECT_EQ(read.execute(&connection, nullptr, nullptr), 11);
    EXPECT_EQ(log.errors(), "");
    EXPECT_EQ(connection.lastError(), "database disk image is malformed");
    EXPECT_EQ(registryRead(1, "IntegrityCheck").value_or(""), "1");
    connection.close();
}
