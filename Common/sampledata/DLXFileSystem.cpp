#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BufferedFile.h"
#include "sampledata/ContainerDirectory.h"
#include "foundation/FileInfo.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/FileIdentity.h"
#include "sampledata/GFSNode.h"
#include "foundation/Log.h"

// One open container file, shared by its file system and the streams opened
// from it.
class ContainerFile : public ByteSource
{
public:
    explicit ContainerFile(std::string path) : path_(std::move(path)) {}
    ~ContainerFile() override { fileClose(file_); }

    bool open()
    {
        file_ = fileOpen(path_.c_str(), "r");
        if (file_ == nullptr)
            return false;
        size_ = FileInfo(path_).size();
        std::string reason;
        if (!directory_.read(*this, reason)) {
            logError("Container '%s' rejected: %s\n", path_.c_str(), reason.c_str());
            return false;
        }
        return true;
    }

    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* out, size_t n) const override
    {
        if (offset > size_ || n > size_ - offset)
            return false;
        auto* p = static_cast<uint8_t*>(out);
        while (n > 0) {
            const ssize_t got = ::pread(file_->handle, p, n, off_t(offset));
            if (got <= 0)
                return false;
            p += got;
            offset += uint64_t(got);
            n -= size_t(got);
        }
        return true;
    }

    const std::string& path() const { return path_; }
    const ContainerDirectory& directory() const { return directory_; }

private:
    std::string path_;
    BufferedFile* file_ = nullptr;
    uint64_t size_ = 0;
    ContainerDirectory directory_;
};

namespace {

class EntryStream : public GFSStream
{
public:
    EntryStream(std::shared_ptr<ContainerFile> file, uint32_t entry) : file_(std::move(file)), entry_(entry) {}
    uint64_t size() const override { return file_->directory().entry(entry_).size; }

    bool readAll(std::vector<uint8_t>& out) override
    {
        if (!GFSStream::readAll(out))
            return false;
        const ContainerEntry& e = file_->directory().entry(entry_);
        if (containerCrc(out) != e.crc) {
            logError("Container '%s': entry '%s' is corrupt (CRC mismatch)\n", file_->path().c_str(), e.name.c_str());
            out.clear();
            return false;
        }
        return true;
    }

protected:
    bool readAt(uint64_t offset, void* out, size_t n) override
    {
        return file_->readAt(file_->directory().entry(entry_).offset + offset, out, n);
    }

private:
    std::shared_ptr<ContainerFile> file_;
    uint32_t entry_;
};

}  // namespace

DLXFileSystem::DLXFileSystem(std::string_view path)
{
    auto file = std::make_shared<ContainerFile>(std::string(path));
    if (file->open()) {
        file_ = std::move(file);
        error_ = 0;
    }
}

DLXFileSystem::~DLXFileSystem() = default;

const std::vector<uint8_t>& DLXFileSystem::userHeader() const
{
    static const std::vector<uint8_t> none;
    return file_ ? file_->directory().userHeader() : none;
}

bool DLXFileSystem::isMidiLibrary() const
{
    const auto& header = userHeader();
    return header.size() >= 5 && std::memcmp(header.data(), "MIDI", 5) == 0;
}

GFSNode* DLXFileSystem::lookup(const std::string& normalisedPath)
{
    if (!file_)
        return nullptr;
    const ContainerDirectory& dir = file_->directory();
    const int64_t index = dir.findPath(normalisedPath);
    if (index < 0)
        return nullptr;
    // Rebuild the path from the stored names (their case, not the caller's).
    std::string path;
    for (int64_t i = index; i > 0; i = dir.entry(uint32_t(i)).parent)
        path = path.empty() ? dir.entry(uint32_t(i)).name : dir.entry(uint32_t(i)).name + "/" + path;
    const ContainerEntry& e = dir.entry(uint32_t(index));
    return new GFSNode(path, e.folder, e.size, index);
}

void DLXFileSystem::children(const GFSNode& folder, std::string_view, std::vector<GFSNode*>& out)
{
    if (!file_ || folder.entry() < 0)
        return;
    const ContainerDirectory& dir = file_->directory();
    for (uint32_t child : dir.entry(uint32_t(folder.entry())).children) {
        const ContainerEntry& e = dir.entry(child);
        const std::string inside = folder.path().empty() ? e.name : folder.path() + "/" + e.name;
        out.push_back(new GFSNode(inside, e.folder, e.size, child));
    }
}

bool DLXFileSystem::identifyNode(const GFSNode& node, FileIdentity& out)
{
    if (!file_ || node.entry() < 0 || size_t(node.entry()) >= file_->directory().entryCount())
        return false;
    struct stat info {};
    if (::stat(file_->path().c_str(), &info) != 0)
        return false;
    const ContainerEntry& e = file_->directory().entry(uint32_t(node.entry()));
    out.size = e.size;
    out.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    out.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    out.inode = uint64_t(info.st_ino);
    out.device = uint64_t(info.st_dev);
    out.extra = (e.offset << 32) ^ e.crc;
    return true;
}

GFSStream* DLXFileSystem::openStream(const GFSNode* node)
{
    if (!file_ || node == nullptr || !node->isFile() || node->entry() < 0 ||
        size_t(node->entry()) >= file_->directory().entryCount())
        return nullptr;
    return new EntryStream(file_, uint32_t(node->entry()));
}
