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

bool GrooveLibraryList::isVersionedLibraryPath(const std::string& libraryPath) const
{
    for (const MidiLibraryInfo& library : libraryRows())
    {
        if (library.path == libraryPath)
            return !library.noVersion;
    }
    return false;
}
