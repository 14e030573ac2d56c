// The entry calls of the groove database provider's MIDI import walks
// (ProviderImportWalk does the work) and of the rules the walks share
// (ProviderScanProgress).
#include "provider/ProviderImportWalk.h"
#include "provider/ProviderScanProgress.h"
#include "provider/SQLMidiDataProvider.h"

#include <utility>

// Splits the import calls between two helpers: importWalk takes the calls that walk folders,
// scanProgress the library fixes, the path rules and the folder being imported. Three rules are
// called on the ProviderScanProgress class itself, so they depend on their arguments and not on a
// scan's state. The other calls need their helper to exist already.
std::string SQLMidiDataProvider::variationGrooveName(const std::string& displayName, const std::string& relativePath)
{
    return ProviderScanProgress::variationGrooveName(displayName, relativePath);
}

// Returns nothing: header and name are the caller's own strings, and a matching fix changes them
// in place. Pass copies if the unfixed texts are still needed.
void SQLMidiDataProvider::applyLibraryFixes(const std::string& library, std::string& header, std::string& name) const
{
    scanProgress->applyLibraryFixes(library, header, name);
}

// Replaces the whole list, it does not add to it. getLibraryFixes hands out a reference to this
// same vector and no lock is taken here, so no other thread may be reading the list during the
// call.
void SQLMidiDataProvider::setLibraryFixes(std::vector<LibraryFix> fixes)
{
    scanProgress->libraryFixes = std::move(fixes);
}

std::vector<SQLMidiDataProvider::LibraryFix> SQLMidiDataProvider::parseLibraryFixes(const std::string& table)
{
    return ProviderScanProgress::parseLibraryFixes(table);
}

std::string SQLMidiDataProvider::resolveLibraryFolderEntry(const std::string& entry) const
{
    return scanProgress->resolveLibraryFolderEntry(entry);
}

void SQLMidiDataProvider::importLibraryMidiFolders()
{
    importWalk->importLibraryMidiFolders();
}

void SQLMidiDataProvider::importMidiFolder(const std::string& path, const std::string& innerPath,
                                           PieceVendor* vendor)
{
    importWalk->importMidiFolder(path, innerPath, vendor);
}

PieceVendor* SQLMidiDataProvider::findInstrumentGroups(std::string path, bool searchUpward,
                                                       const std::string& innerPath)
{
    return scanProgress->findInstrumentGroups(std::move(path), searchUpward, innerPath);
}

std::string SQLMidiDataProvider::grooveHeaderOf(const std::string& filePath)
{
    return ProviderScanProgress::grooveHeaderOf(filePath);
}

bool SQLMidiDataProvider::importUserMidiFolder(std::string folder, const std::string& libraryPath,
                                               const std::string& libraryName, SQLMidiConnection* connection)
{
    return importWalk->importUserMidiFolder(std::move(folder), libraryPath, libraryName, connection);
}

// The counter is atomic, so another thread can read it while the walk is under way.
int SQLMidiDataProvider::countMidiFiles(std::string folder, std::atomic<int>* counter)
{
    return importWalk->countMidiFiles(std::move(folder), counter);
}

void SQLMidiDataProvider::setCurrentImportFolder(std::string folder)
{
    scanProgress->setCurrentImportFolder(std::move(folder));
}

const std::vector<SQLMidiDataProvider::LibraryFix>& SQLMidiDataProvider::getLibraryFixes() const
{
    return scanProgress->libraryFixes;
}

// Returned by value, so the caller's text stays whole when the import moves on to another folder.
std::string SQLMidiDataProvider::getCurrentImportFolder() const
{
    return scanProgress->getCurrentImportFolder();
}
