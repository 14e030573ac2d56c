// The ids of the tags the song-part suggestions steer by, as a groove
// connection cached them when it opened: the Type tags Beat, Fill, Ending,
// Straight, Swing and Soft, Medium and Hard Hits, and the Play Style tag
// Shuffle.
#pragma once

#include <string>

struct SongPartTagIds
{
    std::string beat, fill, ending, straight, swing, softHits, mediumHits, hardHits, shuffle;
};
