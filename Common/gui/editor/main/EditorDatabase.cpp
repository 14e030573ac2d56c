// The groove database's question the window asks before it starts the
// reader: whether the MIDI library folder holds a library at all.
#include "gui/editor/main/EditorDatabase.h"

#include <filesystem>
#include <string>
#include <system_error>

bool EditorDatabase::holdsLibrary(const std::string& midiLibraryFolder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(midiLibraryFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "MY MIDIFILES" && name != "." && name != ".." && name != ".svn" && entry.is_directory(error))
            return true;
    }
    return false;
}
