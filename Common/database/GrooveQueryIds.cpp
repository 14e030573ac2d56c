#include "database/GrooveQueryIds.h"

#include "database/GrooveIds.h"

namespace groovedb {

GrooveQuery checkedFilterIds(GrooveQuery filter)
{
    auto check = [](GrooveQuery::IdList& list, const char* what) { list = decimalIds(list, what); };
    check(filter.tagIds, "tag");
    check(filter.excludedTagIds, "tag");
    check(filter.kitPieceIds, "kit piece");
    check(filter.excludedKitPieceIds, "kit piece");
    check(filter.libraryIds, "library");
    check(filter.excludedLibraryIds, "library");
    check(filter.genreIds, "genre");
    check(filter.excludedGenreIds, "genre");
    check(filter.timeSigIds, "time signature");
    check(filter.excludedTimeSigIds, "time signature");
    check(filter.resolutionIds, "resolution");
    check(filter.excludedResolutionIds, "resolution");
    check(filter.powerHandIds, "power hand");
    check(filter.excludedPowerHandIds, "power hand");
    return filter;
}

bool hasNoFilterIds(const GrooveQuery& filter)
{
    return filter.tagIds.empty() && filter.excludedTagIds.empty() && filter.libraryIds.empty()
           && filter.excludedLibraryIds.empty() && filter.kitPieceIds.empty() && filter.excludedKitPieceIds.empty()
           && filter.genreIds.empty() && filter.excludedGenreIds.empty() && filter.timeSigIds.empty()
           && filter.excludedTimeSigIds.empty() && filter.resolutionIds.empty()
           && filter.excludedResolutionIds.empty() && filter.powerHandIds.empty()
           && filter.excludedPowerHandIds.empty();
}

}  // namespace groovedb
