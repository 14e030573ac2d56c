// SQLMidiDataProvider's databases and workers: construction, the user
// database opened, checked, closed and reopened on the reader thread, the
// library scan's reports and the reader's restart with rebuild, the user-MIDI
// jobs' starters and cancels, and the stops of every worker.
#include "provider/SQLMidiDataProvider.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "database/LibraryDatabaseCheck.h"
#include "database/SQLFavoriteConnection.h"
#include "database/SQLMidiConnection.h"
#include "database/UserGrooveFiles.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderEditRetry.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderImportWalk.h"
#include "provider/ProviderKitPieces.h"
#include "provider/ProviderLibraryScan.h"
#include "provider/ProviderOnlineDatabase.h"
#include "provider/ProviderPaths.h"
#include "provider/ProviderQueryHandOver.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderThreads.h"
#include "provider/ProviderUserMidiFiles.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"

namespace {

// Registry value of the current user's program key.
constexpr const char* kIntegrityCheckValue = "IntegrityCheck";

// A missing or empty value answers false whatever the character, so a first start counts neither
// as a check to repeat nor as a failed scan.
bool registryValueStartsWith(const char* name, char first)
{
    const auto value = registryRead(providerpaths::kUserScope, name);
    return value.has_value() && !value->empty() && value->front() == first;
}

} // namespace

// Several helpers receive references to others, such as connections, catalogueState and
// scanProgress. C++ initialises members in the order of their declaration in the class, not in the
// order of this list, so a helper has to be declared after those it refers to. The hooks capture
// this and look up userConnection when they are called, so they follow a reopen that replaces the
// connection.
SQLMidiDataProvider::SQLMidiDataProvider(SQLMainPageBridge* bridge, SQLFactoryTagInterface* factoryTags)
    : SQLDataProvider(bridge, factoryTags), connections(std::make_unique<ProviderConnections>()),
      rhythmSearch(std::make_unique<ProviderRhythmSearch>(bridge)),
      workers(std::make_unique<ProviderWorkerSlots>(handOverLock_)),
      scanProgress(std::make_unique<ProviderScanProgress>(bridge)), filterModel(std::make_unique<ProviderFilterModel>(bridge)),
      availabilityHandOver(std::make_unique<ProviderAvailabilityHandOver>()),
      catalogueState(std::make_unique<ProviderCatalogueState>()),
      onlineRefresh(std::make_unique<ProviderOnlineRefresh>(
          *connections, *catalogueState, bridge, [this](std::string text) { setOnlineStatusText(std::move(text)); },
          [this] { reopenOnlineDatabase(); })),
      onlineDatabase(std::make_unique<ProviderOnlineDatabase>(
          ProviderOnlineDatabase::References{*connections, *catalogueState, *onlineRefresh, bridge, activeConnection,
                                             userConnection, this, databaseFailed, waitedForOtherInstance},
          ProviderOnlineDatabase::Hooks{[this](int code) { setStatusIfClear(code); },
                                        [this] { reopenUserDatabase(); },
                                        [this](const std::string& path, bool skipCheck) {
                                            return openOnlineDatabase(path, skipCheck);
                                        }})),
      resultList(std::make_unique<ProviderResultList>(kPageSize)),
      browserState(std::make_unique<ProviderBrowserState>(*resultList, *filterModel, *rhythmSearch)), queryHandOver(std::make_unique<ProviderQueryHandOver>()),
      userMidiFiles(std::make_unique<ProviderUserMidiFiles>(
          bridge, workers->onlineModeOffRequested,
          ProviderUserMidiFiles::Hooks{
              [this] { return isUserDatabaseReady(); }, [this] { leaveOnlineSearchMode(); },
              [this] { resetResultsAndRequery(false); },
              [this](SQLMidiConnection* connection) -> std::optional<UserGrooveDatabase> {
                  // A job passes the connection it works on; null falls back to the user
                  // connection. An empty optional tells the caller that neither is there.
                  SQLMidiConnection* database = connection != nullptr ? connection : userConnection.get();
                  if (database == nullptr)
                      return std::nullopt;
                  // The same connection fills both parts of the pair.
                  return UserGrooveDatabase {*database, *database};
              },
              [this] { userConnection->libraries = userConnection->getLibraries(); }})),
      importWalk(std::make_unique<ProviderImportWalk>(
          ProviderImportWalk::References{bridge, factoryTags, *scanProgress, *filterModel, *userMidiFiles, cancelled,
                                         walkAborted, importedFileCount, countedFileCount},
          ProviderImportWalk::Hooks{[this] { return jobConnection(); },
                                    [this] {
                                        // This just raises the flag on the job's connection. The
                                        // job itself ends later, so a caller must not take the
                                        // connection as free yet.
                                        if (SQLMidiConnection* connection = jobConnection())
                                            connection->abortRequested.store(true, std::memory_order_release);
                                    },
                                    [this] { endBackgroundOperation(); }, [this] { return isOperationCancelled(); }})),
      userMidiJobs(std::make_unique<ProviderUserMidiJobs>(
          ProviderUserMidiJobs::References{userConnection, bridge, *importWalk, *scanProgress, importedFileCount,
                                           countedFileCount, userDataChanged, *workers, progressPhase, searchFlag},
          ProviderUserMidiJobs::Hooks{[this](int phase) { setProgressPhase(phase); },
                                      [this](bool running) { setOperationRunning(running); },
                                      [this] { return isOperationCancelled(); }})),
      libraryScan(std::make_unique<ProviderLibraryScan>(
          ProviderLibraryScan::References{userConnection, favoritesConnection, bridge, *scanProgress, *connections,
                                          progressPhase},
          ProviderLibraryScan::Hooks{[this] { return isStopRequested(); }, [this] { reopenUserDatabase(); }})),
      kitPieces(std::make_unique<ProviderKitPieces>(bridge)),
      editRetry(std::make_unique<ProviderEditRetry>())
{
    rhythmSearch->midiNow.kitListener = bridge;
    // Knockseek receives this object while it is still being constructed, so it is created in the
    // body, after the helpers of the initialiser list exist.
    rhythmSearch->knockseek = std::make_unique<Knockseek>(*this);
    verifyFiles = bridge != nullptr && bridge->isConveniencesOn();
    scanProgress->libraryFixes =
        parseLibraryFixes(registryRead(providerpaths::kUserScope, kLibraryFixesSetting).value_or(""));
    createOnlineCatalogue();
}

SQLMidiDataProvider::~SQLMidiDataProvider()
{
    // A recording player lets go of the tap loop before anything else goes.
    rhythmSearch->knockseek.reset();
    // The catalogue's threads report to this object: they end next.
    if (catalogueState->onlineCatalogue)
        catalogueState->onlineCatalogue->stopAll();
    // Workers use the connections, so they are joined before the databases close. Inside a
    // destructor the virtual call runs this class's version; the base destructor later calls
    // stopReaderThreads again and finds both thread slots empty.
    stopThreads();
    closeDatabases();
    closeOnlineDatabases();
}

std::string SQLMidiDataProvider::coreLibraryDatabasePath() const
{
    return libraryScan->coreLibraryDatabasePath();
}

int SQLMidiDataProvider::coreLibraryDatabaseVersion()
{
    return libraryScan->coreLibraryDatabaseVersion();
}

// Runs on the reader thread: checks the core library's schema, opens the user database and then
// the online one, and scans the libraries if nothing failed. A failure does not end the opens, so
// each database still gets its chance to open. databaseReady is set after a failure too, which
// lets the GUI stop waiting and show the status; a requested stop is the case that leaves it
// unset.
void SQLMidiDataProvider::openAndScan(bool openOnly)
{
    if (isStopRequested())
        return;
    // The integrity check runs when the registry value starts with 1, which the failed checks
    // below write. A start after a clean run therefore skips it.
    const bool skipCheck = !registryValueStartsWith(kIntegrityCheckValue, '1');
    const std::string base = (bridge != nullptr ? bridge->getWriteablePath() : std::string()) + "/";
    const std::string onlinePath = base + "OnlineMidi/MidiDB";
    const std::string userPath = base + "MidiDB";

    // The core library check replaces any earlier code; the opens still run.
    const int coreVersion = coreLibraryDatabaseVersion();
    if (coreVersion != SQLConnection::kSchemaVersion)
    {
        // Newer is what remains when the other cases fail: -1 means unreadable, 0 missing, and a
        // version from 1 up to one below kSchemaVersion older.
        int code = dbstatus::kCoreDatabaseNewer;
        if (coreVersion == -1)
            code = dbstatus::kCoreDatabaseUnreadable;
        else if (coreVersion == 0)
            code = dbstatus::kCoreDatabaseMissing;
        else if (coreVersion < SQLConnection::kSchemaVersion)
            code = dbstatus::kCoreDatabaseOlder;
        status.store(code, std::memory_order_release);
        databaseFailed.store(true, std::memory_order_release);
        logError("Core groove database %s: status %d (schema %d)\n", coreLibraryDatabasePath().c_str(), code,
                 coreVersion);
    }

    int rc = openDatabases(userPath, skipCheck);
    if (rc != 0)
    {
        // openDatabases has already recorded a status for this failure. Setting it if clear leaves
        // that code, or the core library's code from above, in place.
        if (rc == kIntegrityCheckFailed)
        {
            providerpaths::writeRegistryFlag(kIntegrityCheckValue, "1");
            setStatusIfClear(dbstatus::kUserDatabaseCorrupt);
        }
        databaseFailed.store(true, std::memory_order_release);
        // The text comes from lastOpenError because the connection that produced it may already be
        // deleted.
        setErrorText(connections->lastOpenError);
    }

    const bool userCheckFailed = rc == kIntegrityCheckFailed;
    rc = openOnlineDatabase(onlinePath, skipCheck);
    // The online database's passing check clears the flag; a failed check of
    // the user database must still be repeated at the next start.
    if (userCheckFailed)
        providerpaths::writeRegistryFlag(kIntegrityCheckValue, "1");
    // An online failure is recorded here only if nothing failed before, so its text does not
    // replace that of the user database. An earlier failed user check has its registry flag
    // written just above in either case.
    if (rc != 0 && !isDatabaseFailed())
    {
        if (rc == kIntegrityCheckFailed)
        {
            providerpaths::writeRegistryFlag(kIntegrityCheckValue, "1");
            setStatusIfClear(dbstatus::kOnlineDatabaseCorrupt);
        }
        databaseFailed.store(true, std::memory_order_release);
        setErrorText(connections->onlineConnection ? connections->onlineConnection->lastError() : std::string());
    }

    // Either connection can be null after a failed open. A rebuild inside openDatabases can even
    // answer 0 with no user connection left, but reopenUserDatabase has then set databaseFailed,
    // and the test below returns before userConnection is dereferenced.
    activeConnection = onlineSearchMode ? connections->onlineConnection.get() : userConnection.get();
    if (isDatabaseFailed())
    {
        databaseReady.store(true, std::memory_order_release);
        return;
    }

    setConnectionOption(0);
    savedSortColumn.store(userConnection->sortColumn, std::memory_order_release);
    savedSortDescending.store(userConnection->sortDescending, std::memory_order_release);

    // A stored 0 is passed on as forceRebuild to the scan. A missing value does not force
    // anything.
    const bool lastScanFailed = registryValueStartsWith(kLastScanValue, '0');
    // Only a scan that reports completion, or none being needed (another
    // instance just scanned, or an open-only run), marks the scan done.
    bool scanDone = true;
    // After waiting for another instance its scan is taken as current; a
    // rebuild has just emptied the database and always scans.
    if (!openOnly && (!hasWaitedForOtherInstance() || isRebuilding()))
        scanDone = scanLibraries(lastScanFailed) == ScanOutcome::kCompleted;

    // A stopped run marks neither the scan as done nor the database as ready, even if the scan had
    // completed.
    if (isStopRequested())
        return;
    if (scanDone)
        providerpaths::writeRegistryFlag(kLastScanValue, "1");
    databaseReady.store(true, std::memory_order_release);
}

// Opens the user database and its favourites, and rebuilds the user database when its schema or
// its library rows are not usable. Answers 0 at once when a connection is already there, which is
// the case after a successful wipeDatabases. Otherwise a non-zero answer is the code of the failed
// open, or 1 for an unreadable or too new schema. The failing opens close both databases again, so
// a later call starts from nothing.
int SQLMidiDataProvider::openDatabases(const std::string& path, bool skipCheck)
{
    if (userConnection)
        return 0;
    // Installed before it is opened, so that stopReaderThreads can set its abort flag while the
    // open, with its possibly long integrity check, is still running.
    replaceUserConnection(std::make_unique<SQLMidiConnection>(path, bridge));
    int rc = userConnection->open(0, 0, skipCheck);
    if (rc != 0)
    {
        // The connection goes, so that a later call really opens again.
        connections->lastOpenError = userConnection->lastError();
        closeDatabases();
        setStatusIfClear(rc == kIntegrityCheckFailed ? dbstatus::kUserDatabaseCorrupt
                                                   : dbstatus::kUserDatabaseNotOpened);
        logError("Could not open the groove database %s (%d)\n", path.c_str(), rc);
        return rc;
    }
    userConnection->setUpdateListener(this);

    const int version = userConnection->getSchemaVersion();
    if (version == -1)
    {
        // The message is fetched before closeDatabases deletes the connection that holds it.
        connections->lastOpenError = userConnection->lastError();
        closeDatabases();
        setStatusIfClear(dbstatus::kUserDatabaseCorrupt);
        return 1;
    }
    const bool conveniences = bridge != nullptr && bridge->isConveniencesOn();

    // The favourites live in a file beside the user database: for MidiDB it is MidiDB_fav. That is
    // how they outlast a rebuild that drops the user database's schema.
    favoritesConnection = std::make_unique<SQLFavoriteConnection>(path + "_fav");
    rc = favoritesConnection->open(0, 0, false);
    if (rc != 0)
    {
        connections->lastOpenError = favoritesConnection->lastError();
        closeDatabases();
        setStatusIfClear(dbstatus::kUserDatabaseNotOpened);
        logError("Could not open the favourites database %s_fav (%d)\n", path.c_str(), rc);
        return rc;
    }

    bool incomplete = false;
    // One library row without a path or a version is enough to have the whole database rebuilt.
    for (const MidiLibraryInfo& library : userConnection->libraries)
    {
        if (library.path.empty() || library.version.empty())
            incomplete = true;
    }
    // A database from a newer schema is replaced when the core library has exactly this program's
    // schema, since its content can then be read in anew. With any other core version it is left
    // as it is and reported as too new.
    const bool replaceable =
        version > SQLConnection::kSchemaVersion && coreLibraryDatabaseVersion() == SQLConnection::kSchemaVersion;

    // Take a schema of S. A database at S - 1 is rebuilt with conveniences off; with them on it is
    // kept and gets the current version number below. One at S + 1 is rebuilt if the core library
    // is at S, and otherwise ends in the newer branch. One at S is rebuilt just for incomplete
    // library rows.
    if ((!conveniences && version < SQLConnection::kSchemaVersion) || incomplete || replaceable)
    {
        logDebug("Rebuilding the groove database %s (schema %d)\n", path.c_str(), version);
        // The order matters. The favourites database is emptied and reopened first, then takes
        // over the favourites while the user database still has its tables, and after that the
        // user schema is dropped. Dropping it earlier would leave nothing to save.
        favoritesConnection->dropSchema(false);
        favoritesConnection->close();
        favoritesConnection->open(0, 0, false);
        saveFavoritesToFavoritesDatabase(version);
        userConnection->dropSchema(false);
        userConnection->setSchemaVersion();
        // This replaces userConnection, so no pointer or reference to the old connection may be
        // used past this call.
        reopenUserDatabase();
    }
    else if (version > SQLConnection::kSchemaVersion)
    {
        // hasDatabaseFailed tests this flag beside databaseFailed, so the database counts as
        // failed even before openAndScan records the answer of 1. The connections stay open in
        // this case.
        databaseNewer.store(true, std::memory_order_release);
        setStatusIfClear(dbstatus::kUserDatabaseNewer);
        connections->lastOpenError = "The groove database was written by a newer version.";
        return 1;
    }

    if (!userConnection)
        return 0;   // the rebuild's reopen failed and has set the status
    // The flag can be true only with a bridge, so the bridge is used below without a test. In this
    // mode the instrument groups are read from the library folder instead of the kit pieces being
    // loaded.
    if (conveniences)
    {
        userConnection->setSchemaVersion();
        loadInstrumentGroups(bridge->getMidiLibraryPath());
        userConnection->runPendingSql(false);
    }
    else
    {
        loadKitPieces();
    }
    return 0;
}

// Can be called when nothing is open, as the failing paths of openDatabases and the destructor do.
void SQLMidiDataProvider::closeDatabases()
{
    if (userConnection)
    {
        // activeConnection is a plain pointer and would dangle once the connection is deleted.
        // When it points to the online connection it stays.
        if (activeConnection == userConnection.get())
            activeConnection = nullptr;
        userConnection->close();
        // The previous connection comes back as an unused temporary and is deleted by the end of
        // this statement.
        replaceUserConnection(nullptr);
    }
    if (favoritesConnection)
    {
        favoritesConnection->close();
        favoritesConnection.reset();
    }
}

// Closes the user database and opens the same file on a new connection, with the status, the
// failure flag and the file counts reset. If the open fails, userConnection is null afterwards and
// the failure is recorded, so callers have to test the pointer. Without a user connection nothing
// is reset or opened.
void SQLMidiDataProvider::reopenUserDatabase()
{
    reopening.store(true, std::memory_order_release);
    if (userConnection)
    {
        // Statements still running are aborted before the close, as the connection object is
        // deleted a few lines below.
        userConnection->abortAndWait();
        searchFlag.store(false, std::memory_order_release);
        // Cleared before the open, so that the failure branch below sets the flag and the status
        // for this attempt and an old failure does not outlive a successful one.
        databaseFailed.store(false, std::memory_order_release);
        userDataChanged.store(false, std::memory_order_release);
        progressPhase.store(0, std::memory_order_release);
        countedFileCount.store(0, std::memory_order_release);
        importedFileCount.store(0, std::memory_order_release);
        status.store(dbstatus::kNoError, std::memory_order_release);

        // Both the comparison and the path are taken while the old connection still exists.
        const bool wasActive = activeConnection == userConnection.get();
        const std::string path = userConnection->getDatabasePath();
        userConnection->close();
        replaceUserConnection(nullptr);

        auto fresh = std::make_unique<SQLMidiConnection>(path, bridge);
        // The last argument skips the integrity check, so a reopen after a rebuild or a merge does
        // not pay for it again.
        if (fresh->open(0, 0, true) != 0)
        {
            // No closed connection is kept: the next open really opens.
            connections->lastOpenError = fresh->lastError();
            setErrorText(connections->lastOpenError);
            databaseFailed.store(true, std::memory_order_release);
            status.store(dbstatus::kUserDatabaseCorrupt, std::memory_order_release);
            logError("Could not reopen the groove database %s\n", path.c_str());
        }
        else
        {
            fresh->setUpdateListener(this);
            // The new connection is installed after a successful open and with its listener set;
            // loadKitPieces then reads userConnection and so has to come after this.
            replaceUserConnection(std::move(fresh));
            loadKitPieces();
        }
        // After a failed open this sets activeConnection to null instead of leaving it on the
        // deleted connection.
        if (wasActive)
            activeConnection = userConnection.get();
    }
    reopening.store(false, std::memory_order_release);
}

std::string SQLMidiDataProvider::getOnlineDatabasePath() const
{
    return connections->onlineConnection ? connections->onlineConnection->getDatabasePath() : std::string();
}

void SQLMidiDataProvider::saveSortOrderAndRefresh()
{
    rememberSortOrder();
}

void SQLMidiDataProvider::setConnectionOption(int option)
{
    // Before the first open, or after a failed one, the option is dropped and not remembered for
    // the next connection.
    if (userConnection)
        userConnection->connectionOption.store(static_cast<uint8_t>(option), std::memory_order_release);
}

void SQLMidiDataProvider::addKitPieceTree(const PieceParser* piece)
{
    kitPieces->addKitPieceTree(userConnection.get(), piece);
}

void SQLMidiDataProvider::loadKitPieces()
{
    kitPieces->loadKitPieces(userConnection.get());
}

void SQLMidiDataProvider::loadInstrumentGroups(const std::string& folder)
{
    kitPieces->loadInstrumentGroups(userConnection.get(), folder);
}

void SQLMidiDataProvider::publishUserMidiConnection(SQLMidiConnection* connection)
{
    workers->publishJobConnection(ProviderWorkerSlots::Job::kAdd, connection);
}

void SQLMidiDataProvider::withdrawUserMidiConnection(SQLMidiConnection* connection)
{
    workers->withdrawJobConnection(ProviderWorkerSlots::Job::kAdd, connection);
}

void SQLMidiDataProvider::publishUserMidiRemoveConnection(SQLMidiConnection* connection)
{
    workers->publishJobConnection(ProviderWorkerSlots::Job::kRemove, connection);
}

void SQLMidiDataProvider::withdrawUserMidiRemoveConnection(SQLMidiConnection* connection)
{
    workers->withdrawJobConnection(ProviderWorkerSlots::Job::kRemove, connection);
}

// Ends the workers for good, in an order that lets each join finish: the reader first, then the
// edits still waiting for a lock, then the other threads. Statements and jobs are interrupted
// before their thread is joined, otherwise the join would last as long as the work.
void SQLMidiDataProvider::stopThreads()
{
    stopReaderThreads();
    // With the reader and the job ended, this instance holds no lock a last
    // attempt would meet.
    finishEditRetry("the editor closed while another program kept it locked");
    // This empties the slots in one go and leaves the threads to this method, which joins them
    // without holding the hand-over lock.
    ProviderWorkerSlots::Taken taken = workers->takeAll();
    if (taken.onlineDatabaseThread)
        connections->interruptOnline();
    stopAndDelete(taken.onlineDatabaseThread);
    stopAndDelete(taken.knockseekExportThread);
    stopAndDelete(taken.missingFilesThread);
    if (taken.userMidiThread)
        userMidiJobs->prepareUserMidiStop();
    stopAndDelete(taken.userMidiThread);
    if (taken.userMidiRemoveThread)
        userMidiJobs->prepareUserMidiRemoveStop();
    stopAndDelete(taken.userMidiRemoveThread);
    // Every worker is joined: their connections can go.
    connections->closeWorkerConnections();
}

// Replaces the base version and does not call it, so the tag reader is stopped here too. The
// online database thread and the missing-files thread are not touched; restartDatabaseReader ends
// the online one itself.
void SQLMidiDataProvider::interruptQueries()
{
    // A search runs on a worker of its own, which stopExecute does not wait
    // for: the foreground reads that follow (filter columns) must not share
    // the connection with it.
    if (userConnection)
        userConnection->interruptAndWait();
    if (connections->onlineConnection)
        connections->onlineConnection->interruptAndWait();
    // The objects stay: a joined thread is not restarted, the next run
    // creates a new one. They are created and deleted on this thread only, so
    // the pointers stay valid while the lock is dropped for the joins (a
    // worker may take it to publish a text).
    Thread* tags = nullptr;
    Thread* knockseek = nullptr;
    Thread* userMidi = nullptr;
    Thread* userMidiRemove = nullptr;
    {
        // To be called with the lock held, since it reads the slots. A finished or absent thread
        // gives null, which stop below passes over.
        const auto running = [](const std::unique_ptr<Thread>& thread) {
            return ProviderWorkerSlots::isRunning(thread) ? thread.get() : nullptr;
        };
        std::lock_guard<std::mutex> guard(handOverLock_);
        tags = running(tagReaderThread);
        knockseek = running(workers->knockseekExportThread);
        userMidi = running(workers->userMidiThread);
        userMidiRemove = running(workers->userMidiRemoveThread);
    }
    const auto stop = [](Thread* thread) {
        if (thread == nullptr)
            return;
        thread->requestStop();
        thread->join();
    };
    stop(tags);
    stop(knockseek);
    // The job's own stop is prepared before the join and just for a running job, so an idle
    // provider gets no cancel that a later job could meet.
    if (userMidi != nullptr)
        userMidiJobs->prepareUserMidiStop();
    stop(userMidi);
    if (userMidiRemove != nullptr)
        userMidiJobs->prepareUserMidiRemoveStop();
    stop(userMidiRemove);
}

void SQLMidiDataProvider::cancelUserMidiImport()
{
    userMidiJobs->cancelUserMidiImport();
}

void SQLMidiDataProvider::rollbackUserMidiAdd(SQLMidiConnection& connection)
{
    userMidiJobs->rollbackUserMidiAdd(connection);
}

void SQLMidiDataProvider::rollbackUserMidiRemove(SQLMidiConnection* connection)
{
    userMidiJobs->rollbackUserMidiRemove(connection);
}

bool SQLMidiDataProvider::isUserMidiThreadRunning() const
{
    return workers->isRunning(&ProviderWorkerSlots::userMidiThread);
}

bool SQLMidiDataProvider::isUserMidiRemoveThreadRunning() const
{
    return workers->isRunning(&ProviderWorkerSlots::userMidiRemoveThread);
}

// These accessors hand out one connection object under narrower interfaces, so that a caller sees
// just the part it needs. The caller does not own the result, and a reopen deletes the object
// behind it: fetch it again instead of keeping it across a reopen or a restart.
const GrooveLibraryList* SQLMidiDataProvider::getUserLibraryList() const { return getUserConnection(); }

ResultSortOrder* SQLMidiDataProvider::getUserSortOrder() const { return getUserConnection(); }

// The active connection is the online one in online search mode and the user one otherwise. It can
// be null, for instance after closeDatabases, so callers test it.
SQLConnection* SQLMidiDataProvider::getActiveDatabase() const { return activeConnection; }

SQLConnection* SQLMidiDataProvider::getUserDatabase() const { return getUserConnection(); }

GrooveTagDatabase* SQLMidiDataProvider::getUserTagDatabase() const { return getUserConnection(); }

GrooveTagDatabase* SQLMidiDataProvider::getActiveTagDatabase() const { return activeConnection; }

GrooveLibraryExport* SQLMidiDataProvider::getUserLibraryExport() const { return getUserConnection(); }

GrooveResultBrowsing* SQLMidiDataProvider::getUserResultBrowsing() const { return getUserConnection(); }

GrooveResultBrowsing* SQLMidiDataProvider::getActiveResultBrowsing() const { return activeConnection; }

QueryAbort* SQLMidiDataProvider::getUserQueryAbort() const { return getUserConnection(); }

QueryAbort* SQLMidiDataProvider::getActiveQueryAbort() const { return activeConnection; }

QueryCancellation* SQLMidiDataProvider::getUserCancellation() const { return getUserConnection(); }

QueryCancellation* SQLMidiDataProvider::getActiveCancellation() const { return activeConnection; }

ResultSortOrder* SQLMidiDataProvider::getActiveSortOrder() const { return activeConnection; }

GrooveRhythmLookup* SQLMidiDataProvider::getActiveRhythmLookup() const { return activeConnection; }

// While a user-MIDI job runs the database counts as unusable. This also makes addUserMidiFolder
// and syncUserMidiFolders refuse a second job, and it reaches the base's canShowResults, which
// calls this override.
bool SQLMidiDataProvider::isDatabaseUsable()
{
    return SQLDataProvider::isDatabaseUsable() && !isUserMidiThreadRunning() && !isUserMidiRemoveThreadRunning();
}

void SQLMidiDataProvider::noteCatalogueRefreshed()
{
    catalogueState->noteCatalogueRefreshed();
}

// Both pointers refer to the same view and have to change together; null detaches it.
void SQLMidiDataProvider::setBrowser(SQLiteMidiBrowser* view)
{
    browser = view;
    browserListener = view;
}

void SQLMidiDataProvider::setBrowserHeight(int height)
{
    // Kept even without a view, so the height is not lost when none is attached.
    browserHeight = height;
    if (browser != nullptr)
        browser->applyBrowserHeight(height);
}

// This and the following getters read atomics that other threads may be writing, so each call
// gives a value of its own moment. Two calls need not belong to the same state of the scan.
bool SQLMidiDataProvider::hasLibraryChangesFound() const
{
    return scanProgress->libraryChangesFound.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isLibraryNeedingNewerProgram() const
{
    return scanProgress->libraryNeedsNewerProgram.load(std::memory_order_acquire);
}

int SQLMidiDataProvider::getLibrariesToMerge() const
{
    return scanProgress->librariesToMerge.load(std::memory_order_acquire);
}

int SQLMidiDataProvider::getLibrariesMerged() const
{
    return scanProgress->librariesMerged.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isScanningForChanges() const
{
    return scanProgress->scanningForChanges.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isOnlineRefreshAfterLoad() const
{
    return scanProgress->onlineRefreshAfterLoad.load(std::memory_order_acquire);
}

void SQLMidiDataProvider::setReopenPending(bool pending)
{
    scanProgress->reopenPending.store(pending, std::memory_order_release);
}

bool SQLMidiDataProvider::isReopenPending() const
{
    return scanProgress->reopenPending.load(std::memory_order_acquire);
}

std::string SQLMidiDataProvider::getCurrentLibraryName() const
{
    return scanProgress->getCurrentLibraryName();
}

void SQLMidiDataProvider::setCurrentLibraryName(std::string name)
{
    scanProgress->setCurrentLibraryName(std::move(name));
}

std::string SQLMidiDataProvider::findLibraryDatabaseToMerge(const std::string& name, int64_t* grooves)
{
    return libraryScan->findLibraryDatabaseToMerge(name, grooves);
}

SQLMidiDataProvider::ScanOutcome SQLMidiDataProvider::scanLibraries(bool forceRebuild)
{
    return libraryScan->scanLibraries(forceRebuild);
}

void SQLMidiDataProvider::saveFavoritesToFavoritesDatabase(int schemaVersion)
{
    libraryScan->saveFavoritesToFavoritesDatabase(schemaVersion);
}

// Stops whatever uses the databases, resets the status and progress, and starts a new reader. The
// work itself, including the wipe of a rebuild, happens on that reader after this method has
// returned. The answer tells whether the reader started, not whether the databases opened. It is
// false as well when a rebuild is refused, in which case nothing has been stopped or changed.
bool SQLMidiDataProvider::restartDatabaseReader(bool rebuild, bool openOnly)
{
    // canShowResults also passes the two corrupt codes, so a damaged database can be rebuilt
    // although it is not usable. A database still loading or locked by another instance is refused
    // unless its status is one of those two.
    if (rebuild && !canShowResults())
        return false;
    if (bridge != nullptr)
        bridge->prepareReaderRestart();
    if (rebuild)
        scanProgress->onlineRefreshAfterLoad.store(true, std::memory_order_release);
    // Comes before the waiting edits are finished, so that no search or job of this instance still
    // holds the database against them.
    interruptQueries();
    // A rebuild numbers every groove anew: what waits is written now or not
    // at all.
    if (rebuild)
        finishEditRetry("the groove database is rebuilt");

    // interruptQueries leaves this thread running. Its statements are interrupted first so that
    // the join does not wait for a long query.
    Thread* online = workers->runningThread(&ProviderWorkerSlots::onlineDatabaseThread);
    if (online != nullptr)
    {
        connections->interruptOnline();
        online->requestStop();
        online->join();
    }
    if (userConnection)
        userConnection->interruptAndStopExecute();
    connections->interruptOnline();

    // The wipe of a rebuild waits for the new reader to hold the database
    // mutex: another instance may be scanning the same files now.
    const int statusAtRestart = getStatus();

    // The old code has been saved in statusAtRestart, because wipeDatabases needs it to tell which
    // database was corrupt and the resets here erase it.
    databaseFailed.store(false, std::memory_order_release);
    status.store(dbstatus::kNoError, std::memory_order_release);
    setErrorText(std::string());
    setCurrentLibraryName(std::string());
    progressPhase.store(0, std::memory_order_release);
    scanProgress->librariesToMerge.store(0, std::memory_order_release);
    scanProgress->librariesMerged.store(0, std::memory_order_release);
    scanProgress->scanningForChanges.store(true, std::memory_order_release);

    // The running reader ends before the new one starts.
    std::unique_ptr<Thread> previous;
    {
        // Moved out under the lock but joined after it, since the ending reader may still need the
        // lock for its error text or its connection.
        std::lock_guard<std::mutex> guard(handOverLock_);
        previous = std::move(databaseReaderThread);
    }
    if (previous)
    {
        SQLDataProvider::stopRequested.store(true, std::memory_order_release);
        stopAndDelete(previous);
    }
    // The flag was raised to end the old reader. Left set, it would make the new one give up its
    // wait for the mutex or return from openAndScan at once.
    SQLDataProvider::stopRequested.store(false, std::memory_order_release);
    // An abort flag from the stop would otherwise remain on the connection that the new reader
    // goes on using.
    if (userConnection)
        userConnection->abortRequested.store(false, std::memory_order_release);
    // Both are set before the reader starts. Set afterwards, they could overwrite the ready flag
    // of a reader that finished quickly, and until then the status tests would show the old state.
    loadPending.store(true, std::memory_order_release);
    databaseReady.store(false, std::memory_order_release);

    auto reader = std::make_unique<DatabaseReaderThread>(*this, openOnly, rebuild, statusAtRestart);
    reader->setName("GrooveDbReader");
    const bool started = reader->start();
    if (!started)
        logError("Could not start the groove database reader\n");
    std::lock_guard<std::mutex> guard(handOverLock_);
    // Stored even when the start failed; the slot then holds a thread that does not run, and the
    // caller learns of it from the answer.
    databaseReaderThread = std::move(reader);
    return started;
}

// Runs on the reader thread under the database mutex, before openAndScan. Saves the favourites,
// empties the user and the online database and reopens the user one. Problems are logged and do
// not end the wipe, because a rebuild may well start from a file that cannot be opened normally.
void SQLMidiDataProvider::wipeDatabases(int statusAtRestart)
{
    const std::string userPath =
        (bridge != nullptr ? bridge->getWriteablePath() : std::string()) + "/MidiDB";
    // A failed open has deleted the connection, so a rebuild after a corrupt database usually has
    // to create one here.
    if (!userConnection)
        replaceUserConnection(std::make_unique<SQLMidiConnection>(userPath, bridge));
    if (userConnection->handle() == nullptr && userConnection->open(0, 2, true) != 0)
        logError("Rebuild: the groove database %s cannot be opened as it is\n", userPath.c_str());
    if (!favoritesConnection)
    {
        // Without a favourites database the rebuild still goes on, with the pointer back at null
        // so that no unopened connection is kept.
        favoritesConnection = std::make_unique<SQLFavoriteConnection>(userPath + "_fav");
        if (favoritesConnection->open(0, 0, false) != 0)
        {
            logError("Rebuild: the favourites database %s_fav cannot be opened\n", userPath.c_str());
            favoritesConnection.reset();
        }
    }
    // Has to precede dropSchema, which removes the tables the favourites are read from.
    saveFavoritesToFavoritesDatabase(SQLConnection::kSchemaVersion);

    logDebug("Rebuilding the groove databases (status %d)\n", statusAtRestart);
    // The argument is true just for the corrupt code of this very database; the online database
    // below gets its own test. A corrupt online database thus does not change how the user
    // database is emptied.
    userConnection->dropSchema(statusAtRestart == dbstatus::kUserDatabaseCorrupt);
    const bool onlineCorrupt = statusAtRestart == dbstatus::kOnlineDatabaseCorrupt;
    // An online database that was not opened is left alone unless it was reported corrupt.
    if (connections->onlineConnection && (connections->onlineConnection->handle() != nullptr || onlineCorrupt))
        connections->onlineConnection->dropSchema(onlineCorrupt);
    scanProgress->libraryChangesFound.store(false, std::memory_order_release);
    // If this succeeds, openDatabases finds a connection and returns 0 at once. If it fails,
    // userConnection is null and openDatabases tries a full open.
    reopenUserDatabase();
}

void SQLMidiDataProvider::setProgressPhase(int phase)
{
    progressPhase.store(phase, std::memory_order_release);
}

bool SQLMidiDataProvider::importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                                  SQLMidiConnection* connection)
{
    return userMidiJobs->importUserMidiFolderJob(folder, libraryName, connection);
}

bool SQLMidiDataProvider::syncUserMidiFoldersJob(std::vector<MountInfo>& mounts,
                                                 const std::vector<MountInfo>& allMounts,
                                                 SQLMidiConnection* connection)
{
    return userMidiJobs->syncUserMidiFoldersJob(mounts, allMounts, connection);
}

bool SQLMidiDataProvider::removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection)
{
    return userMidiJobs->removeUserMidiFolderJob(folder, connection);
}

bool SQLMidiDataProvider::removeFoldersFromDatabase()
{
    return userMidiJobs->removeFoldersFromDatabase();
}

// Shared by the add and the sync. The dialog is shown first, as the wait for an earlier job may
// take a moment.
void SQLMidiDataProvider::startUserMidiThread(std::unique_ptr<Thread> thread)
{
    if (bridge != nullptr)
        bridge->showDatabaseDialog(1, true);
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiThread);
    previous.reset();   // waits for it
    // Reset after the earlier job has ended, since that job could still write a phase of its own.
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiThread, std::move(thread), "UserMIDI"))
        logError("Could not start the user MIDI import\n");
}

void SQLMidiDataProvider::addUserMidiFolder(const std::string& folder, const std::string& libraryName)
{
    if (!isDatabaseUsable())
        return;
    // The job works on a connection of its own, opened here and moved into the thread. If it
    // cannot be opened, no dialog appears and no thread is started.
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    startUserMidiThread(std::make_unique<UserMIDIThread>(*this, std::move(connection), folder, libraryName));
}

void SQLMidiDataProvider::addDefaultUserMidiFolder()
{
    if (bridge != nullptr)
        addUserMidiFolder(bridge->getUserMidiPath(), "User MIDI");
}

void SQLMidiDataProvider::syncUserMidiFolders(std::vector<MountInfo> mounts, std::vector<MountInfo> allMounts)
{
    if (!isDatabaseUsable())
        return;
    // Also while the catalogue connects or updates: its refresh would copy
    // the user database the sync is changing.
    leaveOnlineSearchMode();
    // Leaving online search mode changes what the button shows, and the button is updated even if
    // the job below cannot start.
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    startUserMidiThread(
        std::make_unique<UserMIDIThread>(*this, std::move(connection), std::move(mounts), std::move(allMounts)));
}

void SQLMidiDataProvider::removeUserMidiFolder(const std::string& folder)
{
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiRemoveThread);
    // Deleting the previous thread object joins it, so two removals do not run at the same time.
    previous.reset();
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiRemoveThread,
                                  std::make_unique<UserMIDIRemoveThread>(*this, std::move(connection), folder),
                                  "UserMIDIRemove"))
        logError("Could not start the user MIDI removal\n");
    if (bridge != nullptr)
        bridge->showDatabaseDialog(2, true);
}

void SQLMidiDataProvider::cancelUserMidiRemove()
{
    // Tests whether the thread object exists, not whether it runs. The call prepares the stop and
    // returns without joining, so the removal can still be ending afterwards.
    if (workers->exists(&ProviderWorkerSlots::userMidiRemoveThread))
        userMidiJobs->prepareUserMidiRemoveStop();
}

// Deletes the grooves one by one, then refreshes the search index once for the whole list. Of
// three ids with one that appendDeleteById refuses, two are deleted and two reach the index. The
// tag reader and the results are renewed at the end even if nothing was deleted.
void SQLMidiDataProvider::removeGroovesFromDatabase(const std::vector<std::string>& ids)
{
    if (!userConnection)
        return;
    // Emptied before and after, so the refresh covers exactly the grooves of this call and a later
    // refresh does not see them again.
    pendingIndexRefresh = {};
    for (const std::string& id : ids)
    {
        if (!userConnection->appendDeleteById("MIDIENTITY", id))
            continue;
        // Run for each groove, so the statements of one are carried out before the next is
        // appended.
        userConnection->runPendingSql(false);
        pendingIndexRefresh.addGroove(id);
    }
    if (!pendingIndexRefresh.grooveIds.empty())
        refreshSearchIndex();
    pendingIndexRefresh = {};
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::removeGrooveFromDatabase(const std::string& id)
{
    removeGroovesFromDatabase({id});
}

bool SQLMidiDataProvider::isRemovingFolders() const
{
    return workers->removingFolders.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isOnlineModeOffRequested() const
{
    return workers->onlineModeOffRequested.load(std::memory_order_acquire);
}
