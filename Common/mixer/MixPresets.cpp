/*
 * Gathers named presets from configuration text, files, containers and a folder scan into one
 * ordered list cut into submenus, and finds a preset's block again when it is wanted. The caller
 * describes a source in the source fields; readEntry then makes one preset per header and either
 * keeps its block in memory or records where to reopen it. New presets collect in a linked list,
 * newest first, until build() turns it into the indexed array; totalCount is right in both states,
 * so submenu starts are measured with it. openPreset and presetText lead from the recorded place
 * back to the block.
 */
#include "mixer/MixPresets.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/ConfigFile.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"

namespace {

// The rest of path after prefix and one separator that follows it; none
// when path does not begin with prefix.
std::optional<std::string> stripPrefix(std::string_view path, std::string_view prefix)
{
    // Every path starts with an empty text, so an empty prefix must count as no match.
    if (prefix.empty() || !path.starts_with(prefix))
        return std::nullopt;
    std::string_view rest = path.substr(prefix.size());
    // With prefix "/data/Mine" the path "/data/Mine/Warm" gives "Warm"; a prefix that already ends
    // in the separator gives the same.
    if (!rest.empty() && isPathSeparator(rest.front()))
        rest.remove_prefix(1);
    return std::string(rest);
}

// A path below a folder that stays inside it: relative, no "." or ".."
// component, no empty name.
bool staysInside(std::string_view relative)
{
    if (relative.empty() || isPathSeparator(relative.front()))
        return false;
    return !hasDotComponent(relative);
}

struct FolderEntry
{
    std::string name;
    bool isFolder;
};

// The entries of a folder without dot entries, in case-insensitive order;
// count gets every entry the listing gave. Saves killed half-way leave their
// temporaries here: those long stale go first.
std::vector<FolderEntry> listFolder(const std::string& folder, bool filesOnly, int* count)
{
    std::vector<FolderEntry> entries;
    removeStaleWriteTemporaries(nativePath(folder));
    DirIterator it(nativePath(folder), "");
    while (const char* name = it.next())
    {
        if (count != nullptr)
            ++*count;
        if (name[0] == '.')
            continue;
        const bool isFolder = it.isFolder();
        if (filesOnly && isFolder)
            continue;
        entries.push_back({name, isFolder});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        // Names are compared without case up to the shorter length, then the shorter one goes
        // first: "Kick" comes before "kick 2". "Kick" and "kick" reach the exact comparison, which
        // puts "Kick" first.
        const size_t n = std::min(a.name.size(), b.name.size());
        for (size_t i = 0; i < n; ++i)
        {
            const char x = asciiLower(a.name[i]);
            const char y = asciiLower(b.name[i]);
            if (x != y)
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        }
        if (a.name.size() != b.name.size())
            return a.name.size() < b.name.size();
        return a.name < b.name;   // a stable order for names equal but for case
    });
    return entries;
}

}  // namespace

std::string presetFileName(std::string_view name)
{
    std::string file = makeSafeFileName(name);
    // A safe name of ".warm" becomes "_warm"; an empty one stays empty.
    if (!file.empty() && file.front() == '.')
        file.front() = '_';
    return file;
}

MixPresets::MixPresets() = default;

MixPresets::~MixPresets()
{
    // The list owns its presets as raw pointers, made by newItem.
    deleteAll();
}

MixPreset* MixPresets::newItem(const std::string& name, const std::optional<std::string>& id)
{
    return new MixPreset(name, id);
}

MixPreset* MixPresets::at(int index) const
{
    // A preset added during reading can be reached by index only after build() has run.
    if (index < 0 || index >= size())
        return nullptr;
    return (*this)[static_cast<size_t>(index)];
}

const std::string* MixPresets::intern(std::string_view text)
{
    // Equal texts share one string. The list never moves its elements, so presets can hold the
    // pointer until clear().
    for (const std::string& name : internedNames_)
        if (name == text)
            return &name;
    return &internedNames_.emplace_back(text);
}

MixPresets::Submenu& MixPresets::putSubmenu(std::string_view name)
{
    // An entry that starts at the current count has no presets yet, so it is renamed instead of
    // leaving an empty submenu: "Drums" and then "Bass" put at count 5 leave just "Bass" at 5.
    if (!submenus_.empty() && submenus_.back().start == totalCount)
    {
        submenus_.back().name = std::string(name);
        return submenus_.back();
    }
    return submenus_.push_back({std::string(name), totalCount}), submenus_.back();
}

const std::string* MixPresets::currentSubmenu() const
{
    // No entry at all and a newest entry of kMainMenu both mean the main menu. Otherwise the
    // pointer goes into the list entry itself, which stays in place while others are added.
    if (submenus_.empty() || submenus_.back().name == kMainMenu)
        return nullptr;
    return &submenus_.back().name;
}

void MixPresets::setPresetFolder(std::optional<std::string_view> base, std::optional<std::string_view> sub)
{
    if (!base)
        return;
    folder_ = std::string(*base);
    relativeStart_ = 0;
    if (!sub || sub->empty())
        return;
    // relativeStart_ is where the sub folder's name begins in folder_: base "/data" with sub
    // "/Mine" gives 6, the index of "M". A sub folder of one separator alone leaves it 0.
    if (isPathSeparator(sub->front()))
    {
        if (sub->size() > 1)
            relativeStart_ = static_cast<int>(base->size()) + 1;
    }
    else
        relativeStart_ = static_cast<int>(base->size());
    folder_ += *sub;
}

void MixPresets::readSource(RawConfigFile& file)
{
    ReaderContext ctx(file);
    // The qualified call goes past this class's own readBlock, which would set fileStart to -1 and
    // so have the presets kept as text.
    ConfigFileReader::readBlock(ctx);
    // A "minreq" or a malformed line stops the source without endBlock: the
    // presets gathered so far still count.
    build();
}

bool MixPresets::readPresetFile(std::string_view path, std::optional<std::string_view> container)
{
    ConfigFile file;
    if (!file.open(path, container.value_or(std::string_view())))
    {
        file.close();
        return false;
    }
    sourcePath_ = std::string(path);
    sourceIsFolderFile_ = false;
    sourceContainer_ = container && !container->empty() ? intern(*container) : nullptr;
    // A name that is neither an absolute path nor inside a container was found
    // among the built-in texts: such presets are kept in memory.
    sourceIsStream_ = sourceContainer_ == nullptr && (path.empty() || !isPathSeparator(path.front()));
    // A fileStart of 0 or more tells readEntry that the source can be opened again, and totalCount
    // - fileStart is how many presets the file has given so far. Back at -1, blocks are kept in
    // memory.
    fileStart = totalCount;
    product = 0;
    firstOfFile_ = nullptr;
    readSource(file);
    file.close();
    fileStart = -1;
    sourceIsStream_ = false;
    sourceContainer_ = nullptr;
    return true;
}

void MixPresets::readFolderFile(const std::string& path)
{
    RawConfigFile file;
    // A file that cannot be attached is passed over and the scan goes on.
    if (!file.attachFile(nativePath(path)))
        return;
    sourcePath_ = path;
    sourceContainer_ = nullptr;
    sourceIsStream_ = false;
    sourceIsFolderFile_ = true;
    // This stays set from file to file; scanPresetFolder puts it back to -1 at its end.
    fileStart = totalCount;
    product = 0;
    firstOfFile_ = nullptr;
    readSource(file);
    sourceIsFolderFile_ = false;
}

int MixPresets::scanPresetFolder(std::optional<std::string_view> given)
{
    const std::string top = given ? std::string(*given) : folder_;
    if (top.empty())
        return 0;
    // Presets from a folder passed in carry it as their base, interned because they outlive the
    // scan. Those from the stored folder carry none and are found through folder_.
    scanBase_ = given ? intern(top) : nullptr;
    product = 0;

    int entryCount = 0;
    for (const FolderEntry& entry : listFolder(top, false, &entryCount))
    {
        const std::string path = appendPathComponent(top, entry.name);
        if (!entry.isFolder)
        {
            // A "submenu" line in an earlier file must not carry over to this loose file.
            if (!fixedSubmenu_ && !submenus_.empty() && submenus_.back().name != kMainMenu)
                putSubmenu(kMainMenu);
            readFolderFile(path);
            continue;
        }
        const Submenu* own = nullptr;
        for (const FolderEntry& file : listFolder(path, true, nullptr))
        {
            // The submenu is put at the folder's first file, so a folder without files makes none.
            // It is put again when a file's own "submenu" line has made another entry the newest.
            if (!fixedSubmenu_ && (own == nullptr || &submenus_.back() != own))
                own = &putSubmenu(entry.name);
            readFolderFile(appendPathComponent(path, file.name));
        }
        // If the folder's files gave no presets, its entry still starts at totalCount and this
        // call turns it into the main menu.
        if (!fixedSubmenu_ && !submenus_.empty() && submenus_.back().name != kMainMenu)
            putSubmenu(kMainMenu);
    }
    fileStart = -1;
    scanBase_ = nullptr;
    return entryCount;
}

int MixPresets::scanPresetFolderAs(std::string_view folder, std::string_view submenu)
{
    const int before = totalCount;
    putSubmenu(submenu);
    // While this is set the scan puts no entries of its own, so files in subfolders stay in the
    // submenu put above.
    fixedSubmenu_ = true;
    const int entries = scanPresetFolder(folder);
    fixedSubmenu_ = false;
    if (totalCount == before)
        submenus_.pop_back();   // an empty folder adds no submenu
    else
        putSubmenu(kMainMenu);
    return entries;
}

int MixPresets::readBlock(ReaderContext& ctx)
{
    product = 0;
    // Submenu starts are taken from totalCount, so it must agree with the presets already in the
    // list before the first line is read.
    totalCount = static_cast<int>(count());
    fileStart = -1;
    const int result = ConfigFileReader::readBlock(ctx);
    build();
    // Whatever is added after the block belongs to the main menu again.
    if (!submenus_.empty())
        putSubmenu(kMainMenu);
    return result;
}

int MixPresets::readEntry(ReaderContext& ctx)
{
    const std::string t1 = ctx.keyword();
    const std::string t2 = ctx.token(1);
    const std::string t3 = ctx.token(2);
    // "Warm {" is a header without a key; "Warm w1 {" has the name "Warm" and the key "w1".
    const bool withKey = !t2.empty() && t2 != "{" && t3.starts_with("{");
    const bool header = withKey || t2 == "{";

    // The commands are looked for only on lines that are not headers, so "product {" still defines
    // a preset named "product".
    if (!header)
    {
        if (t1 == "submenu")
        {
            if (t2.empty())
                reportError(ctx, "A name for the submenu must be specified\n");
            else
                putSubmenu(t2);
            return 1;
        }
        if (t1 == "product")
        {
            // Holds for the presets that follow, until another "product" line or the next source.
            product = parseInt(t2);
            return 1;
        }
        if (t1 == "minreq")
        {
            if (compareVersions(versionString, t2) >= 0)
                return 1;
            // Of several unmet requirements the highest is kept, with the source that asked for
            // it: after 1.5, a demand for 1.4 changes nothing. The 0 returned below ends this
            // source.
            if (requiredVersion.empty() || compareVersions(requiredVersion, t2) < 0)
            {
                requiredVersion = t2;
                requiringFile = ctx.sourceName();
            }
            return 0;
        }
    }
    if (!header || t1.empty() || !ctx.opensBlock())
    {
        reportError(ctx, "Expected row of format 'mixpresetname {'\n");
        return 0;
    }

    // The block is taken before the duplicate test, so the reader is past it even when the preset
    // is dropped.
    std::string block = ctx.captureBlock();
    const std::string& key = withKey ? t2 : t1;
    // Until builtInDone is set, a preset whose key is among the linked list's first builtInCount
    // is left out without an error.
    if (!builtInDone && linkedList != nullptr && linkedList->findIndex(key, linkedList->builtInCount) >= 0)
        return 1;

    MixPreset* preset = newItem(t1, std::nullopt);
    if (keepText || fileStart == -1 || sourceIsStream_)
    {
        preset->text = std::move(block);
        if (withKey)
            preset->keyText = t2;
    }
    else
    {
        // base and baseIsFolder together select the branch openPreset takes: a container sets base
        // alone, a scanned folder sets both, a path below folder_ sets neither, and any other path
        // sets baseIsFolder alone and is opened as it stands.
        std::string p = sourcePath_;
        if (sourceContainer_ != nullptr)
        {
            preset->base = sourceContainer_;
            preset->baseIsFolder = false;
        }
        else if (scanBase_ != nullptr)
        {
            if (std::optional<std::string> rest = stripPrefix(p, *scanBase_))
            {
                preset->base = scanBase_;
                p = *rest;
                preset->baseIsFolder = true;
            }
        }
        else if (std::optional<std::string> rest = folder_.empty() ? std::nullopt : stripPrefix(p, folder_))
            p = *rest;
        else
            preset->baseIsFolder = true;
        // A user's file holds one preset, named like the file (an extension
        // aside): one renamed in the file manager names its preset anew.
        const std::string fileName = fileNameOf(sourcePath_);
        const std::string ownFile = presetFileName(t1);
        // A file "Bright" whose header says "Warm {" gives a preset named "Bright" with headerName
        // "Warm".
        if (sourceIsFolderFile_ && !withKey && totalCount - fileStart == 0 && !fileName.empty() &&
            fileName != ownFile && fileBaseName(fileName) != ownFile)
        {
            preset->headerName = t1;
            preset->name = fileName;
        }
        // A renamed preset keeps its file's path: should a second preset
        // follow in the file, it gets its header's name back.
        preset->path = p == t1 ? std::string() : p;
        if (withKey)
            preset->keyText = t2;

        if (totalCount - fileStart == 0)
            firstOfFile_ = preset;
        else
        {
            // A file of several presets is a list, not a user's preset: its
            // first one keeps the name its header gives.
            if (totalCount - fileStart == 1 && firstOfFile_ != nullptr && !firstOfFile_->headerName.empty())
            {
                firstOfFile_->name = std::exchange(firstOfFile_->headerName, std::string());
                if (firstOfFile_->path == firstOfFile_->name)
                    firstOfFile_->path.clear();
            }
            // With several presets in one file, those without a key get their header name as key
            // text, so the key no longer falls back on the name. The first preset is caught up
            // here, once a second one shows that the file is a list.
            if (totalCount - fileStart == 1 && firstOfFile_ != nullptr && firstOfFile_->keyText.empty() &&
                firstOfFile_->base == nullptr)
                firstOfFile_->keyText = firstOfFile_->name;
            if (!withKey)
                preset->keyText = t1;
        }
    }
    preset->submenu = currentSubmenu();
    preset->product = product;
    add(preset);
    ++totalCount;
    return 1;
}

void MixPresets::clear()
{
    // Presets point into submenus_ and internedNames_, so they go before those lists do.
    deleteAll();
    totalCount = 0;
    submenus_.clear();
    internedNames_.clear();
    builtInDone = false;
    builtInCount = 0;
    firstOfFile_ = nullptr;
}

void MixPresets::dropFolderPresets()
{
    if (folder_.empty())
        return;
    build();
    int newCount = size();
    while (newCount > 0)
    {
        const MixPreset* preset = at(newCount - 1);
        // The walk stops at the first preset from the end that has a base, a path outside the
        // folder or text in memory; folder presets in front of it stay.
        const bool plainFolderPreset = preset->base == nullptr && !preset->baseIsFolder &&
                                       (!preset->path.empty() || !preset->name.empty()) && !preset->text;
        if (!plainFolderPreset)
            break;
        --newCount;
    }
    // The array goes back to the list (newest first) so the dropped presets
    // come off its front.
    toList();
    for (int dropped = totalCount - newCount; dropped > 0; --dropped)
    {
        delete head()->value;
        removeAfter(nullptr);
    }
    build();
    // With 6 presets left, an entry starting at 8 goes, and so does a "Drums" at 6, which has lost
    // its presets. A main menu entry at 6 stays, so that later presets land there.
    std::erase_if(submenus_, [&](const Submenu& entry) {
        return entry.start > newCount || (entry.start == newCount && entry.name != kMainMenu);
    });
    totalCount = newCount;
    if (selected >= newCount)
        selected = -1;
}

void MixPresets::addPreset(std::string_view name, std::optional<std::string_view> text,
                           std::optional<std::string_view> keyText)
{
    MixPreset* preset = newItem(std::string(name), std::nullopt);
    if (text)
        preset->text = std::string(*text);
    if (keyText)
        preset->keyText = std::string(*keyText);
    preset->submenu = currentSubmenu();
    add(preset);
    // Built at once, so the new preset can be reached by index right away.
    build();
    ++totalCount;
}

void MixPresets::removePreset(int index)
{
    MixPreset* gone = at(index);
    if (gone == nullptr)
        return;
    // The preset was looked up first because indexes work on the array, while unlinking needs the
    // list.
    toList();
    // The list is newest first: the preset at index stands count-1-index
    // nodes from the front.
    Mslist<MixPreset*>::Node* before = nullptr;
    Mslist<MixPreset*>::Node* node = head();
    // With 5 presets and index 1, i runs from 4 down to 1, which is 3 steps from the front. The
    // node before is kept because removal works on the node after a given one.
    for (int i = totalCount - 1; i > index && node != nullptr; --i)
    {
        before = node;
        node = node->next;
    }
    if (node != nullptr && node->value == gone)
    {
        removeAfter(before);
        delete gone;
        --totalCount;
    }
    build();
    // An entry that starts exactly at index keeps its start, which now belongs to the next preset.
    for (Submenu& entry : submenus_)
        if (entry.start > index)
            --entry.start;
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

std::optional<std::string> MixPresets::presetFilePath(const MixPreset& preset) const
{
    const std::string relative = preset.path.empty() ? preset.name : preset.path;
    if (folder_.empty() || !staysInside(relative))
        return std::nullopt;
    return appendPathComponent(folder_, relative);
}

bool MixPresets::openPreset(int index, ConfigFile& file) const
{
    const MixPreset* preset = at(index);
    if (preset == nullptr)
        return false;
    const std::string relative = preset->path.empty() ? preset->name : preset->path;
    bool opened = false;
    // A path joined to a folder must stay inside that folder, or the preset counts as not found.
    if (preset->baseIsFolder && preset->base != nullptr)
        opened = staysInside(relative) && file.attachFile(nativePath(appendPathComponent(*preset->base, relative)));
    else if (preset->baseIsFolder)
        opened = file.open(relative);
    else if (preset->base != nullptr)
        opened = file.open(relative, *preset->base);
    else if (std::optional<std::string> path = presetFilePath(*preset))
        opened = file.attachFile(nativePath(*path));
    if (!opened || !file.hasText())
        return false;

    // A preset named after its renamed file must be looked for under the name its header still
    // has.
    PresetFileSearcher searcher(preset->headerName.empty() ? preset->key() : preset->headerName);
    ReaderContext ctx(file);
    searcher.readBlock(ctx);
    return searcher.found;
}

std::string MixPresets::presetText(int index) const
{
    const MixPreset* preset = at(index);
    if (preset == nullptr)
        return {};
    if (preset->text)
        return *preset->text;
    ConfigFile file;
    std::string text;
    // openPreset leaves the file just inside the block, so a new context captures from there; on
    // failure the text stays empty.
    if (openPreset(index, file))
    {
        ReaderContext ctx(file);
        file.captureBlockText(ctx, &text);
    }
    file.close();
    return text;
}

int PresetFileSearcher::readEntry(ReaderContext& ctx)
{
    if (ctx.tokenCount() < 2)
        return 1;
    // On a header with a key only the key counts: "Warm w1 {" is found as "w1", not as "Warm".
    const bool matches = (ctx.token(1) == "{" && ctx.keyword() == key) || (ctx.token(2) == "{" && ctx.token(1) == key);
    if (matches)
    {
        found = true;
        return 0;   // stops here, inside the preset's block
    }
    ctx.skipBlock();
    return 1;
}
