// Names inside the cache folder of the benchmarks' large groove library
// (made by marovia-benchlib).
#pragma once

#include <cstdio>
#include <string>

namespace benchlib {

inline constexpr const char* kCompleteFile = "complete";
inline constexpr const char* kMidiFolder = "midi";
inline constexpr const char* kDefaultFolder = "default";
// Libraries of 10,000 grooves each.
inline constexpr int kLibraryCount = 20;
inline constexpr int kGroovesPerLibrary = 10000;

// "Lib01" ... "Lib20": the library folders, also the libraries' paths.
inline std::string libraryFolderName(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "Lib%02d", number);
    return name;
}

// The user database the first `libraries` libraries were merged into.
inline std::string userDatabaseFile(int libraries)
{
    return "user-" + std::to_string(libraries) + ".db";
}

}  // namespace benchlib
