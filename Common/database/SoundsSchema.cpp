/*
 * Describes the sounds database as table definitions and SQL texts, and hands the same definitions
 * to the shared file checks. Nothing here runs the SQL it builds. The tables, the factory rows and
 * the shape are made once, on the first call, and then returned by reference; the trigger and
 * document texts are built anew on each call. shape() points at the list of soundsTables(), so a
 * change to a table also changes the description that files are checked against.
 */
#include "database/SoundsSchema.h"

#include <span>

namespace soundsschema {

namespace {

using grooveschema::references;
using grooveschema::table;

// The delete trigger after its name.
constexpr const char* kDeleteTriggerBody =
    "trig_delete_FTS4entity AFTER DELETE ON SOUNDENTITY BEGIN DELETE FROM ent_fts where ent_fts.DocID=OLD.ID; END";

// Follows a UNIQUE or PRIMARY KEY constraint: a row that would repeat a key is skipped without an
// error, and the stored row stays as it was.
const std::string kIgnore = "ON CONFLICT IGNORE";

// A lookup table of ids and unique names. The constraint stands where a column's name would and
// its conflict clause where the type would. Inserting a name again keeps the first row and its ID;
// NULL names never collide, since SQLite counts each NULL as different.
grooveschema::TableDefinition nameTable(const std::string& name, const std::string& constraint)
{
    return table(name, {{"ID", "integer primary key"}, {"Name", "text"}, {constraint, kIgnore}});
}

std::vector<grooveschema::TableDefinition> makeTables()
{
    std::vector<grooveschema::TableDefinition> tables;
    // Adds the tag tables first, so that TAGS is there before REL_ENT_TAGS refers to it.
    grooveschema::appendTagTables(tables);
    // A library is known by its LibID alone: a second insert with the same LibID but another
    // version or path changes nothing, so new values need an update.
    tables.push_back(table("LIBRARY", {{"ID", "integer primary key"},
                                       {"LibID", "text"},
                                       {"FormattedName", "text"},
                                       {"Version", "text"},
                                       {"Path", "text"},
                                       {"CONSTRAINT unique_lib UNIQUE(LibID)", kIgnore}}));
    tables.push_back(table("PATHS", {{"ID", "integer primary key"},
                                     {"Path", "text"},
                                     {"CONSTRAINT unique_path UNIQUE(Path)", kIgnore}}));
    tables.push_back(table("FILENAMES", {{"ID", "integer primary key"},
                                         {"Name", "text"},
                                         {"CONSTRAINT unique_filename UNIQUE(Name)", kIgnore}}));
    tables.push_back(nameTable("KITPIECES", "CONSTRAINT unique_kits UNIQUE(Name)"));
    // All three carry the constraint name unique_genre; constraint names
    // need only be unique within a table.
    tables.push_back(nameTable("GENRE", "CONSTRAINT unique_genre UNIQUE(Name)"));
    tables.push_back(nameTable("MANUFACTURER", "CONSTRAINT unique_genre UNIQUE(Name)"));
    tables.push_back(nameTable("TOOLS", "CONSTRAINT unique_genre UNIQUE(Name)"));
    // ID is a single integer primary key, which SQLite makes the table's rowid; documentInsertSql
    // uses the same number as the document's rowid. unique_entity lets one file give several
    // sounds: the same path, file, library, position, drum and tool with SnareOn 0 and 1 are two
    // rows, while a repeat of all seven values is skipped. A NULL in one of the seven makes the
    // row differ from every other. FileNameID and FilenameID are one column, as SQLite ignores
    // case in names.
    tables.push_back(table("SOUNDENTITY",
                           {{"ID", "integer"},
                            {"Name", "text"},
                            {"FilenameID", "integer"},
                            {"PathID", "integer"},
                            {"LibraryID", "integer"},
                            {"KitpieceID", "integer"},
                            {"PosIx", "integer"},
                            {"DrumIx", "integer"},
                            {"ToolIx", "integer"},
                            {"SnareOn", "integer"},
                            {"Intensity", "integer"},
                            {"Height", "integer"},
                            {"Width", "integer"},
                            {"NrArticulations", "integer"},
                            {"Length", "integer"},
                            {"ExtraInfo", "text"},
                            {"Favorite", "integer DEFAULT 0"},
                            {"Prio", "integer DEFAULT 0"},
                            {"GenreID", "integer"},
                            {"ToolID", "integer"},
                            {"ManufacturerID", "integer"},
                            {"FOREIGN KEY(ManufacturerID)", references("MANUFACTURER")},
                            {"FOREIGN KEY(ToolID)", references("TOOLS")},
                            {"FOREIGN KEY(FilenameID)", references("FILENAMES")},
                            {"FOREIGN KEY(LibraryID)", references("LIBRARY")},
                            {"FOREIGN KEY(KitpieceID)", references("KITPIECES")},
                            {"FOREIGN KEY(GenreID)", references("GENRE")},
                            {"CONSTRAINT unique_entity UNIQUE(PathID, FileNameID, LibraryID, PosIx, DrumIx, ToolIx, "
                             "SnareOn)",
                             kIgnore},
                            {"CONSTRAINT primary_entityID PRIMARY KEY(ID)", kIgnore}}));
    // The key is the pair, so a sound holds a tag once; adding the tag again keeps the first row
    // with its IsFactory value.
    tables.push_back(table("REL_ENT_TAGS", {{"EntID", "integer"},
                                            {"TagID", "integer"},
                                            {"IsFactory", "integer"},
                                            {"FOREIGN KEY(EntID)", references("SOUNDENTITY")},
                                            {"FOREIGN KEY(TagID)", references("TAGS")},
                                            {"CONSTRAINT primary_entTags PRIMARY KEY(EntID,TagID)", kIgnore}}));
    return tables;
}

// One statement per name, so kGenres gives "INSERT into GENRE(Name) values('Any');". Names go in
// unescaped and must not hold an apostrophe. In an empty table the ids follow the order of the
// array (Kick 1, Snare 2), so reordering an array changes the ids in new files.
std::string insertNames(const char* table, std::span<const char* const> names)
{
    std::string sql;
    for (const char* name : names)
        sql += std::string("INSERT into ") + table + "(Name) values('" + name + "');";
    return sql;
}

// The tags of a group, which is found by its name: a file whose groups have
// other ids (a group deleted and inserted again) still gets them right.
std::string insertTags(const char* group, std::span<const char* const> names)
{
    std::string sql;
    for (const char* name : names)
    {
        // For "Fat" this selects 'Fat', the group's ID and 1 from the TAGGROUP row named 'Type'.
        // Without such a row the select is empty and the tag is left out without an error.
        sql += std::string("INSERT INTO TAGS(Name, GroupID, IsFactory) select '") + name
               + "', ID, 1 from TAGGROUP where Name='" + group + "';";
    }
    return sql;
}

std::vector<std::string> makeDefaultRowRuns()
{
    // The two groups must be inserted before the tags, whose statements look them up. Their names
    // are spelled out here and must stay equal to kTagGroupNames, or the tags find no group.
    return {
        "INSERT into TAGGROUP(Name, IsFactory) values('Type', 1);",
        "INSERT into TAGGROUP(Name, IsFactory) values('Instrument Specific', 1);",
        insertTags(kTagGroupNames[0], kTypeTags),
        insertTags(kTagGroupNames[1], kInstrumentTags),
        insertNames("GENRE", kGenres),
        insertNames("KITPIECES", kKitPieces),
        insertNames("TOOLS", kTools),
        insertNames("MANUFACTURER", kManufacturers),
    };
}

}  // namespace

const std::vector<grooveschema::TableDefinition>& soundsTables()
{
    static const std::vector<grooveschema::TableDefinition> tables = makeTables();
    return tables;
}

std::string deleteTriggerSql()
{
    // IF NOT EXISTS lets this run again on a file that already has the trigger.
    return std::string("CREATE TRIGGER IF NOT EXISTS ") + kDeleteTriggerBody + ";";
}

std::string storedDeleteTriggerSql()
{
    // SQLite stores the text without IF NOT EXISTS and without the closing semicolon. Sharing
    // kDeleteTriggerBody keeps the created and the expected text the same.
    return std::string("CREATE TRIGGER ") + kDeleteTriggerBody;
}

const std::vector<std::string>& defaultRowRuns()
{
    static const std::vector<std::string> runs = makeDefaultRowRuns();
    return runs;
}

std::string documentInsertSql()
{
    // Joining a word to NULL gives NULL, which coalesce turns into an empty text; group_concat
    // over no tags is NULL too. A sound with library 3, no kit piece, genre 1, manufacturer 7 and
    // tags 2 and 9 gets "all l3 g1 m7 t2 t9". The rowid is the sound's id, by which the delete
    // trigger finds the document. The select takes every sound, so ent_fts must not hold their
    // documents yet.
    return "insert into ent_fts (rowid, content) select id, 'all'"
           " || coalesce(' l' || libraryid, '') || coalesce(' k' || KitpieceID, '')"
           " || coalesce(' g' || genreid, '') || coalesce(' m' || manufacturerID, '')"
           " || coalesce(' ' || (select group_concat('t' || tagid, ' ') from rel_ent_tags where entid = me.id), '')"
           " as c from SOUNDENTITY me;";
}

const groovedb::DatabaseShape& shape()
{
    // The table list is a static of soundsTables() and outlives every use of this pointer. "LibID"
    // is spelled as in the LIBRARY table above.
    static const groovedb::DatabaseShape shape {&soundsTables(), kSchemaVersion, kDeleteTriggerName,
                                                storedDeleteTriggerSql(), "LibID"};
    return shape;
}

groovedb::LibraryDatabaseCheck checkSoundsDatabase(const std::string& path, const std::string* expectedLibraryPath,
                                                   double timeLimitSeconds)
{
    return groovedb::checkDatabaseFile(path, shape(), expectedLibraryPath, timeLimitSeconds);
}

// Holds a database on an already open handle, named by schema, to the same shape as
// checkSoundsDatabase does a file; it passes no time limit.
groovedb::LibraryDatabaseCheck inspectSoundsSchema(sqlite3* db, const std::string& schema,
                                                   const std::string* expectedLibraryPath)
{
    return groovedb::inspectSchema(db, schema, shape(), expectedLibraryPath);
}

}  // namespace soundsschema
