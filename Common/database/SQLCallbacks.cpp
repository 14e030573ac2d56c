/*
 * Connects SQLite's C callbacks to the connection's listener and adds a collation and an aggregate
 * to SQL. Rows and row changes arrive with an untyped pointer that is cast back to the listener.
 * Both paths first read its suppressCallbacks flag, so setting the flag from another thread
 * silences a statement that is already running. The aggregate keeps its state on the C++ heap from
 * the first text of a group to the final call, with only a pointer to it in SQLite's own memory.
 */
#include "database/SQLCallbacks.h"

#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "database/FullTextDocument.h"
#include "database/SQLConnectionCallbackListener.h"
#include "foundation/StringUtil.h"

int sqlRowCallback(void* listener, int columnCount, char** values, char** names)
{
    // The void pointer must have been made from an SQLConnectionCallbackListener pointer: the cast
    // back applies no offset, so one made from a derived class could point at the wrong part of
    // the object.
    auto* target = static_cast<SQLConnectionCallbackListener*>(listener);
    if (target == nullptr)
        return 0;
    if (target->suppressCallbacks.load(std::memory_order_acquire))
        return kCancelledRow;
    return target->collectRow(nullptr, columnCount, values, names);
}

bool isCancelledRun(const void* listener)
{
    const auto* target = static_cast<const SQLConnectionCallbackListener*>(listener);
    return target != nullptr && target->suppressCallbacks.load(std::memory_order_acquire);
}

void sqlNotifyCallback(void* listener, int operation, const char* database, const char* table, int64_t rowId)
{
    auto* target = static_cast<SQLConnectionCallbackListener*>(listener);
    if (target != nullptr && !target->suppressCallbacks.load(std::memory_order_acquire))
        target->onRowChanged(operation, database, table, rowId);
}

namespace {

void updateHookAdapter(void* listener, int operation, const char* database, const char* table, sqlite3_int64 rowId)
{
    sqlNotifyCallback(listener, operation, database, table, static_cast<int64_t>(rowId));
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

namespace {

// Words this long (bytes) or longer are never taken from a later text.
constexpr size_t kWordLimit = 100;

struct WordDistinctState
{
    std::string text;
    std::unordered_set<std::string> words;   // the words of text, for the membership test
};

void wordDistinctStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) != SQLITE_TEXT)
        return;
    // SQLite zeroes this memory on the first call for a group, so a null pointer in it marks the
    // first text. It releases the memory without running destructors, which is why the state
    // itself lives outside.
    auto** slot = static_cast<WordDistinctState**>(sqlite3_aggregate_context(context, sizeof(WordDistinctState*)));
    if (slot == nullptr)
    {
        sqlite3_result_error_nomem(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // The text is fetched before the byte count, since fetching may convert the value and the
    // count must fit the converted form.
    const std::string_view text(bytes != nullptr ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(arguments[0])));
    // An exception must not pass through SQLite's C frames, so lack of memory becomes an SQL error
    // here.
    try
    {
        if (*slot == nullptr)
        {
            *slot = new WordDistinctState;
            (*slot)->text.assign(text);
            (*slot)->text += ' ';
            // After "a b a" the text is "a b a " and the set holds a and b; a later "b c" then
            // adds only "c ".
            groovedb::forEachWord(text, [&](std::string_view word) { (*slot)->words.emplace(word); });
            return;
        }
        WordDistinctState& state = **slot;
        groovedb::forEachWord(text, [&](std::string_view word) {
            if (word.size() >= kWordLimit || !state.words.emplace(word).second)
                return;
            state.text.append(word);
            state.text += ' ';
        });
    }
    catch (const std::bad_alloc&)
    {
        sqlite3_result_error_nomem(context);
    }
}

// Also called when a statement ends early (an interruption): the state goes
// in every case.
void wordDistinctFinal(sqlite3_context* context)
{
    // Size 0 asks for the existing memory without allocating, so a group that had no text yields
    // null here.
    auto** slot = static_cast<WordDistinctState**>(sqlite3_aggregate_context(context, 0));
    if (slot == nullptr || *slot == nullptr)
    {
        sqlite3_result_null(context);
        return;
    }
    const std::string& text = (*slot)->text;
    // SQLITE_TRANSIENT makes SQLite copy the text, which the delete below would otherwise take
    // away.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    delete *slot;
    *slot = nullptr;
}

}  // namespace

int registerWordDistinct(sqlite3* db)
{
    return sqlite3_create_function(db, "wdistinct", 1, SQLITE_UTF8, nullptr, nullptr, wordDistinctStep,
                                   wordDistinctFinal);
}
