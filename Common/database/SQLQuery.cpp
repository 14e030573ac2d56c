/*
 * Runs one SQL text on a connection, in the calling thread or on a worker, and keeps the compiled
 * statement between runs. The setters only store text and values and raise rebindPending; the next
 * execute compiles if needed, binds, steps through the rows and resets the statement for reuse.
 * Rows go to the listener if there is one, otherwise they are appended to the caller's vector.
 * Stored values are guarded by bindLock, while the statement itself is protected by joining the
 * worker before it is finalized.
 */
#include "database/SQLQuery.h"

#include <charconv>
#include <cstdint>

#include <sqlite3.h>

#include "database/SQLConnection.h"
#include "database/SQLConnectionCallbackListener.h"
#include "database/NumberText.h"
#include "database/SQLErrorLog.h"
#include "database/SQLTaskThread.h"
#include "foundation/Stopwatch.h"

namespace {

// Poll interval of waitUntilDone (milliseconds).
constexpr int kWaitPollMs = 10;

// One column as text, the way rows reach listeners: integers in decimal (all
// 64 bits), floats like "%g" (six significant digits) but never through the C
// locale, texts as stored; NULL and BLOB as no text.
bool columnText(sqlite3_stmt* statement, int column, std::string& out)
{
    // SQLite types each value, not each column, so the same column can take different branches
    // from row to row.
    switch (sqlite3_column_type(statement, column))
    {
    case SQLITE_INTEGER:
    {
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
        // cannot run out of room.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer,
                                       static_cast<int64_t>(sqlite3_column_int64(statement, column)));
        out.assign(buffer, end.ptr);
        return true;
    }
    case SQLITE_FLOAT:
    {
        char buffer[40];
        // Six significant digits: 120.0 becomes "120", 0.1234567 becomes "0.123457" and 1234567.0
        // becomes "1.23457e+06".
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(statement, column),
                                       std::chars_format::general, 6);
        out.assign(buffer, end.ptr);
        return true;
    }
    case SQLITE_TEXT:
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The byte count is asked after the text, so it measures the UTF-8 form just fetched; it
        // also keeps characters after an embedded zero.
        out.assign(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
        return true;
    }
    default:
        out.clear();
        return false;
    }
}

}  // namespace

SQLQuery::SQLQuery(std::string text)
{
    init(std::move(text));
}

SQLQuery::SQLQuery(std::string text, std::string value)
{
    init(std::move(text));
    bindText = std::move(value);
}

SQLQuery::SQLQuery(std::string text, std::vector<std::string> values)
{
    init(std::move(text));
    bindValues = std::move(values);
}

SQLQuery::~SQLQuery()
{
    // The worker uses this object and its statement, so it has to end before either goes.
    joinWorker();
    finalize();
}

// Overwrites the statement pointer without finalizing it, so it is fit only for constructors,
// where no statement exists yet.
void SQLQuery::init(std::string text)
{
    sql = std::move(text);
    statement = nullptr;
    prepared = false;
    rebindPending = true;
    executeThread.reset();
}

void SQLQuery::finalize()
{
    if (statement != nullptr)
        sqlite3_finalize(statement);
    statement = nullptr;
    prepared = false;
}

void SQLQuery::joinWorker()
{
    if (executeThread)
        executeThread->join();
    executeThread.reset();
}

void SQLQuery::setSql(std::string text)
{
    // The worker steps the statement: it must end before the statement goes.
    joinWorker();
    finalize();
    sql = std::move(text);
    std::lock_guard lock(bindLock);
    // The stored values survive a change of text, but a newly compiled statement starts with its
    // parameters NULL, so they must be bound again.
    rebindPending = true;
}

void SQLQuery::setBindValues(std::vector<std::string> values)
{
    setBindValues(std::move(values), 0);
}

// Bit i of numeric marks value i, counted from 0, to be bound as a number where it reads as one.
// With 0xf the first four values are marked and a fifth stays text.
void SQLQuery::setBindValues(std::vector<std::string> values, uint64_t numeric)
{
    std::lock_guard lock(bindLock);
    bindValues = std::move(values);
    numericValues = numeric;
    // prepareAndBind prefers a non-empty bindText over the list, so a leftover one would hide
    // these values.
    bindText.clear();
    rebindPending = true;
}

void SQLQuery::setBindText(std::string text)
{
    std::lock_guard lock(bindLock);
    bindText = std::move(text);
    bindValues.clear();
    numericValues = 0;
    rebindPending = true;
}

// Returns an SQLite code. Success can still leave the statement null, which execute checks before
// stepping.
int SQLQuery::prepareAndBind(sqlite3* db)
{
    // A statement prepared on a handle that has since been closed and
    // replaced is prepared again on the current one.
    if (prepared && statement != nullptr && sqlite3_db_handle(statement) != db)
    {
        finalize();
        std::lock_guard lock(bindLock);
        rebindPending = true;
    }
    if (!prepared)
    {
        // The size includes the terminating zero, which spares SQLite a copy of the text. Only the
        // first statement is compiled; anything after it is ignored.
        const int code = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &statement, nullptr);
        if (code != SQLITE_OK)
        {
            statement = nullptr;
            return code;
        }
        prepared = true;
    }
    if (statement == nullptr)
        return SQLITE_OK;   // only blanks or comments: nothing to run

    std::lock_guard lock(bindLock);
    // Bindings survive sqlite3_reset, so a repeated run with unchanged values skips this work.
    if (!rebindPending)
        return SQLITE_OK;
    // SQLITE_TRANSIENT: SQLite copies each value, so the setters may replace
    // them while this execution runs.
    int code = SQLITE_OK;
    if (!bindText.empty())
    {
        code = sqlite3_bind_text(statement, 1, bindText.data(), static_cast<int>(bindText.size()), SQLITE_TRANSIENT);
    }
    else
    {
        for (size_t i = 0; i < bindValues.size() && code == SQLITE_OK; ++i)
        {
            const std::string& value = bindValues[i];
            // SQLite numbers parameters from 1, the list from 0.
            const int parameter = static_cast<int>(i + 1);
            // A marked value is tried as an integer, then as a real, and falls back to text. The
            // test i < 64 keeps the shift within the mask's width; values beyond it are bound as
            // text.
            int64_t integer = 0;
            double real = 0.0;
            if (i < 64 && (numericValues >> i & 1u) != 0 && groovedb::wholeNumber(value, integer))
                code = sqlite3_bind_int64(statement, parameter, integer);
            else if (i < 64 && (numericValues >> i & 1u) != 0 && groovedb::finiteNumber(value, real))
                code = sqlite3_bind_double(statement, parameter, real);
            else
                code = sqlite3_bind_text(statement, parameter, value.data(), static_cast<int>(value.size()),
                                         SQLITE_TRANSIENT);
        }
    }
    // After a failed bind the flag stays up, so the next execution binds all values again.
    if (code == SQLITE_OK)
        rebindPending = false;
    return code;
}

int SQLQuery::execute(SQLConnection* connection, std::vector<ResultRow>* rows, SQLConnectionCallbackListener* listener)
{
    if (connection == nullptr)
        return 1;
    sqlite3* db = connection->handle();
    // Stands when the connection has no open handle, so that case takes the same error path as a
    // failed statement.
    int result = SQLITE_MISUSE;
    std::string message = sqlite3_errstr(SQLITE_MISUSE);
    if (db != nullptr)
    {
        result = prepareAndBind(db);
        if (result == SQLITE_OK && statement != nullptr)
        {
            // With no receiver the statement is still stepped to its end, as one that writes
            // needs.
            const bool wantRows = rows != nullptr || listener != nullptr;
            std::vector<std::string> texts;
            std::vector<const char*> values;
            std::vector<const char*> names;
            int code;
            while ((code = sqlite3_step(statement)) == SQLITE_ROW)
            {
                const int count = sqlite3_column_count(statement);
                // A cancelled search ends here: nothing more is delivered,
                // so nothing more is read.
                if (connection->isCancelled())
                {
                    // Counts as a normal end, so a cancelled run returns SQLITE_OK and records no
                    // error.
                    code = SQLITE_DONE;
                    break;
                }
                if (!wantRows || count < 1)
                    continue;
                // Sized before the loop: a resize while values holds pointers into texts could
                // leave them dangling. The pointers last only until the next row, so a listener
                // must copy what it keeps.
                texts.resize(static_cast<size_t>(count));
                values.resize(static_cast<size_t>(count));
                names.resize(static_cast<size_t>(count));
                for (int i = 0; i < count; ++i)
                {
                    const bool present = columnText(statement, i, texts[i]);
                    values[i] = present ? texts[i].c_str() : nullptr;
                    names[i] = sqlite3_column_name(statement, i);
                }
                if (listener != nullptr)
                {
                    // The listener takes precedence: when both receivers are given, rows gets
                    // nothing.
                    listener->onRow(count, values.data(), names.data());
                    continue;
                }
                ResultRow row;
                row.columnCount = count;
                // Copies the texts, not the pointers, so a NULL column is stored as an empty
                // string; only a listener can tell the two apart.
                row.values.assign(texts.begin(), texts.end());
                for (int i = 0; i < count; ++i)
                    row.names.emplace_back(names[i] != nullptr ? names[i] : "");
                rows->push_back(std::move(row));
            }
            result = code == SQLITE_DONE ? SQLITE_OK : code;
        }
        if (result != SQLITE_OK)
            message = sqlite3_errmsg(db);
        // Runs after success, failure and cancellation alike, since an unfinished statement would
        // keep its read transaction open. The error message is copied first, before this call can
        // affect it.
        if (statement != nullptr)
            sqlite3_reset(statement);
    }

    if (result != SQLITE_OK)
    {
        failure = message;
        connection->setLastError(message);
        if (connection->logErrors.load(std::memory_order_acquire) && isLoggedSqlError(result, sql, false))
            logSqlError(result, message, sql);
        if (result == SQLITE_CORRUPT)
            markIntegrityCheckNeeded();
    }
    return result;
}

// Waits for this query's previous run before starting the next. The worker keeps the raw pointers,
// so connection, rows and listener must outlive the run. The return value tells only whether the
// thread started; an SQL error shows up in the stored failure text and on the connection.
bool SQLQuery::executeAsync(SQLConnection* connection, std::vector<ResultRow>* rows,
                            SQLConnectionCallbackListener* listener)
{
    joinWorker();
    executeThread = std::make_unique<SQLTaskThread>(*connection, "sql query", [this, connection, rows, listener] {
        execute(connection, rows, listener);
    });
    return executeThread->start();
}

bool SQLQuery::isRunning() const
{
    return executeThread && executeThread->state() == Thread::kRunning;
}

void SQLQuery::waitUntilDone() const
{
    // Polls without joining, so it can return up to about one interval after the run ends; the
    // thread object stays until joinWorker.
    while (isRunning())
        sleepMs(kWaitPollMs);
}
