/*
 * Turns paths, patterns and start folders into nodes, listings and file bytes, on top of the
 * lookup, child and stream calls that the disk and container classes supply. Paths from callers
 * are normalised before lookup(), so a lookup sees parts joined by "/" and no "." or "..". Nodes
 * come back with a reference that the receiver must release, except those of next(), which the
 * listing keeps. The entered folder, the listing and its index are plain members without a lock.
 */
#include "sampledata/GFileSystem.h"

#include <algorithm>

#include "foundation/DirIterator.h"
#include "foundation/FileInfo.h"
#include "foundation/Log.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/OFileSystem.h"

// A path without "/" is its own name; "drums/kick.wav" gives "kick.wav".
std::string GFSNode::name() const
{
    const size_t cut = path_.rfind('/');
    return cut == std::string::npos ? path_ : path_.substr(cut + 1);
}

// The request is cut to what is left: 10 bytes asked for at position 95 of 100 read 5. 0 means the
// end or a failed read, and a failure leaves the position where it was.
size_t GFSStream::read(void* out, size_t n)
{
    const uint64_t left = size() > position_ ? size() - position_ : 0;
    n = size_t(std::min<uint64_t>(n, left));
    if (n == 0 || !readAt(position_, out, n))
        return 0;
    position_ += n;
    return n;
}

// The end itself is a valid position, from which read() answers 0. A refused seek keeps the old
// position.
bool GFSStream::seek(uint64_t position)
{
    if (position > size())
        return false;
    position_ = position;
    return true;
}

// An empty file succeeds without a readAt() call. On failure the buffer is emptied, so no partial
// data remains, and the position stays.
bool GFSStream::readAll(std::vector<uint8_t>& out)
{
    out.resize(size_t(size()));
    if (!out.empty() && !readAt(0, out.data(), out.size())) {
        out.clear();
        return false;
    }
    position_ = size();
    return true;
}

GFileSystem::~GFileSystem() { clearListing(); }

bool GFileSystem::normalise(std::string_view path, std::string& out)
{
    out.clear();
    while (!path.empty()) {
        // Both separators cut, and empty parts are dropped: "\a//b/" becomes "a/b". An empty path,
        // or separators alone, succeeds with an empty result, which names the root.
        const size_t cut = path.find_first_of("/\\");
        const std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (part.empty())
            continue;
        if (part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        if (!out.empty())
            out.push_back('/');
        out.append(part);
    }
    return true;
}

bool GFileSystem::enter(std::string_view pathInside)
{
    std::string normal;
    if (!normalise(pathInside, normal))
        return false;
    GFSNode* node = lookup(normal);
    const bool ok = node != nullptr && node->isFolder();
    // A failed enter() leaves the previously entered folder in place.
    if (ok)
        entered_ = node->path();
    GFSRef::release(node);
    return ok;
}

bool GFileSystem::enterStartFolder(std::string_view startFolder)
{
    if (valid() && enter(startFolder))
        return true;
    // An error from opening is kept, as it came first. Either way valid() is false from here on,
    // so root(), openNode() and list() refuse.
    if (error_ == 0)
        error_ = kErrorNoStartFolder;
    return false;
}

GFSNode* GFileSystem::root()
{
    if (!valid())
        return nullptr;
    // The path is stored, not a node, so each call looks the folder up anew.
    return lookup(entered_);
}

GFSNode* GFileSystem::findNode(std::string_view folderPath)
{
    GFSNode* node = openNode(folderPath);
    if (node != nullptr && !node->isFolder()) {
        node->release();
        return nullptr;
    }
    return node;
}

GFSNode* GFileSystem::openNode(std::string_view path)
{
    std::string normal;
    if (!valid())
        return nullptr;
    if (!normalise(path, normal)) {
        // The view need not end in a NUL, hence the length passed with "%.*s".
        logError("Path '%.*s' refused: a \".\" or \"..\" part never names a file inside\n", int(path.size()),
                 path.data());
        return nullptr;
    }
    return lookup(normal);
}

void GFileSystem::clearListing()
{
    for (GFSNode* node : listing_)
        node->release();
    listing_.clear();
    listingAt_ = 0;
}

bool GFileSystem::list(const GFSNode* folder, std::string_view pattern, int flags)
{
    (void)flags;
    // The old listing goes first, even when the call then returns false; nodes handed out by
    // next() lose the listing's reference here.
    clearListing();
    if (!valid() || folder == nullptr || !folder->isFolder())
        return false;
    std::vector<GFSNode*> all;
    const std::string_view glob = pattern.empty() ? std::string_view("*") : pattern;
    children(*folder, glob, all);
    for (GFSNode* node : all) {
        // children() hands over one reference per node: a match passes it to the listing, and the
        // others must be released here or they leak.
        if (matchesGlob(glob, node->name()))
            listing_.push_back(node);
        else
            node->release();
    }
    return true;
}

bool GFileSystem::listEntered(std::string_view pattern, int flags)
{
    GFSNode* folder = root();
    // A null folder needs no check, since list() answers false for it.
    const bool listed = list(folder, pattern, flags);
    GFSRef::release(folder);
    return listed;
}

const GFSNode* GFileSystem::next()
{
    if (listingAt_ >= listing_.size())
        return nullptr;
    // The index ends up one past the current child, which is why name(), isFolder() and isFile()
    // look at listingAt_ - 1. With three children the fourth call returns null and leaves the
    // index at 3, so they still describe the third.
    return listing_[listingAt_++];
}

std::string GFileSystem::name() const
{
    return listingAt_ > 0 && listingAt_ <= listing_.size() ? listing_[listingAt_ - 1]->name() : std::string();
}

bool GFileSystem::isFolder() const
{
    return listingAt_ > 0 && listingAt_ <= listing_.size() && listing_[listingAt_ - 1]->isFolder();
}

bool GFileSystem::isFile() const
{
    return listingAt_ > 0 && listingAt_ <= listing_.size() && listing_[listingAt_ - 1]->isFile();
}

bool GFileSystem::identify(std::string_view path, FileIdentity& out)
{
    GFSNode* node = openNode(path);
    if (node == nullptr)
        return false;
    // A folder counts as not found.
    const bool found = node->isFile() && identifyNode(*node, out);
    node->release();
    return found;
}

bool GFileSystem::readFile(std::string_view path, std::vector<uint8_t>& out)
{
    out.clear();
    GFSNode* node = openNode(path);
    if (node == nullptr)
        return false;
    // The node's reference is dropped before the stream is read, so openStream() must leave the
    // stream with all it needs of the node.
    GFSStream* stream = node->isFile() ? openStream(node) : nullptr;
    node->release();
    if (stream == nullptr)
        return false;
    const bool ok = stream->readAll(out);
    closeStream(stream);
    return ok;
}

namespace {

bool isContainerPath(std::string_view path) { return !path.empty() && path[0] == '&'; }

// A start folder that cannot be entered still yields the object, now invalid, so callers check
// valid() and not just for null.
GFileSystem* finishOpen(GFileSystem* fs, std::string_view startFolder)
{
    if (!startFolder.empty())
        fs->enterStartFolder(startFolder);
    return fs;
}

}  // namespace

GFileSystem* openFileSystem(std::string_view path, std::string_view startFolder)
{
    GFileSystem* fs = isContainerPath(path) ? static_cast<GFileSystem*>(new DLXFileSystem(path.substr(1)))
                                            : new OFileSystem(path);
    return finishOpen(fs, startFolder);
}

GFileSystem* openFileSystemAny(std::string_view path, std::string_view startFolder)
{
    if (isContainerPath(path))
        return openFileSystem(path, startFolder);
    const FileInfo info(path);
    GFileSystem* fs = !info.exists() || info.isFolder() ? static_cast<GFileSystem*>(new OFileSystem(path))
                                                        : new DLXFileSystem(path);
    return finishOpen(fs, startFolder);
}

GFileSystem* openFileSystemAuto(std::string_view path, std::string_view startFolder)
{
    return openFileSystemAny(path, startFolder);
}

GFileSystem* openSoundLibrary(std::string_view location)
{
    GFileSystem* fs = openFileSystemAny(location);
    // A container gives null here and is left as it is. No start folder was passed above, so the
    // refusal is set before any folder is entered.
    if (auto* disk = dynamic_cast<OFileSystem*>(fs))
        disk->refuseLinksOut();
    return fs;
}
