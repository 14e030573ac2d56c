// The filter values that still lead to a groove under the current filters,
// as id texts per kind, computed on the tag reader thread.
#pragma once

#include <string>
#include <vector>

struct FilterAvailability
{
    std::vector<std::string> tags;             // tag-group columns
    std::vector<std::string> kitPieces;        // Instrument
    std::vector<std::string> powerHands;       // Power Hand
    std::vector<std::string> libraries;        // Library
    std::vector<std::string> timeSignatures;   // Sign
    std::vector<std::string> resolutions;      // Resolution
    std::vector<std::string> genres;           // Genre
};
