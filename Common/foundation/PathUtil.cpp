#include "foundation/PathUtil.h"

bool isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && isPathSeparator(path.back()))
        path.pop_back();
    return path;
}

namespace {

size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

}  // namespace

std::string appendPathComponent(std::string_view path, std::string_view name)
{
    std::string out(path);
    if (!out.empty() && !isPathSeparator(out.back()))
        out += '/';
    out.append(name);
    return out;
}

bool pathStartsWith(std::string_view path, std::string_view folder)
{
    if (folder.empty())
        return true;
    if (path.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
    {
        const char p = path[i];
        const char f = folder[i];
        if (p == f || (isPathSeparator(p) && isPathSeparator(f)))
            continue;
        return false;
    }
    return path.size() == folder.size() || isPathSeparator(folder.back()) || isPathSeparator(path[folder.size()]);
}

std::string parentPath(std::string_view path)
{
    const size_t sep = lastSeparator(path);
    if (sep == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(0, sep < 3 ? sep + 1 : sep));
}

std::string fileNameOf(std::string_view path)
{
    const size_t sep = lastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string fileBaseName(std::string_view path)
{
    std::string name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string pathLastComponent(std::string_view path)
{
    if (path.size() == 3 && path[1] == ':' && isPathSeparator(path[2]))
        return std::string(path.substr(0, 2));
    return fileNameOf(path);
}

std::optional<std::string> splitFirstComponent(std::string_view path, std::optional<std::string>& rest)
{
    rest.reset();
    const size_t sep = path.find_first_of("/\\");
    if (sep != std::string_view::npos && sep + 1 < path.size())
        rest = std::string(path.substr(sep + 1));
    if (path.empty() || sep == 0)
        return std::nullopt;
    return std::string(path.substr(0, sep));
}

bool hasDotComponent(std::string_view path)
{
    size_t pos = 0;
    while (pos <= path.size())
    {
        size_t end = pos;
        while (end < path.size() && !isPathSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "." || part == "..")
            return true;
        pos = end + 1;
    }
    return false;
}
