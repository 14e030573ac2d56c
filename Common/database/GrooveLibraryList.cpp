/*
 * Each test and list is a fresh linear pass over libraryRows(), so the answers follow whatever
 * rows the connection holds at that moment.
 */
#include "database/GrooveLibraryList.h"

#include "database/MidiLibraryInfo.h"

bool GrooveLibraryList::hasLibraryPath(const std::string& libraryPath) const
{
    for (const MidiLibraryInfo& library : libraryRows())
    {
        if (library.path == libraryPath)
            return true;
    }
    return false;
}

bool GrooveLibraryList::isUserLibraryPath(const std::string& libraryPath) const
{
    for (const MidiLibraryInfo& library : libraryRows())
    {
        if (library.noVersion && library.path == libraryPath)
            return true;
    }
    return false;
}

// The first row with the path decides, whereas isUserLibraryPath keeps looking for one without a
// version. An unknown path gives false in both, so a false here does not mean a user folder.
bool GrooveLibraryList::isVersionedLibraryPath(const std::string& libraryPath) const
{
    for (const MidiLibraryInfo& library : libraryRows())
    {
        if (library.path == libraryPath)
            return !library.noVersion;
    }
    return false;
}

std::vector<std::string> GrooveLibraryList::libraryPaths() const
{
    std::vector<std::string> paths;
    for (const MidiLibraryInfo& library : libraryRows())
        paths.push_back(library.path);
    return paths;
}

std::vector<std::string> GrooveLibraryList::userLibraryPaths() const
{
    std::vector<std::string> paths;
    for (const MidiLibraryInfo& library : libraryRows())
    {
        if (library.noVersion)
            paths.push_back(library.path);
    }
    return paths;
}
