#include "gui/editor/main/DragFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/KnownFolders.h"

namespace {

std::atomic<uint32_t> dragNumber {0};

// The folder exists as a real folder of ours (a link or another user's
// folder in a shared temporary folder is refused), made when missing.
bool ownFolderReady(const std::string& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        makeDirectories(folder, 0, 0);   // the folders above it
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (::lstat(folder.c_str(), &info) != 0)
            return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::string withSuffix(const std::string& fileName, int32_t n)
{
    if (n == 0)
        return fileName;
    const size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    return stem + "(" + std::to_string(n) + ")" + extension;
}

}  // namespace

std::string DragFiles::processFolder()
{
    std::string temp = tempFolderPath();
    if (temp.empty())
        temp = specialFolder(SpecialFolderKind::Temp);
    while (temp.size() > 1 && (temp.back() == '/' || temp.back() == '\\'))
        temp.pop_back();
    return temp + "/marovia-drags-" + std::to_string(::getpid());
}

uint32_t DragFiles::nextNumber()
{
    return dragNumber.load(std::memory_order_relaxed);
}

bool DragFiles::createExclusive(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    files.push_back(path);
    return true;
}

std::string DragFiles::createNamed(const std::string& fileName)
{
    const std::string folder = processFolder();
    if (fileName.empty() || fileName.find('/') != std::string::npos || !ownFolderReady(folder)) {
        logError("Drag: no file \"%s\" in %s\n", fileName.c_str(), folder.c_str());
        return {};
    }
    for (int32_t n = 0; n <= kMaxSuffix; ++n) {
        const std::string path = folder + "/" + withSuffix(fileName, n);
        if (createExclusive(path))
            return path;
        if (errno != EEXIST)
            break;
    }
    logError("Drag: cannot create \"%s\" in %s: %s\n", fileName.c_str(), folder.c_str(), std::strerror(errno));
    return {};
}

std::string DragFiles::createNumbered()
{
    const std::string folder = processFolder();
    if (!ownFolderReady(folder)) {
        logError("Drag: the folder %s cannot be used\n", folder.c_str());
        return {};
    }
    for (int32_t tries = 0; tries <= kMaxSuffix; ++tries) {
        const uint32_t n = dragNumber.fetch_add(1, std::memory_order_relaxed);
        const std::string path = folder + "/" + kNumberedStem + std::to_string(n) + ".mid";
        if (createExclusive(path))
            return path;
        if (errno != EEXIST)
            break;
    }
    logError("Drag: cannot create a numbered file in %s: %s\n", folder.c_str(), std::strerror(errno));
    return {};
}

void DragFiles::discard(const std::string& path)
{
    const auto at = std::find(files.begin(), files.end(), path);
    if (at == files.end())
        return;
    deleteFile(path);
    files.erase(at);
}

void DragFiles::removeAll()
{
    for (const std::string& path : files)
        deleteFile(path);
    files.clear();
    // Empty now unless another editor of the process still has files there.
    ::rmdir(processFolder().c_str());
}
