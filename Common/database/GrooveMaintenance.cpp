/*
 * Edits groove records and the name tables they point to, through one borrowed connection. Some
 * edits run before the method returns, inside a savepoint, as a foreground run or as a set of
 * pending statements run together. The queue methods only check and store their edit, so the
 * caller has to run the queue afterwards. Ids handed in by the caller are tested as decimal text
 * before a statement is built. Several methods judge success by sqlite3_changes, which counts the
 * rows of the last finished statement, so the statement that matters comes last and the count is
 * read right after it.
 */
#include "database/GrooveMaintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "database/FolderPrefix.h"
#include "database/GrooveIds.h"
#include "foundation/FileSystem.h"
#include "database/GrooveRows.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "database/GrooveSearchData.h"
#include "database/PendingSql.h"
#include "database/QueryOnce.h"
#include "database/ResultRow.h"
#include "database/SQLConnection.h"
#include "database/SQLQuery.h"

namespace {

// deleteGenre compares this text with the stored name byte for byte and also binds it as the name
// of the fallback row, so both uses must keep the same spelling.
constexpr const char* kAnyGenre = "Any";

// A folder in the database's form: forward slashes and a final "/".
std::string databaseFolder(std::string path)
{
    path = nativePath(std::move(path));
    // The final slash lets a prefix comparison end on a folder boundary: "Rock/" is no prefix of
    // "Rockabilly/". An empty text becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// An optional "-" and decimal digits: what the priority column holds.
bool isIntegerText(const std::string& text)
{
    // The digits start at index 1 after a sign, else at 0. "-5" has size 2 and passes; "" and "-"
    // have no character beyond first and fail, as do "+5" and " 5". The length is not limited.
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > first
        && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Collects the name rows that other edits leave behind: moveGrooveFile, for example, points a
// groove at new rows and leaves the old ones in place.
int GrooveMaintenance::cleanupUnreferencedRows()
{
    // The "is not null" keeps one groove with a NULL reference from emptying
    // the list (x NOT IN (1, NULL) is NULL, never true). The IN list is built
    // once per statement; a correlated NOT EXISTS would scan the grooves once
    // per name row while the sort indexes are dropped during a scan.
    static constexpr const char* kStatements[] = {
        "delete from library where id not in(select LibraryID from MIDIENTITY where LibraryID is not null)",
        "delete from paths where id not in(select PathID from MIDIENTITY where PathID is not null)",
        "delete from filenames where id not in(select FilenameID from MIDIENTITY where FilenameID is not null)",
        "delete from header where id not in(select HeaderID from MIDIENTITY where HeaderID is not null)",
    };
    int code = connection_.savepoint("Cleanup");
    if (code != SQLITE_OK)
        return code;
    // One query object serves all the statements; the loop sets the text on each pass, the first
    // included.
    SQLQuery query(kStatements[0]);
    for (const char* sql : kStatements)
    {
        query.setSql(sql);
        code = query.execute(&connection_, nullptr, nullptr);
        if (code != SQLITE_OK)
            break;
    }
    // The loop stopped at the first failure, so code still holds its reason. Rows deleted by the
    // earlier statements come back with the savepoint.
    if (code != SQLITE_OK)
    {
        connection_.abandonSavepoint("Cleanup");
        return code;
    }
    return connection_.release("Cleanup");
}

void GrooveMaintenance::queueRemovePathsLike(std::string folder)
{
    folder = nativePath(std::move(folder));
    // An empty text must not become the prefix: substr(Path, 1, 0) = '' holds for every path, and
    // the statement would delete them all.
    if (folder.empty())
    {
        logError("Ignoring the removal of an empty folder\n");
        return;
    }
    // The folder and the folders below it, compared byte for byte: "Rock"
    // never takes "Rockabilly/", "rock/" or "Ro_k/" along.
    connection_.queueQuery(std::make_unique<SQLQuery>("DELETE FROM PATHS where substr(Path, 1, length(?1)) = ?1",
                                                      groovedb::folderPrefix(folder)));
}

// The path is compared exactly as given, without nativePath. An unknown path deletes nothing and
// is no error, so SQLITE_OK does not prove that a library was there.
int GrooveMaintenance::removeLibraryByPath(std::string libraryPath)
{
    int code = connection_.savepoint("RemoveLib");
    if (code != SQLITE_OK)
        return code;
    SQLQuery query("DELETE from LIBRARY where LIBRARY.Path = ?", std::move(libraryPath));
    code = query.execute(&connection_, nullptr, nullptr);
    if (code != SQLITE_OK)
    {
        connection_.abandonSavepoint("RemoveLib");
        return code;
    }
    return connection_.release("RemoveLib");
}

void GrooveMaintenance::queueSetPriority(std::string entityId, std::string priority)
{
    if (!groovedb::isDecimalId(entityId))
    {
        logError("Not a groove id: '%s'\n", entityId.c_str());
        return;
    }
    if (!isIntegerText(priority))
    {
        logError("Not a priority: '%s' (groove %s keeps its priority)\n", priority.c_str(), entityId.c_str());
        return;
    }
    // The values bind in the order of the question marks. The priority comes first, so the integer
    // flag names the second value, the id.
    connection_.appendEditStatement("UPDATE MIDIENTITY set Prio = ? where ID = ?;",
                                    {std::move(priority), std::move(entityId)}, kSecondValueInteger);
}

void GrooveMaintenance::queueSetGenre(std::string entityId, std::string genreId)
{
    if (!groovedb::isDecimalId(entityId) || !groovedb::isDecimalId(genreId))
    {
        logError("Not a groove and genre id: '%s', '%s'\n", entityId.c_str(), genreId.c_str());
        return;
    }
    // The genre is a term of the groove's search document.
    int64_t document = 0;
    groovedb::parseDecimalId(entityId, document);
    // Both values are ids, so both flags are joined. The last argument tells the connection which
    // groove's search document this edit touches; queueSetPriority passes none.
    connection_.appendEditStatement("UPDATE MIDIENTITY set GenreID = ? where ID = ?;",
                                    {std::move(genreId), std::move(entityId)}, kFirstValueInteger | kSecondValueInteger,
                                    document);
}

// SQLITE_OK does not mean that a row was added, since a name that exists already is skipped
// without an error. An empty name is refused before any statement runs.
int GrooveMaintenance::addGenre(std::string name)
{
    if (name.empty())
    {
        logError("Ignoring a genre without a name\n");
        return SQLITE_MISUSE;
    }
    return connection_.runForeground("INSERT INTO GENRE(Name) values(?)", {std::move(name)});
}

bool GrooveMaintenance::renameGenre(std::string genreId, std::string name)
{
    if (!groovedb::isDecimalId(genreId) || name.empty())
    {
        logError("Cannot rename genre '%s' to '%s'\n", genreId.c_str(), name.c_str());
        return false;
    }
    // The texts are bound as copies because the log line below still needs them. Renaming a genre
    // to the name it has already counts as one changed row and answers true.
    const int code =
        connection_.runForeground("UPDATE GENRE set Name = ? where ID = ?", {name, genreId}, kSecondValueInteger);
    // The name's ON CONFLICT IGNORE skips a rename onto another genre's name
    // without an error: only the count of changed rows shows it.
    if (code != SQLITE_OK || sqlite3_changes(connection_.handle()) != 1)
    {
        logError("Genre %s was not renamed to '%s': %s\n", genreId.c_str(), name.c_str(),
                 code != SQLITE_OK ? "the statement failed" : "another genre has that name, or there is no such genre");
        return false;
    }
    return true;
}

// Reads the name and the grooves first, then makes all changes inside one savepoint, so that each
// failure after it opens can be undone as a whole.
bool GrooveMaintenance::deleteGenre(std::string genreId)
{
    if (!groovedb::isDecimalId(genreId))
    {
        logError("Not a genre id: '%s'\n", genreId.c_str());
        return false;
    }
    std::vector<ResultRow> names;
    groovedb::queryOnce(connection_, "SELECT Name from GENRE where ID = ?", {genreId}, &names);
    // An unknown id yields no name and passes this test; the count of deleted rows catches it
    // further down.
    if (groovedb::firstValue(names) == kAnyGenre)
    {
        logError("The genre '%s' cannot be deleted: grooves fall back on it\n", kAnyGenre);
        return false;
    }
    // Its grooves, whose search documents name the genre.
    std::vector<int64_t> grooves;
    // The list has to be read before the update: once the grooves have moved to 'Any', their
    // GenreID no longer tells them from the grooves that were there before.
    for (const std::string& id : groovedb::firstColumn(connection_.rowsAfter(connection_.runForeground(
             "SELECT ID from MIDIENTITY where GenreID = ?", {genreId}, kFirstValueInteger))))
    {
        int64_t value = 0;
        if (groovedb::parseDecimalId(id, value))
            grooves.push_back(value);
    }

    // One unit: the grooves move to 'Any' (created when missing) and the
    // genre goes, or nothing changes. The cascade would delete the grooves.
    int code = connection_.savepoint("DeleteGenre");
    if (code != SQLITE_OK)
        return false;
    connection_.setPendingStatement("INSERT INTO GENRE(Name) values(?);", {kAnyGenre});
    // The insert before this makes sure that the inner select finds a row. The update must run
    // before the delete, or the grooves would still hang on the genre when it goes.
    connection_.appendPendingStatement(
        "UPDATE MIDIENTITY set GenreID = (select ID from GENRE where Name = ?) where GenreID = ?;",
        {kAnyGenre, genreId}, kSecondValueInteger);
    connection_.appendPendingStatement("DELETE FROM GENRE where ID = ?;", {genreId}, kFirstValueInteger);
    code = connection_.runPendingSql(false);
    // Read before the refresh, whose own statements could replace the count. It covers only the
    // DELETE: a genre with 3 grooves gives 1, not 4, and an unknown id gives 0.
    const int deleted = code == SQLITE_OK ? sqlite3_changes(connection_.handle()) : 0;
    // The refresh runs while the savepoint is still open, so a failure here takes the genre change
    // back too.
    if (code == SQLITE_OK && deleted == 1 && !grooves.empty())
        code = GrooveSearchData(connection_).refresh({std::move(grooves), {}});
    // With an unknown id all statements succeed and deleted is 0. Abandoning the savepoint then
    // also removes an 'Any' row that was inserted just now.
    if (code != SQLITE_OK || deleted != 1)
    {
        connection_.abandonSavepoint("DeleteGenre");
        logError("Genre %s was not deleted: %s\n", genreId.c_str(),
                 code != SQLITE_OK ? "the statement failed" : "there is no such genre");
        return false;
    }
    return connection_.release("DeleteGenre") == SQLITE_OK;
}

bool GrooveMaintenance::addFactoryTag(const std::string& tagName, const std::string& groupId)
{
    if (!groovedb::isDecimalId(groupId))
    {
        logError("No tag group '%s' for the new tag '%s'\n", groupId.c_str(), tagName.c_str());
        return false;
    }
    // The tag is marked as factory by the literal 1; only the name and the group are bound.
    SQLQuery insert("INSERT into TAGS(Name, GroupID, IsFactory) values(?, ?, 1)", {tagName, groupId});
    if (insert.execute(&connection_, nullptr, nullptr) != 0)
    {
        logError("The tag '%s' could not be added (%s)\n", tagName.c_str(), connection_.lastError().c_str());
        return false;
    }
    return true;
}

// Finds the groove by its old place, then points it at the new names. The folder texts are
// compared and stored as given, so they must already have the form that PATHS holds, with forward
// slashes and a final "/".
bool GrooveMaintenance::moveGrooveFile(std::string oldFolder, std::string newFolder, std::string oldFileName,
                                       std::string newFileName, std::string libraryPath, std::string header)
{
    // The library belongs to the search because the same folder and file name may occur in more
    // than one library.
    const std::string entityId = groovedb::firstValue(connection_.rowsAfter(connection_.runForeground(
        "SELECT MIDIENTITY.ID from MIDIENTITY join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
        " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID) join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
        " where PATHS.Path = ? and FILENAMES.Name = ? and LIBRARY.Path = ?",
        {oldFolder, oldFileName, libraryPath})));
    if (entityId.empty())
        return false;

    // An empty header leaves the groove's HeaderID as it is.
    const bool withHeader = !header.empty();
    std::string update = "UPDATE MIDIENTITY set PathID = (SELECT PATHS.ID from PATHS where PATHS.Path = ?)"
                         ",FileNameID = (SELECT FILENAMES.ID from FILENAMES where FILENAMES.Name = ?),Name = ?";
    // The order must follow the question marks: folder, file name, base name, then the header if
    // there is one, and the groove id last.
    std::vector<std::string> values {newFolder, newFileName, fileBaseName(newFileName)};
    if (withHeader)
    {
        update += ",HeaderID = (SELECT HEADER.ID from HEADER where HEADER.Name = ?)";
        values.push_back(header);
    }
    update += " where MIDIENTITY.ID = ?;";
    values.push_back(entityId);

    // One run: the names and the re-pointed groove land together.
    connection_.setPendingStatement("INSERT INTO FILENAMES(Name) values(?);", {newFileName});
    if (withHeader)
        connection_.appendPendingStatement("INSERT INTO HEADER(Name) values(?);", {header});
    // The names go in before the update, whose inner selects look their ids up; a missing name
    // would give NULL.
    connection_.appendPendingStatement("INSERT INTO PATHS(Path) values(?);", {newFolder});
    // The shift marks the groove id as the integer value by its index. Without a header it is the
    // fourth value, index 3, flag 8; with one it is the fifth, index 4, flag 16.
    connection_.appendPendingStatement(update, std::move(values), uint64_t {1} << (withHeader ? 4 : 3));
    const int code = connection_.runPendingSql(false);
    // The update ran last, so the count is its own. Success with 0 rows means that it was skipped
    // over a conflict.
    if (code != SQLITE_OK || sqlite3_changes(connection_.handle()) != 1)
    {
        logError("Groove %s%s was not moved to %s%s: %s\n", oldFolder.c_str(), oldFileName.c_str(), newFolder.c_str(),
                 newFileName.c_str(),
                 code != SQLITE_OK ? "the statement failed" : "another groove of the library is there");
        return false;
    }
    return true;
}

// Only nativePath is applied to the folder, so the caller supplies the final "/". When no groove
// matches, the inner select is NULL, ID = NULL is never true, and nothing is deleted.
int GrooveMaintenance::deleteGrooveByFile(std::string folderPath, std::string fileName, std::string libraryPath)
{
    return connection_.runForeground("DELETE FROM MIDIENTITY where ID = (SELECT MIDIENTITY.ID FROM MIDIENTITY"
                                     " join PATHS on(PATHS.ID = MIDIENTITY.PathID)"
                                     " join FILENAMES on(FILENAMES.ID = MIDIENTITY.FilenameID)"
                                     " join LIBRARY on(LIBRARY.ID = MIDIENTITY.LibraryID)"
                                     " where PATHS.Path = ? and FILENAMES.Name = ? and LIBRARY.Path = ?)",
                                     {nativePath(std::move(folderPath)), std::move(fileName), std::move(libraryPath)});
}

bool GrooveMaintenance::moveFolder(std::string oldFolder, std::string newFolder)
{
    oldFolder = databaseFolder(std::move(oldFolder));
    newFolder = databaseFolder(std::move(newFolder));
    // Both sides are normalized by now, so "A\B" and "A/B" count as the same folder and need no
    // work.
    if (oldFolder == newFolder)
        return true;
    // Moving "Rock/" to "Rock/Old/" is refused, while "Rock2/" passes because the old folder's
    // final slash takes part in the comparison.
    if (newFolder.compare(0, oldFolder.size(), oldFolder) == 0)
    {
        logError("Cannot move folder %s into itself (%s)\n", oldFolder.c_str(), newFolder.c_str());
        return false;
    }
    // The header: the new folder's own name.
    const std::string trimmed = newFolder.substr(0, newFolder.size() - 1);
    // "Grooves/Rock/" was trimmed to "Grooves/Rock" and gives the header "Rock"; "Rock/" has no
    // slash left and gives its whole name.
    const size_t slash = trimmed.rfind('/');
    const std::string header = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);

    // A folder whose new path exists already would be skipped by the path's
    // ON CONFLICT IGNORE and keep its old path: refuse the whole move.
    const std::string taken = groovedb::firstValue(connection_.rowsAfter(connection_.runForeground(
        "SELECT Q.Path from PATHS P join PATHS Q on(Q.Path = ?2 || substr(P.Path, length(?1) + 1))"
        " where substr(P.Path, 1, length(?1)) = ?1 limit 1",
        {oldFolder, newFolder})));
    // The query worked out the new path of each folder to be moved and looked for one that is
    // stored already. If the query itself failed, taken is empty too and the update below has to
    // catch the conflict.
    if (!taken.empty())
    {
        logError("Folder %s was not moved to %s: %s exists already\n", oldFolder.c_str(), newFolder.c_str(),
                 taken.c_str());
        return false;
    }
    // One run: header, grooves and folders change together or not at all.
    // OR ABORT turns a conflict that slipped past the check into a failure.
    connection_.setPendingStatement("INSERT into HEADER(Name) values(?);", {header});
    // Must come before the path update, because it finds the grooves through the old path. Grooves
    // in subfolders keep their headers.
    connection_.appendPendingStatement("UPDATE MIDIENTITY SET HeaderID = (SELECT ID FROM HEADER where Name = ?)"
                                       " where PathID = (SELECT ID FROM PATHS where Path = ?);",
                                       {header, oldFolder});
    // Moving "A/" to "B/" turns "A/x/" into "B/" plus the text from position 3, "x/". The folder
    // itself leaves an empty rest and becomes "B/".
    connection_.appendPendingStatement("UPDATE OR ABORT PATHS set Path = ?2 || substr(Path, length(?1) + 1)"
                                       " where substr(Path, 1, length(?1)) = ?1;",
                                       {oldFolder, newFolder});
    const int code = connection_.runPendingSql(false);
    // Changed rows are not counted here: a folder without any row in PATHS answers true.
    if (code != SQLITE_OK)
    {
        logError("Folder %s was not moved to %s (%i)\n", oldFolder.c_str(), newFolder.c_str(), code);
        return false;
    }
    return true;
}
