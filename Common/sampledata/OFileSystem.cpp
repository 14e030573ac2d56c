/*
 * Serves files and folders below one disk folder, with paths inside it given relative to that
 * folder. lookup turns a path into a node, first as spelled and then part by part without regard
 * to ASCII case; children lists a folder, and openStream opens a node's file for reading. Once
 * refuseLinksOut has been called, lookup also passes what it finds through staysInside, which
 * compares real paths and remembers resolved folders and refused paths under refusedMutex_.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BufferedFile.h"
#include "foundation/DirIterator.h"
#include "foundation/FileInfo.h"
#include "foundation/Log.h"
#include "sampledata/FileIdentity.h"
#include "sampledata/GFSNode.h"
#include "sampledata/OFileSystem.h"

namespace {

// Owns the open file and closes it when destroyed. The size is the one taken at opening.
class DiskStream : public GFSStream
{
public:
    DiskStream(BufferedFile* file, uint64_t size) : file_(file), size_(size) {}
    ~DiskStream() override { fileClose(file_); }
    uint64_t size() const override { return size_; }

protected:
    bool readAt(uint64_t offset, void* out, size_t n) override
    {
        auto* p = static_cast<uint8_t*>(out);
        while (n > 0) {
            // pread takes the offset as an argument and leaves the handle's file position alone.
            // It may return fewer bytes than asked, so the loop goes on from there; reaching the
            // end of the file before n bytes is a failure.
            const ssize_t got = ::pread(file_->handle, p, n, off_t(offset));
            if (got <= 0)
                return false;
            p += got;
            offset += uint64_t(got);
            n -= size_t(got);
        }
        return true;
    }

private:
    BufferedFile* file_;
    uint64_t size_;
};

}  // namespace

OFileSystem::OFileSystem(std::string_view folder) : folder_(folder)
{
    // Trailing separators go, but a lone "/" stays, since stripping it would leave an empty path.
    while (folder_.size() > 1 && (folder_.back() == '/' || folder_.back() == '\\'))
        folder_.pop_back();
    const FileInfo info(folder_);
    error_ = info.exists() && info.isFolder() ? 0 : kErrorNotOpened;
}

std::string OFileSystem::diskPath(const std::string& inside) const
{
    return inside.empty() ? folder_ : folder_ + "/" + inside;
}

void OFileSystem::refuseLinksOut()
{
    char real[PATH_MAX];
    // If the folder cannot be resolved the string stays empty, and staysInside then refuses every
    // path but the folder itself.
    realFolder_ = ::realpath(folder_.c_str(), real) != nullptr ? std::string(real) : std::string();
    linksRefused_ = true;
}

bool OFileSystem::staysInside(const std::string& inside)
{
    if (!linksRefused_ || inside.empty())
        return true;
    // Every link along the path resolved, the folder's own included: a
    // library kept on another disk behind a link to its folder still counts.
    // A leaf that is no link lies where its folder lies: each folder is
    // resolved once (a kit's files share a few folders), each file costs one
    // lstat.
    char real[PATH_MAX];
    std::string where;
    bool resolved = false;
    const size_t slash = inside.rfind('/');
    struct stat leaf {};
    // lstat looks at the last part itself without following it. A path with no slash, a link or a
    // missing file takes the full realpath below instead.
    if (slash != std::string::npos && ::lstat(diskPath(inside).c_str(), &leaf) == 0 && !S_ISLNK(leaf.st_mode)) {
        const std::string parent = inside.substr(0, slash);
        std::lock_guard lock(refusedMutex_);
        auto known = realFolders_.find(parent);
        // With "kick/a.wav" and "kick/b.wav" the folder "kick" is resolved for the first file
        // only; a failure is kept too, as an empty string.
        if (known == realFolders_.end()) {
            const bool found = ::realpath(diskPath(parent).c_str(), real) != nullptr;
            known = realFolders_.emplace(parent, found ? std::string(real) : std::string()).first;
        }
        resolved = !known->second.empty();
        where = known->second + inside.substr(slash);
    } else {
        resolved = ::realpath(diskPath(inside).c_str(), real) != nullptr;
        where = resolved ? std::string(real) : std::string();
    }
    const std::string_view path = where;
    const std::string_view root = realFolder_;
    // The character after the root must be a slash: with root "/lib/kit" the path "/lib/kit2/a"
    // begins the same but lies elsewhere. A root of "/" already ends in its slash, so it is let
    // through without that test.
    if (resolved && !root.empty() && path.size() > root.size() && path.substr(0, root.size()) == root
        && (root == "/" || path[root.size()] == '/'))
        return true;
    // The lock taken further up ended with its block, so the same mutex can be taken again here.
    std::lock_guard lock(refusedMutex_);
    if (std::find(refused_.begin(), refused_.end(), inside) == refused_.end()) {
        refused_.push_back(inside);
        logError("Sound library at '%s': '%s' is a link that leads out of the library (to '%s'); refused\n",
                 folder_.c_str(), inside.c_str(), resolved ? where.c_str() : "nowhere");
    }
    return false;
}

GFSNode* OFileSystem::lookup(const std::string& normalisedPath)
{
    // The path as given is the common case: one stat (a load looks up every
    // sample file of the kit, twice; FileInfo's link check would double it).
    if (struct stat exact {}; ::stat(diskPath(normalisedPath).c_str(), &exact) == 0) {
        // Asked only once the path is known to exist, so a missing spelling goes on to the search
        // below and is not logged as a refused link.
        if (!staysInside(normalisedPath))
            return nullptr;
        return new GFSNode(normalisedPath, S_ISDIR(exact.st_mode), S_ISDIR(exact.st_mode) ? 0 : uint64_t(exact.st_size),
                           -1);
    }
    // Else each part: the exact name, else a name that differs only in ASCII
    // case (library folders made on case-insensitive systems).
    std::string resolved;
    std::string_view rest = normalisedPath;
    while (!rest.empty()) {
        const size_t cut = rest.find('/');
        const std::string part(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        // Built from the parts found so far in the disk's own spelling, so a wrong case in an
        // early folder does not spoil the search for later parts.
        const std::string base = diskPath(resolved);
        std::string found;
        if (FileInfo(base + "/" + part).exists()) {
            found = part;
        } else {
            DirIterator it(base, "");
            for (const char* name = it.next(); name != nullptr; name = it.next()) {
                // If several names differ only in case, the first one the iterator gives is taken.
                if (strcasecmp(name, part.c_str()) == 0 && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
                    found = name;
                    break;
                }
            }
            if (found.empty())
                return nullptr;
        }
        resolved += resolved.empty() ? found : "/" + found;
    }
    const FileInfo info(diskPath(resolved));
    // The link check needs the spelling found on disk, not the one asked for.
    if (!info.exists() || !staysInside(resolved))
        return nullptr;
    return new GFSNode(resolved, info.isFolder(), info.size(), -1);
}

void OFileSystem::children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out)
{
    // Only the names the pattern takes are looked at: a sample folder holds
    // hundreds of files and each listing wants the few of one drum.
    const std::string base = diskPath(folder.path());
    DirIterator it(base, pattern);
    for (const char* name = it.next(); name != nullptr; name = it.next()) {
        // "." and ".." would otherwise list the folder itself and its parent as its children.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || !it.exists())
            continue;
        const std::string inside = folder.path().empty() ? std::string(name) : folder.path() + "/" + name;
        out.push_back(new GFSNode(inside, it.isFolder(), it.size(), -1));
    }
}

bool OFileSystem::identifyNode(const GFSNode& node, FileIdentity& out)
{
    struct stat info {};
    // stat follows links, so the identity is that of the file a link leads to. Folders and other
    // special files have none.
    if (::stat(diskPath(node.path()).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    out.size = uint64_t(info.st_size);
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005. The cast
    // keeps the product 64 bits wide.
    out.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    out.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    out.inode = uint64_t(info.st_ino);
    out.device = uint64_t(info.st_dev);
    out.extra = 0;
    return true;
}

GFSStream* OFileSystem::openStream(const GFSNode* node)
{
    if (node == nullptr || !node->isFile())
        return nullptr;
    BufferedFile* file = fileOpen(diskPath(node->path()).c_str(), "r");
    if (file == nullptr)
        return nullptr;
    struct stat info {};
    // Asked of the open handle and not of the path, so the size belongs to the very file that will
    // be read, even if the path is replaced meanwhile.
    if (::fstat(file->handle, &info) != 0) {
        // No stream owns the file yet, so it has to be closed by hand on this way out.
        fileClose(file);
        return nullptr;
    }
    return new DiskStream(file, uint64_t(info.st_size));
}
