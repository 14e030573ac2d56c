// One tag group of a groove database (a TAGGROUP row) with its tags.
#pragma once

#include <string>
#include <vector>

#include "database/TagInfo.h"

struct TagGroupInfo
{
    std::vector<TagInfo> tags;
    std::string id;
    std::string name;
    bool isFactory = false;
};
