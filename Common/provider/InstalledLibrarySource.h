// Where the editor's bridge reads the installed MIDI libraries from: the
// groove database provider keeps a copy of the user groove database's
// LIBRARY rows that any thread may read.
#pragma once

#include <vector>

#include "database/MidiLibraryInfo.h"

class InstalledLibrarySource
{
public:
    virtual ~InstalledLibrarySource() = default;

    // The LIBRARY rows as the filter columns were last built from them (a
    // copy; any thread). Empty before the first load.
    virtual std::vector<MidiLibraryInfo> getInstalledLibraryRows() const = 0;
};
