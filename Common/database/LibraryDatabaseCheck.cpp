/*
 * Decides whether a groove database may be read or merged, by comparing its schema with an
 * expected shape. checkDatabaseFile goes deep: integrity check, then inspectSchema over version,
 * objects, columns, library rows and value lengths. inspectLibraryDatabase stays shallow and reads
 * the version and library rows under looser rules. The objects in sqlite_master are judged before
 * a table's rows are read, because a view, trigger or virtual table could otherwise run code of
 * the file's own. Queries go through forEachRow, and its Failure becomes a refusal with a readable
 * problem.
 */
#include "database/LibraryDatabaseCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "database/SQLiteSafety.h"
#include "foundation/Parse.h"
#include "foundation/StringUtil.h"

namespace groovedb {

namespace {

// The full-text tables and the tables FTS4 keeps their data in.
constexpr const char* kShadowSuffixes[] = {"_content", "_segments", "_segdir", "_docsize", "_stat"};
// Statistics tables that ANALYZE writes.
constexpr const char* kStatisticsTables[] = {"sqlite_stat1", "sqlite_stat4"};

// Holds a copy of SQLite's code and message, because the connection's own message is replaced by
// later calls.
struct Failure
{
    int code;
    std::string text;
};

// Runs sql on the handle and hands every row's texts to onRow; a failure of
// SQLite itself comes back with its code and message.
bool forEachRow(sqlite3* db, const std::string& sql, const std::function<void(const std::vector<std::string>&)>& onRow,
                Failure& failure)
{
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    if (code == SQLITE_OK)
    {
        std::vector<std::string> row;
        // The loop ends with SQLITE_DONE or an error code; only the former is turned into
        // SQLITE_OK below.
        while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        {
            // The same vector is refilled for each row, so onRow has to copy what it wants to
            // keep.
            row.resize(static_cast<size_t>(sqlite3_column_count(statement)));
            for (size_t i = 0; i < row.size(); ++i)
            {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, static_cast<int>(i)));
                // NULL and an empty text look the same to onRow. The text is copied because
                // SQLite's pointer is valid only until the next step.
                row[i] = text != nullptr ? text : "";
            }
            onRow(row);
        }
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
    }
    // The message is fetched before the statement is finalized, while it still belongs to the
    // failed call.
    if (code != SQLITE_OK)
        failure = {code, sqlite3_errmsg(db)};
    // Also reached when prepare failed: the statement is then null, and finalizing null does
    // nothing.
    sqlite3_finalize(statement);
    return code == SQLITE_OK;
}

// A wrong version, object, column or library path is refused with code 0, as no SQLite call failed
// there.
LibraryDatabaseCheck refused(std::string problem, int code = 0)
{
    LibraryDatabaseCheck check;
    check.problem = std::move(problem);
    check.sqliteCode = code;
    return check;
}

// The low byte of an extended result code is its primary code, so the mask catches each variant of
// an interrupt.
LibraryDatabaseCheck sqliteFailure(const char* what, const Failure& failure)
{
    // An interrupted statement judged nothing: the file may be sound.
    if ((failure.code & 0xFF) == SQLITE_INTERRUPT)
        return refused(std::string(what) + " was interrupted before it ended", failure.code);
    return refused(std::string(what) + " fails (" + std::to_string(failure.code) + "): " + failure.text,
                   failure.code);
}

// The result points into the shape's own table list, and objectProblem relies on that to work out
// the table's index. Null when the shape has no table of that name.
const grooveschema::TableDefinition* shapeTable(const DatabaseShape& shape, const std::string& name)
{
    for (const auto& table : *shape.tables)
    {
        if (equalsIgnoreCase(table.name, name))
            return &table;
    }
    return nullptr;
}

// The name alone is not enough: the stored declaration has to match as well, apart from case. A
// table of that name with another module or with arguments inside fts4() is not accepted.
bool isFullTextTable(const std::string& name, const std::string& sql)
{
    for (const char* fullText : grooveschema::kFullTextTables)
    {
        if (equalsIgnoreCase(name, fullText))
            return equalsIgnoreCase(sql, std::string("CREATE VIRTUAL TABLE ") + fullText + " using fts4()");
    }
    return false;
}

// FTS4 keeps its data in ordinary tables that sqlite_master lists beside the virtual one: for a
// table x these are x_content, x_segments and so on.
bool isShadowTable(const std::string& name)
{
    for (const char* fullText : grooveschema::kFullTextTables)
    {
        for (const char* suffix : kShadowSuffixes)
        {
            if (equalsIgnoreCase(name, std::string(fullText) + suffix))
                return true;
        }
    }
    return false;
}

bool isStatisticsTable(const std::string& name)
{
    return std::any_of(std::begin(kStatisticsTables), std::end(kStatisticsTables),
                       [&](const char* table) { return equalsIgnoreCase(name, table); });
}

bool isIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "CREATE INDEX name ON table(column,...)" with plain names only: an index
// that evaluates nothing when the table is read or written.
bool isPlainIndex(const std::string& sql)
{
    // A small parser: at is the read position, name() moves it past one identifier and literal()
    // moves it only on an exact match. "CREATE INDEX a ON b(c,d)" passes. "CREATE INDEX a ON
    // b(lower(c))" fails, because after the name "lower" neither "," nor ")" follows. UNIQUE,
    // quoted names, DESC and a space after a comma are refused too.
    constexpr std::string_view kCreate = "CREATE INDEX ";
    if (sql.rfind(kCreate, 0) != 0)
        return false;
    size_t at = kCreate.size();
    auto name = [&] {
        const size_t start = at;
        while (at < sql.size() && isIdentifierCharacter(sql[at]))
            ++at;
        return at > start;
    };
    auto literal = [&](std::string_view text) {
        if (sql.compare(at, text.size(), text) != 0)
            return false;
        at += text.size();
        return true;
    };
    if (!name() || !literal(" ON ") || !name() || !literal("(") || !name())
        return false;
    while (literal(","))
    {
        if (!name())
            return false;
    }
    // The text has to end at the bracket, otherwise a partial index with a WHERE condition would
    // pass.
    return literal(")") && at == sql.size();
}

// Which rules objectProblem applies: the whole shape before a merge, or
// only those that keep a read of the library rows from running anything of
// the file's own (views, triggers, indexes that evaluate, foreign virtual
// tables) before the rows are looked at.
enum class Rules
{
    wholeShape,
    safeToRead,
};

// Empty when every object of sqlite_master may be there and every table of
// the shape is; else the first problem found.
std::string objectProblem(const DatabaseShape& shape, const std::vector<std::vector<std::string>>& objects,
                          Rules rules = Rules::wholeShape)
{
    const auto& tables = *shape.tables;
    // One flag for each table of the shape, in the same order, so that missing tables can be named
    // after the loop.
    std::vector<bool> found(tables.size(), false);
    for (const auto& object : objects)
    {
        // The indexes follow the callers' SELECT type, name, tbl_name, sql; each row needs these
        // four texts in this order.
        const std::string& type = object[0];
        const std::string& name = object[1];
        const std::string& table = object[2];
        const std::string& sql = object[3];
        if (type == "table")
        {
            if (const auto* definition = shapeTable(shape, name))
            {
                // sqlite_master gives virtual tables the type "table" too, so only the stored
                // statement shows that a virtual table has taken the name of an expected one.
                if (sql.rfind("CREATE TABLE ", 0) != 0)
                    return "its table " + name + " is not an ordinary table";
                // The distance from the start of the list is the table's index, valid because
                // shapeTable returned an address in this same list.
                found[static_cast<size_t>(definition - tables.data())] = true;
            }
            else if (sql.rfind("CREATE VIRTUAL TABLE", 0) == 0 && !isFullTextTable(name, sql))
            {
                return "it holds the virtual table '" + name + "'";
            }
            else if (rules == Rules::wholeShape && !isFullTextTable(name, sql) && !isShadowTable(name)
                     && !isStatisticsTable(name))
            {
                return "it holds the unexpected table '" + name + "'";
            }
        }
        else if (type == "index")
        {
            // Under safeToRead an index on an unknown table may stay, but its text still has to be
            // plain.
            if (rules == Rules::wholeShape && shapeTable(shape, table) == nullptr && !isShadowTable(table))
                return "it holds the index '" + name + "' on the unexpected table '" + table + "'";
            // The indexes that SQLite makes for PRIMARY KEY and UNIQUE constraints have NULL as
            // their sql, which arrives here as an empty text.
            if (!sql.empty() && !isPlainIndex(sql))
                return "it holds the index '" + name + "' with an expression or a condition";
        }
        else if (type == "trigger")
        {
            // Unlike table names, the one permitted trigger has to match exactly, case included,
            // since its body would run when rows are deleted.
            if (name != shape.triggerName || sql != shape.storedTriggerSql)
                return "it holds the trigger '" + name + "'";
        }
        else if (type == "view")
        {
            return "it holds the view '" + name + "'";
        }
        else
        {
            return "it holds the " + type + " '" + name + "'";
        }
    }
    for (size_t i = 0; i < found.size(); ++i)
    {
        // safeToRead insists only on LIBRARY, the table whose rows are read next; the wholeShape
        // rules need every table.
        if (!found[i] && (rules == Rules::wholeShape || equalsIgnoreCase(tables[i].name, "LIBRARY")))
            return "it lacks the table " + tables[i].name;
    }
    return {};
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

bool readLibraryRows(sqlite3* db, const std::string& prefix, const DatabaseShape& shape,
                     std::vector<MidiLibraryInfo>& libraries, Failure& failure)
{
    // The prefix brings its own dot, as in "main.", and the row indexes below follow the order of
    // this column list.
    return forEachRow(db,
                      "SELECT ID, " + std::string(shape.libraryNameColumn) + ", FormattedName, Path, Version FROM "
                          + prefix + "LIBRARY",
                      [&](const auto& row) {
                          MidiLibraryInfo library;
                          library.id = row.at(0);
                          library.name = row.at(1);
                          library.formattedName = row.at(2);
                          library.path = row.at(3);
                          library.version = row.at(4);
                          // True for a NULL version as well as an empty one, because forEachRow
                          // makes both an empty text.
                          library.noVersion = library.version.empty();
                          libraries.push_back(std::move(library));
                      },
                      failure);
}

// Empty when no value of the shape's tables in the schema (prefix "B".) is
// longer than
// kMaxOutsideValueBytes; else the first table and column that holds one.
std::string valueLengthProblem(sqlite3* db, const std::string& prefix, const DatabaseShape& shape,
                               Failure& failure)
{
    for (const auto& table : *shape.tables)
    {
        const std::vector<std::string> columns = grooveschema::columnNames(table);
        // Builds one query for each table, such as SELECT max(length(ID)),max(length(Name)) FROM
        // the table. It answers a single row with one maximum per column, so row[i] belongs to
        // columns[i].
        std::string sql = "SELECT ";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i > 0 ? ",max(length(" : "max(length(") + columns[i] + "))";
        sql += " FROM " + prefix + table.name;
        std::string problem;
        if (!forEachRow(db, sql,
                        [&](const auto& row) {
                            // Stops at the first column over the limit, so the message names one
                            // column even when several are too long.
                            for (size_t i = 0; i < row.size() && problem.empty(); ++i)
                            {
                                const int bytes = parseInt(row[i]);
                                if (bytes > kMaxOutsideValueBytes)
                                    problem = "its table " + table.name + " holds a value of " + std::to_string(bytes)
                                              + " bytes in " + columns[i] + " (at most "
                                              + std::to_string(kMaxOutsideValueBytes) + ")";
                            }
                        },
                        failure))
            return "reading its values fails (" + std::to_string(failure.code) + "): " + failure.text;
        // The first table with an overlong value ends the search, and later tables are not
        // scanned.
        if (!problem.empty())
            return problem;
    }
    return {};
}

}  // namespace

// The steps build on each other: the version tells which shape to expect, the objects have to pass
// before rows are read, and the columns have to match before queries name them. Integrity is not
// checked here; checkDatabaseFile does that first. A null expectedLibraryPath leaves out the path
// test.
LibraryDatabaseCheck inspectSchema(sqlite3* db, const std::string& schema, const DatabaseShape& shape,
                                   const std::string* expectedLibraryPath)
{
    // The schema name is one of the program's own ("main", "B").
    const std::string prefix = "\"" + schema + "\".";
    Failure failure;

    std::string version;
    if (!forEachRow(db, "PRAGMA " + prefix + "user_version", [&](const auto& row) { version = row.at(0); }, failure))
        return sqliteFailure("reading its schema version", failure);
    const int schemaVersion = version.empty() ? -1 : parseInt(version);
    if (version != std::to_string(shape.version))
    {
        // The refusal carries the version found, so that a caller can see which one the file has.
        LibraryDatabaseCheck check = refused("its schema version is " + version + ", not " + std::to_string(shape.version));
        check.schemaVersion = schemaVersion;
        return check;
    }

    std::vector<std::vector<std::string>> objects;
    if (!forEachRow(db, "SELECT type, name, tbl_name, sql FROM " + prefix + "sqlite_master",
                    [&](const auto& row) { objects.push_back(row); }, failure))
        return sqliteFailure("reading its schema", failure);
    // Has to come before any read of the tables: a view named LIBRARY, for instance, would
    // otherwise be evaluated by the SELECT that reads the libraries.
    if (std::string problem = objectProblem(shape, objects); !problem.empty())
        return refused(problem);

    for (const auto& table : *shape.tables)
    {
        // In a table_xinfo row, field 1 is the column's name and field 6 its hidden flag. A
        // flagged column gets a "*" after its name, so it fails the comparison below and stands
        // out in the message.
        std::vector<std::string> columns;
        // table_xinfo lists generated and hidden columns too; none may be there.
        if (!forEachRow(db, "PRAGMA " + prefix + "table_xinfo(" + table.name + ")",
                        [&](const auto& row) { columns.push_back(row.at(6) == "0" ? row.at(1) : row.at(1) + "*"); },
                        failure))
            return sqliteFailure("reading the columns of its tables", failure);
        const std::vector<std::string> expected = grooveschema::columnNames(table);
        auto sameName = [](const std::string& a, const std::string& b) { return equalsIgnoreCase(a, b); };
        // The sizes are compared first because std::equal takes its length from columns alone and
        // would run past the end of a shorter expected list. The order of the columns counts, the
        // case of their names does not.
        const bool same = columns.size() == expected.size()
                          && std::equal(columns.begin(), columns.end(), expected.begin(), sameName);
        if (!same)
            return refused("its table " + table.name + " has the columns " + joined(columns) + ", expected "
                           + joined(expected));
    }

    LibraryDatabaseCheck check;
    check.schemaVersion = schemaVersion;
    if (!readLibraryRows(db, prefix, shape, check.libraries, failure))
        return sqliteFailure("reading its libraries", failure);
    if (expectedLibraryPath != nullptr)
    {
        // An empty list needs its own test, since the loop below would find nothing wrong with it.
        if (check.libraries.empty())
            return refused("it holds no library row for '" + *expectedLibraryPath + "'");
        // One row of another library is enough to refuse the file; paths are compared exactly,
        // case included.
        for (const MidiLibraryInfo& library : check.libraries)
        {
            if (library.path != *expectedLibraryPath)
                return refused("it holds the library '" + library.path + "', not only '" + *expectedLibraryPath + "'");
        }
    }
    // Comes last because it scans every table of the shape in full, and because its queries name
    // columns that the comparison above has confirmed.
    if (std::string problem = valueLengthProblem(db, prefix, shape, failure); !problem.empty())
    {
        LibraryDatabaseCheck refusal = refused(problem, failure.code);
        refusal.schemaVersion = schemaVersion;
        return refusal;
    }
    // Reached only when each step above has passed.
    check.fit = true;
    return check;
}

LibraryDatabaseCheck inspectGrooveSchema(sqlite3* db, const std::string& schema,
                                         const std::string* expectedLibraryPath)
{
    return inspectSchema(db, schema, grooveShape(), expectedLibraryPath);
}

const DatabaseShape& grooveShape()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. It points to the table list instead of copying it.
    static const DatabaseShape shape {&grooveschema::grooveTables(), 4, grooveschema::kDeleteTriggerName,
                                      grooveschema::storedDeleteTriggerSql(), "Name"};
    return shape;
}

LibraryDatabaseCheck checkSchemaIntegrity(sqlite3* db, const std::string& schema)
{
    // Unlike inspectSchema, this accepts any schema name: quotes inside it are doubled, so a"b
    // becomes "a""b" and stays a single identifier.
    std::string quoted = "\"";
    for (char c : schema)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    // quick_check answers a single row "ok", or one row for each problem; the rows are joined with
    // spaces.
    std::string verdict;
    Failure failure;
    if (!forEachRow(db, "PRAGMA " + quoted + ".quick_check",
                    [&](const auto& row) { verdict += (verdict.empty() ? "" : " ") + row.at(0); }, failure))
        return sqliteFailure("its integrity check", failure);
    // The statement itself succeeded, so SQLITE_CORRUPT is supplied here to mark the damage. At
    // most 400 characters of the findings go into the message.
    if (verdict != "ok")
        return refused("its integrity check says: " + verdict.substr(0, 400), SQLITE_CORRUPT);
    LibraryDatabaseCheck check;
    check.fit = true;
    return check;
}

namespace {

// The file opened alone for a look from outside, or the refusal.
sqlite3* openOutside(const std::string& path, LibraryDatabaseCheck& check)
{
    // A handle that is returned belongs to the caller, who has to close it; with null, check holds
    // the refusal.
    sqlite3* db = nullptr;
    const int opened = openHandle(readOnlyUri(path), true, false, &db);
    if (opened == SQLITE_OK)
        return db;
    // The text comes from the code and not from the handle, which may be null after a failed open.
    check = refused("it cannot be opened (" + std::to_string(opened) + "): " + sqlite3_errstr(opened), opened);
    // SQLite can hand out a handle even when opening fails, and it has to be closed too; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
}

// The version and the library rows of the main schema, once nothing the
// file holds can run while they are read; a file whose other tables are
// wrong still answers them, and its merge refuses it.
LibraryDatabaseCheck readableLibraryRows(sqlite3* db, const DatabaseShape& shape)
{
    Failure failure;
    std::string version;
    if (!forEachRow(db, "PRAGMA main.user_version", [&](const auto& row) { version = row.at(0); }, failure))
        return sqliteFailure("reading its schema version", failure);
    const int schemaVersion = version.empty() ? -1 : parseInt(version);
    // Each answer from here on goes through this, so a refused file still reports its version.
    auto withVersion = [&](LibraryDatabaseCheck check) {
        check.schemaVersion = schemaVersion;
        return check;
    };
    if (schemaVersion != shape.version)
        return withVersion(refused("its schema version is " + version + ", not " + std::to_string(shape.version)));
    std::vector<std::vector<std::string>> objects;
    if (!forEachRow(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_master",
                    [&](const auto& row) { objects.push_back(row); }, failure))
        return withVersion(sqliteFailure("reading its schema", failure));
    // The looser rules let a file with missing or extra ordinary tables pass, as those cannot run
    // anything while LIBRARY is read.
    if (std::string problem = objectProblem(shape, objects, Rules::safeToRead); !problem.empty())
        return withVersion(refused(problem));
    LibraryDatabaseCheck check;
    if (!readLibraryRows(db, "main.", shape, check.libraries, failure))
        return withVersion(sqliteFailure("reading its libraries", failure));
    check.fit = true;
    return withVersion(std::move(check));
}

// A stop is asked about first, so it is not reported as a time limit. Both answers carry
// SQLITE_INTERRUPT, which sets them apart from a judgement on the file. The seconds are printed
// with six decimals: 5 reads "5.000000".
LibraryDatabaseCheck overTime(const StatementDeadline& deadline, double seconds)
{
    if (deadline.stopped())
        return refused("its check was stopped", SQLITE_INTERRUPT);
    return refused("its check took longer than " + std::to_string(seconds) + " seconds", SQLITE_INTERRUPT);
}

}  // namespace

LibraryDatabaseCheck checkDatabaseFile(const std::string& path, const DatabaseShape& shape,
                                       const std::string* expectedLibraryPath, double timeLimitSeconds)
{
    LibraryDatabaseCheck check;
    sqlite3* db = openOutside(path, check);
    if (db == nullptr)
        return check;
    {
        // The inner block ends the deadline's life before the handle it was given is closed.
        StatementDeadline deadline(db, timeLimitSeconds);
        std::string verdict;
        Failure failure;
        // Damage is looked for first, so the schema is inspected only when the pages have passed
        // the check.
        if (!forEachRow(db, "PRAGMA quick_check",
                        [&](const auto& row) { verdict += (verdict.empty() ? "" : " ") + row.at(0); }, failure))
            check = sqliteFailure("its integrity check", failure);
        else if (verdict != "ok")
            check = refused("its integrity check says: " + verdict.substr(0, 400), SQLITE_CORRUPT);
        else
            check = inspectSchema(db, "main", shape, expectedLibraryPath);
        // Replaces whatever was found, even a fit result: after an interrupt, a failed statement
        // would otherwise read as a fault of the file.
        if (deadline.expired() || deadline.stopped())
            check = overTime(deadline, timeLimitSeconds);
    }
    sqlite3_close(db);
    return check;
}

LibraryDatabaseCheck inspectLibraryDatabase(const std::string& path, double timeLimitSeconds, bool countGrooves)
{
    LibraryDatabaseCheck check;
    sqlite3* db = openOutside(path, check);
    if (db == nullptr)
        return check;
    {
        StatementDeadline deadline(db, timeLimitSeconds);
        // No quick_check runs here, so a fit answer means only that the version matched and the
        // library rows could be read.
        check = readableLibraryRows(db, grooveShape());
        // How much a merge of it would bring; a count that fails says
        // nothing of the file (its merge checks it).
        Failure failure;
        // MIDIENTITY may be missing under the looser rules. The count then fails and grooves
        // becomes -1, while fit and the libraries stay as they are.
        if (countGrooves && check.fit
            && !forEachRow(db, "SELECT count(*) FROM main.MIDIENTITY",
                           [&](const auto& row) { check.grooves = parseInt(row.at(0)); }, failure))
            check.grooves = -1;
        // Past the limit, the libraries already read are dropped together with the rest of the
        // result.
        if (deadline.expired() || deadline.stopped())
            check = overTime(deadline, timeLimitSeconds);
    }
    sqlite3_close(db);
    return check;
}

LibraryDatabaseCheck checkLibraryDatabase(const std::string& path, const std::string* expectedLibraryPath,
                                          double timeLimitSeconds)
{
    return checkDatabaseFile(path, grooveShape(), expectedLibraryPath, timeLimitSeconds);
}

}  // namespace groovedb
