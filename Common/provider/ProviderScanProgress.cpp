// The library scan part: the import walks' folder entries resolved and
// checked, the instrument-group mapping and section title of a folder, the
// factory libraries' fix table, and what the walks report.
#include "provider/ProviderScanProgress.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "foundation/ConfigFile.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "kit/KitPieceProvider.h"
#include "provider/GrooveLibraryFolders.h"
#include "sampledata/GFileSystem.h"

namespace {

std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Gives a groove that is merely called "Variation ..." a name taken from its folder. "Variation
// 02" in "Lib/120@Straight_4#4_Variation" becomes "straight 4/4 02": the folder's text behind '@',
// in lower case and without the word "variation", then the last word of the display name. Names
// that do not begin with "Variation" come back unchanged.
std::string ProviderScanProgress::variationGrooveName(const std::string& displayName, const std::string& relativePath)
{
    if (displayName.size() < 9 || displayName.compare(0, 9, "Variation") != 0)
        return displayName;
    const size_t lastBlank = displayName.rfind(' ');
    const std::string lastWord = lastBlank == std::string::npos ? std::string() : displayName.substr(lastBlank + 1);

    std::string folder = relativePath;
    for (char& c : folder) {
        if (c == '_')
            c = ' ';
        else if (c == '\\')
            c = '/';
    }
    folder = withoutTrailingSeparators(folder);
    const size_t slash = folder.rfind('/');
    if (slash != std::string::npos)
        folder = folder.substr(slash + 1);
    const size_t at = folder.rfind('@');
    if (at != std::string::npos)
        folder = folder.substr(at + 1);
    // '#' stands for a slash within a name, so it is replaced after the last path part has been
    // cut out; earlier it would have split the folder name.
    std::replace(folder.begin(), folder.end(), '#', '/');
    folder = lowerCase(folder);

    std::string result = folder;
    const size_t word = folder.find("variation");
    if (word != std::string::npos) {
        // The character before the word is dropped with it, so "straight 4/4 variation" leaves no
        // blank at the end. At position 0 there is none to drop, and word - 1 would wrap around.
        const std::string before = word == 0 ? std::string() : folder.substr(0, word - 1);
        const size_t blank = folder.find(' ', word);
        const std::string after = blank == std::string::npos ? std::string() : folder.substr(blank + 1);
        result = before + after;
    }
    // A folder called just "variation" leaves nothing to build a name from.
    if (result.empty())
        return displayName;
    result += ' ';
    result += lastWord;
    const size_t first = result.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : result.substr(first);
}

void ProviderScanProgress::applyLibraryFixes(const std::string& library, std::string& header, std::string& name) const
{
    // The rows work in table order on the same strings, so a later row sees what an earlier one
    // wrote. A row without a library applies to every library.
    for (const ProviderTypes::LibraryFix& fix : libraryFixes) {
        const bool libraryMatches = fix.library.empty() || fix.library == library;
        if (!libraryMatches)
            continue;
        if (!fix.header.empty() && header == fix.header) {
            header = fix.newHeader;
            continue;
        }
        if (fix.padWord.empty())
            continue;
        // "Word 7" becomes "Word 07".
        const std::string key = fix.padWord + " ";
        const size_t at = name.find(key);
        if (at == std::string::npos)
            continue;
        const size_t digits = at + key.size();
        size_t end = digits;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
            ++end;
        // Without digits there is no number to pad, and the limit of six keeps std::stoi within
        // the range of int, where it would otherwise throw.
        if (end == digits || end - digits > 6)
            continue;
        // Going through the number makes the step repeatable: "Fill 7" and "Fill 07" both end as
        // "Fill 07", while "Fill 12" stays.
        const int number = std::stoi(name.substr(digits, end - digits));
        if (number < 10)
            name = name.substr(0, at) + fix.padWord + " 0" + std::to_string(number) + name.substr(end);
    }
}

// Rows are parted by ';' and fields by '|'. "Rock|Old|New|;|||Fill" gives one row that renames the
// header "Old" in the library "Rock", and one that pads the number behind "Fill" in all libraries.
// A faulty row is logged and skipped, and the others still count.
std::vector<ProviderTypes::LibraryFix> ProviderScanProgress::parseLibraryFixes(const std::string& table)
{
    std::vector<ProviderTypes::LibraryFix> fixes;
    size_t start = 0;
    while (start < table.size()) {
        // std::min turns npos into the end of the text, so the last row needs no closing ';'.
        const size_t end = std::min(table.find(';', start), table.size());
        const std::string row = table.substr(start, end - start);
        start = end + 1;
        if (row.empty())
            continue;
        std::vector<std::string> fields;
        size_t from = 0;
        // Reading goes on to a fifth field so that a row with too many bars fails the count of
        // four below instead of being cut short.
        while (fields.size() < 5) {
            const size_t bar = std::min(row.find('|', from), row.size());
            fields.push_back(row.substr(from, bar - from));
            if (bar == row.size())
                break;
            from = bar + 1;
        }
        // A row rewrites a header, pads a word's number, or both; one that
        // does neither would only hide a typing error.
        if (fields.size() != 4 || (fields[1].empty() && fields[3].empty())) {
            logError("The setting %s holds a row that is not \"library|header|new header|word\": '%s'\n",
                     ProviderTypes::kLibraryFixesSetting, row.c_str());
            continue;
        }
        fixes.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return fixes;
}

std::string ProviderScanProgress::resolveLibraryFolderEntry(const std::string& entry) const
{
    const std::string library = withoutTrailingSeparators(nativePath(folders_->getMidiLibraryPath()));
    const std::string root = library + "/";
    std::string text = nativePath(entry);
    // A leading '&' marks a container. It is taken off so that the path checks see a plain path,
    // and put back on the result.
    const bool container = !text.empty() && text.front() == '&';
    if (container)
        text.erase(0, 1);
    // An entry may be relative to the library folder: with the library at "/Midi", "&Rock/Box"
    // becomes "&/Midi/Rock/Box". An empty entry becomes the bare root, which the length check
    // below turns down.
    if (text.compare(0, root.size(), root) != 0)
        text = root + text;
    // A ticked entry must name a place below the library folder: no ".."
    // walks out of it, no absolute path elsewhere is joined into it.
    if (library.empty() || hasDotComponent(text) || !pathStartsWith(text, library) || text.size() <= root.size()) {
        logError("Library import: %s lies outside the MIDI library folder; not walked\n", entry.c_str());
        return {};
    }
    return container ? "&" + text : text;
}

// Looks for a file named "instrumentgroups" in path and, with searchUpward, in one parent after
// another. The nearest one that can be opened decides, so a folder's own mapping goes before its
// library's. path is taken by value because the search shortens it.
PieceVendor* ProviderScanProgress::findInstrumentGroups(std::string path, bool searchUpward,
                                                        const std::string& innerPath) const
{
    const std::string library = withoutTrailingSeparators(nativePath(folders_->getMidiLibraryPath()));
    // The level limit bounds the climb even where the library folder is not met on the way.
    for (int level = 0; level <= ProviderTypes::kMaxFolderDepth && !path.empty(); ++level) {
        std::unique_ptr<GFileSystem> fs(openFileSystemAuto(path));
        if (fs && fs->valid() && fs->enter(innerPath)) {
            const bool container = fs->kind() == GFileSystem::kContainer;
            std::vector<uint8_t> bytes;
            bool present = false;
            if (fs->listEntered("*"))
                while (fs->next() != nullptr)
                    if (fs->isFile() && fs->name() == "instrumentgroups")
                        present = true;
            if (present) {
                std::unique_ptr<ConfigFile> config;
                if (container) {
                    const std::string inside =
                        innerPath.empty() ? std::string("instrumentgroups") : innerPath + "/instrumentgroups";
                    // The config is built on a view of bytes, which is declared further out and so
                    // outlives it. An empty or failed read leaves config null, and the search goes
                    // on as if the file were missing.
                    if (fs->readFile(inside, bytes) && !bytes.empty())
                        config = std::make_unique<ConfigFile>(
                            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            "instrumentgroups");
                } else {
                    config = std::make_unique<ConfigFile>();
                    if (!config->open(path + "/instrumentgroups")) {
                        config->close();
                        config.reset();
                    }
                }
                if (config) {
                    PieceVendor* vendor = KitPieceProvider::readVendorText(*config);
                    config->close();
                    return vendor;
                }
            }
        }
        // The library folder is itself searched before the climb ends: from "/Midi/Rock/Fills" the
        // order is Fills, Rock, Midi. The '&' is taken off for this comparison alone.
        const std::string plain = !path.empty() && path.front() == '&' ? path.substr(1) : path;
        if (!searchUpward || withoutTrailingSeparators(nativePath(plain)) == library)
            return nullptr;
        // Outside the library folder the search ends where no parent is left.
        const size_t cut = path.find_last_of("/\\");
        if (cut == std::string::npos || cut == 0)
            return nullptr;
        path.resize(cut);
    }
    return nullptr;
}

// Finds the section title a groove's folder stands under. Titles are sibling folders whose display
// name begins with a blank, and they count for the folders sorted after them. With " Verse", "A",
// "B", " Chorus", "C" a file in B gets "Verse" and one in C gets "Chorus".
std::string ProviderScanProgress::grooveHeaderOf(const std::string& filePath)
{
    const std::string file = withoutTrailingSeparators(nativePath(filePath));
    const std::string ownFolder = parentPath(file);
    const std::string ownName = fileNameOf(withoutTrailingSeparators(ownFolder));
    const std::string parent = parentPath(withoutTrailingSeparators(ownFolder));
    if (parent.empty())
        return {};

    std::vector<std::string> folders;
    DirIterator listing(parent, "");
    while (const char* entry = listing.next()) {
        const std::string name = entry;
        if (name.empty() || name.front() == '.' || !listing.isFolder())
            continue;
        folders.push_back(name);
    }
    // The result depends on this order, since a title covers what follows it. The sort goes by
    // folder name, not by display name.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; });

    std::string outer, current, result;
    bool lastWasTitle = false, nested = false, ownSeen = false, combine = false, stopped = false;
    int grooveFolders = 0;
    for (const std::string& folder : folders) {
        if (folder == ownName) {
            ownSeen = true;
            continue;
        }
        const std::string d = grooveDisplayName(folder);
        if (d.empty())
            continue;
        // No leading blank means an ordinary groove folder, which ends a run of titles.
        if (d.front() != ' ') {
            result = outer + current;
            lastWasTitle = false;
            ++grooveFolders;
            continue;
        }
        // The first title behind the file's own folder opens the next section, so the walk ends
        // here.
        if (ownSeen) {
            if (d.size() > 1 && d[1] != ' ' && !nested)
                result = current;
            stopped = true;
            break;
        }
        // A name of a single blank is a divider: it clears the titles above it, and the folders
        // below have none until the next title.
        if (d == " ") {
            if (grooveFolders == 0 && lastWasTitle)
                combine = false;
            outer.clear();
            current.clear();
            lastWasTitle = nested = false;
        } else if (d.size() > 1 && d[1] == ' ') {
            outer.clear();
            current = d;
            lastWasTitle = true;
            nested = false;
        } else {
            // A title with one blank directly below another title becomes its subtitle: after "
            // Rock", " Verse" sets outer to "  Rock" and current to " Verse".
            if (lastWasTitle) {
                outer = current;
                nested = true;
                if (grooveFolders == 0)
                    combine = true;
            } else
                nested = false;
            current = d;
            lastWasTitle = true;
        }
    }
    if (!stopped && !nested)
        result = current;
    // The subtitle's own leading blank parts the words, so "  Rock" and " Verse" join to "  Rock
    // Verse", and the trim below leaves "Rock Verse".
    if (combine)
        result = outer + current;
    const size_t first = result.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : result.substr(first);
}

void ProviderScanProgress::setCurrentImportFolder(std::string folder)
{
    std::lock_guard<std::mutex> guard(nameLock);
    currentImportFolder_ = std::move(folder);
}

std::string ProviderScanProgress::getCurrentImportFolder() const
{
    // The copy is made under the lock, so the caller's string stays whole when the folder is
    // replaced. The library name has a call of its own, so the two need not come from the same
    // moment.
    std::lock_guard<std::mutex> guard(nameLock);
    return currentImportFolder_;
}

void ProviderScanProgress::setCurrentLibraryName(std::string name)
{
    std::lock_guard<std::mutex> guard(nameLock);
    currentLibraryName_ = std::move(name);
}

std::string ProviderScanProgress::getCurrentLibraryName() const
{
    std::lock_guard<std::mutex> guard(nameLock);
    return currentLibraryName_;
}
