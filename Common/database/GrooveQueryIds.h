// The id lists of a groove filter as statements and indexes read them, and
// the full-text MATCH text they make: only decimal ids reach them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "database/GrooveQuery.h"

namespace groovedb {

// Skip groups of the match text: which one-of group a pass leaves out.
inline constexpr int32_t kSkipLibraries = 2;
inline constexpr int32_t kSkipGenres = 3;
inline constexpr int32_t kSkipTimeSignatures = 4;
inline constexpr int32_t kSkipResolutions = 5;
inline constexpr int32_t kSkipPowerHands = 6;

// One of the five groups of which a groove matches any included id: its
// included and excluded ids, the letter of its document words and the skip
// group that leaves it out.
struct OneOfGroup
{
    const GrooveQuery::IdList& included;
    const GrooveQuery::IdList& excluded;
    const char* letter;
    int32_t skip;
};
// The libraries, genres, time signatures, resolutions and power hands of
// the filter, in that order; the filter must outlive them.
inline std::array<OneOfGroup, 5> oneOfGroups(const GrooveQuery& filter)
{
    return {{
        {filter.libraryIds, filter.excludedLibraryIds, "l", kSkipLibraries},
        {filter.genreIds, filter.excludedGenreIds, "g", kSkipGenres},
        {filter.timeSigIds, filter.excludedTimeSigIds, "s", kSkipTimeSignatures},
        {filter.resolutionIds, filter.excludedResolutionIds, "r", kSkipResolutions},
        {filter.powerHandIds, filter.excludedPowerHandIds, "p", kSkipPowerHands},
    }};
}
std::array<OneOfGroup, 5> oneOfGroups(GrooveQuery&&) = delete;

// The filter with every id list reduced to its decimal ids (the others
// logged), as every statement and index reads it.
GrooveQuery checkedFilterIds(GrooveQuery filter);
// None of the fourteen id lists of the filter holds an id.
bool hasNoFilterIds(const GrooveQuery& filter);
// The full-text MATCH text of the filter's checked ids; skipGroup 2 to 6
// leaves out the libraries, genres, time signatures, resolutions or power
// hands. "all" when no term is left.
std::string matchText(GrooveQuery filter, int32_t skipGroup);

}  // namespace groovedb
