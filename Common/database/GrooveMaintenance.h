// Keeping groove records in step with the world outside the database:
// removed libraries and folders, priorities and genres, the genre list, the
// tag editor's new tags, groove files and folders renamed, moved or deleted
// on disk; and the cleanup of name rows no groove uses. Everything runs on
// the connection it is given, through its pending statements, savepoints and
// foreground runs.
#pragma once

#include <string>

class SQLConnection;

class GrooveMaintenance
{
public:
    explicit GrooveMaintenance(SQLConnection& connection) : connection_(connection) {}

    // Deletes the LIBRARY, PATHS, FILENAMES and HEADER rows no groove refers
    // to, in savepoint "Cleanup". Answers the first failure's code.
    int cleanupUnreferencedRows();
    // Queues (executeQueue runs it) the removal of the folder and every
    // folder below it: a case-sensitive prefix ending on a folder boundary,
    // backslashes read as "/". Their grooves go with them.
    void queueRemovePathsLike(std::string folder);
    // Deletes the library with that path and its grooves at once.
    int removeLibraryByPath(std::string libraryPath);
    // Queue the update among the pending statements; a priority that is not
    // an integer text, or an id that is no decimal id, is logged and queues
    // nothing.
    void queueSetPriority(std::string entityId, std::string priority);
    void queueSetGenre(std::string entityId, std::string genreId);
    // An existing name adds nothing.
    int addGenre(std::string name);
    // False, with a log line, when no row changed: an unknown id, or a name
    // another genre has.
    bool renameGenre(std::string genreId, std::string name);
    // Moves the genre's grooves to 'Any' and deletes the genre, as one unit;
    // 'Any' itself is refused. False, with a log line, when nothing was deleted.
    bool deleteGenre(std::string genreId);
    // Adds a factory tag to the group with that id at once (a new tag of the
    // tag editor). False, with a log line, for a group id that is no decimal
    // id or an insert that fails.
    bool addFactoryTag(const std::string& tagName, const std::string& groupId);
    // Re-points a groove file that was renamed or moved; false when the
    // groove is unknown or its new place is taken.
    bool moveGrooveFile(std::string oldFolder, std::string newFolder, std::string oldFileName,
                        std::string newFileName, std::string libraryPath, std::string header);
    int deleteGrooveByFile(std::string folderPath, std::string fileName, std::string libraryPath);
    // Re-points the folder and every folder below it (case-sensitive prefix on
    // a folder boundary) and gives the grooves directly in it the new folder's
    // name as header, as one unit. False, with a log line and nothing
    // changed, when a new path exists already or the move fails.
    bool moveFolder(std::string oldFolder, std::string newFolder);

private:
    SQLConnection& connection_;
};
