// One row of a groove database's LIBRARY table.
#pragma once

#include <string>

struct MidiLibraryInfo
{
    std::string id;              // LIBRARY.ID
    std::string name;            // LIBRARY.Name
    std::string version;         // LIBRARY.Version
    std::string formattedName;   // LIBRARY.FormattedName
    std::string path;            // LIBRARY.Path
    bool noVersion = false;      // empty version: a user MIDI folder
    bool hasGrooves = false;
};
