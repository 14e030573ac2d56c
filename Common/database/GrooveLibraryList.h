// The library rows a groove database connection holds (LIBRARY as last read),
// their paths and the tests of a library path against them. The editor's
// user MIDI rows, the settings and the provider's result rows read these of
// the user database without the connection's other work.
#pragma once

#include <string>
#include <vector>

struct MidiLibraryInfo;

class GrooveLibraryList
{
public:
    virtual const std::vector<MidiLibraryInfo>& libraryRows() const = 0;

    // Exact byte comparisons against the library list.
    bool hasLibraryPath(const std::string& libraryPath) const;
    bool isUserLibraryPath(const std::string& libraryPath) const;
    bool isVersionedLibraryPath(const std::string& libraryPath) const;

    // The paths in list order: of every library, and of the user MIDI
    // folders (no version) only.
    std::vector<std::string> libraryPaths() const;
    std::vector<std::string> userLibraryPaths() const;

protected:
    ~GrooveLibraryList() = default;
};
