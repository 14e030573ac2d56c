// The id lists of a groove filter as statements and indexes read them, and
// the full-text MATCH text they make: only decimal ids reach them.
#pragma once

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
