// The check a groove database file from outside passes before its rows are
// merged: a sound file, schema version 4, exactly the tables and columns of
// a groove database, no views, no triggers but the groove delete trigger,
// and (when the caller knows which library it must hold) library rows of
// that library only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/MidiLibraryInfo.h"
#include "database/GrooveSchema.h"

struct sqlite3;

namespace groovedb {

// What a database file of one kind holds: its tables with their columns
// (the full-text tables ent_fts and rel_fts come along), its schema
// version, its one trigger as sqlite_master keeps it, and the LIBRARY
// column read as a library's name.
struct DatabaseShape
{
    const std::vector<grooveschema::TableDefinition>* tables;
    int version;
    std::string triggerName;
    std::string storedTriggerSql;
    const char* libraryNameColumn;
};

const DatabaseShape& grooveShape();

struct LibraryDatabaseCheck
{
    bool fit = false;
    int schemaVersion = -1;                  // its user_version; -1 until read
    int sqliteCode = 0;                      // SQLite's code when SQLite itself failed, else 0
    std::string problem;                     // why the file is refused; empty when fit
    std::vector<MidiLibraryInfo> libraries;  // its LIBRARY rows (id, name, formatted name, path, version)
    int64_t grooves = -1;                    // its MIDIENTITY rows (inspectLibraryDatabase); -1 when not counted
};

// The rules on the schema named schema ("main", "B") of an open handle,
// without the integrity check. expectedLibraryPath, when given, must be the
// Path of every LIBRARY row, and there must be one.
LibraryDatabaseCheck inspectGrooveSchema(sqlite3* db, const std::string& schema,
                                         const std::string* expectedLibraryPath);

// The rules of a shape on the schema named schema of an open handle, the
// value lengths (kMaxOutsideValueBytes) included.
LibraryDatabaseCheck inspectSchema(sqlite3* db, const std::string& schema, const DatabaseShape& shape,
                                   const std::string* expectedLibraryPath);

// The longest value (text, blob or number as text) a database from outside
// may hold in any column: no name, path or description comes near it.
inline constexpr int kMaxOutsideValueBytes = 16384;

// "PRAGMA quick_check" of the schema named schema of an open handle: fit
// when it answers "ok". The merge checks an attached file so, after it is
// attached, rather than the file at a path that may have changed since.
LibraryDatabaseCheck checkSchemaIntegrity(sqlite3* db, const std::string& schema);

// Opens the file alone, read-only and hardened, bounds its statements,
// requires "PRAGMA quick_check" = "ok", then inspectSchema.
LibraryDatabaseCheck checkDatabaseFile(const std::string& path, const DatabaseShape& shape,
                                       const std::string* expectedLibraryPath, double timeLimitSeconds);

// Opens the file alone, read-only and hardened, bounds its statements by
// timeLimitSeconds, requires "PRAGMA quick_check" = "ok", then
// inspectGrooveSchema and the value lengths. Writes nothing anywhere,
// settings included.
LibraryDatabaseCheck checkLibraryDatabase(const std::string& path, const std::string* expectedLibraryPath,
                                          double timeLimitSeconds);

// What a look at a groove database from outside may learn before it is
// merged (its schema version and library rows): the file opened alone,
// read-only and hardened, its statements bounded by timeLimitSeconds and by
// the calling Thread's stop. Fit when its version is the shape's and it
// holds nothing that could run while LIBRARY is read (no view, no trigger
// but the groove delete trigger, no index on an expression, no virtual table
// but the full-text ones, LIBRARY an ordinary table); the other tables are
// the merge's check. schemaVersion is set whenever it could be read; with
// countGrooves, grooves too when the file is fit and they could be counted.
LibraryDatabaseCheck inspectLibraryDatabase(const std::string& path, double timeLimitSeconds,
                                            bool countGrooves = false);

// Seconds a look at a library database from outside may take.
inline constexpr double kLibraryInspectSeconds = 10.0;

}  // namespace groovedb
