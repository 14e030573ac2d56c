// The editor's groove database provider: opens and checks the user groove
// database with its favourites file on the reader thread, decides rebuilds,
// reports the status codes, and fills the kit-piece table.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Knockseek.h"
#include "MountInfo.h"
#include "SQLDataProvider.h"

class PieceParser;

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

protected:
    // How the library scan ended.
    enum class ScanOutcome
    {
        kCompleted,   // every library merged: the scan succeeded
        kFailed,      // a merge failed; the next start scans again
        kStopped,     // a stop or cancel ended it early
        kNotRun,      // nothing was scanned: the scan is not marked done
    };
    // The library scan and merge after a successful open. The provider
    // itself has no libraries to scan; a provider with a scan overrides this.
    virtual ScanOutcome scanLibraries(bool lastScanFailed);
    // Opens the online catalogue database; the provider without the online
    // catalogue has none to open (0).
    virtual int openOnlineDatabase(const std::string& path, bool skipCheck);
    // Moves the favourites of the user database into its favourites file.
    void saveFavoritesToFavoritesDatabase(int schemaVersion);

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
};
