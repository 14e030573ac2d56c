// The preset database file: its schema as the sqlite3 program shows it, the
// upgrade of older files, how values reach the statements, backups and the
// scoped transaction.
#include "effects/runtime/PresetDatabase.h"
#include "effects/runtime/PresetManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/runtime/PresetTestSupport.h"
#include "tests/effects/runtime/RuntimeLog.h"
#include "tests/support/TestSupport.h"

namespace {

using presettest::sqlite;

// GoogleTest builds a new fixture object for each test, so each one has its own folder. path is
// built from dir and must stay declared below it, because members are initialised in declaration
// order.
class PresetDatabaseTest : public MessageLoopTest
{
protected:
    testsupport::TempDir dir;
    const std::string path = dir.file("presets.db");
};

// The statements with their quotes, as ".schema" prints what a file holds.
TEST_F(PresetDatabaseTest, NewFileHoldsTheThreeTablesAndUserVersionZero)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    // The text is read by a separate process and so shows what reached the file. The comparison is
    // exact: a changed space, column order or default makes it fail.
    EXPECT_EQ(sqlite(path, ".schema"),
              "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL,"
              "created_with_version_code INTEGER NOT NULL,allow_condition TEXT NOT NULL DEFAULT '');\n"
              "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL);\n"
              "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT "
              "NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER,FOREIGN KEY(bankid) "
              "REFERENCES banks(bankid) DEFERRABLE INITIALLY DEFERRED,FOREIGN KEY(contentid) REFERENCES "
              "presetcontents(contentid) DEFERRABLE INITIALLY DEFERRED);\n");
    EXPECT_EQ(sqlite(path, "PRAGMA user_version; SELECT count(*) FROM banks; SELECT count(*) FROM presets;"
                           "SELECT count(*) FROM presetcontents;"),
              "0\n0\n0\n0\n");

    qz::PresetManager manager("Product", 0, juce::File(path));
    ASSERT_TRUE(manager.open(true, false));
    EXPECT_EQ(manager.getNumBanks(), 0);
    EXPECT_EQ(manager.getUserVersion(), 0);
}

// A file that already holds the tables keeps its rows and its user version;
// a file that is no database is not touched.
TEST_F(PresetDatabaseTest, CreatingOverAnExistingFileFailsAndChangesNothing)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    // The row and the version 7 are markers. A new file has no banks and version 0, so a file that
    // was recreated or emptied would show at once in the query below.
    sqlite(path, "INSERT INTO banks (bankindex, name, created_with_version_code) VALUES (0, 'Mine', 5123);"
                 "PRAGMA user_version = 7;");
    clearErrorLog();
    EXPECT_FALSE(qz::PresetManager::createDatabase(juce::File(path)));
    EXPECT_NE(errorLogText().find("table banks already exists"), std::string::npos);
    EXPECT_EQ(sqlite(path, "PRAGMA user_version; SELECT name FROM banks;"), "7\nMine\n");

    const std::string text = dir.file("notes.db");
    testsupport::writeFile(text, "not a database, only some notes\n");
    EXPECT_FALSE(qz::PresetManager::createDatabase(juce::File(text)));
    EXPECT_EQ(testsupport::readFile(text), "not a database, only some notes\n");

    // Nor does opening such a file, or a missing one, create or change anything.
    qz::PresetManager notes("Product", 0, juce::File(text));
    EXPECT_FALSE(notes.open(true, true));
    EXPECT_EQ(testsupport::readFile(text), "not a database, only some notes\n");
    // SQLite creates an absent file when opened with its default flags, so the existence check
    // afterwards matters as much as the false result.
    qz::PresetManager missing("Product", 0, juce::File(dir.file("missing.db")));
    EXPECT_FALSE(missing.open(true, true));
    EXPECT_FALSE(juce::File(dir.file("missing.db")).exists());
}

TEST_F(PresetDatabaseTest, OlderFileGainsTheNewerBankColumnsOnlyWhenOpenedForWriting)
{
    // The banks table lacks created_with_version_code and allow_condition, and presets has no
    // foreign keys. One linked bank, content and preset show that the upgrade keeps rows.
    sqlite(path, "CREATE TABLE banks(bankid INTEGER PRIMARY KEY,bankindex INTEGER NOT NULL,name VARCHAR(255) NOT NULL);"
                 "CREATE TABLE presetcontents(contentid INTEGER PRIMARY KEY,content BLOB NOT NULL);"
                 "CREATE TABLE presets(presetid INTEGER PRIMARY KEY,bankid INTEGER NOT NULL,presetindex INTEGER NOT "
                 "NULL,name VARCHAR(255) NOT NULL,flag INTEGER DEFAULT 0,contentid INTEGER);"
                 "INSERT INTO banks VALUES (1, 0, 'Old bank');"
                 "INSERT INTO presetcontents VALUES (1, x'0102');"
                 "INSERT INTO presets VALUES (1, 1, 0, 'Old preset', 1, 1);");
    // Whole file bytes are compared because a query would miss a change in the file header or in
    // unused pages.
    const std::string before = presettest::fileBytes(path);

    qz::PresetManager manager("Product", 0, juce::File(path));
    EXPECT_FALSE(manager.open(false, true));
    EXPECT_FALSE(manager.isOpen());
    EXPECT_EQ(presettest::fileBytes(path), before);

    // Opening for writing adds the two columns, and the old row takes their defaults: 5123 and an
    // empty text. quote() in the query below prints that text as '' where a NULL would print as
    // NULL.
    ASSERT_TRUE(manager.open(true, false));
    EXPECT_EQ(manager.getBankName(0), "Old bank");
    EXPECT_EQ(manager.getBankCreatedWith(0), 5123);
    EXPECT_EQ(manager.getBankAllowCondition(0), "");
    EXPECT_EQ(manager.getPresetName(0, 0), "Old preset");
    EXPECT_EQ(sqlite(path, "SELECT created_with_version_code, quote(allow_condition) FROM banks;"), "5123|''\n");
    // Now up to date, the file opens read-only as well.
    manager.close(false);
    EXPECT_TRUE(manager.open(false, false));
}

// Values are bound, never spliced: SQLite's own rendering of the bound
// statement shows each apostrophe doubled inside the quotes.
TEST_F(PresetDatabaseTest, NamesWithApostrophesAreBoundAndRoundTrip)
{
    // The apostrophes around the value are added and each one inside is doubled: two apostrophes
    // become four, and the outer pair makes six. Digits are quoted as well, so 5123 remains text.
    const std::pair<const char*, const char*> quoted[] = {
        {"", "''"}, {"Rock", "'Rock'"}, {"it's", "'it''s'"}, {"''", "''''''"}, {"5123", "'5123'"}};
    for (const auto& [value, expected] : quoted)
        EXPECT_EQ(qz::sqlQuote(value), expected);

    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::vector<std::string> statements;
    // SQLite calls this as a statement starts, with the prepared statement as third argument. The
    // lambda captures nothing, since it has to convert to a C function pointer, so the vector
    // travels as the context pointer and must outlive the tracing.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            // The expanded text is allocated by SQLite and belongs to the caller, hence
            // sqlite3_free. It can be null when memory runs out, and a std::string must not be
            // built from null.
            char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
            static_cast<std::vector<std::string>*>(context)->push_back(expanded != nullptr ? expanded : "");
            sqlite3_free(expanded);
            return 0;
        },
        &statements);

    const qz::PresetStatements sql(db);
    // Were this spliced between quotes, its first apostrophe would end the literal. Bound, its
    // four apostrophes are data, and the trace shows eight inside the outer pair.
    const juce::String name = "Rock 'n' Roll's '; DROP TABLE banks; --";
    juce::int64 bankId = 0;
    ASSERT_TRUE(sql.insertBank(0, name, 5123, "", bankId));
    ASSERT_TRUE(sql.setBankName(bankId, name + "!"));
    ASSERT_FALSE(statements.empty());
    EXPECT_NE(statements.back().find("'Rock ''n'' Roll''s ''; DROP TABLE banks; --!'"), std::string::npos)
        << statements.back();
    sqlite3_close(db);

    EXPECT_EQ(sqlite(path, "SELECT name FROM banks;"), (name + "!\n").toStdString());
    qz::PresetManager manager("Product", 0, juce::File(path));
    ASSERT_TRUE(manager.open(true, false));
    EXPECT_EQ(manager.getBankName(0), name + "!");
    ASSERT_TRUE(manager.insertEmptyPreset(0, 0, false));
    ASSERT_TRUE(manager.setPresetContent(0, 0, presettest::stateContent("<s/>"), false));
    ASSERT_TRUE(manager.renamePreset(0, 0, "Don't", false));
    manager.close(false);
    ASSERT_TRUE(manager.open(false, false));
    EXPECT_EQ(manager.getPresetName(0, 0), "Don't");
}

// An absent content is NULL in the file, never 0 or -1.
TEST_F(PresetDatabaseTest, AbsentContentIsWrittenAsNull)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const qz::PresetStatements sql(db);
    juce::int64 bankId = 0, contentId = 0, first = 0, second = 0;
    ASSERT_TRUE(sql.insertBank(0, "B", 5123, "", bankId));
    // Two ways of saying no content: id 0 on an insert here, and -1 further down on a row that
    // already pointed at a content. A foreign key ignores NULL but would look for a row 0 or -1.
    ASSERT_TRUE(sql.insertPreset(bankId, 0, "", 0, 0, first));
    ASSERT_TRUE(sql.insertContent(juce::MemoryBlock("ab", 2), contentId));
    ASSERT_TRUE(sql.insertPreset(bankId, 1, "P", 1, contentId, second));
    ASSERT_TRUE(sql.setPresetContentId(second, -1));
    // An empty content is an empty blob, not NULL (the column refuses NULL).
    juce::int64 emptyContent = 0;
    // sqlite3_bind_blob treats a null data pointer as NULL, so an empty block needs care to arrive
    // as a blob of length 0.
    ASSERT_TRUE(sql.insertContent(juce::MemoryBlock(), emptyContent));
    sqlite3_close(db);
    EXPECT_EQ(sqlite(path, "SELECT presetid, typeof(contentid) FROM presets ORDER BY presetid;"
                           "SELECT typeof(content), length(content) FROM presetcontents WHERE contentid = "
                               + std::to_string(emptyContent) + ";"),
              std::to_string(first) + "|null\n" + std::to_string(second) + "|null\nblob|0\n");
}

TEST_F(PresetDatabaseTest, BackupHoldsTheSameRows)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    qz::PresetManager manager("Product", 4, juce::File(path));
    EXPECT_FALSE(manager.backupTo(juce::File(dir.file("closed.db"))));
    ASSERT_TRUE(manager.open(true, false));
    ASSERT_TRUE(manager.insertBank(-1, "One", "", false));
    ASSERT_TRUE(manager.insertBank(-1, "Two", "cond", false));
    ASSERT_TRUE(manager.setPresetContent(1, 2, presettest::stateContent("<state gain=\"0.5\"/>"), false));
    // The user version sits in the database header, not in a table, so the query below asks for it
    // beside the rows.
    ASSERT_TRUE(manager.writeUserVersion(42));

    const std::string copy = dir.file("copy.db");
    ASSERT_TRUE(manager.backupTo(juce::File(copy)));
    const std::string rows = "PRAGMA user_version; SELECT * FROM banks; SELECT * FROM presets;"
                             "SELECT contentid, hex(content) FROM presetcontents;";
    EXPECT_EQ(sqlite(copy, rows), sqlite(path, rows));
    EXPECT_EQ(sqlite(copy, "PRAGMA integrity_check;"), "ok\n");
    EXPECT_FALSE(manager.backupTo(juce::File(dir.path())));   // a folder is no database
}

TEST_F(PresetDatabaseTest, ColumnExistsAnswersOnlyForPlainNames)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    qz::PresetManager manager("Product", 0, juce::File(path));
    EXPECT_FALSE(manager.columnExists("banks", "name"));   // closed
    ASSERT_TRUE(manager.open(false, false));
    EXPECT_TRUE(manager.columnExists("banks", "allow_condition"));
    EXPECT_TRUE(manager.columnExists("presetcontents", "content"));
    EXPECT_FALSE(manager.columnExists("banks", "colour"));
    clearErrorLog();
    // SQLite cannot bind a table name as a parameter, so a name has to be checked before it
    // becomes part of a statement. False also means closed or absent, as above, and the log line
    // tells this refusal from those.
    EXPECT_FALSE(manager.columnExists("banks; DROP TABLE banks", "name"));
    EXPECT_NE(errorLogText().find("is not a plain table and column name"), std::string::npos);
    EXPECT_EQ(sqlite(path, "SELECT count(*) FROM sqlite_master WHERE name = 'banks';"), "1\n");
}

// A transaction inside another joins it: nothing is kept unless the outer one
// ends, and one that is not ended leaves the file as it was.
TEST_F(PresetDatabaseTest, TransactionsApplyFullyOrNotAtAll)
{
    ASSERT_TRUE(qz::PresetManager::createDatabase(juce::File(path)));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const qz::PresetStatements sql(db);
    // SQLite enforces foreign keys per connection and ignores the switch inside a transaction, so
    // it is thrown before the first one. Without it the dangling preset at the end would be
    // committed.
    ASSERT_TRUE(sql.foreignKeysOn());
    juce::int64 id = 0;
    {
        // Not ended, so leaving the block rolls it back, although the inner transaction reported
        // success.
        qz::_ScopedTransaction outer(db);
        ASSERT_TRUE(outer.isActive());
        ASSERT_TRUE(sql.insertBank(0, "Outer", 5123, "", id));
        {
            // SQLite refuses a second BEGIN within a transaction, so the inner object cannot start
            // one of its own and yet has to report itself active.
            qz::_ScopedTransaction inner(db);
            ASSERT_TRUE(inner.isActive());
            ASSERT_TRUE(sql.insertBank(1, "Inner", 5123, "", id));
            EXPECT_TRUE(inner.end());   // leaves the commit to the outer one
        }
        // Autocommit 0 means a transaction is still open: the inner end has not committed.
        EXPECT_EQ(sqlite3_get_autocommit(db), 0);
    }
    EXPECT_EQ(sqlite(path, "SELECT count(*) FROM banks;"), "0\n");
    {
        qz::_ScopedTransaction transaction(db);
        // id now holds the bank that is really in the file; the rows behind its earlier values
        // were rolled back. The last block hangs its preset on it.
        ASSERT_TRUE(sql.insertBank(0, "Kept", 5123, "", id));
        EXPECT_TRUE(transaction.end());
    }
    EXPECT_EQ(sqlite(path, "SELECT name FROM banks;"), "Kept\n");

    // A preset pointing at a content that does not exist breaks the deferred
    // foreign key: the end fails and everything is rolled back.
    {
        qz::_ScopedTransaction transaction(db);
        juce::int64 presetId = 0;
        // The insert itself succeeds because both keys are deferred until the commit. The bank id
        // is valid, so content 999 is the sole cause of the failure.
        ASSERT_TRUE(sql.insertPreset(id, 0, "Dangling", 1, 999, presetId));
        clearErrorLog();
        EXPECT_FALSE(transaction.end());
        EXPECT_NE(errorLogText().find("END TRANSACTION failed"), std::string::npos);
    }
    // A COMMIT that fails on a deferred key leaves SQLite's transaction open, so a rollback has to
    // follow. Autocommit 1 shows that it did.
    EXPECT_EQ(sqlite3_get_autocommit(db), 1);
    EXPECT_EQ(sqlite(path, "SELECT count(*) FROM presets;"), "0\n");
    sqlite3_close(db);
}

}  // namespace
