// Small parsing helpers shared by the test host's scripts and command line.
// Numbers are read without regard to the C locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

// The whole text as a number; false when anything else is in it.
bool parseInteger(std::string_view text, int64_t& value);
bool parseNumber(std::string_view text, double& value);   // also "nan" and "inf"

// Splits at every separator; pieces are trimmed of blanks, empty pieces dropped.
std::vector<std::string_view> splitText(std::string_view text, char separator);
std::string_view trimText(std::string_view text);

}  // namespace testhost
