// The editor's groove database provider: opens and checks the user groove
// database with its favourites file on the reader thread, decides rebuilds,
// keeps the database in step with the installed MIDI libraries, reports the
// status codes, fills the kit-piece table and holds the browser's filter
// columns.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FilterColumn.h"
#include "GrooveQuery.h"
#include "Knockseek.h"
#include "MountInfo.h"
#include "SQLDataProvider.h"

class PieceParser;
class SQLFavoriteConnection;

class SQLMidiDataProvider : public SQLDataProvider
{
public:
    // The build's core MIDI library folder below "Database".
    static constexpr const char* kCoreLibraryFolder = "01_@MAROVIA_2_GROOVES";
    // Initial height of the browser, pixels.
    static constexpr int kInitialBrowserHeight = 166;
    // Deepest folder level the instrument-group walk descends to.
    static constexpr int kMaxFolderDepth = 32;
    // The open code of a failed integrity check (SQLITE_CORRUPT).
    static constexpr int kIntegrityCheckFailed = 11;
    // Savepoints of the user-MIDI add and removal jobs.
    static constexpr const char* kUserAddSavepoint = "USER_ADD";
    static constexpr const char* kRemoveUserSavepoint = "REMOVE_USER";

    // Opens nothing; the editor then starts the reader.
    SQLMidiDataProvider(SQLMainPageBridge* bridge, SQLFactoryTagInterface* factoryTags);
    ~SQLMidiDataProvider() override;

    int onRow(int, const char* const*, const char* const*) override { return 0; }

    // Stops every worker thread: the reader and the tag reader as the base
    // does, the online refresh, the rhythm ranking and the two user-MIDI jobs.
    void stopThreads() override;
    void interruptQueries() override;
    bool isDatabaseUsable() override;
    bool isUserMidiThreadRunning() const;
    bool isUserMidiRemoveThreadRunning() const;
    // Stops a user-MIDI import in its early phases; the thread is not joined.
    void cancelUserMidiImport();

    void openAndScan(bool openOnly) override;
    // 0 on success; the open's code, or 1 for an unreadable or newer schema.
    int openDatabases(const std::string& path, bool skipCheck) override;
    void closeDatabases() override;
    void reopenUserDatabase();
    // The core library database's schema version; 0 without the file, -1
    // when unreadable.
    int coreLibraryDatabaseVersion();
    std::string coreLibraryDatabasePath() const;
    std::string getOnlineDatabasePath() const;
    void saveSortOrderAndRefresh();
    void setConnectionOption(int option);

    // Kit pieces of the groove database.
    void loadKitPieces();
    void loadInstrumentGroups(const std::string& folder);
    void addKitPieceTree(const PieceParser* piece);

    // Bodies of the worker threads. The provider without user-MIDI import,
    // online catalogue or rhythm ranking has nothing to do in them (true:
    // nothing failed).
    virtual bool importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                         SQLMidiConnection* connection);
    virtual bool syncUserMidiFoldersJob(std::vector<MountInfo>& mounts, const std::vector<MountInfo>& allMounts,
                                        SQLMidiConnection* connection);
    virtual bool removeUserMidiFolderJob(const std::string& folder);
    virtual void refreshOnlineDatabase() {}
    virtual void rankKnockseekPattern(SQLMidiConnection* userCopy, SQLMidiConnection* onlineCopy, bool rankOnUser);
    // After a failed job: the job's savepoint rolled back and released, the
    // operation no longer cancelled, and the database marked changed, so it
    // stays unusable until it is reopened.
    void rollbackUserMidiAdd(SQLMidiConnection& connection);
    void rollbackUserMidiRemove();
    // The online refresh ended without a stop.
    void noteCatalogueRefreshed();
    bool isCatalogueReady() const { return catalogueReady.load(std::memory_order_acquire); }
    bool isUserDataChanged() const { return userDataChanged.load(std::memory_order_acquire); }
    // The connection a user-MIDI import writes through, for a stop on the GUI
    // thread to interrupt; withdrawn (only when still the one published)
    // before the import deletes it.
    void publishUserMidiConnection(SQLMidiConnection* connection);
    void withdrawUserMidiConnection(SQLMidiConnection* connection);

    // The scoring engine that cleans tapped loops.
    TapLoopCleaner* getTapLoopCleaner() const { return tapLoopCleaner.get(); }
    int getBrowserHeight() const { return browserHeight; }
    bool getVerifyFiles() const { return verifyFiles; }
    bool isReopening() const { return reopening.load(std::memory_order_acquire); }

    // Library scan ------------------------------------------------------------
    // How the library scan ended.
    enum class ScanOutcome
    {
        kCompleted,   // every library merged: the scan succeeded
        kFailed,      // a merge failed (the old copy stays); the next start scans again
        kStopped,     // a stop or cancel ended it early
        kNotRun,      // nothing was scanned: the scan is not marked done
    };
    // Brings the user database in step with the installed MIDI libraries:
    // each library that is new or has a newer database is replaced as one
    // unit, favourites are carried over, then the sort indexes, full-text
    // documents and statistics are rebuilt. With forceRebuild (the last scan
    // did not finish) the rebuild runs even when nothing is merged. Runs on
    // the reader thread under the database mutex, or on the GUI thread with
    // the workers stopped.
    virtual ScanOutcome scanLibraries(bool forceRebuild);
    // The path of the library database to merge for the library folder or
    // container named name, or empty when none is newer than the user
    // database's copy. Sets libraryNeedsNewerProgram for a newer schema.
    std::string findLibraryDatabaseToMerge(const std::string& name);
    // Stops the database work and starts a new reader; with rebuild the new
    // reader wipes the user (and online) database once it holds the database
    // mutex, then opens and scans. False when nothing started (a rebuild
    // while no results can be shown does nothing).
    bool restartDatabaseReader(bool rebuild, bool openOnly);
    // Copies the favourite marks of the user database into its favourites file.
    void saveFavoritesToFavoritesDatabase(int schemaVersion);

    bool hasLibraryChangesFound() const { return libraryChangesFound.load(std::memory_order_acquire); }
    bool isLibraryNeedingNewerProgram() const { return libraryNeedsNewerProgram.load(std::memory_order_acquire); }
    std::string getCurrentLibraryName() const;
    int getLibrariesToMerge() const { return librariesToMerge.load(std::memory_order_acquire); }
    int getLibrariesMerged() const { return librariesMerged.load(std::memory_order_acquire); }
    bool isScanningForChanges() const { return scanningForChanges.load(std::memory_order_acquire); }
    int getProgressPhase() const { return progressPhase.load(std::memory_order_acquire); }
    bool isOnlineRefreshAfterLoad() const { return onlineRefreshAfterLoad.load(std::memory_order_acquire); }
    void setReopenPending(bool pending) { reopenPending.store(pending, std::memory_order_release); }
    bool isReopenPending() const { return reopenPending.load(std::memory_order_acquire); }

    // Filter model (GUI thread) ---------------------------------------------
    // The library shown when the active database has none.
    static constexpr const char* kPlaceholderLibraryId = "BAD_ID";
    static constexpr const char* kPlaceholderLibraryName = "No Library";
    // Smallest priority bound of the power-hand order.
    static constexpr int kPowerHandPriorityBound = 666;

    // The search filter of the visible columns and the editor's tempo, time
    // signature and folder restriction.
    virtual GrooveQuery currentQuery();
    // Builds every filter column anew from the active database (all choices
    // dropped). Visible columns that still exist (same kind and title) stay
    // visible, pointing at the new columns; the others leave the visible list.
    virtual void buildFilterColumns();
    // The default visible columns: Library, Genre, Type, Play Style, Power
    // Hand, Sign, each when it exists.
    virtual void resetVisibleFilterColumns();
    virtual void loadValueRanges();
    // Hides the Instrument and Power Hand entries the current kit cannot
    // play; true when a selected entry became hidden.
    bool markUnplayableKitPieces();
    // Flips excluded (clearing selected) of the row-th shown entry of the
    // column-th visible column; false, with nothing changed, out of range.
    bool toggleFilterEntryExcluded(int column, int row, bool requery);
    void hideFilterColumn(const std::string& title, bool requery);
    void showFilterColumn(const std::string& title);
    void moveFilterColumn(int from, int to);

    const std::vector<std::unique_ptr<FilterColumn>>& getAllFilterColumns() const { return allFilterColumns; }
    const std::vector<FilterColumn*>& getVisibleFilterColumns() const { return visibleFilterColumns; }
    const std::vector<MidiLibraryInfo>& getLibraryRows() const { return libraryRows; }
    const std::vector<IdNamePair>& getTimeSignatureRows() const { return timeSignatureRows; }
    const std::vector<IdNamePair>& getResolutionRows() const { return resolutionRows; }
    const FilterValueRanges& getValueRanges() const { return valueRanges; }
    bool isFavoritesOnly() const { return favoritesOnly; }
    void setFavoritesOnly(bool value) { favoritesOnly = value; }
    // The connection the filter model and the searches read.
    SQLMidiConnection* getActiveConnection() const { return activeConnection; }

    // The result search and the availability reader that a filter change
    // restarts; this provider has no result search yet, so they run nothing.
    virtual void resetResultsAndRequery(bool recordHistory) { (void)recordHistory; }
    virtual void refreshResults(bool keepSelection) { (void)keepSelection; }
    virtual void startTagReader() {}

    // Backslashes read as "/", so that a path written on another system works.
    static std::string forwardSlashes(std::string path);

protected:
    // A text flag under the current user's program key; a failure is logged.
    static void writeRegistryFlag(const char* name, const char* value);
    // Opens the online catalogue database; the provider without the online
    // catalogue has none to open (0).
    virtual int openOnlineDatabase(const std::string& path, bool skipCheck);
    // Body of a rebuild on the reader thread, under the database mutex:
    // favourites saved, the user and online databases emptied (recreated when
    // their status said they were corrupt) and reopened.
    void wipeDatabases(int statusAtRestart) override;

    // A user-MIDI import is interrupted only before this phase; a removal
    // only up to kLastInterruptibleRemovePhase.
    static constexpr int kFirstUninterruptibleImportPhase = 5;
    static constexpr int kLastInterruptibleRemovePhase = 3;

    // Prepares a user-MIDI job for its stop: clears the operation and
    // interrupts the connection it writes through, in the early phases only.
    void prepareUserMidiStop();
    void prepareUserMidiRemoveStop();
    static bool isRunning(const std::unique_ptr<Thread>& thread)
    {
        return thread && thread->state() == Thread::kRunning;
    }

    std::unique_ptr<SQLMidiConnection> onlineConnection;
    std::unique_ptr<TapLoopCleaner> tapLoopCleaner;
    // The workers of the online refresh, the rhythm ranking and the user-MIDI
    // jobs; created by their operations, stopped here.
    std::unique_ptr<Thread> onlineDatabaseThread;
    std::unique_ptr<Thread> knockseekExportThread;
    std::unique_ptr<Thread> userMidiThread;
    std::unique_ptr<Thread> userMidiRemoveThread;
    // Interrupts the published user-MIDI connection, if any; whether there
    // was one.
    bool interruptUserMidiConnection();
    std::atomic<bool> catalogueReady {false};
    std::atomic<bool> catalogueRefreshNotice {false};
    bool onlineSearchMode = false;
    int browserHeight = kInitialBrowserHeight;
    bool verifyFiles = false;
    bool favoritesOnly = false;

    // Scan progress, written by the scan and polled by the GUI.
    std::atomic<bool> libraryChangesFound {false};
    std::atomic<bool> libraryNeedsNewerProgram {false};
    std::atomic<int> librariesToMerge {0};
    std::atomic<int> librariesMerged {0};
    std::atomic<bool> scanningForChanges {true};
    std::atomic<bool> onlineRefreshAfterLoad {false};
    std::atomic<bool> reopenPending {false};
    void setCurrentLibraryName(std::string name);

    // Filter model.
    std::vector<std::unique_ptr<FilterColumn>> allFilterColumns;
    std::vector<FilterColumn*> visibleFilterColumns;
    std::vector<MidiLibraryInfo> libraryRows;
    std::vector<IdNamePair> timeSignatureRows;
    std::vector<IdNamePair> resolutionRows;
    FilterValueRanges valueRanges;

private:
    // The last open error of the user database or its favourites file,
    // kept after the failed connection is deleted.
    std::string lastOpenError_;
    // The connection the running user-MIDI import writes through (its own
    // clone), null when it has none. Interrupted under the lock, so that the
    // import cannot delete it meanwhile.
    std::mutex userMidiConnectionLock_;
    SQLMidiConnection* userMidiConnection_ = nullptr;
    void loadInstrumentGroupsBelow(const std::string& folder, int depth);
    // The scan's merge of one library: its favourites kept in the favourites
    // file, then the old copy replaced as one unit; false when the merge failed.
    bool replaceLibrary(const std::string& databasePath, const std::string& libraryName);
    // The scan's final steps; false when a stop ended them.
    bool finishScan();
    FilterColumn* firstColumn(int kind, const char* title) const;

    std::string currentLibraryName_;   // guarded by handOverLock_
};
