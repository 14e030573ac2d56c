#include "database/GrooveIds.h"

#include <charconv>

#include "foundation/Log.h"

namespace groovedb {

bool isDecimalId(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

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

bool parseDecimalId(std::string_view text, int64_t& value)
{
    if (!isDecimalId(text))
        return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

std::vector<std::string> decimalIds(const std::vector<std::string>& ids, const char* what)
{
    std::vector<std::string> kept;
    kept.reserve(ids.size());
    for (const std::string& id : ids)
    {
        if (isDecimalId(id))
            kept.push_back(id);
        else
            logError("Ignoring a %s id that is not a number: '%s'\n", what, id.c_str());
    }
    return kept;
}

std::string idArray(const std::vector<std::string>& ids)
{
    std::string json = "[";
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
            json += ',';
        json += ids[i];
    }
    return json + "]";
}

std::string idArray(const std::vector<int64_t>& ids)
{
    std::string json = "[";
    char buffer[24];
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (i > 0)
            json += ',';
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, ids[i]).ptr;
        json.append(buffer, end);
    }
    return json + "]";
}

std::string folderPrefix(std::string_view folder)
{
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix;
}

std::string folderPrefixTest(const char* column, int first, size_t count)
{
    std::string test = "(";
    for (size_t i = 0; i < count; ++i)
    {
        const std::string parameter = "?" + std::to_string(first + static_cast<int>(i));
        if (i > 0)
            test += " OR ";
        test += std::string("substr(") + column + ", 1, length(" + parameter + ")) = " + parameter;
    }
    return test + ")";
}

}  // namespace groovedb
