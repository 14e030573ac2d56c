/*
 * Keeps the mounted folders in memory and mirrors each one in a small text file named after its
 * id. AddFromPath sets the storage folder and loads the files through MountReader; add and remove
 * change the list and then call Update, which writes every entry again. Ids must stay unique and
 * above zero, because the id alone decides which file an entry owns.
 */
#include "kit/MountInfo.h"

#include <algorithm>

#include "foundation/ConfigFile.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// Prefix and suffix serve both for writing and for the search pattern on loading: id 3 is stored
// as "mount-3.txt" and found by "mount-*.txt".
constexpr std::string_view kFilePrefix = "mount-";
constexpr std::string_view kFileSuffix = ".txt";

class MountReader : public ConfigFileReader
{
public:
    explicit MountReader(MountInfo& entry) : entry_(entry) {}

    // The keys must match the ones store writes, including upper and lower case.
    int readEntry(ReaderContext& ctx) override
    {
        const std::string& key = ctx.keyword();
        if (key == "Name")
            entry_.name = ctx.nextText();
        else if (key == "Path")
            entry_.path = nativePath(ctx.nextText());
        else if (key == "Type")
            entry_.type = ctx.nextText();
        else if (key == "TransformationId")
            entry_.transformationId = ctx.nextText();
        else if (key == "Id")
            entry_.id = ctx.nextInt();
        else
            reportError(ctx, " unknown mount entry '%s'\n", key.c_str());
        return 1;
    }

private:
    MountInfo& entry_;
};

}  // namespace

// The path is converted here and on loading, so remove can compare paths as plain text.
MountInfo::MountInfo(std::string name, std::string_view path) : name(std::move(name)), path(nativePath(path))
{
}

std::string MountInfoList::fileOf(int id) const
{
    return appendPathComponent(folder_, std::string(kFilePrefix) + std::to_string(id) + std::string(kFileSuffix));
}

bool MountInfoList::store(const MountInfo& entry) const
{
    const std::string path = fileOf(entry.id);
    TextStream out;
    // Quotes are escaped so that a name containing one still reads back as a single token.
    out << "Name \"" << escapeQuotes(entry.name) << "\"\n";
    out << "Path \"" << escapeQuotes(entry.path) << "\"\n";
    out << "Type \"" << escapeQuotes(entry.type) << "\"\n";
    out << "TransformationId \"" << escapeQuotes(entry.transformationId) << "\"\n";
    out << "Id " << entry.id << '\n';
    // The new file replaces the old one in one step: a failed write never
    // loses the entry stored before.
    return replaceFile(path, out.text());
}

bool MountInfoList::Update()
{
    // Without a storage folder there is nothing to write, and that counts as success.
    if (folder_.empty())
        return true;
    makeDirectories(folder_, 0, 1);
    bool stored = true;
    for (const auto& entry : entries_)
    {
        // A failure is logged and remembered, but the remaining entries are still written.
        if (!store(*entry))
        {
            logError("Could not store the mount '%s' in %s\n", entry->name.c_str(), folder_.c_str());
            stored = false;
        }
    }
    return stored;
}

bool MountInfoList::add(std::unique_ptr<MountInfo> entry)
{
    // Starting from 0 gives the first entry id 1. Gaps are not filled: ids 2 and 5 are followed by
    // 6.
    int highest = 0;
    for (const auto& existing : entries_)
        highest = std::max(highest, existing->id);
    entry->id = highest + 1;
    entries_.push_back(std::move(entry));
    return Update();
}

int MountInfoList::AddFromPath(const std::string& folder)
{
    logDebug("MountInfoList AddFromPath %s", folder.c_str());
    folder_ = folder;
    int read = 0;
    DirIterator files(folder, std::string(kFilePrefix) + "*" + std::string(kFileSuffix));
    while (const char* name = files.next())
    {
        if (files.isFolder())
            continue;
        ConfigFile file;
        if (!file.open(appendPathComponent(folder, name)))
            continue;
        auto entry = std::make_unique<MountInfo>(std::string(), std::string_view());
        MountReader reader(*entry);
        reader.readText(file);
        file.close();
        // Compares with entries already in the list as well as those read in this call, so loading
        // the same folder twice adds nothing the second time.
        const bool duplicate = std::any_of(entries_.begin(), entries_.end(),
                                           [&](const auto& other) { return other->id == entry->id; });
        if (entry->path.empty() || entry->id <= 0 || duplicate)
        {
            logError("Mount file '%s' skipped: no path, or no id of its own\n", name);
            continue;
        }
        entries_.push_back(std::move(entry));
        ++read;
    }
    // Files arrive in directory order, so the list is sorted once all are in.
    std::sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    return read;
}

bool MountInfoList::remove(const MountInfo* entry)
{
    // Looks for the very object, not an equal one, so a copy of an entry is not found.
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const auto& existing) { return existing.get() == entry; });
    if (it == entries_.end())
        return false;
    // The id is saved first, since erasing destroys the entry that entry points to.
    const int id = (*it)->id;
    entries_.erase(it);
    // Update only writes files of entries still listed. Without this deletion the removed entry
    // would return at the next load.
    if (!folder_.empty())
        deleteFile(fileOf(id));
    return Update();
}

bool MountInfoList::remove(std::string_view path)
{
    const std::string wanted = nativePath(path);
    for (const auto& entry : entries_)
    {
        // Returning at once matters: the erase invalidates this loop's iterators. Only the first
        // entry with the path is removed.
        if (entry->path == wanted)
            return remove(entry.get());
    }
    return false;
}
