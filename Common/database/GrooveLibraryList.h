// The library rows a groove database connection holds (LIBRARY as last read)
// and the tests of a library path against them. The editor's user MIDI
// rows and the settings read these of the user database without the
// connection's other work.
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

protected:
    ~GrooveLibraryList() = default;
};
