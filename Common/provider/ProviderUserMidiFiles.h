// The groove database provider's user-MIDI files part: a single MIDI file
// registered in a groove database, and the user MIDI files' moves, renames
// and removals the editor makes on disk, followed in the user database.
//
// Thread rule: GUI thread, on the user database with the running search
// stopped; registerUserMidiFile also runs on a user-MIDI job's thread with
// the job's own connection, where it only asks (onlineModeOffRequested) for
// the switch out of the online search. The hooks are set at construction and
// never replaced; they are called on the GUI thread only, except databaseOf
// with the job's own connection, which reads nothing of the provider.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "database/UserGrooveFiles.h"

class MidiFile;
class SQLMainPageBridge;
class SQLMidiConnection;

class ProviderUserMidiFiles
{
public:
    // What the part asks of the provider.
    struct Hooks
    {
        // The user database is usable and no user-MIDI job runs.
        std::function<bool()> userDatabaseReady;
        // Back to the local database, as the online switch's off step does.
        std::function<void()> leaveOnlineSearchMode;
        // The search runs again from row 0 (not recorded in the history).
        std::function<void()> requery;
        // The groove database a file is registered in: a job's connection,
        // or for none the user database; none while that is not open.
        std::function<std::optional<UserGrooveDatabase>(SQLMidiConnection* connection)> databaseOf;
        // The user database's cached library list read again.
        std::function<void()> reloadUserLibraries;
    };

    ProviderUserMidiFiles(SQLMainPageBridge* bridge, std::atomic<bool>& onlineModeOffRequested, Hooks hooks);

    // Adds one MIDI file to a groove database (connection null: the user
    // database). False when it is registered already (checked with commit)
    // or cannot be stored.
    bool registerUserMidiFile(const MidiFile& file, const std::string& filePath, const std::string& libraryPath,
                              const std::string& header, const std::string& name, bool commit,
                              SQLMidiConnection* connection);
    // A file a folder walk found: registered without the check for an
    // earlier registration, then on a job's connection the statements it
    // queued run at once. False when it cannot be stored.
    bool registerFolderFile(const MidiFile& file, const std::string& filePath, const std::string& libraryPath,
                            const std::string& header, const std::string& name, SQLMidiConnection* connection);
    // False, with nothing changed, while the user database is not ready or
    // when no such groove or folder is stored; the changed grooves' search
    // documents follow.
    bool moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder, const std::string& oldName,
                          const std::string& newName, const std::string& libraryPath, const std::string& header);
    bool removeUserMidiFile(const std::string& folder, const std::string& name, const std::string& libraryPath);
    bool moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder);
    // SQLite's code, 0 when done; 1 while the user database is not ready.
    int runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values);

private:
    // The user database takes the editor's file changes now; else a log line naming what waits.
    bool userFilesWritable(const char* what);

    SQLMainPageBridge* bridge_;
    std::atomic<bool>& onlineModeOffRequested_;
    Hooks hooks_;
};
