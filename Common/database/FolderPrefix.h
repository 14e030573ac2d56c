// Folder texts as path prefixes that select a whole folder and the folders
// below it, and the statement test that binds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace groovedb {

// A folder text as a path prefix that ends on a folder boundary: "Rock" and
// "Rock/" both become "Rock/", so that "Rock" never selects "Rockabilly/".
std::string folderPrefix(std::string_view folder);

// "(substr(column, 1, length(?first)) = ?first OR ...)" over count parameters
// numbered from first: a case-sensitive prefix test per bound folder prefix.
std::string folderPrefixTest(const char* column, int first, size_t count);

}  // namespace groovedb
