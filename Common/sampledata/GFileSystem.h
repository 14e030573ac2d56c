// The virtual file system: one interface over disk folders (OFileSystem) and
// "bwfs" container files (DLXFileSystem), with reference-counted nodes and
// entry streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sampledata/GFSRefCounted.h"

class GFSNode;
struct FileIdentity;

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
    // list() over the entered folder; false when there is none.
    bool listEntered(std::string_view pattern = "*", int flags = 0);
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
