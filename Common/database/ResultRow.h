// One buffered result row: its values and column names as texts.
#pragma once

#include <string>
#include <vector>

struct ResultRow
{
    int columnCount = 0;
    std::vector<std::string> values;   // NULL and BLOB columns give the empty text
    std::vector<std::string> names;    // empty texts when names were not collected
};
