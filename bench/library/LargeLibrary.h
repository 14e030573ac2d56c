// The benchmarks' large groove library: 200,000 grooves made from the
// default groove library's grooves, varied, in 20 libraries of 100 folders,
// merged into a user groove database by the provider's library scan. Made
// once by marovia-benchlib (a few minutes) and kept in the build tree's
// bench-data folder; later runs take it from there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/library/LargeLibraryNames.h"

namespace benchlib {

struct LargeLibrary
{
    std::string folder;         // the cache folder
    // The user databases of the first 1, 10 and 20 libraries (10,000,
    // 100,000 and 200,000 grooves): copy one before writing to it.
    std::string userDatabase(int libraries) const
    {
        return (std::filesystem::path(folder) / userDatabaseFile(libraries)).string();
    }
    std::string midiFolder;     // the MIDI library folder of the 20 libraries (Lib01 ... Lib20)
    std::string defaultFolder;  // the default library's MIDI files (Lib01 holds them as they are)
};

// The library, made first when the cache lacks it; null when that failed.
inline const LargeLibrary* largeLibrary()
{
    static const LargeLibrary* made = [] {
        const std::filesystem::path folder = std::filesystem::path(MAROVIA_BENCH_DATA) / "large-library-2";
        const std::string command = std::string("'") + MAROVIA_BENCHLIB + "' '" + folder.string() + "'";
        if (!std::filesystem::exists(folder / kCompleteFile) && std::system(command.c_str()) != 0)
            return static_cast<const LargeLibrary*>(nullptr);
        auto* library = new LargeLibrary;
        library->folder = folder.string();
        library->midiFolder = (folder / kMidiFolder).string();
        library->defaultFolder = (folder / kDefaultFolder / "01_@MAROVIA_2_GROOVES").string();
        return static_cast<const LargeLibrary*>(library);
    }();
    return made;
}

}  // namespace benchlib
