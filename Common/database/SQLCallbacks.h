// The functions SQLite calls back into: rows of sqlite3_exec, row changes of
// the update hook, the collation "naturalSortOrder" and the aggregate
// "wdistinct".
#pragma once

#include <cstdint>

struct sqlite3;

// Row callback of sqlite3_exec; the argument is an SQLConnectionCallbackListener.
// While the listener is cancelled (suppressCallbacks) it answers
// kCancelledRow, which makes SQLite abort the statement instead of reading
// the rest of its rows for no one; else the listener's collectRow.
int sqlRowCallback(void* listener, int columnCount, char** values, char** names);
constexpr int kCancelledRow = 1;

// Whether an SQLITE_ABORT of a statement run with sqlRowCallback was the
// listener's cancellation (not an error).
bool isCancelledRun(const void* listener);

// Update hook; the argument is an SQLConnectionCallbackListener. Nothing
// reaches a cancelled listener.
void sqlNotifyCallback(void* listener, int operation, const char* database, const char* table, int64_t rowId);

// Installs sqlNotifyCallback as the handle's update hook with the listener;
// answers the previous hook's argument.
void* installRowChangedHook(sqlite3* db, void* listener);

// naturalCompare over the whole of both keys (SQLite hands them counted, not
// zero-terminated).
int naturalSortOrderCollation(void* unused, int length1, const void* key1, int length2, const void* key2);

// Registers "naturalSortOrder" (UTF-8) on the handle; SQLite's result code.
int registerNaturalSortOrder(sqlite3* db);

// Registers the aggregate "wdistinct(text)" on the handle; SQLite's result
// code. It gathers the distinct blank-separated words of the texts of a group
// in the order they first appear, each followed by one blank: the first text
// is taken whole, later words of 100 bytes or more are skipped, values that
// are not text (NULL included) are ignored. NULL when no text was taken.
int registerWordDistinct(sqlite3* db);
