// One tag of a groove database (a TAGS row).
#pragma once

#include <string>

struct TagInfo
{
    std::string id;
    std::string name;
    bool isFactory = false;
};
