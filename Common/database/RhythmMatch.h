// One result of the tap-rhythm match: a groove and its pattern distance.
#pragma once

#include <string>

struct RhythmMatch
{
    // Weighted pattern distance in percent of the query's hits, plus
    // penalties; 0 is a perfect match.
    float distance = 0.0f;
    std::string entityId;   // MIDIENTITY.ID as the database returned it
};
