// Stored groove paths as the browser shows them. A stored path is portable:
// the MIDI library, "MY MIDIFILES" and the user MIDI folder stand at its
// start as placeholders. The browser names a groove by display names joined
// with "/"; a groove of the MIDI library also carries the grouping entries
// ("@_" in their names) that the browser shows as nodes above it
// (GroovePaths.h).
#include "gui/editor/main/GroovePaths.h"

#include <algorithm>
#include <vector>

#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/GrooveNames.h"
#include "kit/MountInfo.h"
#include "foundation/PortableMidiPath.h"
#include "gui/editor/main/UserLibraryState.h"
#include "gui/widgets/fileselector/PathTree.h"
#include "foundation/Log.h"
#include "plugin/MidiFolderPaths.h"

namespace {

// The placeholder and the separator after it become the shown folder name.
bool replaceMark(std::string& path, std::string_view mark, const char* shown)
{
    if (path.rfind(mark, 0) != 0)
        return false;
    size_t end = mark.size();
    if (end < path.size() && (path[end] == '/' || path[end] == '\\'))
        ++end;
    path.replace(0, end, shown);
    return true;
}

std::vector<std::string> splitKeepingEmpty(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t cut = text.find('/', start);
        parts.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            return parts;
        start = cut + 1;
    }
}

std::string joinParts(const std::vector<std::string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out;
}

// The grouping entry of a folder that stands before a component: the
// greatest "@_" name (a ".head" ending cut) not greater than the component.
std::string groupingEntryBefore(const std::string& folder, const std::string& component)
{
    std::vector<std::string> names;
    DirIterator it(folder, "");
    while (const char* entry = it.next()) {
        std::string name = entry;
        if (name.find("@_") == std::string::npos)
            continue;
        if (name.size() > 4 && name.size() >= 5 && name.compare(name.size() - 5, 5, ".head") == 0)
            name.resize(name.size() - 5);
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    std::string chosen;
    for (const std::string& name : names)
        if (name <= component)
            chosen = name;
    return chosen;
}

}  // namespace

std::string GroovePaths::browserPathOf(const std::string& portablePath, const std::string& libraryFolder)
{
    std::string path = portablePath;
    bool libraryPath = false;
    if (path.rfind(kMidiPlaceholder, 0) == 0) {
        libraryPath = true;
        path.erase(0, kMidiPlaceholder.size());
    } else if (!replaceMark(path, kMyMidiFilesPlaceholder, "My MIDI Files/")) {
        replaceMark(path, kFavouritesPlaceholder, "User MIDI/");
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string library = libraryFolder;
    while (library.size() > 1 && (library.back() == '/' || library.back() == '\\'))
        library.pop_back();
    const std::string full = library + "/" + (path.rfind('/', 0) == 0 ? path.substr(1) : path);
    if (libraryPath && !library.empty() && fileExists(full)) {
        std::vector<std::string> components = splitKeepingEmpty(path.rfind('/', 0) == 0 ? path.substr(1) : path);
        std::vector<std::string> result;
        std::string currentPath = full;
        while (currentPath.size() > library.size() && !components.empty()) {
            const std::string taken = components.back();
            components.pop_back();
            result.insert(result.begin(), taken);
            const size_t cut = currentPath.rfind('/');
            currentPath = cut == std::string::npos ? std::string() : currentPath.substr(0, cut);
            if (currentPath.size() < library.size())
                break;
            const std::string grouping = groupingEntryBefore(currentPath, taken);
            if (!grouping.empty())
                result.insert(result.begin(), grouping);
        }
        std::vector<std::string> shown;
        for (const std::string& part : result)
            if (std::string display = grooveFolderDisplayName(part, false); !display.empty())
                shown.push_back(std::move(display));
        return joinParts(shown);
    }
    std::vector<std::string> parts = splitKeepingEmpty(path);
    for (std::string& part : parts)
        part = grooveFolderDisplayName(part, !libraryPath);
    return joinParts(parts);
}

std::string GroovePaths::browserPathForFile(const std::string& portablePath)
{
    return browserPathOf(portablePath, window.midiPaths ? window.midiPaths->getMidiLibraryPath() : std::string());
}

bool GroovePaths::hasLibrarySubfolders(const std::string& midiLibraryFolder)
{
    DirIterator it(midiLibraryFolder, "");
    while (const char* entry = it.next()) {
        const std::string name = entry;
        if (name == "MY MIDIFILES" || name == "." || name == ".." || name == ".svn")
            continue;
        if (it.isFolder())
            return true;
    }
    return false;
}

bool GroovePaths::userMidiFolderHasSubfolders()
{
    return window.midiPaths && hasLibrarySubfolders(window.midiPaths->getMidiLibraryPath());
}

bool GroovePaths::removeUserMount(const std::string& name)
{
    MountInfoList& mounts = window.userLibrary.mountList;
    for (size_t i = 0; i < mounts.size(); ++i)
        if (mounts[i].name == name) {
            logDebug("Mount \"%s\" (%s) removed\n", name.c_str(), mounts[i].path.c_str());
            // Its node goes first: the node's payload is the entry the list frees.
            window.folderTree.remove(name);
            mounts.remove(&mounts[i]);
            return true;
        }
    return false;
}
