// A prepared statement with text parameters (or numbers given as texts):
// prepared once, rebound with new values and executed as often as needed, on
// the caller's thread or on a worker of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "database/ResultRow.h"

struct sqlite3;
struct sqlite3_stmt;
class SQLConnection;
class SQLConnectionCallbackListener;
class SQLTaskThread;

class SQLQuery
{
public:
    explicit SQLQuery(std::string sql);
    // text is bound to parameter 1.
    SQLQuery(std::string sql, std::string text);
    // values are bound to parameters 1..n.
    SQLQuery(std::string sql, std::vector<std::string> values);
    // Waits for a running worker (it is not interrupted), then finalizes.
    ~SQLQuery();
    SQLQuery(const SQLQuery&) = delete;
    SQLQuery& operator=(const SQLQuery&) = delete;

    // A new statement text; the values stay. Waits for a running worker first.
    void setSql(std::string sql);
    // New values for the next execution. Safe while a worker executes: values
    // are copied when they are bound, so a running execution keeps its own.
    void setBindValues(std::vector<std::string> values);
    // The same, with the values whose bit is set in numericValues (bit i for
    // parameter i + 1) bound as numbers: an integer text as an integer, any
    // other finite decimal as a real. A text that is no number stays text, so
    // SQLite reads it as it reads any text.
    void setBindValues(std::vector<std::string> values, uint64_t numericValues);
    // One value for parameter 1 (replaces the list). An empty text binds
    // nothing: the values of the earlier execution stay in force.
    void setBindText(std::string text);

    // 0 when the statement ran to its end, else SQLite's result code (1 without
    // a connection, 21 when the connection has no open handle). Rows go to the
    // listener when one is given, else to rows, else nowhere.
    int execute(SQLConnection* connection, std::vector<ResultRow>* rows, SQLConnectionCallbackListener* listener);
    // Runs execute inside the connection's batch on a worker thread; true when
    // the worker started. A previous worker is joined first.
    bool executeAsync(SQLConnection* connection, std::vector<ResultRow>* rows, SQLConnectionCallbackListener* listener);
    bool isRunning() const;
    // Polls every 10 ms until the worker has left its running state.
    void waitUntilDone() const;

    const std::string& sqlText() const { return sql; }
    // SQLite's text for the last execution that failed (what it also left
    // in the connection's lastError).
    const std::string& failureText() const { return failure; }

private:
    void init(std::string text);
    void finalize();
    void joinWorker();
    int prepareAndBind(sqlite3* db);

    std::string sql;
    std::vector<std::string> bindValues;
    uint64_t numericValues = 0;
    std::string bindText;
    std::string failure;
    sqlite3_stmt* statement = nullptr;
    bool prepared = false;
    bool rebindPending = true;
    std::unique_ptr<SQLTaskThread> executeThread;
    // Guards the values and rebindPending between the setters and the bind
    // step of an execution on the worker.
    mutable std::mutex bindLock;
};
