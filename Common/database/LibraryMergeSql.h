// The statements that copy the rows of a groove database attached as schema
// B into the main database. Rows are matched by natural keys, never by id:
// name tables by Name, folders by Path, libraries by Path, tags by their
// name and their group's name, and a groove by its unique key (file name,
// folder path, library path), so that two libraries sharing a folder and a
// file name keep their own tags, kit pieces and hit patterns.
#pragma once

#include <string>
#include <vector>

namespace groovedb {

// The fourteen statements of a whole-database merge, in order: file names,
// folders, libraries (Version -1), headers, genres, time signatures, kit
// pieces, resolutions, grooves, kit-piece assignments, tag groups, tags, tag
// assignments, hit patterns. Each inserts only what the target lacks. Only
// folders in portable form (after one of the three placeholders) are taken,
// with their grooves: the file is a library's database from outside.
const std::vector<std::string>& wholeMergeStatements();

// How many folders of the database attached as B the whole-database merge
// leaves behind (one value: those not in portable form).
std::string foldersLeftBehindQuery();

// The twelve statements that copy one library: parameter ?1 is the library's
// Path. File names, folders, the library row (no version; only when it has
// grooves), headers, genres, time signatures, the power-hand kit pieces,
// resolutions, grooves, kit-piece assignments, tag assignments (to tags the
// target holds), hit patterns.
const std::vector<std::string>& libraryCopyStatements();

// The 110 columns of a hit-pattern row after EntID, in the merge's order:
// Length, LeadIx, firstPHCount, secPHCount, firstPHPatt, secPHPatt, then per
// group 0 to 25 firstCount, secCount, firstPatt and secPatt; each name after
// prefix ("SM." or nothing), separated by commas.
std::string patternColumns(const char* prefix);

}  // namespace groovedb
