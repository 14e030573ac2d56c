// The import walks: the library walk over the ticked MIDI library folders
// (plain folders and containers), the walk of a user's own MIDI folder, and
// the count of the MIDI files below a folder.
#include "provider/ProviderImportWalk.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "database/LibraryGrooveImport.h"
#include "foundation/BufferedFile.h"
#include "foundation/DirIterator.h"
#include "foundation/FileInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "foundation/StringUtil.h"
#include "kit/KitPieceProvider.h"
#include "kit/PieceVendorRef.h"
#include "midi/MidiFile.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderUserMidiFiles.h"
#include "provider/SQLFactoryTagInterface.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/ProviderTypes.h"
#include "sampledata/GFileSystem.h"

namespace
{

// Walks folder trees and passes the MIDI files it can read on to be stored, or merely counts them.
// The library walk also enters containers, carries the kit mapping down the tree and works out
// each groove's name, header, library and placeholder path before addLibraryGroove takes it. The
// user walk registers its files through userMidiFiles_. The three recursions start at depth 0,
// stop beyond kMaxFolderDepth and do not follow links on disk. On a cancel the library walk sets
// walkAborted_, which its outer levels test after each sub-folder, because the walk itself returns
// nothing.
bool endsWithSeparator(const std::string& text)
{
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// A disk entry that is a symbolic link: never descended into, so that a link
// loop cannot keep a walk going.
bool isLink(const std::string& path)
{
    // lstat describes the link itself, where stat would describe its target. A path that cannot be
    // examined counts as no link.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Parses MIDI bytes of a container entry through an anonymous memory file.
bool parseMidiBytes(const std::vector<uint8_t>& bytes, MidiFile& file)
{
    // The parser reads from a BufferedFile opened by path, so the bytes need a descriptor that has
    // a path. A memory file offers one without leaving a file on disk.
    const int fd = ::memfd_create("groove", 0);
    if (fd < 0)
        return false;
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from the offset reached.
    while (written < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
        {
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // Opening through /proc gives a fresh file position at the start, so the written descriptor
    // needs no rewind. That descriptor must stay open until fileOpen returns, since the path names
    // it; afterwards the opened file keeps the memory alive.
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    BufferedFile* in = fileOpen(procPath.c_str(), "rb");
    ::close(fd);
    if (in == nullptr)
        return false;
    const bool ok = file.parse(in);
    fileClose(in);
    return ok;
}

}   // namespace

ProviderImportWalk::ProviderImportWalk(const References& references, Hooks hooks)
    : bridge_(references.bridge), factoryTags_(references.factoryTags), scanProgress_(references.scanProgress),
      filterModel_(references.filterModel), userMidiFiles_(references.userMidiFiles),
      cancelled_(references.cancelled), walkAborted_(references.walkAborted),
      importedFileCount_(references.importedFileCount), countedFileCount_(references.countedFileCount),
      hooks_(std::move(hooks))
{
}

void ProviderImportWalk::importLibraryMidiFolders()
{
    // The folder walk uses bridge_ without asking again, so a walk without a bridge ends here.
    if (bridge_ == nullptr)
        return;
    std::vector<std::string> folders;
    bridge_->getMidiLibraryFolders(folders);
    for (const std::string& entry : folders)
    {
        // A cancel inside one folder must also keep the remaining ticked folders from being
        // started.
        if (walkAborted_.load(std::memory_order_acquire))
            break;
        const std::string path = scanProgress_.resolveLibraryFolderEntry(entry);
        if (path.empty())
            continue;
        // No mapping is handed in, so each ticked folder has to find its own.
        importMidiFolder(path, std::string(), nullptr);
    }
}

void ProviderImportWalk::importMidiFolder(const std::string& path, const std::string& innerPath,
                                           PieceVendor* vendor)
{
    importMidiFolderAt(path, innerPath, vendor, 0);
}

void ProviderImportWalk::importMidiFolderAt(std::string path, const std::string& innerPath, PieceVendor* vendor,
                                             int depth)
{
    // Tested on entering a folder, not between its files. The level that notices the cancel runs
    // both hooks; the outer levels see walkAborted_ and return without running them again.
    if (cancelled_.load(std::memory_order_acquire))
    {
        hooks_.abortJobStatements();
        walkAborted_.store(true, std::memory_order_release);
        hooks_.endBackgroundOperation();
        return;
    }
    // The starting folder has depth 0, so a folder exactly kMaxFolderDepth levels below it is
    // still walked.
    if (depth > ProviderTypes::kMaxFolderDepth)
    {
        logError("Library import: %s lies deeper than %d folders; not walked\n", path.c_str(),
                 ProviderTypes::kMaxFolderDepth);
        return;
    }
    path = nativePath(std::move(path));
    const std::string userMidi = nativePath(bridge_->getUserMidiPath());
    const std::string myMidi = nativePath(bridge_->getMyMidiFilesPath());
    // An unset path has to be ruled out first, because an empty prefix matches every path. The
    // comparison comes before trailing separators are stripped from path: a configured folder that
    // ends in one would not match itself without it.
    const bool belowUser = !userMidi.empty() && path.compare(0, userMidi.size(), userMidi) == 0;
    const bool belowMy = !myMidi.empty() && path.compare(0, myMidi.size(), myMidi) == 0;
    const bool libraryFolder = !belowUser && !belowMy;
    path = withoutTrailingSeparators(path);

    // A mapping found for this folder replaces the one handed down, and the sub-folders inherit
    // the result. With neither, the folder and everything below it is left out.
    PieceVendor* found = scanProgress_.findInstrumentGroups(path, vendor == nullptr, std::string());
    // Held however the walk of this folder ends: a mapping found comes with
    // its reference, the one handed down takes one of its own.
    const PieceVendorRef hold = found != nullptr ? PieceVendorRef::adopt(found) : PieceVendorRef::share(vendor);
    PieceVendor* mapping = hold.get();
    if (mapping == nullptr)
    {
        logError("ERROR finding instrumentgroup file for %s\n", path.c_str());
        return;
    }

    KitPieceProvider* catalogue = bridge_->getKitPieceProvider();
    if (catalogue == nullptr)
        return;

    std::unique_ptr<GFileSystem> fs(openFileSystemAuto(path));
    if (!fs || !fs->valid() || !fs->enter(innerPath))
    {
        logError("Library import: cannot open %s\n", path.c_str());
        return;
    }
    // From here on a container's path carries a leading '&', also in the recursion; it is taken
    // off again before the root is cut away.
    const bool inContainer = fs->kind() == GFileSystem::kContainer;
    if (inContainer && path.front() != '&')
        path = "&" + path;
    if (!fs->listEntered("*"))
        return;

    // The listing belongs to the file system; a sub-folder's walk opens its
    // own, so the entries are taken first.
    struct Entry
    {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    while (fs->next() != nullptr)
        entries.push_back({fs->name(), fs->isFolder()});

    const std::string library = withoutTrailingSeparators(nativePath(bridge_->getMidiLibraryPath()));
    // The part of the path that the stored path leaves out. The user's own MIDI folder is tested
    // before the other user folder, so it wins when a path lies below both; the choice of
    // placeholder further down keeps the same order.
    const std::string root = libraryFolder ? library : (belowMy ? withoutTrailingSeparators(myMidi)
                                                                : withoutTrailingSeparators(userMidi));
    for (const Entry& entry : entries)
    {
        // Following "." or ".." would walk this folder again or climb out of it.
        if (entry.name == "." || entry.name == ".." || entry.name == ".svn")
            continue;
        std::string fsPath = path;
        std::string inner = innerPath;
        std::string fileName;
        if (inContainer)
        {
            // Inside a container the names are joined with a backslash and fsPath stays the
            // container's own path: inner path "Rock" and entry "A.mid" give "Rock\A.mid".
            inner = innerPath.empty() ? entry.name : innerPath + "\\" + entry.name;
            fileName = inner;
        }
        else
        {
            fsPath = path + "/" + entry.name;
            fileName = entry.name;
        }
        const std::string display = grooveDisplayName(entry.name);

        if (entry.folder)
        {
            if (!inContainer && isLink(fsPath))
            {
                logError("Library import: %s is a link; not followed\n", fsPath.c_str());
                continue;
            }
            // In a container the same path is opened again with a longer inner path; on disk the
            // path itself grows. The mapping goes down as a plain pointer, which stays valid
            // because hold lives until this call returns.
            importMidiFolderAt(inContainer ? path : fsPath, inContainer ? inner : std::string(), mapping, depth + 1);
            if (walkAborted_.load(std::memory_order_acquire))
                return;
            continue;
        }
        if (!isMidiFileName(fileName) && !isMidiFileName(fsPath))
            continue;

        std::string header = ProviderScanProgress::grooveHeaderOf(fsPath);
        MidiFile file;
        std::vector<uint8_t> bytes;
        // A container entry is read by its full inner path, a disk file by its bare name in the
        // folder entered.
        const bool read = fs->readFile(inContainer ? inner : entry.name, bytes) && parseMidiBytes(bytes, file);
        if (!read)
        {
            // One broken file costs only itself: the folder's other grooves
            // are still imported.
            logError("ERROR opening file %s\n", inContainer ? path.c_str() : fsPath.c_str());
            continue;
        }

        std::string relative;
        const std::string diskPath = inContainer ? path.substr(1) : path;
        // The root is cut off by length. With root "/lib", the disk folder "/lib/Jazz/Slow" leaves
        // "/Jazz/Slow", which becomes relative "Jazz/Slow/" and library name "Jazz". A file
        // directly in the root ends with both empty. A path shorter than the root is kept whole.
        const std::string afterRoot = diskPath.size() >= root.size() ? diskPath.substr(root.size()) : diskPath;
        if (inContainer)
            relative = afterRoot + "\\" + innerPath + "\\";
        else
            relative = afterRoot + "\\";
        if (!relative.empty() && isPathSeparator(relative.front()))
            relative.erase(0, 1);
        std::string libraryName = relative;
        // Both separators are searched for because the backslashes in relative are replaced only
        // afterwards.
        const size_t firstSep = libraryName.find_first_of("/\\");
        if (firstSep != std::string::npos)
            libraryName.resize(firstSep);
        std::replace(relative.begin(), relative.end(), '\\', '/');

        std::string name = display;
        // The length test keeps size() - 4 from wrapping round on short names. Only a lower-case
        // ".mid" is cut.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".mid") == 0)
            name.resize(name.size() - 4);
        name = ProviderScanProgress::variationGrooveName(name, relative);

        // Without a header from the path, the innermost folder names the groove's group:
        // "Jazz/Slow/" gives "Slow".
        if (header.empty() && !relative.empty())
        {
            std::string last = withoutTrailingSeparators(relative);
            const size_t slash = last.rfind('/');
            if (slash != std::string::npos && slash != 0)
                last = last.substr(slash + 1);
            header = grooveDisplayName(last);
        }

        std::string storedPath;
        // A placeholder stands for the root, so the stored path does not hold the absolute
        // location. The file name is passed separately and, for a container, includes the inner
        // path.
        if (libraryFolder)
            storedPath = std::string(kMidiPlaceholder) + relative;
        else if (belowMy)
        {
            storedPath = std::string(kMyMidiFilesPlaceholder) + relative;
            libraryName = "MY MIDI FILES";
        }
        else
            storedPath = std::string(kFavouritesPlaceholder) + relative;

        // Runs after the library name is final, so the fixes also see "MY MIDI FILES".
        scanProgress_.applyLibraryFixes(libraryName, header, name);

        // Factory tags are optional: without them the priority and genre are empty and the flag is
        // false.
        const std::string prio = factoryTags_ != nullptr ? factoryTags_->getPrio() : std::string();
        const std::string genre = factoryTags_ != nullptr ? factoryTags_->getGenreId() : std::string();
        const bool flag = factoryTags_ != nullptr && factoryTags_->getFlag();
        // The mapping, the catalogue and the filter model's pending tag edits go along with each
        // groove. Without a job connection nothing is stored.
        if (LibraryGrooveImport* connection = hooks_.jobConnection())
            connection->addLibraryGroove(name, storedPath, fileName, libraryName, std::string(), header, genre, file,
                                         *mapping, *catalogue, flag, filterModel_.pendingAddTagIds,
                                         filterModel_.pendingRemoveTagIds, true, std::string(), prio);
        importedFileCount_.fetch_add(1, std::memory_order_acq_rel);
        if (factoryTags_ != nullptr)
            factoryTags_->markChanged();
    }
}


// True when at least one file was registered and the walk was not cancelled.
bool ProviderImportWalk::importUserMidiFolder(std::string folder, const std::string& libraryPath,
                                               const std::string& libraryName, SQLMidiConnection* connection)
{
    return importUserMidiFolderAt(std::move(folder), libraryPath, libraryName, connection, 0);
}

bool ProviderImportWalk::importUserMidiFolderAt(std::string folder, const std::string& libraryPath,
                                                 const std::string& libraryName, SQLMidiConnection* connection,
                                                 int depth)
{
    // Entry names are appended directly to folder below, so it must end in a separator.
    if (!endsWithSeparator(folder))
        folder += '/';
    // A missing bridge shows up here as a missing catalogue, so bridge_ can be used freely after
    // this test. The first vendor must exist before any file is read.
    KitPieceProvider* catalogue = bridge_ != nullptr ? bridge_->getKitPieceProvider() : nullptr;
    if (catalogue == nullptr || catalogue->vendorCount() == 0 || catalogue->getVendor(0) == nullptr)
    {
        logError("ERROR Finding GM Extended Kitpiece file.\n");
        return false;
    }
    // To the calling level false means only that nothing was added here, so it goes on with the
    // next entry.
    if (depth > ProviderTypes::kMaxFolderDepth)
    {
        logError("User MIDI import: %s lies deeper than %d folders; not walked\n", folder.c_str(),
                 ProviderTypes::kMaxFolderDepth);
        return false;
    }
    const std::string library = withoutTrailingSeparators(nativePath(bridge_->getMidiLibraryPath()));
    bool added = false;
    DirIterator listing(folder, "");
    while (const char* entry = listing.next())
    {
        // A cancel gives false even when files were registered before it.
        if (cancelled_.load(std::memory_order_acquire))
            return false;
        const std::string name = entry;
        // Besides "." and "..", this leaves out hidden files and folders.
        if (name.empty() || name.front() == '.')
            continue;
        const std::string full = folder + name;
        if (listing.isFolder())
        {
            if ((listing.attributes() & kFileAttributeLink) != 0 || isLink(full))
            {
                logError("User MIDI import: %s is a link; not followed\n", full.c_str());
                continue;
            }
            scanProgress_.setCurrentImportFolder(folder);
            // A sub-folder can only turn added on; one that adds nothing does not undo an earlier
            // success.
            if (importUserMidiFolderAt(full, libraryPath, libraryName, connection, depth + 1))
                added = true;
            continue;
        }
        if (!isMidiFileName(name))
            continue;
        MidiFile file;
        if (file.Read(full.c_str()) != 1)
        {
            logError("ERROR opening file %s\n", full.c_str());
            continue;
        }
        const std::string slashed = nativePath(folder);
        // Decides the naming: files inside the library get cleaned and capitalized names, files
        // elsewhere keep the user's spelling. With no library path set, a folder counts as
        // outside.
        const bool inLibrary = !library.empty() && pathStartsWith(slashed, library);
        std::string grooveName, header;
        if (inLibrary)
        {
            grooveName = capitalizeGrooveName(grooveDisplayName(name), 1);
            header = capitalizeGrooveName(ProviderScanProgress::grooveHeaderOf(full), 1);
        }
        else
        {
            // Only the last extension goes: "take.2.mid" becomes "take.2".
            const size_t dot = name.rfind('.');
            grooveName = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        }
        // Outside the library the header is still empty here, so the folder name always supplies
        // it: "/music/Fills/" gives "Fills".
        if (header.empty() && !slashed.empty())
        {
            std::string last = withoutTrailingSeparators(slashed);
            const size_t slash = last.rfind('/');
            if (slash != std::string::npos)
                last = last.substr(slash + 1);
            header = inLibrary ? capitalizeGrooveName(grooveDisplayName(last), 1) : last;
        }
        if (userMidiFiles_.registerFolderFile(file, full, libraryPath, header, grooveName, connection))
            added = true;
        // Counts each file that could be read, also when registerFolderFile added nothing, so it
        // is not the number of new grooves.
        importedFileCount_.fetch_add(1, std::memory_order_acq_rel);
    }
    // Asked once more, because a cancel may arrive after the last entry was tested.
    return added && !cancelled_.load(std::memory_order_acquire);
}

// The counter is added to, not reset, and its total is returned: a counter at 5 and a folder with
// 3 MIDI files give 8. A null counter selects countedFileCount_.
int ProviderImportWalk::countMidiFiles(std::string folder, std::atomic<int>* counter)
{
    return countMidiFilesAt(std::move(folder), counter != nullptr ? counter : &countedFileCount_, 0);
}

int ProviderImportWalk::countMidiFilesAt(std::string folder, std::atomic<int>* counter, int depth)
{
    if (depth > ProviderTypes::kMaxFolderDepth)
        return counter->load(std::memory_order_acquire);
    if (!endsWithSeparator(folder))
        folder += '/';
    DirIterator listing(folder, "");
    while (const char* entry = listing.next())
    {
        // Leaving the loop returns the count reached so far; the outer levels ask the same hook
        // before their next entry and stop too.
        if (hooks_.operationCancelled())
            break;
        const std::string name = entry;
        if (name.empty() || name.front() == '.')
            continue;
        if (listing.isFolder())
        {
            // The result of the inner call can be dropped because all levels share one counter.
            // Dot names and links are left out just as in the user folder walk, but files are
            // judged by name alone, so unreadable ones count too.
            if ((listing.attributes() & kFileAttributeLink) == 0 && !isLink(folder + name))
                countMidiFilesAt(folder + name, counter, depth + 1);
        }
        else if (isMidiFileName(name))
            counter->fetch_add(1, std::memory_order_acq_rel);
    }
    return counter->load(std::memory_order_acquire);
}

