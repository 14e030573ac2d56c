// Groove database files of one library and a groove database: merging one
// from outside into the database (the whole file, a library's database; one
// library of another groove database; the replacement of an installed
// library's copy), and writing one library of the database into a file of
// its own in the form the merge reads. A file from outside is checked
// before it is attached, attached read-only through a URI, and its rows are
// copied in one savepoint, so that a failure at any statement leaves the
// database as it was.
#pragma once

#include <atomic>
#include <functional>
#include <string>

class DatabaseMergeSteps;
class ForegroundRows;
class LibraryDisplayNames;
struct LibraryExportResult;
struct sqlite3;

class GrooveLibraryFiles
{
public:
    // Makes the empty groove database of an export at the temporary path; a
    // problem text, empty on success.
    using CreateFile = std::function<std::string(const std::string& temporary)>;

    // The merges and the export run through steps on the connection's
    // handle db, refused while it is not idle; path is its file, runs its
    // foreground queries, displayNames names the libraries it writes.
    GrooveLibraryFiles(DatabaseMergeSteps& steps, ForegroundRows& runs, const std::atomic<sqlite3*>& db,
                       const std::atomic<bool>& idle, const std::string& path, LibraryDisplayNames& displayNames,
                       CreateFile createExportFile);
    GrooveLibraryFiles(const GrooveLibraryFiles&) = delete;
    GrooveLibraryFiles& operator=(const GrooveLibraryFiles&) = delete;

    bool mergeLibraryDatabase(const char* sourcePath);
    bool copyLibraryFrom(const std::string& libraryPath, const std::string& sourcePath);
    bool replaceLibraryFromDatabase(const std::string& databasePath, const std::string& libraryPath,
                                    bool updateSearchData);
    LibraryExportResult exportLibraryDatabase(const std::string& targetPath, const std::string& libraryPath);

private:
    // After beginMerge: a log line when the attached file has folders that
    // the whole-database merge leaves behind.
    void logFoldersLeftBehind(const std::string& databasePath);

    DatabaseMergeSteps& steps_;
    ForegroundRows& runs_;
    const std::atomic<sqlite3*>& db_;
    const std::atomic<bool>& idle_;
    const std::string& path_;
    LibraryDisplayNames& displayNames_;
    CreateFile createExportFile_;
};
