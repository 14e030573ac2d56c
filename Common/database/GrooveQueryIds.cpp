/*
 * Turns a groove filter into full-text MATCH text, dropping ids that are not decimal on the way.
 * matchText checks its own copy of the filter, then adds the tag and kit piece terms and after
 * them the one-of groups, less the one being skipped.
 */
#include "database/GrooveQueryIds.h"

#include <utility>

#include "database/GrooveIds.h"

namespace groovedb {

// The header lists and folder paths pass through unchecked. Dropping ids can empty an included
// list, and then the group's excluded list starts to count.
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

// Looks at the lists as they are: one that holds only a malformed id still counts as filled unless
// checkedFilterIds ran first.
bool hasNoFilterIds(const GrooveQuery& filter)
{
    return filter.tagIds.empty() && filter.excludedTagIds.empty() && filter.libraryIds.empty()
           && filter.excludedLibraryIds.empty() && filter.kitPieceIds.empty() && filter.excludedKitPieceIds.empty()
           && filter.genreIds.empty() && filter.excludedGenreIds.empty() && filter.timeSigIds.empty()
           && filter.excludedTimeSigIds.empty() && filter.resolutionIds.empty()
           && filter.excludedResolutionIds.empty() && filter.powerHandIds.empty()
           && filter.excludedPowerHandIds.empty();
}

std::string matchText(GrooveQuery filter, int32_t skipGroup)
{
    // Only decimal ids reach the text: an "id" such as "3 OR all" would
    // change what the query matches.
    const GrooveQuery checked = checkedFilterIds(std::move(filter));
    std::string text;
    auto required = [&](const GrooveQuery::IdList& ids, const char* letter) {
        for (const std::string& id : ids)
            text += std::string(" ") + letter + id;
    };
    // NOT needs a term on its left, so the word "all" leads each excluded list.
    auto forbidden = [&](const GrooveQuery::IdList& ids, const char* letter) {
        if (ids.empty())
            return;
        text += " all";
        for (const std::string& id : ids)
            text += std::string(" NOT ") + letter + id;
    };
    required(checked.tagIds, "t");
    forbidden(checked.excludedTagIds, "t");
    required(checked.kitPieceIds, "k");
    forbidden(checked.excludedKitPieceIds, "k");

    // The groups refer to the lists inside checked, which therefore has to be a named object that
    // outlives the loop.
    for (const OneOfGroup& group : oneOfGroups(checked))
    {
        if (group.skip == skipGroup)
            continue;
        if (!group.included.empty())
        {
            text += " (";
            for (size_t i = 0; i < group.included.size(); ++i)
            {
                if (i > 0)
                    text += " OR ";
                text += group.letter + group.included[i];
            }
            text += ")";
        }
        else
        {
            forbidden(group.excluded, group.letter);
        }
    }
    // Tag 3, excluded kit pieces 7 and 8 and libraries 1 and 2 give " t3 all NOT k7 NOT k8 (l1 OR
    // l2)".
    return text.empty() ? "all" : text;
}

}  // namespace groovedb
