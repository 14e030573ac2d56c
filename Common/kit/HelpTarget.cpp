/*
 * Turns a library's help item into something that can be opened, or into an empty result. The
 * target is first tried as a web address, then refused if it names another scheme, and last
 * resolved as a file below the library folder. Each refused target passes through one helper that
 * logs the reason; an index out of range returns empty without a log line.
 */
#include "kit/HelpTarget.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "kit/LibraryNames.h"
#include "foundation/Log.h"
#include "kit/MVXName.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

namespace {

HelpTarget refuseTarget(const MVXName& library, const std::string& target, const char* why)
{
    logError("Help target '%s' of library '%s' refused: %s\n", target.c_str(), library.identifier().c_str(), why);
    return {};
}

bool isSecureWebAddress(const std::string& target)
{
    constexpr std::string_view scheme = "https://";
    return target.size() > scheme.size() && equalsIgnoreCase(std::string_view(target).substr(0, scheme.size()), scheme);
}

// Blanks and control characters never belong to an address and could split
// it into several arguments of the opener.
bool holdsBlanksOrControls(const std::string& target)
{
    for (const char c : target)
    {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // Resolves links and ".." parts; a path that does not exist gives an empty string.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

HelpTarget helpTargetToOpen(const MVXName& library, int item)
{
    if (item < 0 || static_cast<size_t>(item) >= library.helpItems.size())
        return {};
    const std::string& target = library.helpItems[static_cast<size_t>(item)].target;
    if (isSecureWebAddress(target))
    {
        if (holdsBlanksOrControls(target))
            return refuseTarget(library, target, "the address holds blanks or control characters");
        return {HelpTarget::Kind::webPage, target, {}};
    }
    if (target.find("://") != std::string::npos)
        return refuseTarget(library, target, "only https addresses are opened");
    if (!isLibraryRelativePath(target))
        return refuseTarget(library, target, "not a file of the library folder");

    // Both paths are resolved, so the prefix test still holds when the library folder is itself
    // reached through a link.
    const std::string folder = realPath(library.pathName);
    const std::string file = realPath(appendPathComponent(library.pathName, target));
    if (folder.empty() || file.empty())
        return refuseTarget(library, target, "no such file");
    // Links inside the library must not lead out of it.
    if (!pathStartsWith(file, folder) || file == folder)
        return refuseTarget(library, target, "the file lies outside the library folder");
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return refuseTarget(library, target, "not a regular file");
    // One execute bit, for owner, group or others, is enough to refuse.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return refuseTarget(library, target, "the file is executable");
    // Hands out the resolved path, the one the tests above were made on, not the text from the
    // library.
    return {HelpTarget::Kind::libraryFile, file, folder};
}
