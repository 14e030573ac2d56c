// What the editor's library export does with the user groove database: it
// reads the libraries the database holds and writes each one into a library
// database file of its own.
#pragma once

#include <string>
#include <vector>

struct LibraryExportResult;
struct MidiLibraryInfo;

class GrooveLibraryExport
{
public:
    // The LIBRARY rows as they are now.
    virtual std::vector<MidiLibraryInfo> getLibraries() = 0;
    // The library with that path, ids kept, into targetPath; targetPath is
    // untouched unless everything succeeded.
    virtual LibraryExportResult exportLibraryDatabase(const std::string& targetPath,
                                                      const std::string& libraryPath) = 0;

protected:
    ~GrooveLibraryExport() = default;
};
