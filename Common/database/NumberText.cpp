/*
 * Parses a text as a 64-bit integer or a finite double, succeeding only when the parse consumes
 * the whole text.
 */
#include "database/NumberText.h"

#include <charconv>
#include <cmath>

namespace groovedb {

bool wholeNumber(const std::string& text, int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // "12a" stops at the 'a' and gives false, yet value already holds 12.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool finiteNumber(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", hence isfinite.
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

}  // namespace groovedb
