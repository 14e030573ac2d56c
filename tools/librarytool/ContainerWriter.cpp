#include "tools/librarytool/ContainerWriter.h"

#include <unistd.h>

#include "foundation/BufferedFile.h"
#include "sampledata/ByteOrder.h"
#include "sampledata/ContainerDirectory.h"

ContainerWriter::ContainerWriter(const std::string& path, std::span<const uint8_t> userHeader)
{
    if (userHeader.size() > ContainerDirectory::kMaxUserHeader) {
        fail("user header too long");
        return;
    }
    file_ = fileOpen(path.c_str(), "w");
    if (file_ == nullptr) {
        fail("cannot create " + path);
        return;
    }
    userBytes_ = uint32_t(userHeader.size());
    const uint8_t header[ContainerDirectory::kHeaderBytes] = {'b', 'w', 'f', 's'};   // completed by finish()
    fileWrite(header, 1, sizeof header, file_);
    fileWrite(userHeader.data(), 1, userHeader.size(), file_);
    written_ = sizeof header + userHeader.size();
    records_.push_back({ContainerEntry::kNoParent, true, "", 0, 0, 0});
}

ContainerWriter::~ContainerWriter()
{
    if (file_ != nullptr)
        fileClose(file_);
}

bool ContainerWriter::fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

std::string ContainerWriter::key(uint32_t parent, std::string_view name)
{
    std::string k(reinterpret_cast<const char*>(&parent), 4);
    for (char c : name)
        k.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    return k;
}

int64_t ContainerWriter::child(uint32_t parent, std::string_view name) const
{
    const auto found = index_.find(key(parent, name));
    return found == index_.end() ? -1 : int64_t(found->second);
}

void ContainerWriter::addRecord(Record record)
{
    index_.emplace(key(record.parent, record.name), uint32_t(records_.size()));
    records_.push_back(std::move(record));
}

int64_t ContainerWriter::folderFor(std::string_view pathInside, bool create)
{
    uint32_t folder = 0;
    while (!pathInside.empty()) {
        const size_t cut = pathInside.find_first_of("/\\");
        const std::string_view part = pathInside.substr(0, cut);
        pathInside = cut == std::string_view::npos ? std::string_view() : pathInside.substr(cut + 1);
        if (part.empty())
            continue;
        if (!ContainerDirectory::isValidName(part))
            return fail("invalid name '" + std::string(part) + "'"), -1;
        const int64_t found = child(folder, part);
        if (found >= 0) {
            if (!records_[size_t(found)].folder)
                return fail("'" + std::string(part) + "' is a file"), -1;
            folder = uint32_t(found);
            continue;
        }
        if (!create)
            return -1;
        addRecord({folder, true, std::string(part), 0, 0, 0});
        folder = uint32_t(records_.size() - 1);
    }
    return folder;
}

bool ContainerWriter::addFolder(std::string_view pathInside)
{
    if (!ok() || finished_)
        return false;
    return folderFor(pathInside, true) >= 0;
}

bool ContainerWriter::addFile(std::string_view pathInside, std::span<const uint8_t> bytes)
{
    if (!ok() || finished_)
        return false;
    const size_t cut = pathInside.find_last_of("/\\");
    const std::string_view name = cut == std::string_view::npos ? pathInside : pathInside.substr(cut + 1);
    if (!ContainerDirectory::isValidName(name))
        return fail("invalid name '" + std::string(name) + "'");
    const int64_t folder = folderFor(cut == std::string_view::npos ? std::string_view() : pathInside.substr(0, cut), true);
    if (folder < 0)
        return false;
    if (child(uint32_t(folder), name) >= 0)
        return fail("duplicate name '" + std::string(pathInside) + "'");
    if (records_.size() >= ContainerDirectory::kMaxEntries)
        return fail("too many entries");
    if (fileWrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        return fail("write failed");
    }
    addRecord({uint32_t(folder), false, std::string(name), written_, bytes.size(), containerCrc(bytes)});
    written_ += bytes.size();
    return true;
}

bool ContainerWriter::finish()
{
    if (file_ == nullptr || finished_)
        return false;
    finished_ = true;
    std::vector<uint8_t> dir;
    for (const Record& r : records_) {
        le::put32(dir, r.parent);
        dir.push_back(r.folder ? 1 : 0);
        dir.push_back(0);
        le::put16(dir, uint16_t(r.name.size()));
        dir.insert(dir.end(), r.name.begin(), r.name.end());
        le::put64(dir, r.offset);
        le::put64(dir, r.size);
        le::put32(dir, r.crc);
    }
    if (fileWrite(dir.data(), 1, dir.size(), file_) != dir.size())
        failed_ = true;
    std::vector<uint8_t> header;
    le::putTag(header, "bwfs");
    le::put16(header, 1);
    le::put16(header, 0);
    le::put32(header, userBytes_);
    le::put32(header, uint32_t(records_.size()));
    le::put64(header, written_);
    if (fileFlush(file_) != 0 || ::pwrite(file_->handle, header.data(), header.size(), 0) != ssize_t(header.size()))
        failed_ = true;
    if (fileClose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
    if (failed_)
        fail("write failed");
    return !failed_;
}
