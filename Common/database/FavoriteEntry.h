// One favourite groove, named by its folder, file and library path.
#pragma once

#include <cstdint>
#include <string>

struct FavoriteEntry
{
    std::string path;          // folder of the groove file
    std::string fileName;
    std::string libraryPath;
    int32_t number = 0;        // not stored in the favourites file (0 when read from it)
};
