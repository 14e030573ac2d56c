#include "kit/LibraryScan.h"

#include <algorithm>
#include <vector>

#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/GFileSystem.h"
#include "foundation/GrooveNames.h"
#include "kit/LibraryManifest.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "kit/SoundLibrary.h"
#include "kit/MVXName.h"

namespace {

// Display name of a core kit installed without a manifest.
constexpr const char* kCoreKitDisplayName = "Core Kit";

std::vector<std::string> matchingFolders(const std::string& folder, std::string_view pattern)
{
    std::vector<std::string> names;
    DirIterator entries(folder, pattern);
    while (const char* name = entries.next())
    {
        const std::string_view entry(name);
        if (entries.isFolder() && entry != "." && entry != "..")
            names.emplace_back(entry);
    }
    // The file system's order is not promised; the list must not depend on it.
    std::sort(names.begin(), names.end());
    return names;
}

// The entry's name with " MVX" (and one more blank) taken off its end, from
// the second name when it has one, else from the display name, normalised.
std::string tidiedName(const MVXName& entry)
{
    const bool fromSecondName = entry.secondName && !entry.secondName->empty();
    std::string text = fromSecondName ? *entry.secondName : entry.displayName();
    constexpr std::string_view suffix = " MVX";
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
    {
        text.resize(text.size() - suffix.size());
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
    }
    return fromSecondName ? text : capitalizeGrooveName(text, 1);
}

}  // namespace

bool probeCoreKit(MVXNameList& list, const std::string& root)
{
    if (!fileExists(appendPathComponent(root, kSoundStatsPath)))
        return false;
    auto* entry = new MVXName(kCoreKitId, std::string(kCoreKitDisplayName));
    if (fileExists(appendPathComponent(root, kManifestFileName)))
    {
        LibraryManifest manifest;
        if (!loadLibraryManifest(root, kCoreKitId, manifest))
        {
            delete entry;
            return false;
        }
        entry->takeManifest(manifest, root);
    }
    else
    {
        entry->pathName = root;
        entry->soundPath = root;
    }
    list.append(entry);
    return true;
}

int addLibraryFolders(MVXNameList& list, const std::string& folder, std::string_view pattern,
                      std::vector<LibraryRefusal>* refused)
{
    int added = 0;
    for (const std::string& name : matchingFolders(folder, pattern))
    {
        const std::string path = appendPathComponent(folder, name);
        LibraryManifest manifest;
        std::string why;
        if (!loadLibraryManifest(path, name, manifest, &why))
        {
            if (refused)
                refused->push_back({path, why});
            continue;
        }
        auto* entry = new MVXName(name, manifest.name);
        entry->takeManifest(manifest, path);
        list.append(entry);
        ++added;
    }
    return added;
}

int addPackFolders(MVXPackVector& packs, const std::string& folder, std::string_view pattern)
{
    int added = 0;
    for (const std::string& name : matchingFolders(folder, pattern))
    {
        const std::string path = appendPathComponent(folder, name);
        LibraryManifest manifest;
        if (!loadLibraryManifest(path, name, manifest))
            continue;
        auto* pack = new MVXPack(name, manifest.name);
        pack->pathName = path;
        pack->versionText = manifest.version;
        packs.append(pack);
        ++added;
    }
    return added;
}

bool needsNewerVersion(const MVXNameList& list, std::string_view productPrefix, std::string_view version)
{
    for (const MVXName* entry : list.items())
    {
        if (entry->requiresNewer(productPrefix, version))
            return true;
    }
    return false;
}

bool hasOwnSounds(const MVXName& library)
{
    GFileSystem* fs = openFileSystem(library.configLocation());
    bool found = false;
    if (fs != nullptr && fs->valid())
    {
        GFSNode* node = fs->openNode(kSoundStatsPath);
        found = node != nullptr && node->isFile();
        GFSRef::release(node);
    }
    GFSRef::release(fs);
    return found;
}

std::string readLibraryMinVersion(GFileSystem& fileSystem)
{
    constexpr uint64_t kMaxVersionBytes = 31;
    GFSNode* node = fileSystem.openNode("Aversion");
    if (node == nullptr)
        return "1.0.0";
    const bool usable = node->isFile() && node->size() >= 1 && node->size() <= kMaxVersionBytes;
    GFSRef::release(node);
    std::vector<uint8_t> bytes;
    if (!usable || !fileSystem.readFile("Aversion", bytes))
        return {};
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    return text;
}

LibraryScanResult scanAddOnFolder(const std::string& folder, MVXNameList& libraries, MVXPackVector& packs,
                                  SoundLibrary& coreLibrary)
{
    LibraryScanResult result;
    libraries.deleteAll();
    packs.deleteAll();
    if (folder.empty())
        return result;

    coreLibrary.folder = folder;
    if (probeCoreKit(libraries, folder))
        result.found = -1;

    const size_t before = libraries.size();
    addLibraryFolders(libraries, folder, "MVX2_*", &result.refused);
    for (size_t i = before; i < libraries.size(); ++i)
        libraries[i]->secondGeneration = true;
    addLibraryFolders(libraries, folder, "MVX_*", &result.refused);

    addPackFolders(packs, folder);
    packs.sortByDisplayName();

    result.found += static_cast<int>(libraries.size());
    for (MVXName* entry : libraries.items())
        entry->setDisplayName(tidiedName(*entry));

    // The two generations of the core kit.
    const int newIndex = findIndexByName(libraries, kNewCoreKitId);
    int oldIndex = findIndexByName(libraries, kCoreKitId);
    if (oldIndex >= 0)
        coreLibrary.prefix = libraries[static_cast<size_t>(oldIndex)]->soundPrefix;
    if (newIndex >= 0)
    {
        MVXName& newKit = *libraries[static_cast<size_t>(newIndex)];
        newKit.setIdentifier(kCoreKitId);
        if (hasOwnSounds(newKit))
        {
            if (oldIndex >= 0)
                libraries.removeAt(oldIndex);
        }
        else if (oldIndex < 0)
        {
            logError("Library '%s' has no sounds of its own and no core kit to borrow them from\n",
                     newKit.pathName.c_str());
            libraries.removeAt(newIndex);
        }
        else
        {
            const MVXName& oldKit = *libraries[static_cast<size_t>(oldIndex)];
            newKit.soundPath = coreLibrary.folder;
            newKit.soundPrefix = coreLibrary.prefix;
            newKit.borrowing = true;
            if (oldKit.singleProgram)
            {
                newKit.singleProgram = true;
                newKit.setDisplayName(oldKit.displayName());
            }
            newKit.versionText = kBorrowingCoreKitVersion;
            libraries.removeAt(oldIndex);
        }
    }
    else if (oldIndex >= 0)
    {
        libraries.removeAt(oldIndex);
    }

    result.newerVersionNeeded = needsNewerVersion(libraries, kProductPrefix, kProgramVersion);
    result.programGroupCount = static_cast<int>(libraries.size());
    libraries.sortByDisplayName();
    addLibraryFolders(libraries, folder, kPercussionLibraryId);

    for (MVXName* entry : libraries.items())
        entry->scanMark = true;
    libraries.renumber();

    result.percussionLibrary = findIndexByName(libraries, kPercussionLibraryId);
    if (result.percussionLibrary >= 0)
        libraries[static_cast<size_t>(result.percussionLibrary)]->secondGeneration = true;
    return result;
}
