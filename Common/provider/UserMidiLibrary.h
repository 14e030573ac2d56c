// What the editor and its settings do to the user's own MIDI files and
// folders in the user groove database: register, move and remove a file,
// re-point a folder, import a folder again, and bring the stored folders in
// line with the settings. GUI thread; each answers false, with nothing
// changed, while the user database is not ready.
#pragma once

#include <string>
#include <vector>

#include "kit/MountInfo.h"

class GrooveLibraryList;
class MidiFile;
class SQLMidiConnection;

class UserMidiLibrary
{
public:
    virtual ~UserMidiLibrary() = default;

    // The user database is usable and no user MIDI import or removal runs.
    virtual bool isUserDatabaseReady() = 0;
    virtual bool isDatabaseUsable() = 0;
    // The user database's library list; null without a user connection.
    virtual const GrooveLibraryList* getUserLibraryList() const = 0;

    // Adds one MIDI file (connection null: the user database); false when it
    // is registered already (checked with commit) or cannot be stored.
    virtual bool registerUserMidiFile(const MidiFile& file, const std::string& filePath,
                                      const std::string& libraryPath, const std::string& header,
                                      const std::string& name, bool commit, SQLMidiConnection* connection) = 0;
    // The groove follows its moved or renamed file (header: the new folder's
    // name, empty to keep the old one) or its removed file.
    virtual bool moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder,
                                  const std::string& oldName, const std::string& newName,
                                  const std::string& libraryPath, const std::string& header) = 0;
    virtual bool removeUserMidiFile(const std::string& folder, const std::string& name,
                                    const std::string& libraryPath) = 0;
    // The folder and the folders below it are re-pointed.
    virtual bool moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder) = 0;
    // One statement with its values bound; SQLite's code, 0 when done, 1
    // while the user database is not ready.
    virtual int runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values) = 0;
    // The search runs again over the changed rows, optionally recorded in
    // the history.
    virtual void resetResultsAndRequery(bool recordHistory) = 0;

    // Imports one folder again (a user library or the User MIDI folder).
    virtual bool syncUserFolder(const std::string& path, const std::string& name) = 0;
    // All user libraries, and the folders to include.
    virtual bool applyUserMounts(std::vector<MountInfo> allLibraries, std::vector<MountInfo> enabledFolders) = 0;
};
