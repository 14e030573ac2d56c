/*
 * Builds folder prefixes and the SQL test matching a column against them.
 */
#include "database/FolderPrefix.h"

namespace groovedb {

std::string folderPrefix(std::string_view folder)
{
    std::string prefix(folder);
    // Empty stays empty, a prefix that matches any non-null path.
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
        // The numbered parameter appears twice but is bound once.
        test += std::string("substr(") + column + ", 1, length(" + parameter + ")) = " + parameter;
    }
    return test + ")";
}

}  // namespace groovedb
