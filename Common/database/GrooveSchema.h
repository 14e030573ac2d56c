// The file format of every groove database and of the favourites file: the
// tables as create-table entries, the full-text tables, the delete trigger
// and the default rows.
#pragma once

#include <string>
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

// The seventeen tables of a groove database in creation order (TAGGROUP first).
const std::vector<TableDefinition>& grooveTables();
// The one table of a favourites file.
const TableDefinition& favoritesTable();

// The two full-text tables (FTS4, one default column "content").
inline constexpr const char* kFullTextTables[] = {"ent_fts", "rel_fts"};

// Deleting a groove deletes its full-text document.
std::string deleteTriggerSql();

// The default rows, as the seven texts inserted one run each, in order.
const std::vector<std::string>& defaultRowRuns();

}  // namespace grooveschema
