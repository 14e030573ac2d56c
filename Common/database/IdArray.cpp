/*
 * Joins ids into the array text without quotes or escapes, which is why text ids have to be
 * decimal already; an empty list gives "[]".
 */
#include "database/IdArray.h"

#include <charconv>

#include "database/GrooveIds.h"

namespace groovedb {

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
    // The longest 64-bit value takes 20 characters with its sign, so to_chars has room.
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

std::string checkedIdArray(const std::vector<std::string>& ids, const char* what)
{
    return idArray(decimalIds(ids, what));
}

}  // namespace groovedb
