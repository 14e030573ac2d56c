// Id lists bound as one statement value: a JSON array that the statement
// reads through json_each(?).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace groovedb {

// A JSON array of the ids ("[3,17]"). The ids must have passed isDecimalId.
std::string idArray(const std::vector<std::string>& ids);
std::string idArray(const std::vector<int64_t>& ids);
// The array of the decimal ids of the list; every other entry is logged with
// what the list was for and left out (decimalIds).
std::string checkedIdArray(const std::vector<std::string>& ids, const char* what);

}  // namespace groovedb
