/*
 * Runs the SQL for banks, presets and preset contents on an SQLite connection. A PresetStatements
 * method typically builds a _ScopedStatement, binds its parameters, steps it and lets the
 * destructor finalize it; a failure is logged once and comes back as false. These methods open no
 * transaction, so a caller that needs several of them to succeed together puts a
 * _ScopedTransaction around them and calls end() last. Order among banks and presets is held in
 * index columns, which the shift methods move to open or close gaps.
 */
#include "effects/runtime/PresetDatabase.h"

#include "foundation/Log.h"

#include <sqlite3.h>

#include <limits>
#include <mutex>
#include <string>

namespace qz {
namespace {

// Held while any connection of the process begins, ends or rolls back a
// transaction.
std::mutex& transactionLock()
{
    static std::mutex lock;
    return lock;
}

const char* errorText(sqlite3* connection)
{
    // SQLite keeps the message of the latest call on the connection, so it must be read before
    // another call replaces it.
    return connection != nullptr ? sqlite3_errmsg(connection) : "no connection";
}

// Bank id of a shift over all banks: the statement names no bank.
constexpr juce::int64 kAnyBank = std::numeric_limits<juce::int64>::min();

juce::String columnText(sqlite3_stmt* statement, int column)
{
    // SQLite owns the text and may drop it at the next step, so it is copied into the String here.
    // A NULL column gives an empty string.
    return juce::String::fromUTF8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                  sqlite3_column_bytes(statement, column));
}

bool isPlainIdentifier(const juce::String& name)
{
    // Accepts 1 to 64 ASCII letters, digits and underscores with no leading digit: bank_2 passes,
    // 2bank and "a b" do not. A keyword such as select also passes.
    if (name.isEmpty() || name.length() > 64 || juce::CharacterFunctions::isDigit(name[0]))
        return false;
    return name.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

}  // namespace

juce::String sqlQuote(const juce::String& value)
{
    // A doubled quote stands for one quote inside an SQL literal: it's becomes 'it''s'.
    return "'" + value.replace("'", "''") + "'";
}

// ---------------------------------------------------------------------------

_ScopedStatement::_ScopedStatement(sqlite3* connection, const char* sql) : connection(connection)
{
    // A null connection does not reach SQLite; it is given an error code so that the object ends
    // in the same failed state as after bad SQL.
    const int code = connection != nullptr ? sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr)
                                           : SQLITE_MISUSE;
    if (code != SQLITE_OK)
    {
        sqlite3_finalize(statement);
        statement = nullptr;
        logError("Preset database: cannot prepare \"%s\": %s (%d)\n", sql, errorText(connection), code);
        hasFailed = true;
    }
}

_ScopedStatement::~_ScopedStatement()
{
    sqlite3_finalize(statement);   // harmless on null
}

void _ScopedStatement::fail(const char* what, int code)
{
    // Only the first failure is logged. The flag stays set and step() refuses to run from then on,
    // so a failed binding cannot lead to a row written with NULL in its place, which is what
    // SQLite uses for an unbound parameter.
    if (!hasFailed)
        logError("Preset database: %s of \"%s\" failed: %s (%d)\n", what,
                 statement != nullptr ? sqlite3_sql(statement) : "", errorText(connection), code);
    hasFailed = true;
}

_ScopedStatement& _ScopedStatement::bind(int parameter, juce::int64 value)
{
    // With a null statement the constructor has already logged, so the chain of binds passes
    // through quietly. Parameters count from 1.
    if (statement != nullptr)
        if (const int code = sqlite3_bind_int64(statement, parameter, value); code != SQLITE_OK)
            fail("binding", code);
    return *this;
}

_ScopedStatement& _ScopedStatement::bind(int parameter, const juce::String& text)
{
    if (statement != nullptr)
    {
        const char* utf8 = text.toRawUTF8();
        // The length is in bytes and leaves out the terminator: "é" is one character but two
        // bytes. SQLITE_TRANSIENT below makes SQLite copy the text, so a temporary may be passed.
        const size_t bytes = text.getNumBytesAsUTF8();
        if (const int code = sqlite3_bind_text64(statement, parameter, utf8, bytes, SQLITE_TRANSIENT, SQLITE_UTF8);
            code != SQLITE_OK)
            fail("binding", code);
    }
    return *this;
}

_ScopedStatement& _ScopedStatement::bindNull(int parameter)
{
    if (statement != nullptr)
        if (const int code = sqlite3_bind_null(statement, parameter); code != SQLITE_OK)
            fail("binding", code);
    return *this;
}

_ScopedStatement& _ScopedStatement::bindBlob(int parameter, const void* data, size_t size)
{
    if (statement != nullptr)
    {
        // sqlite3_bind_blob64 with no data would bind NULL.
        const int code = size == 0 ? sqlite3_bind_zeroblob(statement, parameter, 0)
                                   : sqlite3_bind_blob64(statement, parameter, data, size, SQLITE_TRANSIENT);
        if (code != SQLITE_OK)
            fail("binding", code);
    }
    return *this;
}

bool _ScopedStatement::step()
{
    // False means either that the rows are finished or that something failed; failed() tells them
    // apart. Stop at the first false, because stepping a finished statement again would restart
    // it.
    if (statement == nullptr || hasFailed)
        return false;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        fail("step", code);
    return false;
}

bool _ScopedStatement::run()
{
    while (step())
    {
    }
    return !hasFailed;
}

// ---------------------------------------------------------------------------

_ScopedTransaction::_ScopedTransaction(sqlite3* connection) : connection(connection)
{
    if (connection == nullptr)
        return;
    // SQLite does not nest BEGIN, so an inner object joins the outer transaction without owning
    // it. Its end() commits nothing and its destructor undoes nothing; after an inner failure the
    // outer caller must leave out its own end() to have the work rolled back.
    if (sqlite3_get_autocommit(connection) == 0)
    {
        active = true;   // inside an enclosing transaction
        return;
    }
    // The lock covers the BEGIN statement alone, not the life of the transaction, so two
    // connections can have transactions open at once.
    std::lock_guard<std::mutex> guard(transactionLock());
    const int code = sqlite3_exec(connection, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
    {
        logError("Preset database: BEGIN TRANSACTION failed: %s (%d)\n", errorText(connection), code);
        return;
    }
    owned = true;
    active = true;
}

_ScopedTransaction::~_ScopedTransaction()
{
    // Still owned here means that end() was not called or did not succeed, so an early return
    // undoes the work.
    if (owned)
        rollBack();
}

bool _ScopedTransaction::end()
{
    if (!active)
        return false;
    if (!owned)
        return true;
    std::lock_guard<std::mutex> guard(transactionLock());
    const int code = sqlite3_exec(connection, "END TRANSACTION", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
    {
        // Giving up ownership keeps the destructor from rolling back. As active stays set, a
        // second end() returns true without running any SQL.
        owned = false;
        return true;
    }
    logError("Preset database: END TRANSACTION failed: %s (%d); rolled back\n", errorText(connection), code);
    // Calling rollBack() here would deadlock, since it takes the same non-recursive mutex that
    // guard still holds. Ownership is kept, so end() may also be called again before the
    // destructor runs.
    return false;   // the destructor rolls back
}

void _ScopedTransaction::rollBack()
{
    std::lock_guard<std::mutex> guard(transactionLock());
    // Cleared before the outcome is known, so the rollback is attempted once.
    owned = false;
    // SQLite may have rolled back already (a full disk, for one).
    if (sqlite3_get_autocommit(connection) != 0)
        return;
    if (const int code = sqlite3_exec(connection, "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
        code != SQLITE_OK)
        logError("Preset database: ROLLBACK failed: %s (%d)\n", errorText(connection), code);
}

// ---------------------------------------------------------------------------

bool PresetStatements::execute(const char* sql) const
{
    // Only the first statement in the text is compiled, so pass one statement per call.
    _ScopedStatement statement(connection, sql);
    return statement.run();
}

int PresetStatements::readUserVersion() const
{
    _ScopedStatement statement(connection, "PRAGMA user_version;");
    int version = -1;
    while (statement.step())
        version = sqlite3_column_int(statement.get(), 0);
    // A new SQLite database reports 0, which keeps -1 free to mean that the version could not be
    // read.
    return statement.failed() ? -1 : version;
}

bool PresetStatements::writeUserVersion(int version) const
{
    // A pragma takes no parameters; the text is built from an integer only.
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    // The version belongs to the database's transactional state, so inside a _ScopedTransaction it
    // is committed or undone together with the schema changes around it.
    return execute(sql.c_str());
}

bool PresetStatements::countBanks(int& count) const
{
    _ScopedStatement statement(connection, "SELECT COUNT(1) FROM banks");
    // COUNT yields one row even for an empty table, so no row here means a failure; count is then
    // left as it was.
    if (!statement.step())
        return false;
    count = sqlite3_column_int(statement.get(), 0);
    return true;
}

bool PresetStatements::readBanks(std::vector<BankRow>& rows) const
{
    rows.clear();
    // There is no ORDER BY, so callers must sort by index themselves. Preparing fails if either of
    // the last two columns is absent, so addVersionColumn and addConditionColumn have to run first
    // on a table without them.
    _ScopedStatement statement(connection,
                               "SELECT bankid, bankindex, name, created_with_version_code, allow_condition FROM banks");
    auto* s = statement.get();
    while (statement.step())
    {
        BankRow row;
        // Column numbers follow the SELECT list from 0; change both together.
        row.bankId = sqlite3_column_int64(s, 0);
        row.index = sqlite3_column_int(s, 1);
        row.name = columnText(s, 2);
        row.createdWith = sqlite3_column_int(s, 3);
        row.allowCondition = columnText(s, 4);
        rows.push_back(std::move(row));
    }
    // After a failure partway, rows holds what was read until then, so use it only when this
    // returns true.
    return !statement.failed();
}

bool PresetStatements::countPresets(juce::int64 bankId, int& count) const
{
    _ScopedStatement statement(connection, "SELECT COUNT(1) FROM presets WHERE bankid = ?1");
    statement.bind(1, bankId);
    if (!statement.step())
        return false;
    count = sqlite3_column_int(statement.get(), 0);
    return true;
}

bool PresetStatements::readPresets(std::vector<PresetRow>& rows) const
{
    rows.clear();
    _ScopedStatement statement(connection,
                               "SELECT presetid, bankid, presetindex, name, contentid, flag FROM presets");
    auto* s = statement.get();
    while (statement.step())
    {
        PresetRow row;
        row.presetId = sqlite3_column_int64(s, 0);
        row.bankId = sqlite3_column_int64(s, 1);
        row.index = sqlite3_column_int(s, 2);
        row.name = columnText(s, 3);
        row.contentId = sqlite3_column_int64(s, 4);   // NULL reads as 0
        row.flag = sqlite3_column_int(s, 5);
        rows.push_back(std::move(row));
    }
    return !statement.failed();
}

bool PresetStatements::readContent(juce::int64 contentId, juce::MemoryBlock& out) const
{
    _ScopedStatement statement(connection, "SELECT content FROM presetcontents WHERE contentid = ?1");
    statement.bind(1, contentId);
    // Both a missing row and an SQL failure return false and leave out untouched. The missing row
    // is logged here because step() does not treat it as an error.
    if (!statement.step())
    {
        if (!statement.failed())
            logError("Preset database: content %lld is missing\n", static_cast<long long>(contentId));
        return false;
    }
    const int bytes = sqlite3_column_bytes(statement.get(), 0);
    const void* data = sqlite3_column_blob(statement.get(), 0);
    out.setSize(static_cast<size_t>(bytes), false);
    // SQLite gives a null pointer for a zero-length blob, so the copy is skipped and out is simply
    // empty. The data must be copied before the statement is finalized on return.
    if (bytes > 0)
        out.copyFrom(data, 0, static_cast<size_t>(bytes));
    return true;
}

bool PresetStatements::insertContent(const juce::MemoryBlock& content, juce::int64& contentId) const
{
    _ScopedStatement statement(connection, "INSERT INTO presetcontents (content) VALUES (?1)");
    statement.bindBlob(1, content.getData(), content.getSize());
    if (!statement.run())
        return false;
    // The id is kept per connection and replaced by its next insert, so it is read straight away.
    // Inserts on other connections do not affect it.
    contentId = sqlite3_last_insert_rowid(connection);
    return true;
}

bool PresetStatements::deleteContent(juce::int64 contentId) const
{
    _ScopedStatement statement(connection, "DELETE FROM presetcontents WHERE contentid = ?1");
    return statement.bind(1, contentId).run();
}

bool PresetStatements::deleteContentsOfBank(juce::int64 bankId) const
{
    // The contents are found through the bank's preset rows, so this must run before
    // deletePresetsOfBank; afterwards the subquery would be empty and the contents would stay
    // behind. Presets with a NULL contentid match nothing.
    _ScopedStatement statement(
        connection, "DELETE FROM presetcontents WHERE contentid IN (SELECT contentid FROM presets WHERE bankid = ?1)");
    return statement.bind(1, bankId).run();
}

bool PresetStatements::insertPreset(juce::int64 bankId, int index, const juce::String& name, int flag,
                                    juce::int64 contentId, juce::int64& presetId) const
{
    _ScopedStatement statement(
        connection, "INSERT INTO presets (bankid, presetindex, name, flag, contentid) VALUES (?1, ?2, ?3, ?4, ?5)");
    statement.bind(1, bankId).bind(2, index).bind(3, name).bind(4, flag);
    // Ids of 0 or below are stored as NULL, and readPresets turns NULL back into 0, so 0 means a
    // preset without content. A preset with content needs insertContent first to obtain the id.
    if (contentId > 0)
        statement.bind(5, contentId);
    else
        statement.bindNull(5);
    if (!statement.run())
        return false;
    presetId = sqlite3_last_insert_rowid(connection);
    return true;
}

bool PresetStatements::deletePreset(juce::int64 presetId) const
{
    _ScopedStatement statement(connection, "DELETE FROM presets WHERE presetid = ?1");
    return statement.bind(1, presetId).run();
}

bool PresetStatements::deletePresetsOfBank(juce::int64 bankId) const
{
    _ScopedStatement statement(connection, "DELETE FROM presets WHERE bankid = ?1");
    return statement.bind(1, bankId).run();
}

bool PresetStatements::setPresetIndex(juce::int64 presetId, int index) const
{
    // Changes one row and leaves its neighbours alone; use shiftPresetIndexes to make room. The
    // new value is ?1 and the id ?2, and since both are integers, swapping them would still
    // compile.
    _ScopedStatement statement(connection, "UPDATE presets SET presetindex = ?1 WHERE presetid = ?2");
    return statement.bind(1, index).bind(2, presetId).run();
}

bool PresetStatements::setPresetName(juce::int64 presetId, const juce::String& name) const
{
    _ScopedStatement statement(connection, "UPDATE presets SET name = ?1 WHERE presetid = ?2");
    return statement.bind(1, name).bind(2, presetId).run();
}

bool PresetStatements::setPresetContentId(juce::int64 presetId, juce::int64 contentId) const
{
    // The content row used before is not deleted; the caller must do that with deleteContent if
    // nothing else needs it.
    _ScopedStatement statement(connection, "UPDATE presets SET contentid = ?1 WHERE presetid = ?2");
    if (contentId > 0)
        statement.bind(1, contentId);
    else
        statement.bindNull(1);
    return statement.bind(2, presetId).run();
}

bool PresetStatements::setPresetFlag(juce::int64 presetId, int flag) const
{
    _ScopedStatement statement(connection, "UPDATE presets SET flag = ?1 WHERE presetid = ?2");
    return statement.bind(1, flag).bind(2, presetId).run();
}

bool PresetStatements::insertBank(int index, const juce::String& name, int versionCode,
                                  const juce::String& allowCondition, juce::int64& bankId) const
{
    _ScopedStatement statement(connection,
                               "INSERT INTO banks (bankindex, name, created_with_version_code, allow_condition) "
                               "VALUES (?1, ?2, ?3, ?4)");
    statement.bind(1, index).bind(2, name).bind(3, versionCode).bind(4, allowCondition);
    if (!statement.run())
        return false;
    bankId = sqlite3_last_insert_rowid(connection);
    return true;
}

bool PresetStatements::deleteBank(juce::int64 bankId) const
{
    // Names the banks row alone; the bank's contents and presets have their own delete methods.
    _ScopedStatement statement(connection, "DELETE FROM banks WHERE bankid = ?1");
    return statement.bind(1, bankId).run();
}

bool PresetStatements::setBankIndex(juce::int64 bankId, int index) const
{
    _ScopedStatement statement(connection, "UPDATE banks SET bankindex = ?1 WHERE bankid = ?2");
    return statement.bind(1, index).bind(2, bankId).run();
}

bool PresetStatements::setBankName(juce::int64 bankId, const juce::String& name) const
{
    _ScopedStatement statement(connection, "UPDATE banks SET name = ?1 WHERE bankid = ?2");
    return statement.bind(1, name).bind(2, bankId).run();
}

bool PresetStatements::setBankAllowCondition(juce::int64 bankId, const juce::String& condition) const
{
    _ScopedStatement statement(connection, "UPDATE banks SET allow_condition = ?1 WHERE bankid = ?2");
    return statement.bind(1, condition).bind(2, bankId).run();
}

bool PresetStatements::shift(const char* table, const char* column, const char* where, juce::int64 bankId,
                             bool up, const Range& range) const
{
    // Table, column and condition become part of the SQL text, so they must be fixed strings like
    // those passed by the two callers below. The new index is computed from each row's own value,
    // in a single statement.
    std::string sql = std::string("UPDATE ") + table + " SET " + column + " = " + column + (up ? " + 1" : " - 1")
                      + " WHERE " + where;
    // A negative bound leaves that side open, while 0 is a real bound. Moving up with an inclusive
    // lower bound of 3 and no upper one turns 3, 4, 5 into 4, 5, 6 and frees 3.
    if (range.lower >= 0)
        sql += std::string(" AND ") + column + (range.lowerInclusive ? " >= ?2" : " > ?2");
    if (range.upper >= 0)
        sql += std::string(" AND ") + column + (range.upperInclusive ? " <= ?3" : " < ?3");
    _ScopedStatement statement(connection, sql.c_str());
    // Parameters are numbered explicitly, so ?3 keeps its number when ?2 is left out. The bank
    // condition has no ?1, hence no binding for it.
    if (bankId != kAnyBank)
        statement.bind(1, bankId);
    if (range.lower >= 0)
        statement.bind(2, range.lower);
    if (range.upper >= 0)
        statement.bind(3, range.upper);
    return statement.run();
}

bool PresetStatements::shiftPresetIndexes(juce::int64 bankId, bool up, const Range& range) const
{
    // To move a preset from 5 to 2, shift up from 2 inclusive to 5 exclusive, so that 2, 3, 4
    // become 3, 4, 5, then call setPresetIndex with 2.
    return shift("presets", "presetindex", "bankid = ?1", bankId, up, range);
}

bool PresetStatements::shiftBankIndexes(bool up, const Range& range) const
{
    // The condition 1 holds for every row. After deleting the bank at 2, shifting down with an
    // exclusive lower bound of 2 turns 3 and 4 into 2 and 3.
    return shift("banks", "bankindex", "1", kAnyBank, up, range);
}

bool PresetStatements::columnExists(const juce::String& table, const juce::String& column) const
{
    // Names cannot be bound; only plain identifiers may reach the text.
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column))
    {
        logError("Preset database: \"%s\".\"%s\" is not a plain table and column name\n", table.toRawUTF8(),
                 column.toRawUTF8());
        return false;
    }
    const juce::String sql = "SELECT " + column + " FROM " + table;
    sqlite3_stmt* statement = nullptr;
    // Preparing is enough to resolve the names, so no row is read. _ScopedStatement is not used
    // because it would log an absent column as an error, though that is a normal answer here.
    // Other prepare errors also give false.
    const int code = sqlite3_prepare_v2(connection, sql.toRawUTF8(), -1, &statement, nullptr);
    sqlite3_finalize(statement);
    return code == SQLITE_OK;
}

bool PresetStatements::addVersionColumn() const
{
    // SQLite demands a non-null default when a NOT NULL column is added, and existing rows take
    // it; integer affinity turns the quoted text into a number. Adding the column twice is an
    // error, so ask columnExists first.
    return execute("ALTER TABLE banks ADD COLUMN created_with_version_code INTEGER NOT NULL DEFAULT '5123'");
}

bool PresetStatements::addConditionColumn() const
{
    return execute("ALTER TABLE banks ADD COLUMN allow_condition TEXT NOT NULL DEFAULT ''");
}

bool PresetStatements::foreignKeysOn() const
{
    // The setting belongs to the connection, not the file, so it is needed on each one opened.
    // SQLite ignores it inside a transaction without reporting an error, so call this before
    // starting one.
    return execute("PRAGMA foreign_keys = 1");
}

}  // namespace qz
