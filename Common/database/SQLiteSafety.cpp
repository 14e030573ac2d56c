/*
 * Opens SQLite handles and sets up what bounds their work: defensive mode, schema trust, a
 * progress handler, a busy handler and, for an untrusted schema, size limits. A connection has a
 * single progress handler slot: openHandle fills it with stopWithThread, and a StatementDeadline
 * takes it over until its destructor puts stopWithThread back. openHandle logs a setting that
 * SQLite refuses and still returns the result of the open. readOnlyUri builds names for the URI
 * parsing that openHandle turns on.
 */
#include "database/SQLiteSafety.h"

#include <sqlite3.h>

#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "database/SQLiteLockWait.h"

namespace groovedb {

namespace {

// Virtual machine steps between two looks at the clock: microseconds apart.
constexpr int kProgressSteps = 1000;

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// The progress handler of every handle between deadlines.
int stopWithThread(void*)
{
    // A nonzero answer makes SQLite interrupt the running statement; zero lets it go on.
    return Thread::currentStopRequested() ? 1 : 0;
}

void applyOutsideLimits(sqlite3* db)
{
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kOutsideValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, kOutsideSqlBytes);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, kOutsideExpressionDepth);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, kOutsideCompoundSelects);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, kOutsideColumns);
    // One level: a trigger may run, but a trigger fired by its own writes fails the statement.
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
}

}  // namespace

int openHandle(const std::string& path, bool readOnly, bool trustedSchema, sqlite3** db,
               const std::atomic<int>* giveUp)
{
    const int access = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // With SQLITE_OPEN_URI a name that starts with "file:" is parsed as a URI, so a result of
    // readOnlyUri can be passed as the path; another path is taken as it stands.
    const int code = sqlite3_open_v2(path.c_str(), db, access | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK)
        return code;
    int defensive = 0;
    // SQLite writes the resulting state to the last argument, so the setting counts as made only
    // when both the code and the state agree.
    if (sqlite3_db_config(*db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || defensive != 1)
        logError("SQLite refuses defensive mode on %s\n", path.c_str());
    trustSchema(*db, trustedSchema);
    sqlite3_progress_handler(*db, kProgressSteps, &stopWithThread, nullptr);
    installLockWait(*db, giveUp);
    if (!trustedSchema)
    {
        applyOutsideLimits(*db);
        // A damaged page is found as it is read rather than followed.
        if (sqlite3_exec(*db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr) != SQLITE_OK)
            logError("SQLite refuses the page checks on %s\n", path.c_str());
    }
    return code;
}


bool trustSchema(sqlite3* db, bool trusted)
{
    // -1 is neither state, so a call that leaves it unwritten counts as refused.
    int now = -1;
    const int wanted = trusted ? 1 : 0;
    if (sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, wanted, &now) != SQLITE_OK || now != wanted)
    {
        logError("SQLite refuses to %s the schema of %s\n", trusted ? "trust" : "distrust",
                 sqlite3_db_filename(db, "main"));
        return false;
    }
    return true;
}

std::string percentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes)
    {
        // As a signed char, a byte above 0x7F would be negative and give a negative index into
        // kHex.
        const auto u = static_cast<unsigned char>(c);
        if (isUnreserved(u))
        {
            out += c;
            continue;
        }
        // The high half of the byte comes first: a blank is 0x20 and becomes "%20", a "/" is 0x2F
        // and becomes "%2F".
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 0x0F];
    }
    return out;
}

std::string readOnlyUri(std::string_view path)
{
    return "file:" + percentEncode(path) + "?mode=ro";
}

// The steady clock keeps the bound independent of changes to the system time. With zero or
// negative seconds the first call of onProgress already ends the statement. A null db makes an
// object that does nothing.
StatementDeadline::StatementDeadline(sqlite3* db, double seconds)
    : db_(db),
      end_(std::chrono::steady_clock::now()
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)))
{
    if (db_ != nullptr)
        sqlite3_progress_handler(db_, kProgressSteps, &StatementDeadline::onProgress, this);
}

StatementDeadline::~StatementDeadline()
{
    if (db_ != nullptr)
        sqlite3_progress_handler(db_, kProgressSteps, &stopWithThread, nullptr);
}

int StatementDeadline::onProgress(void* self)
{
    auto* deadline = static_cast<StatementDeadline*>(self);
    // The stop request is looked at before the clock, so when both apply only stopped_ is set by
    // this call.
    if (Thread::currentStopRequested())
    {
        deadline->stopped_ = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() < deadline->end_)
        return 0;
    deadline->expired_ = true;
    return 1;
}

}  // namespace groovedb
