#include "kit/LibraryNames.h"

#include <string>

bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name)
    {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return true;
}

bool isLibraryRelativePath(std::string_view path)
{
    if (path.empty())
        return false;
    size_t pos = 0;
    while (true)
    {
        const size_t end = path.find('/', pos);
        if (!isPlainName(path.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)))
            return false;
        if (end == std::string_view::npos)
            return true;
        pos = end + 1;
    }
}

bool isConfigPrefix(std::string_view prefix)
{
    if (prefix.empty())
        return true;
    // With any plain name after it the whole must be a relative path; "x" is
    // a plain name, and a prefix ending in "/" must then hold plain folders.
    std::string withName(prefix);
    withName += 'x';
    if (!isLibraryRelativePath(withName))
        return false;
    // "x" completes a trailing "." or ".." part into a harmless name ("..x"),
    // so check the last part of the prefix on its own as well.
    const size_t slash = prefix.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? prefix : prefix.substr(slash + 1);
    return last != "." && last != "..";
}
