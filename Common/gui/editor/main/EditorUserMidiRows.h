// The user groove database's side of the editor's user MIDI folders: the
// groove database provider's user database, reached through the editor's
// database (EditorDatabaseHolder::database) at every call (it comes and goes with
// the editor's initialisation and shutdown), and the user MIDI folder the
// user library state names. Every call runs on the GUI thread; while
// the provider's user database is not ready (not open yet, or a user MIDI
// import or removal writes to it) nothing is written and the calls answer
// false.
#pragma once

#include <string>
#include <vector>

#include "gui/editor/main/GrooveTransfer.h"

struct EditorDatabaseHolder;
struct UserLibraryState;

class EditorUserMidiRows : public UserMidiRows
{
public:
    EditorUserMidiRows(const EditorDatabaseHolder& databaseHolder, const UserLibraryState& userLibrary)
        : databaseHolder(databaseHolder), userLibrary(userLibrary)
    {
    }

    bool canAddUserMidi() override;
    bool isUserLibraryPath(const std::string& root) override;
    bool importMidiFile(const std::string& path, const std::string& library, const std::string& folder,
                        const std::string& name) override;
    bool moveUserFile(const std::string& oldFolder, const std::string& newFolder, const std::string& oldName,
                      const std::string& newName) override;
    bool deleteUserFile(const std::string& folder, const std::string& name) override;
    bool renameUserFolder(const std::string& oldFolder, const std::string& newFolder) override;
    int execute(const std::string& sql, const std::vector<std::string>& values) override;
    void requery() override;

    // The LIBRARY path the user database stores for a user library folder
    // (compared with '/' separators and without a trailing one); empty when
    // the folder is no user library of it.
    std::string storedLibraryPath(const std::string& root) const;

private:
    // The header a groove of a portable folder gets: the folder's own name.
    std::string headerOf(const std::string& portableFolder) const;

    const EditorDatabaseHolder& databaseHolder;
    const UserLibraryState& userLibrary;
};
