// The virtual file system: one interface over disk folders (OFileSystem) and
// "bwfs" container files (DLXFileSystem), with reference-counted nodes and
// entry streams.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Reference count of file systems, nodes and streams: whoever holds one adds
// a reference; the release that brings the count to 0 deletes the object.
class GFSRefCounted
{
public:
    GFSRefCounted() = default;
    GFSRefCounted(const GFSRefCounted&) = delete;
    GFSRefCounted& operator=(const GFSRefCounted&) = delete;

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The references held now (for checks; another thread may change it).
    int refCount() const { return refs_.load(std::memory_order_relaxed); }

protected:
    virtual ~GFSRefCounted() = default;

private:
    std::atomic<int> refs_{1};
};

struct GFSRef
{
    static void release(GFSRefCounted* object)
    {
        if (object != nullptr)
            object->release();
    }
};

// A file or folder of a file system. Its path is relative to the file
// system's root, "/"-separated.
class GFSNode : public GFSRefCounted
{
public:
    GFSNode(std::string path, bool folder, uint64_t size, int64_t entry)
        : path_(std::move(path)), folder_(folder), size_(size), entry_(entry) {}

    const std::string& path() const { return path_; }
    std::string name() const;
    bool isFolder() const { return folder_; }
    bool isFile() const { return !folder_; }
    uint64_t size() const { return size_; }
    int64_t entry() const { return entry_; }   // container entry index, -1 on disk

private:
    std::string path_;
    bool folder_;
    uint64_t size_;
    int64_t entry_;
};

// Reads one file of a file system.
class GFSStream : public GFSRefCounted
{
public:
    virtual uint64_t size() const = 0;
    uint64_t position() const { return position_; }
    // Reads up to n bytes from the position; answers the bytes read.
    size_t read(void* out, size_t n);
    bool seek(uint64_t position);
    // The whole file from its start. A container entry is checked against its
    // CRC: false (logged) when the bytes do not match.
    virtual bool readAll(std::vector<uint8_t>& out);

protected:
    virtual bool readAt(uint64_t offset, void* out, size_t n) = 0;
    uint64_t position_ = 0;
};

// What tells one stored file from another with the same path: its size, its
// times and where it lives (a disk file's device and inode; for an entry of
// a container, the container's, and the entry's place and CRC). The status
// change time moves with every write and cannot be set back, as the
// modification time can (a copy that keeps times).
struct FileIdentity
{
    uint64_t size = 0;
    int64_t modifiedNs = 0;   // nanoseconds since 1970
    int64_t changedNs = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    uint64_t extra = 0;       // a container entry's offset and CRC; 0 on disk

    bool operator==(const FileIdentity&) const = default;
};

class GFileSystem : public GFSRefCounted
{
public:
    enum Kind : int { kFolder = 0, kContainer = 1 };

    // Callers may delete a file system they opened, or release it.
    ~GFileSystem() override;

    // 0 when the file system opened (and a start folder was entered).
    int error() const { return error_; }
    bool valid() const { return error_ == 0; }
    virtual int kind() const = 0;

    // Error words.
    static constexpr int kErrorNotOpened = 1;
    static constexpr int kErrorNoStartFolder = 2;

    // Makes a folder inside the file system the entered folder (empty: the
    // root). False when there is no such folder.
    bool enter(std::string_view pathInside);
    // enter() for the start folder of openFileSystem: a failure makes the
    // file system invalid.
    bool enterStartFolder(std::string_view startFolder);
    // The entered folder's node (a new reference), or null.
    GFSNode* root();
    // The node of a folder path inside the file system, trailing separators
    // ignored (a new reference), or null.
    GFSNode* findNode(std::string_view folderPath);
    // The node of a file or folder path (a new reference), or null.
    GFSNode* openNode(std::string_view path);

    // Lists the children of a folder node whose names match the glob pattern
    // ("*" or empty: all; ASCII case-insensitive). Then next() steps through
    // them; name(), isFolder(), isFile() describe the current one.
    bool list(const GFSNode* folder, std::string_view pattern = "*", int flags = 0);
    // The next child's node (owned by the listing, valid until the next call),
    // or null at the end.
    const GFSNode* next();
    std::string name() const;
    bool isFolder() const;
    bool isFile() const;

    // The bytes of a file node (a new stream), or null.
    virtual GFSStream* openStream(const GFSNode* node) = 0;
    void closeStream(GFSStream* stream) { GFSRef::release(stream); }

    // Reads a whole file by path; false when missing or unreadable.
    bool readFile(std::string_view path, std::vector<uint8_t>& out);
    // The identity of a file by path, without reading it; false when there is
    // no such file.
    bool identify(std::string_view path, FileIdentity& out);

protected:
    // Turns a path inside into normalised "/"-joined parts; false for "." and
    // ".." parts, which never name anything here.
    static bool normalise(std::string_view path, std::string& out);
    virtual GFSNode* lookup(const std::string& normalisedPath) = 0;
    // The children of a folder node; a file system may leave out names the
    // glob pattern does not match (list() filters again).
    virtual void children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out) = 0;
    // The identity of a file node.
    virtual bool identifyNode(const GFSNode& node, FileIdentity& out) = 0;

    int error_ = kErrorNotOpened;
    std::string entered_;

private:
    void clearListing();

    std::vector<GFSNode*> listing_;
    size_t listingAt_ = 0;
};

// A disk folder as a file system.
class OFileSystem : public GFileSystem
{
public:
    explicit OFileSystem(std::string_view folder);
    int kind() const override { return kFolder; }
    const std::string& folder() const { return folder_; }
    GFSStream* openStream(const GFSNode* node) override;
    // From now on a path that resolves outside the folder (a symbolic link
    // along it leads out) names nothing, as a ".." part does; each refused
    // path is logged once. A link that stays inside is followed.
    void refuseLinksOut();

protected:
    GFSNode* lookup(const std::string& normalisedPath) override;
    void children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out) override;
    bool identifyNode(const GFSNode& node, FileIdentity& out) override;

private:
    std::string diskPath(const std::string& inside) const;
    bool staysInside(const std::string& inside);
    std::string folder_;
    std::string realFolder_;   // with refuseLinksOut: the folder, every link resolved
    bool linksRefused_ = false;
    std::mutex refusedMutex_;
    std::vector<std::string> refused_;   // logged already
    std::map<std::string, std::string> realFolders_;   // a folder inside -> its real path ("" unresolved)
};

class ContainerFile;

// A "bwfs" container file as a file system. Valid when the file opens and
// its header and directory pass every check (a failure is logged with the
// reason). Streams keep the file open after the file system is gone.
class DLXFileSystem : public GFileSystem
{
public:
    explicit DLXFileSystem(std::string_view path);
    ~DLXFileSystem() override;
    int kind() const override { return kContainer; }
    const std::vector<uint8_t>& userHeader() const;
    size_t userHeaderLength() const { return userHeader().size(); }
    // A MIDI library: a user header of at least 5 bytes that begins "MIDI" + 0.
    bool isMidiLibrary() const;
    GFSStream* openStream(const GFSNode* node) override;

protected:
    GFSNode* lookup(const std::string& normalisedPath) override;
    void children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out) override;
    bool identifyNode(const GFSNode& node, FileIdentity& out) override;

private:
    std::shared_ptr<ContainerFile> file_;
};

// "&" + path opens that container file; any other path a disk folder. With a
// start folder it is entered, and the file system is invalid when that fails.
GFileSystem* openFileSystem(std::string_view path, std::string_view startFolder = {});
// "&" + path: a container; otherwise a missing path or a folder opens a disk
// folder and an existing file a container.
GFileSystem* openFileSystemAny(std::string_view path, std::string_view startFolder = {});
GFileSystem* openFileSystemAuto(std::string_view path, std::string_view startFolder = {});
// A sound library's samples, opened as openFileSystemAny does; on disk a
// sample or microphone folder that a symbolic link leads out of the library
// is refused (OFileSystem::refuseLinksOut): a downloaded library names files
// inside itself only.
GFileSystem* openSoundLibrary(std::string_view location);
