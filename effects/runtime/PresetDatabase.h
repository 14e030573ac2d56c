// The preset database file: its schema, the scoped transaction and prepared
// statement, and every statement the preset manager runs on it. Values are
// bound to the statements as parameters, never spliced into their text.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qz {

// Version code of the framework; banks made by the manager carry it.
inline constexpr int kPresetManagerVersionCode = 5123;

// The three tables, as a new file gets them (and as "sqlite3 .schema" shows).
inline constexpr const char* kCreateBanksTable =
    "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL,"
    "created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL DEFAULT '')";
inline constexpr const char* kCreatePresetContentsTable =
    "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL)";
inline constexpr const char* kCreatePresetsTable =
    "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT NULL,"
    "name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,"
    "FOREIGN KEY(bankid) REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,"
    "FOREIGN KEY(contentid) REFERENCES presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED)";

// "'" + value with every "'" doubled + "'": an SQL literal, for texts that
// must show a value (logs, tools). The manager binds its values instead.
juce::String sqlQuote(const juce::String& value);

// The file's path for log lines.
inline const char* filePathText(const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// One prepared statement, finalized with the object. Preparation and binding
// failures are logged and make every later step fail.
class _ScopedStatement
{
public:
    _ScopedStatement(sqlite3* connection, const char* sql);
    ~_ScopedStatement();
    _ScopedStatement(const _ScopedStatement&) = delete;
    _ScopedStatement& operator=(const _ScopedStatement&) = delete;

    sqlite3_stmt* get() const { return statement; }
    bool isValid() const { return statement != nullptr; }

    // Parameters are numbered from 1.
    _ScopedStatement& bind(int parameter, juce::int64 value);
    _ScopedStatement& bind(int parameter, const juce::String& text);
    _ScopedStatement& bindNull(int parameter);
    // A block of 0 bytes binds an empty blob, not NULL.
    _ScopedStatement& bindBlob(int parameter, const void* data, size_t size);

    // True while a row comes; false at the end and on failure (then
    // failed() answers true and the failure is logged).
    bool step();
    // Steps until done; false (logged) when any step, preparation or binding
    // failed.
    bool run();
    bool failed() const { return hasFailed; }

private:
    void fail(const char* what, int code);

    sqlite3* connection;
    sqlite3_stmt* statement = nullptr;
    bool hasFailed = false;
};

// One transaction on a connection. It begins the transaction when none is
// open, or joins the one already open (an enclosing change then decides).
// Only end() commits; an owned transaction not ended, or whose end failed,
// is rolled back, so that a change applies fully or not at all. Beginning,
// ending and rolling back hold one lock shared by every connection of the
// process.
class _ScopedTransaction
{
public:
    explicit _ScopedTransaction(sqlite3* connection);
    ~_ScopedTransaction();
    _ScopedTransaction(const _ScopedTransaction&) = delete;
    _ScopedTransaction& operator=(const _ScopedTransaction&) = delete;

    // False when the transaction could not begin (logged).
    bool isActive() const { return active; }
    // Commits an owned transaction ("END TRANSACTION"); rolls it back when
    // that fails. A joined one answers true and leaves the commit to its owner.
    bool end();

private:
    void rollBack();

    sqlite3* connection;
    bool owned = false;
    bool active = false;
};

// The statements of the preset manager on one open connection (not owned).
// Every operation answers whether it succeeded; failures are logged.
class PresetStatements
{
public:
    struct BankRow
    {
        juce::int64 bankId = 0;
        int index = 0;
        juce::String name;
        int createdWith = 0;
        juce::String allowCondition;
    };

    struct PresetRow
    {
        juce::int64 presetId = 0;
        juce::int64 bankId = 0;
        int index = 0;
        juce::String name;
        juce::int64 contentId = 0;   // 0 for NULL: an empty slot
        int flag = 0;
    };

    explicit PresetStatements(sqlite3* connection) : connection(connection) {}

    // "PRAGMA user_version"; -1 when it cannot be read.
    int readUserVersion() const;
    bool writeUserVersion(int version) const;

    bool countBanks(int& count) const;
    bool readBanks(std::vector<BankRow>& rows) const;
    bool countPresets(juce::int64 bankId, int& count) const;
    bool readPresets(std::vector<PresetRow>& rows) const;

    // Sets `out` to the content's size without clearing it and copies the
    // bytes in; false when the row is missing.
    bool readContent(juce::int64 contentId, juce::MemoryBlock& out) const;
    bool insertContent(const juce::MemoryBlock& content, juce::int64& contentId) const;
    bool deleteContent(juce::int64 contentId) const;
    // The content rows of every preset row of the bank.
    bool deleteContentsOfBank(juce::int64 bankId) const;

    // A content id of 0 or below writes NULL: an empty slot.
    bool insertPreset(juce::int64 bankId, int index, const juce::String& name, int flag, juce::int64 contentId,
                      juce::int64& presetId) const;
    bool deletePreset(juce::int64 presetId) const;
    bool deletePresetsOfBank(juce::int64 bankId) const;
    bool setPresetIndex(juce::int64 presetId, int index) const;
    bool setPresetName(juce::int64 presetId, const juce::String& name) const;
    // A content id of 0 or below (-1 by convention) writes NULL.
    bool setPresetContentId(juce::int64 presetId, juce::int64 contentId) const;
    bool setPresetFlag(juce::int64 presetId, int flag) const;

    bool insertBank(int index, const juce::String& name, int versionCode, const juce::String& allowCondition,
                    juce::int64& bankId) const;
    bool deleteBank(juce::int64 bankId) const;
    bool setBankIndex(juce::int64 bankId, int index) const;
    bool setBankName(juce::int64 bankId, const juce::String& name) const;
    bool setBankAllowCondition(juce::int64 bankId, const juce::String& condition) const;

    // Index bounds of a shift; a negative bound is absent.
    struct Range
    {
        int lower = -1;
        bool lowerInclusive = true;
        int upper = -1;
        bool upperInclusive = true;
    };
    // Moves the indexes inside the range up (+1) or down (-1).
    bool shiftPresetIndexes(juce::int64 bankId, bool up, const Range& range) const;
    bool shiftBankIndexes(bool up, const Range& range) const;

    // Whether "SELECT column FROM table" prepares. Only plain identifiers are
    // asked; anything else is logged and answers false.
    bool columnExists(const juce::String& table, const juce::String& column) const;
    bool addVersionColumn() const;
    bool addConditionColumn() const;
    bool foreignKeysOn() const;

private:
    bool execute(const char* sql) const;
    bool shift(const char* table, const char* column, const char* where, juce::int64 bankId, bool up,
               const Range& range) const;

    sqlite3* connection;
};

}  // namespace qz
