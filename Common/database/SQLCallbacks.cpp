#include "SQLCallbacks.h"

#include <string_view>

#include <sqlite3.h>

#include "SQLConnectionCallbackListener.h"
#include "StringUtil.h"

int execRowCallback(void* listener, int columnCount, char** values, char** names)
{
    auto* target = static_cast<SQLConnectionCallbackListener*>(listener);
    if (target == nullptr || target->suppressCallbacks.load(std::memory_order_acquire))
        return 0;
    return target->collectRow(nullptr, columnCount, values, names);
}

void rowChangedCallback(void* listener, int operation, const char* database, const char* table, int64_t rowId)
{
    auto* target = static_cast<SQLConnectionCallbackListener*>(listener);
    if (target != nullptr && !target->suppressCallbacks.load(std::memory_order_acquire))
        target->onRowChanged(operation, database, table, rowId);
}

namespace {

void updateHookAdapter(void* listener, int operation, const char* database, const char* table, sqlite3_int64 rowId)
{
    rowChangedCallback(listener, operation, database, table, static_cast<int64_t>(rowId));
}

}  // namespace

void* installRowChangedHook(sqlite3* db, void* listener)
{
    return sqlite3_update_hook(db, updateHookAdapter, listener);
}

int naturalSortOrderCollation(void*, int length1, const void* key1, int length2, const void* key2)
{
    const std::string_view a(static_cast<const char*>(key1), length1 > 0 ? static_cast<size_t>(length1) : 0);
    const std::string_view b(static_cast<const char*>(key2), length2 > 0 ? static_cast<size_t>(length2) : 0);
    return naturalCompare(a, b);
}

int registerNaturalSortOrder(sqlite3* db)
{
    return sqlite3_create_collation(db, "naturalSortOrder", SQLITE_UTF8, nullptr, naturalSortOrderCollation);
}
