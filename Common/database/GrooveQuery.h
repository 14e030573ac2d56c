// A groove search filter, copied by value into the queries that use it. The
// excluded list of a one-of group counts only while its included list is empty.
#pragma once

#include <string>
#include <vector>

struct GrooveQuery
{
    using IdList = std::vector<std::string>;   // decimal id texts

    IdList tagIds;                 // every one required (full-text token t)
    IdList excludedTagIds;         // none allowed
    IdList libraryIds;             // one of them required (token l)
    IdList excludedLibraryIds;
    IdList kitPieceIds;            // every one required (token k)
    IdList excludedKitPieceIds;
    IdList genreIds;               // one of them required (token g)
    IdList excludedGenreIds;
    bool favoritesOnly = false;    // only grooves whose MIDIENTITY.Favorite is 1
    std::string tempo;             // reference tempo (beats per minute) for the tempo distance
    std::string timeSigId;         // reference time signature: its rows rank first
    std::string minTempo;          // tempo range (beats per minute), applied only when both are set
    std::string maxTempo;
    IdList timeSigIds;             // one of them required (token s)
    IdList excludedTimeSigIds;
    IdList resolutionIds;          // one of them required (token r)
    IdList excludedResolutionIds;
    IdList powerHandIds;           // one of them required (token p)
    IdList excludedPowerHandIds;
    IdList headerIds;              // rhythm searches keep only these headers
    IdList excludedHeaderIds;      // rhythm searches drop these headers
    std::vector<std::string> folderPaths;   // a groove matches when its folder path contains one
};
