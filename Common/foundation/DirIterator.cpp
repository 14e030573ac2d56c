#include "foundation/DirIterator.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/FileInfo.h"
#include "foundation/FileSystem.h"

namespace {

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length in bytes of the UTF-8 character that starts at text[i], so that "?"
// matches a whole character and never half of one.
size_t characterLength(std::string_view text, size_t i)
{
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

}  // namespace

bool matchesGlob(std::string_view pattern, std::string_view name)
{
    // Iterative matching with one back-tracking point for the last "*": linear
    // in practice, and no recursion however many stars a pattern holds.
    size_t p = 0, n = 0;
    size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            starPattern = p++;
            starName = n;
        }
        else if (p < pattern.size() && pattern[p] == '?')
        {
            ++p;
            n += characterLength(name, n);
        }
        else if (p < pattern.size() && lowerAscii(pattern[p]) == lowerAscii(name[n]))
        {
            ++p;
            ++n;
        }
        else if (starPattern != std::string_view::npos)
        {
            p = starPattern + 1;
            starName += characterLength(name, starName);
            n = starName;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

DirIterator::DirIterator(std::string_view folder, std::string_view pattern, int /*flags*/)
    : pattern_(pattern.empty() ? std::string_view("*") : pattern)
{
    std::string native;
    if (toNativePath(folder, native))
        dir_ = ::opendir(native.c_str());
}

DirIterator::~DirIterator()
{
    if (dir_ != nullptr)
        ::closedir(dir_);
}

const char* DirIterator::next()
{
    if (dir_ == nullptr)
        return nullptr;
    while (const dirent* entry = ::readdir(dir_))
    {
        if (!matchesGlob(pattern_, entry->d_name) || isWriteTemporaryEntry(::dirfd(dir_), entry->d_name))
            continue;
        name_ = entry->d_name;
        struct stat info {};
        bool isLink = false;
        exists_ = ::fstatat(::dirfd(dir_), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists_ && S_ISLNK(info.st_mode))
        {
            isLink = true;
            // A link is described by what it points at; a dangling one stays a link.
            struct stat target;
            exists_ = ::fstatat(::dirfd(dir_), entry->d_name, &target, 0) == 0;
            if (exists_)
                info = target;
        }
        attributes_ = fileAttributesOf(info, isLink, name_);
        size_ = info.st_size > 0 ? uint64_t(info.st_size) : 0;
        regular_ = exists_ && S_ISREG(info.st_mode);
        return name_.c_str();
    }
    return nullptr;
}

bool DirIterator::isFolder() const
{
    return (attributes_ & kFileAttributeDirectory) != 0;
}
