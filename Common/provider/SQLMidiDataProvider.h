// The editor's groove database provider: opens and checks the user groove
// database with its favourites file on the reader thread, decides rebuilds,
// reports the status codes, and fills the kit-piece table.
#pragma once

#include <string>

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
    // The workers of the online refresh, the rhythm ranking and the user-MIDI
    // jobs; created by their operations, stopped here.
    std::unique_ptr<Thread> onlineDatabaseThread;
    std::unique_ptr<Thread> knockseekExportThread;
    std::unique_ptr<Thread> userMidiThread;
    std::unique_ptr<Thread> userMidiRemoveThread;
    // The connection the running user-MIDI import writes through (its own
    // clone), null when it has none.
    std::atomic<SQLMidiConnection*> userMidiConnection {nullptr};
    bool onlineSearchMode = false;
    int browserHeight = kInitialBrowserHeight;
    bool verifyFiles = false;
    bool favoritesOnly = false;

private:
    // The last open error of the user database or its favourites file,
    // kept after the failed connection is deleted.
    std::string lastOpenError_;
    void loadInstrumentGroupsBelow(const std::string& folder, int depth);
};
