// The file format of every groove database and of the favourites file: the
// tables as create-table entries, the full-text tables, the delete trigger
// and the default rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace grooveschema {

// One table: its name and its entries, each a (first text, second text) pair
// that SQLConnection::createTable writes as "first second". Constraints are
// entries too.
struct TableDefinition
{
    std::string name;
    std::vector<std::string> names;
    std::vector<std::string> types;
};

// "REFERENCES table(ID) ON UPDATE CASCADE ON DELETE CASCADE": every foreign
// key cascades (deleting a library deletes its grooves, deleting a groove
// its tag, kit-piece, pattern and kit-count rows).
std::string references(const std::string& table);
// A table from its (first, second) entries.
TableDefinition table(std::string name, std::vector<std::pair<std::string, std::string>> entries);

// The seventeen tables of a groove database in creation order (TAGGROUP first).
// The tag groups and tags, the same in the groove and the sounds databases.
void appendTagTables(std::vector<TableDefinition>& tables);

const std::vector<TableDefinition>& grooveTables();
// The one table of a favourites file.
const TableDefinition& favoritesTable();

// The two full-text tables (FTS4, one default column "content").
inline constexpr const char* kFullTextTables[] = {"ent_fts", "rel_fts"};

// Deleting a groove deletes its full-text document.
std::string deleteTriggerSql();
// The same trigger as sqlite_master keeps its text.
std::string storedDeleteTriggerSql();
inline constexpr const char* kDeleteTriggerName = "trig_delete_FTS4entity";

// The column names of a table in order (its constraint entries left out).
std::vector<std::string> columnNames(const TableDefinition& table);

// The default rows, as the seven texts inserted one run each, in order.
const std::vector<std::string>& defaultRowRuns();

// Names of the default rows, in their order: the tags of the groups 'Type'
// and 'Play Style', the resolutions and the time signatures.
inline constexpr const char* kTypeTags[] = {"Beat",      "Fill",        "Ending",      "Straight",
                                            "Swing",     "Half Time",   "Normal Time", "Double Time",
                                            "Soft Hits", "Medium Hits", "Hard Hits"};
inline constexpr const char* kPlayStyleTags[] = {"Shuffle"};
inline constexpr const char* kResolutionNames[] = {"1/4",         "1/8",         "1/16",         "1/32",
                                                   "1/4 Triplet", "1/8 Triplet", "1/16 Triplet", "1/32 Triplet"};
inline constexpr const char* kTimeSignatureNames[] = {"2/4", "3/4", "4/4", "5/4", "6/4",  "7/4",
                                                      "5/8", "6/8", "7/8", "9/8", "11/8", "12/8"};

}  // namespace grooveschema
