/*
 * Takes a handle's reading and compares a marked one with a fresh one.
 */
#include "database/DatabaseChangeStamp.h"

#include <sqlite3.h>

DatabaseChangeStamp::Reading DatabaseChangeStamp::read(sqlite3* h)
{
    Reading reading;
    if (h == nullptr)
        return reading;
    reading.handle = h;
    reading.ownChanges = sqlite3_total_changes64(h);
    sqlite3_stmt* statement = nullptr;
    // On failure dataVersion stays -1.
    if (sqlite3_prepare_v2(h, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        reading.dataVersion = sqlite3_column_int64(statement, 0);
    // Finalizing is required after success and harmless on the null statement of a failed prepare.
    sqlite3_finalize(statement);
    return reading;
}

bool DatabaseChangeStamp::current(sqlite3* h) const
{
    return marked_ && reading_.handle != nullptr && read(h) == reading_;
}
