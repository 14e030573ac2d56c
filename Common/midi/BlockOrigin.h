// Where a groove block's groove comes from, as the block shows and saves it:
// its name, the groove file's name and the groove's folders in the browser and
// among the favourites. Every block carries it (LoopContainer); code that only
// asks where a block comes from reads this.
#pragma once

#include <string>

#include "foundation/StringList.h"

struct BlockOrigin
{
    std::string Name = "Untitled";
    std::string FileName;
    StringList browserPathParts;
    StringList favoritePathParts;
};
