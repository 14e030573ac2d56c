// The user's side of the library as the editor keeps it: the mounts, the user
// MIDI folder, the export and database-change marks, and the search scope it
// last gave the provider's bridge. Plain values: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "kit/MountInfo.h"

struct UserLibraryState
{
    MountInfoList mountList;
    bool libraryExportRunning = false;  // the export-in-progress mark the browser reads
    bool databaseChanged = false;
    std::vector<std::string> publishedSearchScope;  // what the provider's bridge last got
    std::string userMidiFolder;
};
