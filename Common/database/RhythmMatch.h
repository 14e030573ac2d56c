// One result of the tap-rhythm match: a groove and its pattern distance.
#pragma once

#include <string>
#include <vector>

struct RhythmMatch
{
    // Weighted pattern distance in percent of the query's hits, plus
    // penalties; 0 is a perfect match.
    float distance = 0.0f;
    std::string entityId;   // MIDIENTITY.ID as the database returned it
};

// One reading of a tap-rhythm query for the match (groovedb::
// matchRhythmReadings): the query patterns ([group][bar]) with the
// match's arguments, and what the reading adds to every distance it gives.
struct HitPatternReading
{
    float compareLength = 32.0f;
    int kickGroup = -1;
    int snareGroup = -1;
    int leadGroup = -1;
    std::vector<std::vector<std::string>> patterns;
    int barCount = 0;
    float penalty = 0.0f;
    // The query's first two bars as the rhythm was tapped or played, before
    // two equal bars were searched as one ([group][bar]); empty: the bars
    // compared. Equal distances go by how far a groove's kick and snare are
    // from them.
    std::vector<std::vector<std::string>> takePatterns;
};
