#include "gui/editor/main/EditorUserMidiRows.h"

#include <algorithm>

#include "gui/editor/main/EditorDatabaseHolder.h"
#include "gui/editor/main/UserLibraryState.h"
#include "foundation/Log.h"
#include "midi/MidiFile.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "database/GrooveLibraryList.h"
#include "provider/UserMidiLibrary.h"

namespace {

// '/' separators and no trailing one: how library folders are compared.
std::string comparableFolder(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

bool EditorUserMidiRows::canAddUserMidi()
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    return p && p->isUserDatabaseReady();
}

std::string EditorUserMidiRows::storedLibraryPath(const std::string& root) const
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    const GrooveLibraryList* user = p ? p->getUserLibraryList() : nullptr;
    if (!user || root.empty())
        return {};
    const std::string wanted = comparableFolder(root);
    for (const std::string& path : user->userLibraryPaths())
        if (comparableFolder(path) == wanted)
            return path;
    return {};
}

bool EditorUserMidiRows::isUserLibraryPath(const std::string& root)
{
    return !storedLibraryPath(root).empty();
}

std::string EditorUserMidiRows::headerOf(const std::string& portableFolder) const
{
    const std::string folder = comparableFolder(portableFolder);
    if (folder == kFavouritesPlaceholder)
        return pathLastComponent(comparableFolder(userLibrary.userMidiFolder));
    return pathLastComponent(folder);
}

bool EditorUserMidiRows::importMidiFile(const std::string& path, const std::string& library,
                                        const std::string& folder, const std::string& name)
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    const std::string stored = storedLibraryPath(library);
    if (!p || stored.empty() || !p->isUserDatabaseReady()) {
        logError("User MIDI: %s is not added to the database now\n", path.c_str());
        return false;
    }
    MidiFile file;
    if (file.Read(path.c_str()) != 1) {
        logError("User MIDI: %s cannot be read; not added to the database\n", path.c_str());
        return false;
    }
    // One file, registered on the GUI thread's user connection with the
    // search stopped and started again (the provider's own single-file path).
    return p->registerUserMidiFile(file, path, stored, folder, name, true, nullptr);
}

bool EditorUserMidiRows::moveUserFile(const std::string& oldFolder, const std::string& newFolder,
                                      const std::string& oldName, const std::string& newName)
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    const std::string library = storedLibraryPath(userLibrary.userMidiFolder);
    if (!p || library.empty())
        return false;
    // A rename in place keeps the groove's header; a move takes the new folder's name.
    const std::string header = oldFolder == newFolder ? std::string() : headerOf(newFolder);
    return p->moveUserMidiFile(oldFolder, newFolder, oldName, newName, library, header);
}

bool EditorUserMidiRows::deleteUserFile(const std::string& folder, const std::string& name)
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    const std::string library = storedLibraryPath(userLibrary.userMidiFolder);
    return p && !library.empty() && p->removeUserMidiFile(folder, name, library);
}

bool EditorUserMidiRows::renameUserFolder(const std::string& oldFolder, const std::string& newFolder)
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    return p && p->moveUserMidiFolder(oldFolder, newFolder);
}

int EditorUserMidiRows::execute(const std::string& sql, const std::vector<std::string>& values)
{
    UserMidiLibrary* p = databaseHolder.userMidiLibrary();
    return p ? p->runUserMidiStatement(sql, values) : 1;
}

void EditorUserMidiRows::requery()
{
    if (UserMidiLibrary* p = databaseHolder.userMidiLibrary(); p && p->isDatabaseUsable())
        p->resetResultsAndRequery(false);
}
