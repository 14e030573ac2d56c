/*
 * Describes the groove file format as data: paired texts for the create-table entries, plus the
 * SQL of the delete trigger and of the default rows. Small builders feed makeGrooveTables(), whose
 * result grooveTables() builds once and keeps. Constraints travel in the same lists as columns, so
 * columnNames() tells them apart by their leading words. Nothing here touches a database; the
 * default rows need the tables to exist and must run in order, because tags find their group by
 * name.
 */
#include "database/GrooveSchema.h"

#include <span>

namespace grooveschema {

// Every foreign key cascades: deleting a library deletes its grooves, and
// deleting a groove deletes its tag, kit-piece, pattern and kit-count rows.
std::string references(const std::string& table)
{
    // SQLite acts on these cascades only on connections where foreign key enforcement is switched
    // on.
    return "REFERENCES " + table + "(ID) ON UPDATE CASCADE ON DELETE CASCADE";
}

// Taking the entries by value lets their texts be moved out. Both lists grow together, so index i
// in names and in types describes the same entry.
TableDefinition table(std::string name, std::vector<std::pair<std::string, std::string>> entries)
{
    TableDefinition definition;
    definition.name = std::move(name);
    for (auto& [first, second] : entries)
    {
        definition.names.push_back(std::move(first));
        definition.types.push_back(std::move(second));
    }
    return definition;
}

namespace {

// The delete trigger after its name.
constexpr const char* kDeleteTriggerBody =
    "trig_delete_FTS4entity AFTER DELETE ON MIDIENTITY BEGIN DELETE FROM ent_fts where ent_fts.DocID=OLD.ID; END";

// Uniqueness and primary keys skip a violating insert silently.
const std::string kIgnore = "ON CONFLICT IGNORE";

// A repeated name is skipped and keeps the id of its first row, so rows that already point to that
// id stay valid. The id is an integer primary key, which SQLite assigns when an insert leaves it
// out.
TableDefinition nameTable(const std::string& name, const std::string& column, const std::string& constraint)
{
    return table(name, {{"ID", "integer primary key"}, {column, "text"}, {constraint, kIgnore}});
}

// The pattern table: 26 columns per run, one per instrument group (0 to 25).
void addGroupColumns(TableDefinition& definition, const std::string& prefix)
{
    constexpr int kGroupCount = 26;
    for (int group = 0; group < kGroupCount; ++group)
    {
        // The number is not padded: the prefix firstCount gives firstCount0 to firstCount25.
        definition.names.push_back(prefix + std::to_string(group));
        definition.types.push_back("integer");
    }
}

void addColumn(TableDefinition& definition, std::string name, std::string type)
{
    definition.names.push_back(std::move(name));
    definition.types.push_back(std::move(type));
}

// Gives 111 columns: 4 leading ones, 4 runs of 26, and 3 single ones between the runs (4 + 104 +
// 3). The constraint entries come last because SQLite accepts table constraints only after the
// columns. EntID is the primary key, so a groove has at most one pattern row and a second insert
// for it is ignored.
TableDefinition patternTable()
{
    TableDefinition definition;
    definition.name = "MIDINOW_MAT";
    for (const char* column : {"EntID", "Length", "LeadIx", "firstPHCount"})
        addColumn(definition, column, "integer");
    addGroupColumns(definition, "firstCount");
    addColumn(definition, "secPHCount", "integer");
    addGroupColumns(definition, "secCount");
    addColumn(definition, "firstPHPatt", "integer");
    addGroupColumns(definition, "firstPatt");
    addColumn(definition, "secPHPatt", "integer");
    addGroupColumns(definition, "secPatt");
    addColumn(definition, "FOREIGN KEY(EntID)", references("MIDIENTITY"));
    addColumn(definition, "CONSTRAINT unique_midinow_mat_binary_pattern UNIQUE(EntID)", kIgnore);
    addColumn(definition, "CONSTRAINT primary_midinow PRIMARY KEY(EntID)", kIgnore);
    return definition;
}

}  // namespace

void appendTagTables(std::vector<TableDefinition>& tables)
{
    tables.push_back(table("TAGGROUP", {{"ID", "integer primary key"},
                                        {"Name", "text"},
                                        {"IsFactory", "integer"},
                                        {"CONSTRAINT unique_tag_group UNIQUE(Name)", kIgnore}}));
    // A tag name is unique only within its group, so the same name may appear in two groups.
    tables.push_back(table("TAGS", {{"ID", "integer primary key"},
                                    {"Name", "text"},
                                    {"GroupID", "integer"},
                                    {"IsFactory", "integer"},
                                    {"CONSTRAINT unique_tag UNIQUE(Name,GroupID)", kIgnore},
                                    {"FOREIGN KEY(GroupID)", references("TAGGROUP")}}));
}

namespace {

std::vector<TableDefinition> makeGrooveTables()
{
    std::vector<TableDefinition> tables;
    appendTagTables(tables);
    // The path identifies a library; two libraries may share a name, but a second row with the
    // same path is ignored.
    tables.push_back(table("LIBRARY", {{"ID", "integer primary key"},
                                       {"Name", "text"},
                                       {"FormattedName", "text"},
                                       {"Version", "text"},
                                       {"Path", "text"},
                                       {"CONSTRAINT unique_lib UNIQUE(Path)", kIgnore}}));
    // A library may have several parent keys, each stored once.
    tables.push_back(table("LIBRARY_PARENTS", {{"LibraryID", "integer"},
                                               {"ParentKey", "text"},
                                               {"CONSTRAINT unique_parent UNIQUE(LibraryID, ParentKey)", kIgnore},
                                               {"FOREIGN KEY(LibraryID)", references("LIBRARY")}}));
    tables.push_back(nameTable("PATHS", "Path", "CONSTRAINT unique_path UNIQUE(Path)"));
    tables.push_back(nameTable("FILENAMES", "Name", "CONSTRAINT unique_filename UNIQUE(Name)"));
    tables.push_back(nameTable("KITPIECES", "Name", "CONSTRAINT unique_kits UNIQUE(Name)"));
    tables.push_back(nameTable("TIMESIGS", "Name", "CONSTRAINT unique_tsigs UNIQUE(Name)"));
    tables.push_back(nameTable("RESOLUTION", "Name", "CONSTRAINT unique_resolution UNIQUE(Name)"));
    tables.push_back(nameTable("HEADER", "Name", "CONSTRAINT unique_header UNIQUE(Name)"));
    tables.push_back(nameTable("GENRE", "Name", "CONSTRAINT unique_genre UNIQUE(Name)"));
    // File name, folder and library together identify a groove, so adding the same file again
    // leaves the first row and its id unchanged. SQLite treats NULLs as distinct in a UNIQUE
    // constraint, so rows with a NULL in one of the three are not matched. Column names ignore
    // case in SQLite, which is why PowerhandID and FileNameID still find their columns.
    tables.push_back(table("MIDIENTITY", {{"ID", "integer"},
                                          {"Name", "text"},
                                          {"FilenameID", "integer"},
                                          {"PathID", "integer"},
                                          {"LibraryID", "integer"},
                                          {"HeaderID", "integer"},
                                          {"PowerHandID", "integer"},
                                          {"Tempo", "integer"},
                                          {"Intensity", "integer"},
                                          {"Intensity2", "integer"},
                                          {"TimeSigID", "integer"},
                                          {"Length", "integer"},
                                          {"ExtraInfo", "text"},
                                          {"Favorite", "integer DEFAULT 0"},
                                          {"Prio", "integer DEFAULT 0"},
                                          {"ResolutionID", "integer"},
                                          {"GenreID", "integer"},
                                          {"FOREIGN KEY(HeaderID)", references("HEADER")},
                                          {"FOREIGN KEY(ResolutionID)", references("RESOLUTION")},
                                          {"FOREIGN KEY(FilenameID)", references("FILENAMES")},
                                          {"FOREIGN KEY(PathID)", references("PATHS")},
                                          {"FOREIGN KEY(LibraryID)", references("LIBRARY")},
                                          {"FOREIGN KEY(PowerhandID)", references("KITPIECES")},
                                          {"FOREIGN KEY(TimeSigID)", references("TIMESIGS")},
                                          {"FOREIGN KEY(GenreID)", references("GENRE")},
                                          {"CONSTRAINT unique_entity UNIQUE(FileNameID,PathID, LibraryID)", kIgnore},
                                          {"CONSTRAINT primary_entityID PRIMARY KEY(ID)", kIgnore}}));
    tables.push_back(patternTable());
    // The pair is the key: a groove can have many tags and a tag many grooves, but each link is
    // stored once.
    tables.push_back(table("REL_ENT_TAGS", {{"EntID", "integer"},
                                            {"TagID", "integer"},
                                            {"IsFactory", "integer"},
                                            {"FOREIGN KEY(EntID)", references("MIDIENTITY")},
                                            {"FOREIGN KEY(TagID)", references("TAGS")},
                                            {"CONSTRAINT primary_entTags PRIMARY KEY(EntID,TagID)", kIgnore}}));
    tables.push_back(table("REL_ENT_KITS", {{"EntID", "integer"},
                                            {"KitID", "integer"},
                                            {"FOREIGN KEY(EntID)", references("MIDIENTITY")},
                                            {"FOREIGN KEY(KitID)", references("KITPIECES")},
                                            {"CONSTRAINT primary_entKit PRIMARY KEY(EntID,KitID)", kIgnore}}));
    // No key or constraint limits this table to one row, so a refill has to delete the old row
    // before inserting the new one.
    tables.push_back(table("RANGES", {{"minIntensity", "integer"},
                                      {"maxIntensity", "integer"},
                                      {"minIntensity2", "integer"},
                                      {"maxIntensity2", "integer"},
                                      {"minTempo", "integer"},
                                      {"maxTempo", "integer"}}));
    // Since a conflicting insert is ignored, a new count does not replace an old one; the old row
    // must be deleted first.
    tables.push_back(table("KITCOUNT", {{"EntID", "integer"},
                                        {"KitCount", "integer"},
                                        {"FOREIGN KEY(EntID)", references("MIDIENTITY")},
                                        {"CONSTRAINT primary_kitCount PRIMARY KEY(EntID)", kIgnore}}));
    return tables;
}

std::string tagInserts(const char* group, std::span<const char* const> tags)
{
    // The group is looked up by name: in a file whose group ids differ (a
    // library database written elsewhere) literal ids would attach the tags
    // to the wrong group. Without the group nothing is inserted.
    std::string sql;
    for (const char* tag : tags)
    {
        // For the tag Beat in the group Type this gives: INSERT INTO TAGS(Name, GroupID,
        // IsFactory) SELECT 'Beat', ID, 1 FROM TAGGROUP WHERE Name='Type'; The texts are pasted in
        // unescaped, so a name must not contain a single quote.
        sql += std::string("INSERT INTO TAGS(Name, GroupID, IsFactory) SELECT '") + tag
               + "', ID, 1 FROM TAGGROUP WHERE Name='" + group + "';";
    }
    return sql;
}

// In an empty table the ids follow the list order from 1, so the first resolution, 1/4, gets id 1
// and the eighth gets 8. Names must be free of single quotes here too.
std::string nameInserts(const char* table, std::span<const char* const> names)
{
    std::string sql;
    for (const char* name : names)
        sql += std::string("INSERT INTO ") + table + "(Name) values('" + name + "');";
    return sql;
}

}  // namespace

const std::vector<TableDefinition>& grooveTables()
{
    // Built on the first call and then shared, so the returned reference stays valid until the
    // program ends.
    static const std::vector<TableDefinition> tables = makeGrooveTables();
    return tables;
}

// Holds paths and file names as texts instead of ids, with no foreign keys, so its rows do not
// depend on the ids of any one groove database.
const TableDefinition& favoritesTable()
{
    static const TableDefinition definition =
        table("FAVORITES", {{"Path", "text"},
                            {"Filename", "text"},
                            {"LibraryPath", "text"},
                            {"CONSTRAINT unique_path UNIQUE(Path, Filename, LibraryPath)", kIgnore}});
    return definition;
}

// The full-text table is virtual and cannot carry a foreign key, so the cascades do not reach it;
// the trigger removes the document whose DocID is the groove's id. It leaves rel_fts alone.
std::string deleteTriggerSql()
{
    return std::string("CREATE TRIGGER IF NOT EXISTS ") + kDeleteTriggerBody + ";";
}

// SQLite stores the statement without IF NOT EXISTS and without the closing semicolon. Both texts
// share one body, so a change to the trigger reaches them together; its name must also stay equal
// to kDeleteTriggerName.
std::string storedDeleteTriggerSql()
{
    return std::string("CREATE TRIGGER ") + kDeleteTriggerBody;
}

std::vector<std::string> columnNames(const TableDefinition& table)
{
    std::vector<std::string> names;
    for (const std::string& name : table.names)
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. TAGS has six entries and gives four names: ID, Name, GroupID and IsFactory.
        if (name.rfind("CONSTRAINT ", 0) != 0 && name.rfind("FOREIGN KEY", 0) != 0)
            names.push_back(name);
    }
    return names;
}

const std::vector<std::string>& defaultRowRuns()
{
    // Each group row comes before its tags, which would otherwise insert nothing. Running the
    // texts again adds no duplicates, as the unique constraints of these tables ignore rows
    // already there.
    static const std::vector<std::string> runs = {
        "INSERT into TAGGROUP(Name, IsFactory) values('Type', 1);",
        tagInserts("Type", kTypeTags),
        "INSERT into TAGGROUP(Name, IsFactory) values('Play Style', 1);",
        tagInserts("Play Style", kPlayStyleTags),
        "INSERT into GENRE(Name) values('Any');",
        nameInserts("RESOLUTION", kResolutionNames),
        nameInserts("TIMESIGS", kTimeSignatureNames),
    };
    return runs;
}

}  // namespace grooveschema
