// Ids that reach groove database statements: the decimal texts of integer
// keys as the database hands them out. Anything else a caller passes (an
// empty text, "017", "3 OR all") is refused before it can reach a statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/GrooveQuery.h"

namespace groovedb {

// True for the canonical decimal text of a non-negative 64-bit integer:
// digits only, no sign, no leading zero (but "0" itself).
bool isDecimalId(std::string_view text);
// The value of a text that passes isDecimalId; false (value untouched) otherwise.
bool parseDecimalId(std::string_view text, int64_t& value);

// The decimal ids of the list, in order; every other entry is logged with
// what the list was for ("tag", "library", ...) and left out.
std::vector<std::string> decimalIds(const std::vector<std::string>& ids, const char* what);

// The filter with every id list reduced to its decimal ids (the others
// logged), as every statement and index reads it.
GrooveQuery checkedFilterIds(GrooveQuery filter);
// None of the fourteen id lists of the filter holds an id.
bool hasNoFilterIds(const GrooveQuery& filter);

// A JSON array of the ids ("[3,17]") for json_each(?). The ids must have
// passed isDecimalId.
std::string idArray(const std::vector<std::string>& ids);
std::string idArray(const std::vector<int64_t>& ids);

// A folder text as a path prefix that ends on a folder boundary: "Rock" and
// "Rock/" both become "Rock/", so that "Rock" never selects "Rockabilly/".
std::string folderPrefix(std::string_view folder);

// "(substr(column, 1, length(?first)) = ?first OR ...)" over count parameters
// numbered from first: a case-sensitive prefix test per bound folder prefix.
std::string folderPrefixTest(const char* column, int first, size_t count);

}  // namespace groovedb
