// Folders on disk as tree data.
#include "gui/widgets/tree/FileSystemProvider.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "gui/widgets/BitmapRefs.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

using namespace VSTGUI;

namespace {

// Presents folders on disk as tree items and carries out renames, new folders and deletions on
// them. getRootItems gives the top level and getChildren reads one folder further down; both build
// items with makeItem and order them with insertSorted. An item carries its full path, which the
// later operations work on. Selecting or activating stores currentItem, used by the getCurrent
// methods and deleteCurrentFolder. Deletions pass insideRoots, which relies on this component
// test. UserFileSystemProvider shows its single folder itself as the root and also reports renames
// with the old and new path.
bool hasDotDot(const std::string& path)
{
    size_t start = 0;
    // Equality is allowed so that a path ending in a separator takes one last, empty part. Whole
    // components are compared: "a/../b" is caught, "a..b" is not.
    while (start <= path.size()) {
        const size_t end = path.find_first_of("/\\", start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

}  // namespace

FileSystemProvider::FileSystemProvider(std::vector<std::string> roots, BrowserListener* listener,
                                       const TreeCtrlTextScheme& scheme, int32_t providerId)
    : roots(std::move(roots)), listener(listener), scheme(scheme), providerId(providerId)
{
    // Loaded once and shared by the folder items; the destructor gives the two references back
    // with forget.
    darkIcon = bitmaprefs::loadImage(kDarkFolderIcon);
    lightIcon = bitmaprefs::loadImage(kLightFolderIcon);
}

FileSystemProvider::~FileSystemProvider()
{
    darkIcon->forget();
    lightIcon->forget();
}

bool FileSystemProvider::passesFilter(const char* name, bool folder) const
{
    // Without an extension list everything passes, while an empty list rejects every file. Folders
    // pass in both cases.
    if (folder || !scheme.extensions)
        return true;
    const std::string n = name;
    const size_t dot = n.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    // The text after the last dot counts: "groove.v2.mid" gives "mid". The comparison is exact, so
    // "MID" does not match "mid".
    const std::string ext = n.substr(dot + 1);
    const auto& list = *scheme.extensions;
    return std::find(list.begin(), list.end(), ext) != list.end();
}

void FileSystemProvider::insertSorted(std::vector<TreeDataItem*>& items, TreeDataItem* item)
{
    // The binary search needs the list to be in label order already, so items have to be added
    // through this method. An equal label goes in front of the existing one.
    const auto at = std::lower_bound(items.begin(), items.end(), item, [](const TreeDataItem* a, const TreeDataItem* b) {
        return naturalCompare(a->label, b->label) < 0;
    });
    items.insert(at, item);
}

TreeDataItem* FileSystemProvider::makeItem(const std::string& name, const std::string& path, bool folder,
                                           int32_t level, int32_t index, TreeDataItem* parent)
{
    auto* item = new TreeDataItem;
    item->label = name;
    item->ownsData = true;
    item->setData(new StringData(path));
    item->level = level;
    item->index = index;
    item->parent = parent;
    // The item points to the scheme instead of copying it, so the scheme has to outlive the items.
    item->scheme = &scheme;
    if (folder) {
        item->darkIcon = darkIcon;
        item->lightIcon = lightIcon;
    }
    return item;
}

std::vector<TreeDataItem*> FileSystemProvider::getChildren(TreeDataItem* item)
{
    std::vector<TreeDataItem*> out;
    if (!item)
        return out;
    const std::string folderPath = item->path();
    DirIterator it(folderPath, "");
    int32_t made = 0;
    struct Found
    {
        std::string name;
        bool folder;
    };
    std::vector<Found> found;
    // The folder is read to its end first, so the iterators for subfolders are opened after this
    // listing is done.
    while (const char* name = it.next()) {
        if (name[0] == '.')
            continue;
        const bool folder = it.isFolder();
        if (!passesFilter(name, folder))
            continue;
        found.push_back({name, folder});
    }
    for (const Found& f : found) {
        const std::string path = folderPath + "/" + f.name;
        // The index follows the order the disk returned, not the sorted order: if b is read before
        // a, b has index 0 but stands second.
        TreeDataItem* child = makeItem(f.name, path, f.folder, item->level + 1, made++, item);
        if (!f.folder) {
            child->leaf = true;
        } else {
            // A folder without anything to show below it gets no expander.
            bool any = false;
            DirIterator inner(path, "");
            while (!any) {
                const char* name = inner.next();
                if (!name)
                    break;
                if (name[0] == '.')
                    continue;
                any = inner.isFolder() || !scheme.extensions || !scheme.extensions->empty();
            }
            child->leaf = !any;
        }
        insertSorted(out, child);
    }
    return out;
}

std::vector<TreeDataItem*> FileSystemProvider::getRootItems(int32_t)
{
    std::vector<TreeDataItem*> out;
    // The contents of the roots, not the roots themselves, form level 0, and several roots are
    // sorted into one list.
    for (const std::string& root : roots) {
        DirIterator it(root, "");
        int32_t made = 0;
        while (const char* name = it.next()) {
            if (name[0] == '.')
                continue;
            const bool folder = it.isFolder();
            TreeDataItem* item = makeItem(name, root + "/" + name, folder, 0, made++, nullptr);
            item->leaf = !folder;
            insertSorted(out, item);
        }
    }
    return out;
}

bool FileSystemProvider::dragMoved(const CPoint& where, TreeDataItem*)
{
    return listener ? listener->onDragMoved(providerId, where, this) : false;
}

void FileSystemProvider::selectionChanged(TreeDataItem* item, bool notify)
{
    // Stored even when notify is false, so getCurrentPath follows silent changes too.
    currentItem = item;
    if (notify && listener) {
        int32_t zero = 0;
        listener->onItemEvent(providerId, BrowserListener::kSelectionOrContext, &zero, 2);
    }
}

bool FileSystemProvider::itemActivated(TreeDataItem* item)
{
    currentItem = item;
    // A level 0 item becomes the current one, but no activation is sent for it.
    if (!item || item->level == 0)
        return false;
    if (listener) {
        int32_t zero = 0;
        listener->onItemEvent(providerId, BrowserListener::kActivation, &zero, 2);
    }
    return true;
}

bool FileSystemProvider::contextRequested(TreeDataItem* item, const CPoint& where)
{
    // Kept apart from currentItem, so a context click does not change what getCurrentPath returns.
    contextItem = item;
    if (!listener)
        return false;
    CPoint point = where;
    // The event code is the same as for a selection; the last argument differs, 8 here and 2
    // there. The pointer is to a local copy and must not be kept after the call.
    return listener->onItemEvent(providerId, BrowserListener::kSelectionOrContext, &point, 8);
}

void FileSystemProvider::itemTargeted(TreeDataItem* item, int32_t, const StringList&)
{
    if (listener && item)
        listener->onDrop(providerId, item->path(), std::string());
}

void FileSystemProvider::itemDropped(TreeDataItem* item, const std::string& text, const StringList&, int32_t,
                                     int32_t, int32_t)
{
    if (listener && item)
        listener->onDrop(providerId, item->path(), text);
}

std::string FileSystemProvider::cleanName(const std::string& name)
{
    std::string n = name;
    // The order matters: "..My:Kit ? " loses its last blank, then the colon and question mark,
    // then the dots. The blank that stood before the question mark is now at the end, and the last
    // loop removes it, leaving "MyKit".
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    static const std::string kRemoved = "\\/?<>:|*\"@";
    n.erase(std::remove_if(n.begin(), n.end(), [](char c) { return kRemoved.find(c) != std::string::npos; }),
            n.end());
    size_t start = 0;
    while (start < n.size() && n[start] == '.')
        ++start;
    n.erase(0, start);
    // Leading blanks left by removed characters are no part of a name either.
    while (!n.empty() && n.front() == ' ')
        n.erase(0, 1);
    while (!n.empty() && n.back() == ' ')
        n.pop_back();
    return n;
}

bool FileSystemProvider::renameItem(TreeDataItem* item, const std::string& newName)
{
    if (!item)
        return false;
    const std::string name = cleanName(newName);
    if (name.empty())
        return false;
    std::string newPath = parentPath(item->path());
    if (newPath.empty() || (newPath.back() != '/' && newPath.back() != '\\'))
        newPath.push_back('/');
    newPath += name;
    struct stat info;
    std::string native;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    // Entering the present name again is refused too, because the item's own path is found.
    if (!toNativePath(newPath, native) || ::lstat(native.c_str(), &info) == 0)
        return false;   // something of that name exists: nothing is replaced
    if (renameNoReplace(item->path(), newPath) != 0)
        return false;
    // Label and path change after the rename on disk has succeeded, so a failure leaves the item
    // as it was. Items already made below it keep their old paths until rebaseItemPath is called
    // for them.
    item->label = name;
    item->setData(new StringData(newPath));
    if (listener) {
        void* none = nullptr;
        listener->onItemEvent(providerId, BrowserListener::kSelectionOrContext, &none, 2);
    }
    return true;
}

void FileSystemProvider::rebaseItemPath(TreeDataItem* source, TreeDataItem* descendant)
{
    if (!source || !descendant)
        return;
    const std::string sourcePath = source->path();
    // The last occurrence is taken because a parent may have the same name: for "/Rock/Rock" the
    // prefix is "/Rock/".
    const size_t labelAt = sourcePath.rfind(source->label);
    if (labelAt == std::string::npos)
        return;
    const std::string prefix = sourcePath.substr(0, labelAt);
    const std::string old = descendant->path();
    if (old.size() < prefix.size())
        return;
    // The source already has its new path here. With source "/u/New" and descendant "/u/Old/a.mid"
    // the prefix is "/u/", the rest "/a.mid" and the result "/u/New/a.mid".
    const size_t restAt = old.find_first_of("/\\", prefix.size());
    const std::string rest = restAt == std::string::npos ? std::string() : old.substr(restAt);
    descendant->setData(new StringData(prefix + source->label + rest));
}

std::string FileSystemProvider::getCurrentPath() const
{
    return currentItem ? currentItem->path() : std::string();
}

std::string FileSystemProvider::getCurrentName() const
{
    return currentItem ? currentItem->label : std::string();
}

std::string FileSystemProvider::createUniqueFolder(TreeDataItem* parent, const std::string& base)
{
    if (!parent)
        return {};
    std::string name = base;
    // With "New" and "New(1)" present the result is "New(2)". The suffix is added to the base, so
    // numbers do not pile up, and at kUniqueFolderTries the search gives up.
    for (int n = 1; isDirectory(parent->path() + "/" + name); ++n) {
        if (n >= kUniqueFolderTries)
            return {};
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "(%i)", n);
        name = base + suffix;
    }
    // Returns the bare name, not the path; an empty result means that no folder was made.
    return makeDirectory(parent->path() + "/" + name) == 0 ? name : std::string();
}

bool FileSystemProvider::insideRoots(const std::string& path) const
{
    const std::string p = withoutTrailingSeparators(nativePath(path));
    if (p.empty() || hasDotDot(p))
        return false;
    for (const std::string& rootText : roots) {
        const std::string root = withoutTrailingSeparators(nativePath(rootText));
        // The path must continue below the root: for "/u/lib" both "/u/lib" itself and
        // "/u/library" fail, and "/u/lib/a" goes on.
        if (p.size() <= root.size() + 1 || p.compare(0, root.size(), root) != 0 || p[root.size()] != '/')
            continue;
        // No folder between the root and the target may be a link: deleting
        // through one would reach outside the root.
        bool linked = false;
        // For "/u/lib/a/b/c" this tests "/u/lib/a" and "/u/lib/a/b". A folder that cannot be
        // examined counts as linked, which refuses the path.
        for (size_t cut = p.find('/', root.size() + 1); cut != std::string::npos; cut = p.find('/', cut + 1)) {
            struct stat info;
            if (::lstat(p.substr(0, cut).c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
                linked = true;
                break;
            }
        }
        if (!linked)
            return true;
    }
    return false;
}

bool FileSystemProvider::deletePath(const std::string& path)
{
    if (!insideRoots(path)) {
        logError("Refused to delete %s: not inside the user folder\n", path.c_str());
        return false;
    }
    deleteTree(path);
    return true;
}

bool FileSystemProvider::deleteCurrentFolder()
{
    if (!currentItem)
        return false;
    // Using deletePath keeps the root check in force, so a root folder that is current is refused.
    return deletePath(currentItem->path());
}

// --- UserFileSystemProvider -----------------------------------------------------------------

UserFileSystemProvider::UserFileSystemProvider(const std::string& folder, UserFileSystemListener* listener,
                                               const TreeCtrlTextScheme& scheme, int32_t providerId)
    : FileSystemProvider({folder}, listener, scheme, providerId), userListener(listener)
{
}

std::vector<TreeDataItem*> UserFileSystemProvider::getRootItems(int32_t)
{
    // The constructor passes exactly one folder, so front is valid. As a level 0 item it is not
    // reported by itemActivated.
    TreeDataItem* item = makeItem(fileNameOf(withoutTrailingSeparators(roots.front())), roots.front(), true, 0, 0,
                                  nullptr);
    item->leaf = false;
    return {item};
}

bool UserFileSystemProvider::renameItem(TreeDataItem* item, const std::string& newName)
{
    if (!item)
        return false;
    // Read before the base call, which replaces the path stored in the item.
    const std::string oldPath = item->path();
    if (!FileSystemProvider::renameItem(item, newName))
        return false;
    if (userListener)
        userListener->onRenamed(oldPath, item->path());
    return true;
}
