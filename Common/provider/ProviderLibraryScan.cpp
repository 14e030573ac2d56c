// The library scan: installed MIDI libraries reach the user groove database,
// each replaced whole or not at all, then the scan's final steps.
#include "provider/ProviderLibraryScan.h"

#include <utility>
#include <vector>

#include "database/LibraryDatabaseCheck.h"
#include "database/SQLFavoriteConnection.h"
#include "database/GrooveMaintenance.h"
#include "database/SQLMidiConnection.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/Stopwatch.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderPaths.h"
#include "provider/ProviderScanProgress.h"
#include "provider/GrooveLibraryFolders.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/GFileSystem.h"

namespace {

// A merge interrupted by the editor's cancelled queries runs again this many
// times, after a pause that lets the cancelling thread finish.
constexpr int kInterruptedMergeRetries = 3;
constexpr int kInterruptedMergePauseMs = 50;

// Folders of the MIDI library folder that are never libraries.
constexpr const char* kNotLibraries[] = {"MY MIDIFILES", ".", "..", ".svn"};

struct ReleaseFileSystem
{
    void operator()(GFileSystem* fs) const { fs->release(); }
};
using FileSystemPtr = std::unique_ptr<GFileSystem, ReleaseFileSystem>;

// What one library database says about the library it was found for.
struct Candidate
{
    bool usable = false;
    MidiLibraryInfo library;   // its row for the library; empty when it has none
};

} // namespace

ProviderLibraryScan::ProviderLibraryScan(const References& references, Hooks hooks)
    : userConnection_(references.userConnection), favoritesConnection_(references.favoritesConnection),
      folders_(references.folders), scanProgress_(references.scanProgress), connections_(references.connections),
      progressPhase_(references.progressPhase), hooks_(std::move(hooks))
{
}

std::string ProviderLibraryScan::findLibraryDatabaseToMerge(const std::string& name, int64_t* grooves)
{
    if (folders_ == nullptr || !userConnection_ || name.empty())
        return {};
    const std::string shared = appendPathComponent(
        appendPathComponent(appendPathComponent(nativePath(folders_->getWriteableComPath()), "Database"), name),
        "midiDB");
    const std::string inFolder =
        appendPathComponent(appendPathComponent(nativePath(folders_->getMidiLibraryPath()), name), "midiDB");

    const auto inspect = [&](const std::string& path) {
        Candidate candidate;
        if (!fileExists(path))
            return candidate;
        // A file from outside: nothing of it is run before its schema is
        // known to be a groove database's, and no look at it outlasts the
        // bound or this thread's stop.
        const groovedb::LibraryDatabaseCheck look = groovedb::inspectLibraryDatabase(path, groovedb::kLibraryInspectSeconds);
        if (look.schemaVersion > SQLConnection::kSchemaVersion)
        {
            scanProgress_.libraryNeedsNewerProgram.store(true, std::memory_order_release);
            logError("Library database %s needs a newer program (schema %d)\n", path.c_str(), look.schemaVersion);
            return candidate;
        }
        if (!look.fit)
        {
            logError("Library database %s is not merged: %s\n", path.c_str(), look.problem.c_str());
            return candidate;
        }
        for (const MidiLibraryInfo& row : look.libraries)
        {
            if (row.path == name)
            {
                candidate.library = row;
                candidate.usable = true;
                return candidate;
            }
        }
        // Only the library's own row may replace it: a database found under
        // another library's name is never merged.
        logError("Library database %s holds no library %s; not merged\n", path.c_str(), name.c_str());
        return candidate;
    };

    const Candidate fromShared = inspect(shared);
    const Candidate fromFolder = inspect(inFolder);

    const MidiLibraryInfo known = userConnection_->getLibraryByPath(name);
    const bool isKnown = !known.name.empty() || !known.id.empty();
    const Version userVersion = parseVersionNumber(known.version);
    const auto newer = [&](const Candidate& candidate) {
        return !isKnown || parseVersionNumber(candidate.library.version) > userVersion;
    };

    // Only a file to merge is counted (a second look at it): every scan
    // looks at every library's file.
    const auto take = [&](const Candidate& chosen, const std::string& path) {
        if (!newer(chosen))
            return std::string();
        if (grooves != nullptr)
            *grooves = groovedb::inspectLibraryDatabase(path, groovedb::kLibraryInspectSeconds, true).grooves;
        return path;
    };
    if (fromShared.usable && fromFolder.usable)
    {
        const bool takeFolder =
            parseVersionNumber(fromFolder.library.version) > parseVersionNumber(fromShared.library.version);
        return takeFolder ? take(fromFolder, inFolder) : take(fromShared, shared);
    }
    if (fromShared.usable)
        return take(fromShared, shared);
    if (fromFolder.usable)
        return take(fromFolder, inFolder);
    return {};
}

bool ProviderLibraryScan::replaceLibrary(const std::string& databasePath, const std::string& libraryName,
                                         bool updateSearchData)
{
    SQLMidiConnection* user = userConnection_.get();
    {
        std::string formatted = libraryName;
        const groovedb::LibraryDatabaseCheck look =
            groovedb::inspectLibraryDatabase(databasePath, groovedb::kLibraryInspectSeconds);
        for (const MidiLibraryInfo& row : look.libraries)
        {
            if (row.path == libraryName)
                formatted = row.formattedName;
        }
        scanProgress_.setCurrentLibraryName(formatted);
    }

    // The favourites of the copy being replaced wait in the favourites file
    // until the final steps mark them again; the old copy keeps its own
    // marks should the merge fail.
    const MidiLibraryInfo old = user->getLibraryByPath(libraryName);
    if (!old.id.empty() && favoritesConnection_ && favoritesConnection_->addFavorites(user->getFavoriteFiles(old.id)) != 0)
    {
        // Replaced now, the copy would take its favourites along.
        logError("Library %s is not merged while its favourites cannot be kept; the installed copy stays\n",
                 libraryName.c_str());
        return false;
    }

    // Delete, merge and version write as one unit: a failure leaves the old
    // copy as it was. The editor cancels its queries on this connection
    // (the browser reloading its columns, say), and that interrupts a merge
    // under way too: such a merge judged nothing of the file and runs again.
    bool merged = user->replaceLibraryFromDatabase(databasePath, libraryName, updateSearchData);
    for (int again = 0; !merged && again < kInterruptedMergeRetries && user->lastMergeInterrupted()
                        && !hooks_.stopRequested();
         ++again)
    {
        logError("The merge of library %s was interrupted; it runs again\n", libraryName.c_str());
        sleepMs(kInterruptedMergePauseMs);
        merged = user->replaceLibraryFromDatabase(databasePath, libraryName, updateSearchData);
    }
    if (!merged && hooks_.stopRequested())
    {
        logError("The scan stopped before library %s was merged; the next start merges it\n", libraryName.c_str());
        return false;
    }
    if (!merged)
    {
        logError("Library %s could not be merged from %s; the installed copy stays\n", libraryName.c_str(),
                 databasePath.c_str());
        return false;
    }
    scanProgress_.librariesMerged.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

ProviderTypes::ScanOutcome ProviderLibraryScan::scanLibraries(bool forceRebuild)
{
    scanProgress_.libraryChangesFound.store(forceRebuild, std::memory_order_release);
    SQLMidiConnection* user = userConnection_.get();
    if (user == nullptr || folders_ == nullptr) {
        logError("Library scan: the groove database is not open\n");
        scanProgress_.scanningForChanges.store(false, std::memory_order_release);
        return ProviderTypes::ScanOutcome::kNotRun;
    }
    user->libraries = user->getLibraries();

    // Listing: library folders and container files of the MIDI library folder.
    std::vector<std::pair<std::string, std::string>> mergeList;   // (database path, library name)
    int64_t arriving = 0;   // the grooves of the files to merge; -1 when one is unknown
    const std::string libraryFolder = nativePath(folders_->getMidiLibraryPath());
    {
        FileSystemPtr fs(openFileSystem(libraryFolder, ""));
        // A path that opens as a container is no library folder: nothing listed.
        if (fs && fs->valid() && fs->kind() == GFileSystem::kFolder)
        {
            if (fs->listEntered("*"))
            {
                while (fs->next() != nullptr)
                {
                    const std::string name = fs->name();
                    bool candidate = false;
                    if (fs->isFolder())
                    {
                        candidate = true;
                        for (const char* skipped : kNotLibraries)
                        {
                            if (name == skipped)
                                candidate = false;
                        }
                    }
                    else if (fs->isFile())
                    {
                        FileSystemPtr container(new DLXFileSystem(appendPathComponent(libraryFolder, name)));
                        candidate = container->valid();
                    }
                    if (!candidate)
                        continue;
                    int64_t grooves = -1;
                    const std::string path = findLibraryDatabaseToMerge(name, &grooves);
                    if (!path.empty())
                    {
                        arriving = grooves < 0 || arriving < 0 ? -1 : arriving + grooves;
                        scanProgress_.librariesToMerge.fetch_add(1, std::memory_order_acq_rel);
                        mergeList.emplace_back(path, name);
                    }
                }
            }
        }
    }

    const bool changes = !mergeList.empty();
    scanProgress_.libraryChangesFound.store(changes, std::memory_order_release);
    // Merges that leave most grooves as they were update the search data of
    // what they bring, with the sort indexes in place; the first libraries
    // of a database, or most of its grooves, are faster merged without the
    // indexes and followed by a rebuild of everything.
    const bool rebuildAll = forceRebuild || arriving < 0 || 2 * arriving > user->countGrooves();
    if (changes || forceRebuild)
    {
        // Marked unfinished before the first change, so that a crash from
        // here on makes the next start rebuild the derived data.
        providerpaths::writeRegistryFlag(ProviderTypes::kLastScanValue, "0");
        if (rebuildAll)
            user->dropSortIndexes();
    }
    scanProgress_.scanningForChanges.store(false, std::memory_order_release);

    bool failed = false;
    for (const auto& [path, name] : mergeList)
    {
        if (!replaceLibrary(path, name, !rebuildAll))
            failed = true;
        if (hooks_.stopRequested())
            return ProviderTypes::ScanOutcome::kStopped;
    }

    if (forceRebuild && scanProgress_.librariesToMerge.load(std::memory_order_acquire) == 0) {
        user->libraries = user->getLibraries();
        scanProgress_.librariesToMerge.store(static_cast<int>(user->libraries.size()), std::memory_order_release);
    }

    if (changes || forceRebuild)
    {
        if (!finishScan(rebuildAll))
            return ProviderTypes::ScanOutcome::kStopped;
    }
    return failed ? ProviderTypes::ScanOutcome::kFailed : ProviderTypes::ScanOutcome::kCompleted;
}

bool ProviderLibraryScan::finishScan(bool rebuildSearchData)
{
    if (hooks_.stopRequested())
        return false;
    SQLMidiConnection* user = userConnection_.get();
    SQLMidiConnection* online = connections_.onlineConnection.get();
    GrooveMaintenance(*user).cleanupUnreferencedRows();

    // Favourites: those of the online catalogue's grooves first, then the
    // ones the favourites file kept. The file is emptied only after its marks
    // are written: a failed marking must not lose them.
    if (online != nullptr && online->handle() != nullptr)
        user->markFavorites(online->getFavoriteFilesWithParents());
    if (favoritesConnection_)
    {
        const std::vector<FavoriteEntry> kept = favoritesConnection_->getFavorites();
        if (user->markFavorites(kept) == 0)
            favoritesConnection_->removeAllFavorites();
        else
            logError("Favourites could not be marked; they stay in the favourites file\n");
    }

    // Indexes a database lacks are made either way.
    progressPhase_.fetch_add(1, std::memory_order_acq_rel);
    user->createSortIndexes();
    if (hooks_.stopRequested())
        return false;
    progressPhase_.fetch_add(1, std::memory_order_acq_rel);
    if (rebuildSearchData)
        user->rebuildFullText();
    if (hooks_.stopRequested())
        return false;
    // The planner's statistics of a database that changed in a small part
    // still hold; they are made again with the rest, or when there are none.
    progressPhase_.fetch_add(2, std::memory_order_acq_rel);
    if (rebuildSearchData || !user->hasStatistics())
        user->analyze();
    if (hooks_.stopRequested())
        return false;
    progressPhase_.fetch_add(1, std::memory_order_acq_rel);
    user->checkpointLog();
    hooks_.reopenUserDatabase();
    providerpaths::writeRegistryFlag(ProviderTypes::kLastScanValue, "1");
    return true;
}

void ProviderLibraryScan::saveFavoritesToFavoritesDatabase(int schemaVersion)
{
    if (!userConnection_ || !favoritesConnection_)
        return;
    // Marks are carried back by library path, so they are kept with the path
    // whatever the schema: a library name would match no groove afterwards.
    (void)schemaVersion;
    favoritesConnection_->addFavorites(userConnection_->getFavoriteFilesWithParents());
}


std::string ProviderLibraryScan::coreLibraryDatabasePath() const
{
    const std::string comPath = folders_ != nullptr ? folders_->getWriteableComPath() : std::string();
    return providerpaths::withTrailingSlash(comPath) + "Database/" + ProviderTypes::kCoreLibraryFolder
           + "/midiDB";
}

int ProviderLibraryScan::coreLibraryDatabaseVersion()
{
    const std::string path = coreLibraryDatabasePath();
    if (!fileExists(path))
        return 0;
    // Installed from outside: only its header is read, on a hardened handle.
    return groovedb::inspectLibraryDatabase(path, groovedb::kLibraryInspectSeconds).schemaVersion;
}
