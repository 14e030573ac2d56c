// The groove database provider's library scan part: the installed MIDI
// libraries brought into the user groove database, each library that is new
// or has a newer database replaced as one unit with its favourites carried
// over, then the final steps (favourites marked again, sort indexes, search
// documents, statistics).
//
// Thread rule: runs on the reader thread under the database mutex, or on
// the GUI thread with the workers stopped (as the provider's scanLibraries
// says); what it reports goes through ProviderScanProgress's atomics and
// name lock, the phase through progressPhase. The hooks are set at
// construction and never replaced.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "provider/ProviderTypes.h"

class SQLFavoriteConnection;
class GrooveLibraryFolders;
class SQLMidiConnection;
struct ProviderConnections;
struct ProviderScanProgress;

class ProviderLibraryScan
{
public:
    struct References
    {
        const std::unique_ptr<SQLMidiConnection>& userConnection;
        const std::unique_ptr<SQLFavoriteConnection>& favoritesConnection;
        GrooveLibraryFolders* folders;
        ProviderScanProgress& scanProgress;
        ProviderConnections& connections;
        std::atomic<int>& progressPhase;
    };
    struct Hooks
    {
        // The reader's stop request.
        std::function<bool()> stopRequested;
        std::function<void()> reopenUserDatabase;
    };

    ProviderLibraryScan(const References& references, Hooks hooks);

    ProviderTypes::ScanOutcome scanLibraries(bool forceRebuild);
    // The library database to merge for the library folder or container
    // named name, or empty when none is newer than the user database's copy.
    std::string findLibraryDatabaseToMerge(const std::string& name, int64_t* grooves);
    // Copies the favourite marks of the user database into its favourites file.
    void saveFavoritesToFavoritesDatabase(int schemaVersion);
    // The core library database's file, and its schema version (0 without
    // the file, -1 when unreadable).
    std::string coreLibraryDatabasePath() const;
    int coreLibraryDatabaseVersion();

private:
    // One library's merge: its favourites kept in the favourites file, then
    // the old copy replaced as one unit; false when the merge failed.
    bool replaceLibrary(const std::string& databasePath, const std::string& libraryName, bool updateSearchData);
    // The final steps; false when a stop ended them.
    bool finishScan(bool rebuildSearchData);

    const std::unique_ptr<SQLMidiConnection>& userConnection_;
    const std::unique_ptr<SQLFavoriteConnection>& favoritesConnection_;
    GrooveLibraryFolders* folders_;
    ProviderScanProgress& scanProgress_;
    ProviderConnections& connections_;
    std::atomic<int>& progressPhase_;
    Hooks hooks_;
};
