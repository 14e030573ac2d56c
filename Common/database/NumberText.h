// Whether the whole text is one number, as a value bound as a number must be
// (std::from_chars: no locale, no blanks, no '+').
#pragma once

#include <cstdint>
#include <string>

namespace groovedb {

// An integer.
bool wholeNumber(const std::string& text, int64_t& value);
// A finite real.
bool finiteNumber(const std::string& text, double& value);

}  // namespace groovedb
