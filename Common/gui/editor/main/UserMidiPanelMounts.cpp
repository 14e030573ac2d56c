// The user library folders ("mounts") the user MIDI panel keeps in the writeable
// folder's "Mounts", and the export of each library's grooves from the user
// groove database into a database file of its own.
#include "gui/editor/main/UserMidiPanel.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/editor/GrooveBase.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "plugin/ProductFolders.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "database/GrooveDatabaseRecords.h"
#include "database/GrooveLibraryExport.h"
#include "database/MidiLibraryInfo.h"
#include "plugin/MidiFolderPaths.h"

namespace {

// The folder's canonical path when it exists, else the text with "/"
// separators and without trailing ones.
std::string canonicalFolder(std::string path)
{
    // Separators are unified before anything else so that the fallback gives one spelling:
    // "C:\Grooves\Rock\" becomes "C:/Grooves/Rock/" and, if no such folder exists, ends as
    // "C:/Grooves/Rock".
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code error;
    // canonical() needs an existing path. With the error code, a missing folder is reported in
    // error instead of thrown, and the text fallback below takes over.
    const std::filesystem::path real = std::filesystem::canonical(std::filesystem::path(path), error);
    if (!error)
        return real.string();
    // The size test keeps the root "/" from being trimmed to an empty string.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string UserMidiPanel::mountsFolder()
{
    // Without a writeable folder (no instrument runs) there is none: never
    // "Mounts" in the working directory.
    const std::string writeable = ProductFolders::writeablePath();
    return writeable.empty() ? std::string() : appendPathComponent(writeable, "Mounts");
}

// The old mounts must leave the tree and the folder list before mountList is replaced: both
// removals look them up in the old list, and the tree was handed the addresses of its entries.
void UserMidiPanel::loadMounts()
{
    // The browser forgets the mounts it showed, then takes the stored ones.
    for (size_t i = 0; i < userLibrary.mountList.size(); ++i)
        grooveLayer.folderTree.remove(userLibrary.mountList[i].name);
    std::vector<GrooveBase::Folder>& folders = grooveLayer.folders;
    // Only folders that match a mount in both name and path go. Folders that came from elsewhere
    // stay, even if they share a mount's name.
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [this](const GrooveBase::Folder& folder) {
                                     for (size_t i = 0; i < userLibrary.mountList.size(); ++i)
                                         if (userLibrary.mountList[i].name == folder.name
                                             && userLibrary.mountList[i].path == folder.path)
                                             return true;
                                     return false;
                                 }),
                  folders.end());
    userLibrary.mountList = MountInfoList();
    userLibrary.mountList.AddFromPath(mountsFolder());
    for (size_t i = 0; i < userLibrary.mountList.size(); ++i) {
        const MountInfo& mount = userLibrary.mountList[i];
        folders.push_back({mount.name, mount.path});
        // The tree gets the address of the list's own entry, not of a copy, so an entry must leave
        // the tree before it leaves the list. The cast is there because the tree takes a non-const
        // pointer.
        grooveLayer.folderTree.insert(mount.name, mount.path.c_str(), const_cast<MountInfo*>(&mount),
                                      PathTree::kAmongFolders, nullptr);
    }
}

void UserMidiPanel::addUserLibraryPath()
{
    const std::vector<std::string> chosen = host.chooseFolder("Add User Library Path");
    if (!chosen.empty())
        addUserLibraryPath(chosen.front());
}

bool UserMidiPanel::addUserLibraryPath(std::string chosen)
{
    MidiFolderPaths* paths = host.midiPaths();
    if (chosen.empty())
        return false;
    std::replace(chosen.begin(), chosen.end(), '\\', '/');
    if (paths) {
        const std::string library = canonicalFolder(paths->getMidiLibraryPath());
        const std::string folder = canonicalFolder(chosen);
        // Refuses a folder that contains the library as well as one inside it: with the library at
        // "/a/midi", both "/a" and "/a/midi/x" are turned down, while "/b" passes. An empty
        // library path skips the test.
        if (!library.empty() && (pathStartsWith(library, folder) || pathStartsWith(folder, library))) {
            host.showAlert("Cannot add path.\nBrantwick MIDI packs are located here.");
            return false;
        }
    }
    if (!addUserFolder(chosen))
        return false;
    // Set only once the folder is really in the list, so a refused or unstored folder does not
    // mark the database as changed.
    userLibrary.databaseChanged = true;
    return true;
}

bool UserMidiPanel::addUserFolder(const std::string& path)
{
    // An editor whose instrument has not opened yet reads the stored mounts first.
    if (userLibrary.mountList.storageFolder().empty())
        loadMounts();
    // The name comes from the canonical form, so a trailing separator does no harm: "/music/Rock/"
    // gives "Rock".
    const std::string name = pathLastComponent(canonicalFolder(path));
    if (name.empty()) {
        host.showAlert("The folder could not be added.");
        return false;
    }
    // Compares canonical forms, so another spelling of a mounted folder, such as one with a
    // trailing separator, is refused too.
    if (isMountedPath(path)) {
        host.showAlert("The folder is already in the browser.");
        return false;
    }
    auto mount = std::make_unique<MountInfo>(name, path);
    // Taken before the move empties mount. The pointer is needed afterwards for the removal on
    // failure and for the folder list and tree.
    MountInfo* added = mount.get();
    if (!userLibrary.mountList.add(std::move(mount))) {
        logDebug("The mount of \"%s\" could not be stored\n", path.c_str());
        // The entry is taken out before the folder list or the tree hears of it, so the three stay
        // in step.
        userLibrary.mountList.remove(added);
        return false;
    }
    grooveLayer.folders.push_back({added->name, added->path});
    grooveLayer.folderTree.insert(added->name, added->path.c_str(), added, PathTree::kAmongFolders, nullptr);
    return true;
}

bool UserMidiPanel::isMountedPath(const std::string& path) const
{
    const std::string canonical = canonicalFolder(path);
    for (size_t i = 0; i < userLibrary.mountList.size(); ++i)
        if (canonicalFolder(userLibrary.mountList[i].path) == canonical)
            return true;
    return false;
}

// Returns how many libraries were exported successfully, and 0 without folder paths. Only folders
// directly inside the MIDI library folder whose names the database knows as library paths are
// exported.
int UserMidiPanel::exportLibraryDatabases(GrooveLibraryExport& userDatabase)
{
    MidiFolderPaths* paths = host.midiPaths();
    if (!paths)
        return 0;
    std::set<std::string> known;
    for (const MidiLibraryInfo& library : userDatabase.getLibraries())
        known.insert(library.path);
    const std::string databases = appendPathComponent(ProductFolders::writeableDocPath(), "Database");
    int exported = 0;
    std::error_code error;
    // If the folder cannot be opened, the iterator starts at its end: the loop runs zero times and
    // the error is logged below.
    for (const auto& entry : std::filesystem::directory_iterator(paths->getMidiLibraryPath(), error)) {
        const std::string name = entry.path().filename().string();
        // A separate error code, so that an entry whose type cannot be read is merely skipped and
        // does not look like a failed listing.
        std::error_code kind;
        if (name == "." || name == ".." || !entry.is_directory(kind) || !known.count(name))
            continue;
        const std::string folder = appendPathComponent(databases, name);
        std::filesystem::create_directories(folder, kind);
        // Raised only around the export call itself and lowered after each library, whether or not
        // that export succeeded.
        userLibrary.libraryExportRunning = true;
        const LibraryExportResult result =
            userDatabase.exportLibraryDatabase(appendPathComponent(folder, "midiDB"), name);
        userLibrary.libraryExportRunning = false;
        exported += result.ok;
    }
    if (error)
        logDebug("The MIDI library folder could not be listed: %s\n", error.message().c_str());
    return exported;
}
