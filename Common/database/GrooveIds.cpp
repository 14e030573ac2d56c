/*
 * Holds one test for id texts; the parser and the list filter both rest on it, so they accept
 * exactly the same texts.
 */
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
    // The digit check cannot see overflow, the conversion does: 9223372036854775807 passes,
    // 9223372036854775808 is out of range and refused.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseDecimalId(std::string_view text, int64_t& value)
{
    if (!isDecimalId(text))
        return false;
    // The check has already run this conversion, so its result needs no second look.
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

}  // namespace groovedb
