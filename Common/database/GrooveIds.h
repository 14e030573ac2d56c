// Ids that reach groove database statements: the decimal texts of integer
// keys as the database hands them out. Anything else a caller passes (an
// empty text, "017", "3 OR all") is refused before it can reach a statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace groovedb {

// True for the canonical decimal text of a non-negative 64-bit integer:
// digits only, no sign, no leading zero (but "0" itself).
bool isDecimalId(std::string_view text);
// The value of a text that passes isDecimalId; false (value untouched) otherwise.
bool parseDecimalId(std::string_view text, int64_t& value);

// The decimal ids of the list, in order; every other entry is logged with
// what the list was for ("tag", "library", ...) and left out.
std::vector<std::string> decimalIds(const std::vector<std::string>& ids, const char* what);

}  // namespace groovedb
