// Where the editor's bridge reads the installed MIDI libraries from: the
// groove database provider keeps a copy of the user groove database's
// LIBRARY rows that any thread may read.
#pragma once

#include <string>
#include <vector>

class InstalledLibrarySource
{
public:
    virtual ~InstalledLibrarySource() = default;

    // The names of the LIBRARY rows as the filter columns were last built
    // from them, in row order (any thread). Empty before the first load.
    virtual std::vector<std::string> getInstalledLibraryNames() const = 0;
};
