// How groove database handles are opened, and the guards for database files
// that come from outside (a library folder, a downloaded pack): URI names,
// defensive mode, an untrusted schema and a time bound on statements.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

struct sqlite3;

namespace groovedb {

// Bounds on what a database file from outside may make SQLite build: one
// value (a text, a blob, a whole row), and the parse of what its schema
// holds. No groove database of any size comes near them.
inline constexpr int kOutsideValueBytes = 1 << 20;
inline constexpr int kOutsideSqlBytes = 1 << 20;
inline constexpr int kOutsideExpressionDepth = 100;
inline constexpr int kOutsideCompoundSelects = 50;
inline constexpr int kOutsideColumns = 256;

// Opens the file read-only, or read-write and created when missing, with URI
// names understood whatever the process-wide setting, in defensive mode (no
// writable_schema, no writes to full-text shadow tables), and with its schema
// trusted or not (see trustSchema). A handle that does not trust its schema
// holds a file from outside: it checks every page it reads and keeps to the
// bounds above. Every handle's statements stop
// (SQLITE_INTERRUPT) when the Thread running them is asked to stop, and wait
// for another connection's lock as SQLiteLockWait.h says (giveUp: the
// owner's count of interruptions under way, which end such a wait).
// SQLite's result code; *db may be set on failure too (the caller closes it).
int openHandle(const std::string& path, bool readOnly, bool trustedSchema, sqlite3** db,
               const std::atomic<int>* giveUp = nullptr);

// An untrusted schema: views, triggers, indexes and column definitions of
// any attached file may not call functions with side effects or use virtual
// tables that SQLite does not know to be harmless. A groove database's own
// delete trigger writes to an FTS4 table, which SQLite counts among those:
// the groove databases of this program trust their schema except while rows
// of a file from outside are read. False, with a log line, when refused.
bool trustSchema(sqlite3* db, bool trusted);

// Every byte but the ASCII letters, the digits and "-", ".", "_", "~" as "%"
// and two upper-case hexadecimal digits.
std::string percentEncode(std::string_view bytes);

// "file:" + the percent-encoded path + "?mode=ro": SQLite opens it read-only
// and decodes the path again, so that blanks, "#", "?" and "%" in folder
// names stay part of the file name.
std::string readOnlyUri(std::string_view path);

// While it lives, every statement of the handle stops (SQLITE_INTERRUPT) once
// the time bound has passed since construction, or when the Thread running it
// is asked to stop. One per handle at a time: it replaces the handle's
// progress handler and puts the stop handler of openHandle back.
class StatementDeadline
{
public:
    StatementDeadline(sqlite3* db, double seconds);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

    // True once a statement was stopped for running past the bound.
    bool expired() const { return expired_; }
    // True once a statement was stopped because its Thread was asked to stop.
    bool stopped() const { return stopped_; }

private:
    static int onProgress(void* self);

    sqlite3* db_;
    std::chrono::steady_clock::time_point end_;
    bool expired_ = false;
    bool stopped_ = false;
};

}  // namespace groovedb
