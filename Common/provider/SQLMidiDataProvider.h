// The editor's groove database provider: opens and checks the user groove
// database with its favourites file on the reader thread, decides rebuilds,
// keeps the database in step with the installed MIDI libraries, reports the
// status codes, fills the kit-piece table and holds the browser's filter
// columns. Its callers that use one side of it apart (the tap panel, the
// database covers and dialogs, the user MIDI files' edits, the saved state,
// the panel layout, the searches other parts start, the tag editing page,
// the column views and menus) take the interface of that side instead.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "provider/FilterColumn.h"
#include "database/FullTextRefresh.h"
#include "database/GrooveQuery.h"
#include "rhythmsearch/KnockseekListener.h"
#include "database/MidiEntityInfo.h"
#include "rhythmsearch/MidiNowListener.h"
#include "kit/MountInfo.h"
#include "online/OnlineMidiListener.h"
#include "database/RhythmMatch.h"
#include "provider/ResultColumn.h"
#include "provider/SQLDataProvider.h"
#include "provider/BrowserColumnLayout.h"
#include "provider/BrowserPanelState.h"
#include "provider/BrowserStateText.h"
#include "provider/FilterAvailability.h"
#include "provider/GrooveDatabaseProgress.h"
#include "provider/GrooveSearchRequests.h"
#include "provider/GrooveTagEditing.h"
#include "provider/InstalledLibrarySource.h"
#include "provider/KnockseekTapControls.h"
#include "provider/ProviderOnlineRefresh.h"
#include "provider/ProviderTypes.h"
#include "provider/ProviderUserMidiJobs.h"
#include "provider/SearchSnapshot.h"
#include "provider/UserMidiLibrary.h"

class GrooveLibraryExport;
class GrooveLibraryList;
class GrooveResultBrowsing;
class GrooveTagDatabase;
class Knockseek;
class MidiContainer;
class MidiFile;
class MidiLoop;
class MidiNow;
class OnlineMidiManager;
class ReaderContext;
class SQLiteMidiBrowser;
class TextStream;
class SQLiteDataBrowser;

class PieceParser;
struct ProviderAvailabilityHandOver;
struct ProviderBrowserState;
struct ProviderCatalogueState;
struct ProviderConnections;
struct ProviderFilterModel;
struct ProviderQueryHandOver;
struct ProviderResultList;
struct ProviderRhythmSearch;
struct ProviderScanProgress;
struct ProviderWorkerSlots;
class ProviderOnlineDatabase;
class ProviderUserMidiFiles;
class ProviderImportWalk;
class ProviderLibraryScan;
class ProviderKitPieces;
struct EditRetryItem;
class ProviderEditRetry;
class PieceVendor;
class GrooveRhythmLookup;
class QueryAbort;
class QueryCancellation;
class ResultSortOrder;
class SQLConnection;
class SQLFavoriteConnection;

class SQLMidiDataProvider : public SQLDataProvider,
                            public MidiNowListener,
                            public KnockseekListener,
                            public OnlineMidiListener,
                            public KnockseekTapControls,
                            public GrooveDatabaseProgress,
                            public UserMidiLibrary,
                            public BrowserStateText,
                            public BrowserPanelState,
                            public InstalledLibrarySource,
                            public GrooveSearchRequests,
                            public GrooveTagEditing,
                            public BrowserColumnLayout,
                            public ProviderTypes
{
public:
    // The constants and small types its parts share (the scan outcome, the
    // tag selection, the folder depth, ...) are ProviderTypes'.
    // The open code of a failed integrity check (SQLITE_CORRUPT).
    static constexpr int kIntegrityCheckFailed = 11;
    // Savepoints of the user-MIDI add and removal jobs.
    static constexpr const char* kUserAddSavepoint = ProviderUserMidiJobs::kUserAddSavepoint;
    static constexpr const char* kRemoveUserSavepoint = ProviderUserMidiJobs::kRemoveUserSavepoint;

    // Opens nothing; the editor then starts the reader.
    SQLMidiDataProvider(SQLMainPageBridge* bridge, SQLFactoryTagInterface* factoryTags);
    ~SQLMidiDataProvider() override;

    // The bases' answers, as the interfaces above give them.
    int getStatus() const override { return SQLDataProvider::getStatus(); }
    bool hasDatabaseFailed() const override { return SQLDataProvider::hasDatabaseFailed(); }
    bool isDatabaseLoading() const override { return SQLDataProvider::isDatabaseLoading(); }
    bool isDatabaseAvailable() override { return SQLDataProvider::isDatabaseAvailable(); }
    bool isDatabaseLockedElsewhere() override { return SQLDataProvider::isDatabaseLockedElsewhere(); }
    bool isOperationCancelled() const override { return SQLDataProvider::isOperationCancelled(); }
    int getCountedFileCount() const override { return SQLDataProvider::getCountedFileCount(); }
    bool isTagReaderRunning() const override { return SQLDataProvider::isTagReaderRunning(); }
    const GrooveLibraryList* getUserLibraryList() const override;
    // The user connection's result order, and the connection the searches
    // read as a plain database and as its work is stopped, for the editor's
    // parts that use no more.
    ResultSortOrder* getUserSortOrder() const;
    SQLConnection* getActiveDatabase() const override;
    QueryAbort* getActiveQueryAbort() const override;
    // The user connection as a plain database: the dialogs clone it, the tag
    // page keeps its records with it.
    SQLConnection* getUserDatabase() const override;
    // The user and the active connection as the tag page edits their tags.
    GrooveTagDatabase* getUserTagDatabase() const override;
    GrooveTagDatabase* getActiveTagDatabase() const override;
    // The user connection as the library databases are exported from it.
    GrooveLibraryExport* getUserLibraryExport() const;
    // The user and the active connection as the browser's result list
    // changes them (null without one).
    GrooveResultBrowsing* getUserResultBrowsing() const;
    GrooveResultBrowsing* getActiveResultBrowsing() const;
    bool isJobRunning() const override { return SQLDataProvider::isJobRunning(); }
    void setJobEnabled(bool enabled) override { SQLDataProvider::setJobEnabled(enabled); }
    void stopBackgroundExecute() override { SQLDataProvider::stopBackgroundExecute(); }
    void reloadTags(bool clearSelection) override { SQLDataProvider::reloadTags(clearSelection); }
    void deleteTag(const std::string& tagId) override { SQLDataProvider::deleteTag(tagId); }
    void deleteTagGroup(const std::string& groupId) override { SQLDataProvider::deleteTagGroup(groupId); }


    // Stops every worker thread: the reader and the tag reader as the base
    // does, the online refresh, the rhythm ranking and the two user-MIDI jobs.
    void stopThreads() override;
    void interruptQueries() override;
    bool isDatabaseUsable() override;
    bool isUserMidiThreadRunning() const override;
    bool isUserMidiRemoveThreadRunning() const override;
    // Stops a user-MIDI import in its early phases; the thread is not joined.
    void cancelUserMidiImport() override;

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

    // User MIDI folders (starters on the GUI thread) ----------------------------
    // Each job writes through a connection of its own.
    void addUserMidiFolder(const std::string& folder, const std::string& libraryName);
    void addDefaultUserMidiFolder();
    // mounts: the folders that must be in the database; allMounts: the
    // settings' whole list, handed to the editor when the job succeeds.
    void syncUserMidiFolders(std::vector<MountInfo> mounts, std::vector<MountInfo> allMounts);
    void removeUserMidiFolder(const std::string& folder);
    // Stops a removal in its early phases.
    void cancelUserMidiRemove() override;
    // Removes the grooves below the folders ticked in the folder selector,
    // then the file names and libraries left without grooves, as one unit;
    // false (nothing removed) on a failure.
    bool removeFoldersFromDatabase();
    void removeGroovesFromDatabase(const std::vector<std::string>& ids);
    void removeGrooveFromDatabase(const std::string& id);
    // The progress display's phase of the running user-MIDI job.
    virtual void setProgressPhase(int phase);
    bool isRemovingFolders() const;

    // Rhythm search ------------------------------------------------------------
    void setRhythmRanker(RhythmRanker ranker);
    // The grid of a grid code, beats (0: none).
    static double knockseekGridBeats(int gridCode);
    // Makes a copy of the container's loop the search pattern (at most two
    // bars) and searches again; null keeps the current pattern.
    void startKnockseekSearch(const MidiContainer* container, bool showBrowser, bool recordHistory) override;
    // "Search with Knockseek" for a groove loop and its '/'-separated path.
    void searchKnockseekWithLoop(const MidiLoop* loop, const std::string& path, const std::string& name) override;
    void searchKnockseekWithSelection();
    // Stops a running ranking and waits for its thread; nothing without one.
    void stopKnockseekThread() override { stopKnockseekExport(); }
    // The meter of the empty tap loop the recorder starts when there is no
    // pattern to take over.
    void setKnockseekDefaultMeter(int numerator, int denominator);
    // The rhythm engine's side (its listener): the editor answers.
    bool stopRequested() override;
    void markBusy(bool value) override;
    int instrumentOfNote(int note) override;
    int mainNoteOfInstrument(int instrument) override;
    // The tap recorder's side (its listener).
    void patternRecorded(MidiLoop* loop, MidiLoop* rawTake, bool quiet) override;
    void setTapPlayLoop(MidiLoop* loop) override;
    void tapRecordingChanged(MidiLoop* loop) override;
    void tapLoopUpdated(MidiLoop* loop) override;
    double getTapPosition(bool compensate) override;
    MidiLoop* getPatternLoop() override;
    MidiLoop* getPatternSecondLoop() override;
    double getTapGrid() override;
    void* getTapLoopLock() override;
    // Copies the raw take into the play loop and quantises it to the grid;
    // false (nothing changed) while the player keeps the loop busy.
    // attached: the player runs playLoop, which leaves it while its length
    // changes. The tap recorder hands over a loop of its own (false).
    bool requantizeTapLoop(MidiLoop& playLoop, const MidiLoop& rawLoop, bool attached = true);
    void requantizeTapLoop();
    void setTapLoops(MidiLoop* playLoop, const MidiLoop* rawLoop);
    bool isTapLoopExtended() const;
    void setTapLoopExtended(bool extended);
    // The MIDIENTITY id of the groove a song block came from, or empty.
    static std::string findGrooveIdOfBlock(const MidiContainer& block, GrooveRhythmLookup& connection);
    // Copies the pattern and the filter the next ranking works on; the
    // result search calls it before it starts the ranking thread.
    void prepareRanking();
    // The ranking thread running on the calling thread (its stop request
    // keeps a ranking from being published).
    static void setRankingThread(const Thread* thread);
    bool hasKnockseekMatches() const;
    void setKnockseekSuspended(bool suspended) override;
    bool isKnockseekSuspended() const;
    // True while the editor's tap panel is open (the editor sets it).
    void setKnockseekListening(bool on) override;
    bool isKnockseekListening() const override;
    void setKnockseekQuantizeTaps(bool quantize) override;
    bool isKnockseekQuantizeTaps() const;
    bool isKnockseekFromTaps() const;
    // Written by the editor while the recorder records, milliseconds.
    void setTapTimes(int32_t tapEvent, int32_t positionUpdate);
    std::vector<std::string> getKnockseekMatchIds() const;
    std::vector<float> getKnockseekMatchDistances() const;

    // Search with Tags ---------------------------------------------------------
    // Selects exactly the groove's attributes in the visible filter columns
    // and searches again. The groove is looked up in the active database
    // ('\\' or '/' separated path), else derived from its file or from the
    // fallback loop; false, with the filters untouched, when neither exists.
    bool searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop) override;

    // MIDI import walks -------------------------------------------------------
    // The library walk over the folders ticked in the folder selector, on
    // the background operation's thread. Entries that resolve outside the
    // MIDI library folder are refused.
    void importLibraryMidiFolders() override;
    // The session-wide database mutex, for the walk and its queued run.
    bool lockBackgroundOperation(const Thread* thread) override { return takeDatabaseMutex(thread); }
    void unlockBackgroundOperation() override { releaseDatabaseMutex(); }
    // Walks one library folder or container (inner path: the folder inside
    // it); vendor: the mapping of the folder above, or null.
    void importMidiFolder(const std::string& path, const std::string& innerPath, PieceVendor* vendor);
    // The "instrumentgroups" mapping of the folder (a new reference), or of
    // a folder above it with searchUpward, up to the MIDI library folder.
    PieceVendor* findInstrumentGroups(std::string path, bool searchUpward, const std::string& innerPath);
    // The section title a library's title folders give the file's folder.
    std::string grooveHeaderOf(const std::string& filePath);
    // Registers every readable MIDI file below folder as a groove of the
    // user library libraryPath through connection; true when at least one
    // was added and the walk was not cancelled.
    bool importUserMidiFolder(std::string folder, const std::string& libraryPath, const std::string& libraryName,
                              SQLMidiConnection* connection);
    // Counts the MIDI files below folder (hidden names and links left out)
    // into counter, or into countedFileCount; answers the count.
    int countMidiFiles(std::string folder, std::atomic<int>* counter);
    // A groove named "Variation …" takes its folder's words.
    static std::string variationGrooveName(const std::string& displayName, const std::string& relativePath);
    // The fix table of the factory libraries is read at construction from
    // the setting kLibraryFixesSetting; empty unless the setting is given.
    // Rows of a bad shape are logged and left out.
    static std::vector<LibraryFix> parseLibraryFixes(const std::string& table);
    const std::vector<LibraryFix>& getLibraryFixes() const;
    std::string getCurrentImportFolder() const;
    // The ticked entry as a path below the MIDI library folder ("&" kept for
    // a container), or empty when it would lead elsewhere.
    std::string resolveLibraryFolderEntry(const std::string& entry) const;

    // Bodies of the worker threads. The provider without user-MIDI import,
    // online catalogue or rhythm ranking has nothing to do in them (true:
    // nothing failed).
    virtual bool importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                         SQLMidiConnection* connection);
    virtual bool syncUserMidiFoldersJob(std::vector<MountInfo>& mounts, const std::vector<MountInfo>& allMounts,
                                        SQLMidiConnection* connection);
    virtual bool removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection);
    // Body of the OnlineDatabaseThread: brings the online catalogue database
    // in step with the user database, the libraries and the catalogue's packs.
    virtual void refreshOnlineDatabase();
    virtual void rankKnockseekPattern(SQLMidiConnection* userCopy, SQLMidiConnection* onlineCopy, bool rankOnUser);
    // After a failed job: the job's savepoint rolled back and released, the
    // operation no longer cancelled, and the database marked changed, so it
    // stays unusable until it is reopened.
    void rollbackUserMidiAdd(SQLMidiConnection& connection);
    void rollbackUserMidiRemove(SQLMidiConnection* connection);
    // The online refresh ended without a stop.
    void noteCatalogueRefreshed();
    bool isCatalogueReady() const;
    bool isUserDataChanged() const { return userDataChanged.load(std::memory_order_acquire); }
    // The connection a user-MIDI import writes through, for a stop on the GUI
    // thread to interrupt; withdrawn (only when still the one published)
    // before the import deletes it.
    void publishUserMidiConnection(SQLMidiConnection* connection);
    void withdrawUserMidiConnection(SQLMidiConnection* connection);
    // The same for the removal job's connection.
    void publishUserMidiRemoveConnection(SQLMidiConnection* connection);
    void withdrawUserMidiRemoveConnection(SQLMidiConnection* connection);

    // The scoring engine that cleans tapped loops, and the tap recorder.
    MidiNow& getMidiNow();
    Knockseek* getKnockseek() const override;
    int getBrowserHeight() const override { return browserHeight; }
    bool getVerifyFiles() const { return verifyFiles; }
    bool isReopening() const { return reopening.load(std::memory_order_acquire); }

    // Library scan ------------------------------------------------------------
    // Brings the user database in step with the installed MIDI libraries:
    // each library that is new or has a newer database is replaced as one
    // unit, favourites are carried over, then the sort indexes, full-text
    // documents and statistics are rebuilt. A scan that brings fewer grooves
    // than half the database holds keeps the sort indexes and brings the
    // search data of each merged library up to date in its merge instead of
    // rebuilding it for all grooves. With forceRebuild (the last scan did
    // not finish) the rebuild runs even when nothing is merged. Runs on
    // the reader thread under the database mutex, or on the GUI thread with
    // the workers stopped.
    virtual ScanOutcome scanLibraries(bool forceRebuild);
    // The path of the library database to merge for the library folder or
    // container named name, or empty when none is newer than the user
    // database's copy. Sets libraryNeedsNewerProgram for a newer schema.
    // grooves, when given, receives the chosen file's groove count (-1 when
    // unknown).
    std::string findLibraryDatabaseToMerge(const std::string& name, int64_t* grooves = nullptr);
    // Stops the database work and starts a new reader; with rebuild the new
    // reader wipes the user (and online) database once it holds the database
    // mutex, then opens and scans. False when nothing started (a rebuild
    // while no results can be shown does nothing).
    bool restartDatabaseReader(bool rebuild, bool openOnly);
    // Copies the favourite marks of the user database into its favourites file.
    void saveFavoritesToFavoritesDatabase(int schemaVersion);

    bool hasLibraryChangesFound() const;
    bool isLibraryNeedingNewerProgram() const;
    std::string getCurrentLibraryName() const override;
    int getLibrariesToMerge() const override;
    int getLibrariesMerged() const override;
    bool isScanningForChanges() const override;
    int getProgressPhase() const override { return progressPhase.load(std::memory_order_acquire); }
    bool isOnlineRefreshAfterLoad() const;
    void setReopenPending(bool pending);
    bool isReopenPending() const override;

    // Filter model (GUI thread) ---------------------------------------------

    // The search filter of the visible columns and the editor's tempo, time
    // signature and folder restriction.
    virtual GrooveQuery currentQuery();
    // Builds every filter column anew from the active database (all choices
    // dropped). Visible columns that still exist (same kind and title) stay
    // visible, pointing at the new columns; the others leave the visible list.
    virtual void buildFilterColumns();
    // The default visible columns: Library, Genre, Type, Play Style, Power
    // Hand, Sign, each when it exists.
    void resetVisibleFilterColumns() override;
    virtual void loadValueRanges();
    // Hides the Instrument and Power Hand entries the current kit cannot
    // play; true when a selected entry became hidden.
    bool markUnplayableKitPieces();
    // Flips excluded (clearing selected) of the row-th shown entry of the
    // column-th visible column; false, with nothing changed, out of range.
    bool toggleFilterEntryExcluded(int column, int row, bool requery) override;
    void hideFilterColumn(const std::string& title, bool requery) override;
    void showFilterColumn(const std::string& title) override;
    void moveFilterColumn(int from, int to) override;

    const std::vector<std::unique_ptr<FilterColumn>>& getAllFilterColumns() const override;
    const std::vector<FilterColumn*>& getVisibleFilterColumns() const override;
    const std::vector<MidiLibraryInfo>& getLibraryRows() const;
    std::vector<MidiLibraryInfo> getInstalledLibraryRows() const;
    std::vector<std::string> getInstalledLibraryNames() const override;
    const std::vector<IdNamePair>& getTimeSignatureRows() const;
    const std::vector<IdNamePair>& getResolutionRows() const;
    const FilterValueRanges& getValueRanges() const;
    bool isFavoritesOnly() const;
    void setFavoritesOnly(bool value);
    // The connection the filter model and the searches read.
    SQLMidiConnection* getActiveConnection() const { return activeConnection; }

    // Result search (GUI thread unless said otherwise) ----------------------
    // Rows per page of results.
    static constexpr int kPageSize = 200;
    // Every this many groove changes the editor is told its data changed.
    static constexpr int kChangeNoticeInterval = 100;

    // Starts loading a page on the active connection's query thread and
    // returns at once: from row 0 with newSearch, else behind the rows
    // already loaded.
    void startSearch(bool newSearch);
    // Runs the search again from row 0, or with viewOnly only marks the
    // browser's list for redrawing. Nothing while the database is not usable
    // or held by another instance.
    void refreshResults(bool viewOnly) override;
    // Stops the rhythm ranking and the running query, restarts the tag reader,
    // optionally records the search in the history, then searches again.
    void resetResultsAndRequery(bool recordHistory) override;
    // A new tag reader on its own connection to the active database.
    virtual void startTagReader();
    void setActiveConnection(bool online);
    // The active connection's sort order becomes the one clearing the filters
    // restores.
    void rememberSortOrder();
    // Lists the grooves whose file is missing on a worker; the list becomes
    // the result list at the next idle step.
    void showMissingFiles();
    bool isMissingFileListRunning() const;
    // Brings the full-text documents up to date after tag or groove changes:
    // the grooves of pendingIndexRefresh, or all of them when it is empty.
    // Behind edits that wait, or refused by another program's lock, the
    // refresh waits for the edit retry.
    virtual void refreshSearchIndex();
    // Every groove's document (after a tag or group was deleted), as above.
    void rebuildSearchIndex() override;
    bool hasUserDataChanged() const;

    // Connection callbacks, on the connection's threads. A row with another
    // column count than kRowColumnCount is refused (-1).
    int onRow(int columnCount, const char* const* values, const char* const* names) override;
    int collectRow(void* context, int columnCount, char** values, char** names) override;
    // The provider takes the user connection's change hook, so the
    // connection's own insert count is kept from here.
    int onRowChanged(int operation, const char* database, const char* table, int64_t rowId) override;
    void onExecuteDone() override { onQueryDone(); }
    int onTableChange(int operation, const char* database, const char* table, int64_t rowId);
    // The last row has arrived: the list is handed over at the next idle step.
    void onQueryDone();

    // The periodic step of the GUI: finishes searches, loads further pages,
    // builds the columns after the first load. The two arguments are the tap
    // recorder's.
    virtual void idle(int a, int b);

    // The shown results; GUI thread only.
    const std::vector<MidiEntityInfo>& getResults() const;
    int getSelectedRow() const { return selectedRow; }
    void setSelectedRow(int row) { selectedRow = row; }
    void setSelectedEntityId(std::string id) { selectedEntityId = std::move(id); }
    std::vector<int>& getSelectedRows() override;
    // A shown row for a change in place (a favourite mark); null out of range.
    MidiEntityInfo* getResultRow(int row) override;
    // The selected groove's key in the current browser state (the one the
    // history records), and the rows selected together (the Conveniences
    // option), replaced by a copy.
    void setStateSelection(const std::string& key);
    const std::string& getStateSelection() const;
    void setMultiSelection(const std::vector<int>& rows);
    int getPageOffset() const;
    bool isSearching() const { return searchFlag.load(std::memory_order_acquire); }
    void setRestoreRowCount(int count);
    // Rhythm ranking of the last rhythm search, read by the next search.
    void setKnockseekRanking(std::vector<std::string> ids, std::vector<float> distances);
    void setScoreOrder(bool byScore, bool descending);
    void setVerifyFiles(bool verify) { verifyFiles = verify; }
    void setSearchOnlyOnline(bool only);
    FullTextRefresh& getPendingIndexRefresh() { return pendingIndexRefresh; }
    // Process-wide count of groove inserts and updates.
    static int64_t processChangeCount() { return processChangeCounter.load(std::memory_order_acquire); }

    // Result columns (GUI thread) --------------------------------------------
    virtual void buildResultColumns();
    void resetResultColumnLayout() override;
    void hideResultColumn(const std::string& title) override;
    void hideResultColumnById(int sortId);
    // A position past the end appends.
    void showResultColumn(const std::string& title, int position) override;
    void showResultColumnById(int sortId, int position);
    void setResultColumnWidth(int index, int width);
    void moveResultColumn(int from, int to);
    // Leading visible columns that stay in place: two, three while the online
    // column stands in front.
    int getFixedResultColumnCount() const override;
    const std::vector<std::unique_ptr<ResultColumn>>& getAllResultColumns() const override;
    const std::vector<ResultColumn*>& getVisibleResultColumns() const override;
    // The online catalogue is the active connection and ready.
    bool isOnlineSearchActive() const;
    // Only the flag, as a restored state or a test sets it; the switch the
    // browser uses is setOnlineSearchMode.
    void setOnlineSearchFlag(bool online) { onlineSearchMode = online; }

    // Online search mode (GUI thread) ------------------------------------------
    // Switches the online search mode on (connecting to the catalogue first,
    // or refreshing the online database) or off (stopping the work under way).
    void setOnlineSearchMode(bool on);
    bool isOnlineCatalogueBusy() const;
    bool isOnlineDatabaseThreadRunning() const;
    bool isDownloadingOnlineMidi() const;
    // Whether a download failure is to be shown; copies its text when asked.
    bool getDownloadMessage(std::string* text) const;
    void cancelOnlineDownload();
    std::string getOnlineStatusText() const;
    std::string getCatalogueErrorText() const;
    bool isCatalogueConnecting() const;
    bool isCatalogueFailed() const;
    bool isOnlineSearchMode() const { return onlineSearchMode; }
    OnlineMidiManager* getOnlineCatalogue() const;
    // Starts the OnlineDatabaseThread unless one runs or another instance
    // holds the database mutex; whether it started.
    bool startOnlineRefresh();

    // The catalogue's reports (OnlineMidiListener), on its threads.
    void onCatalogueReceived() override;
    void onCatalogueError(const std::string& text) override;
    void onPackDatabasesUpdated() override;
    void onGrooveDownloaded(std::unique_ptr<MidiLoop> loop) override;
    void onDownloadError(const std::string& text) override;

    // Online catalogue database (Part of the online refresh) ------------------
    // Copies the favourite marks of the online database into its favourites file.
    void saveOnlineFavorites(int schemaVersion);
    void closeOnlineDatabases();
    // A new connection on the online database's file.
    void reopenOnlineDatabase();
    // Registry value: "0" while a refresh rewrites the online database.
    static constexpr const char* kLastOnlineScanValue = ProviderOnlineRefresh::kLastOnlineScanValue;

    void setBrowser(SQLiteMidiBrowser* view);
    void setBrowserHeight(int height);
    SQLiteMidiBrowser* getBrowser() const { return browser; }

    // The rhythm search pattern; present while a rhythm search is active.
    void setKnockseekPattern(std::unique_ptr<MidiContainer> pattern);
    MidiContainer* getKnockseekPattern() const override;
    int getKnockseekState() const override;
    void setKnockseekState(int state) override;
    // Writes the rhythm search pattern as a standard MIDI file at path;
    // false without a pattern or when the write fails.
    bool writeKnockseekPatternFile(const std::string& path) override;

    // Browser state in the editor's saved state (GUI thread) -----------------

    void writeVisibleResultColumns(TextStream& out) override;
    void writeVisibleFilterColumns(TextStream& out) override;
    void writeBrowserHeight(TextStream& out) override;
    // Neither is written while the online search is active.
    void writeSelectedTags(TextStream& out) override;
    void writeExcludedTags(TextStream& out) override;
    void writeSelectedFile(TextStream& out) override;
    // "KnockseekLoop  {" with the pattern's text and "}", or "ClearKnockseek".
    void writeKnockseekLoop(TextStream& out) override;
    void writeFavoritesOnly(TextStream& out) override;
    // "OnlineSearchMode " and "SearchOnlyOnline" lines; the editor's state
    // does not hold them.
    void writeOnlineFlags(TextStream& out);
    std::string formatSelectedTags() const;
    std::string formatExcludedTags() const;

    void restoreVisibleResultColumns(std::string_view text);
    void restoreVisibleFilterColumns(std::string_view text);
    // A text without any "1" is kept empty; the excluded marks are emptied too.
    void restoreSelectedTags(std::string_view text);
    void restoreExcludedTags(std::string_view text);
    void restoreKnockseekLoop(std::unique_ptr<MidiContainer> pattern);
    void setKnockseekCleared(bool cleared);
    // Reads the block the current line of ctx opens into a new pattern
    // container and keeps it pending. A block that breaks the bounds, or has
    // no events, is consumed and dropped with a log line (false).
    bool readKnockseekLoopBlock(ReaderContext& ctx);
    // The editor's reader hands every line of its section here: true when the
    // key was one of the browser's and has been taken.
    bool readBrowserStateEntry(ReaderContext& ctx) override;
    bool hasPendingBrowserState() const;

    // Appliers, run by the idle step once the columns exist. Each frees its
    // text; the column appliers answer whether the text was invalid (the
    // default layout is then in place).
    bool applyResultColumns();
    bool applyFilterColumns();
    void applyTagSelection();

    // The browser is going away: a tap recording and a groove download stop.
    void stopBrowserActivity();
    // The notice the next rhythm search reads and clears that the browser
    // ended a recording.
    bool takeKnockseekRecordingStopped();

    // Result selection (GUI thread) -------------------------------------------
    // Makes selectedRow the selection and prepares its preview loop; a groove
    // whose file is missing marks the row, or in online mode, when its
    // library is not installed here, starts its download.
    void selectResult(bool userAction);
    // The file of a result row below the MIDI folders; empty when its stored
    // path would lead elsewhere (absolute without a placeholder, a ".." part,
    // outside its root once resolved).
    std::string resolveResultPath(const MidiEntityInfo& row);
    const std::string& getSelectedPath() const;
    const std::string& getSelectedName() const;
    const std::string& getSelectedEntityId() const { return selectedEntityId; }
    MidiLoop* getFileLoop() const;
    MidiLoop* getPreviewLoop() const override;
    MidiLoop* getPreviousPreviewLoop() const;
    double getPreviewTempo() const;

    // Search history (GUI thread) --------------------------------------------
    static constexpr size_t kMaxHistory = 100;
    // Records the search on screen; the forward list is dropped.
    virtual void pushHistory();
    SearchSnapshot captureSearchState();
    void historyBack();
    void historyForward();
    void restoreSearchState(SearchSnapshot& snapshot);
    // Removes every filter; with refresh the tag reader and the search run
    // again.
    void clearAllFilters(bool refresh);
    int activeFilterCount() const;
    const std::vector<SearchSnapshot>& getBackHistory() const;
    const std::vector<SearchSnapshot>& getForwardHistory() const;
    const SearchSnapshot& getCurrentSnapshot() const;
    int getRestoreRowCount() const;

    // Filter availability and reload ------------------------------------------
    // Body of the tag reader: the values still found under the filter the
    // reader was started with, published for the idle step.
    void readTags(SQLMidiConnection* connection) override;
    virtual void applyFilterAvailability();
    // Switches the active connection after the online search mode, rebuilds
    // the filter columns keeping the user's choices by name, searches again.
    void reloadFilterColumns(bool recordHistory);
    // A copy of the last published availability.
    FilterAvailability getFilterAvailability() const;
    bool isAvailabilityReady() const;

    // Tags and tag edits (GUI thread) ----------------------------------------
    void onTagSelected(const std::string& groupTitle, const std::string& tagName);
    void onTagDeselected(const std::string& groupTitle, const std::string& tagName);
    void clearSelectedTags(bool refresh);
    const std::vector<TagSelection>& getSelectedTags() const;
    std::vector<std::string>& getPendingAddTagIds() override;
    std::vector<std::string>& getPendingRemoveTagIds() override;
    void applyTagEditsToGroove(const std::string& entityId, bool isFactory, bool execute) override;
    // The pending tag edits on every groove below one of the folders (whole
    // folders, as stored in PATHS.Path; they join the index refresh), as the
    // background job (under the database mutex, its statements run once at
    // its end). False, with a log line, when it did not start; the job is
    // over when isJobRunning() answers false. GUI thread.
    static constexpr uint64_t kFolderTagEditJob = 1;
    bool startFolderTagEdit(const std::vector<std::string>& folderPaths, bool isFactory) override;
    // Brings the search documents of the grooves the tag edits changed up to
    // date (nothing when none changed) and forgets them. GUI thread, no job
    // running.
    void refreshIndexAfterTagEdits() override;
    // Edits of the user's that another program's lock on a groove database
    // kept from being written (tags, favourites, genres, priorities, tag
    // names) wait and are written by a worker at a later idle step: true
    // while any wait or are being written. GUI thread.
    bool hasUnwrittenEdits() const;
    void runJob(uint64_t argument) override;
    // Adds one MIDI file to a groove database (connection null: the user
    // database). False when it is registered already (checked with commit)
    // or cannot be stored. From a worker (a connection given) the switch out
    // of the online search is only requested, for the idle step.
    bool registerUserMidiFile(const MidiFile& file, const std::string& filePath, const std::string& libraryPath,
                              const std::string& header, const std::string& name, bool commit,
                              SQLMidiConnection* connection) override;
    // A user MIDI file's groove follows what the editor did to its file: moved
    // or renamed (header: the new folder's name, empty to keep the old one)
    // or removed; a folder and the folders below it re-pointed. GUI thread,
    // on the user database with the running search stopped; the changed
    // grooves' search documents follow. False, with nothing changed, while
    // the user database is not ready (none open, a user-MIDI job running) or
    // when no such groove or folder is stored.
    bool moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder, const std::string& oldName,
                          const std::string& newName, const std::string& libraryPath,
                          const std::string& header) override;
    bool removeUserMidiFile(const std::string& folder, const std::string& name,
                            const std::string& libraryPath) override;
    bool moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder) override;
    // One statement with its values bound, on the user database (GUI thread,
    // as above); the derived search data follow. SQLite's code, 0 when done;
    // 1 while the user database is not ready.
    int runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values) override;
    // Back to the local database as the online switch's off step does: the
    // catalogue's work and refresh stopped, the mode left and the filters
    // reloaded. Job starters call it before a user-MIDI job.
    void leaveOnlineSearchMode();
    bool isOnlineModeOffRequested() const;

    // The groove browser panel, the database status views and the settings
    // window (GUI thread) ------------------------------------------------------
    // The database is available and no user-MIDI import or removal runs.
    bool isDatabaseIdle() override;
    // The user database is usable and no user-MIDI import or removal runs:
    // a folder change can be taken now.
    bool isUserDatabaseReady() override;
    // A rebuild is possible: the database is idle and no reopen is pending,
    // or its status says the user or the online database is corrupt.
    bool canRebuildDatabase() override;
    // A user-MIDI job was cancelled and rolls its work back.
    bool isRollingBack() const;
    // The running user-MIDI job's phase, whether it removes a folder's old
    // entries, and its file counts.
    int getImportPhase() const { return getProgressPhase(); }
    bool isImportRemovingFiles() const override { return isRemovingFolders(); }
    int getAddedFileCount() const override { return getImportedFileCount(); }
    // Asks the browser panel to reopen the user and online databases at its
    // next status poll; the panel clears the request when it does. A
    // finished user MIDI job asks as well: its reopen clears the changed mark.
    void requestDatabaseReopen() { databaseReopenRequested.store(true, std::memory_order_release); }
    bool needsDatabaseReopen() const
    {
        return databaseReopenRequested.load(std::memory_order_acquire) || hasUserDataChanged();
    }
    void clearDatabaseReopenRequest() { databaseReopenRequested.store(false, std::memory_order_release); }
    // Clears every filter: tag marks, the rhythm pattern, the sort order,
    // favourites-only and the web-shop filter; with refresh the search runs again.
    void cancelKnockseekSearch(bool refresh) { clearAllFilters(refresh); }
    // The next page of results is fetched at the next idle step.
    void requestMoreResults();
    bool isMoreResultsPending() const;
    // "Search with Tags" with a tempo range (beats per minute); a range whose
    // bounds are not positive searches without one.
    virtual bool searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop, int minTempo, int maxTempo);
    // Whether the last "Search with Tags" set a tempo range; cleared with the filters.
    bool hasTagSearchTempoRange() const;
    // Imports one folder again (a user library or the User MIDI folder);
    // false, with nothing started, while the user database is not ready.
    bool syncUserFolder(const std::string& path, const std::string& name) override;
    // Brings the database's user folders in line with the settings: all user
    // libraries, and the folders to include. False, with nothing started and
    // the lists untouched, while the user database is not ready.
    bool applyUserMounts(std::vector<MountInfo> allLibraries, std::vector<MountInfo> enabledFolders) override;

protected:
    // Opens the online catalogue database; the provider without the online
    // catalogue has none to open (0).
    virtual int openOnlineDatabase(const std::string& path, bool skipCheck);
    // Body of a rebuild on the reader thread, under the database mutex:
    // favourites saved, the user and online databases emptied (recreated when
    // their status said they were corrupt) and reopened.
    void wipeDatabases(int statusAtRestart) override;


    // The online connection and the read-only connections of the workers
    // that only read (one part, its thread rule in its header).
    std::unique_ptr<ProviderConnections> connections;
    // The tap recorder, the scoring engine, the search pattern and what the
    // rhythm ranking reads (one part, its thread rule in its header).
    std::unique_ptr<ProviderRhythmSearch> rhythmSearch;
    // The workers of the online refresh, the rhythm ranking, the user-MIDI
    // jobs and the missing-file list, and the connections the jobs write
    // through (one part, its thread rule in its header).
    std::unique_ptr<ProviderWorkerSlots> workers;
    bool onlineSearchMode = false;
    int browserHeight = kInitialBrowserHeight;
    bool verifyFiles = false;

    // What the library scan and the import walks report, and the fix table
    // the walks apply (one part, its thread rule in its header).
    std::unique_ptr<ProviderScanProgress> scanProgress;
    void setCurrentLibraryName(std::string name);

    // The filter columns, the tag marks and edits and the other choices the
    // query is built from; the tag reader's availability hand-over (two
    // parts, their thread rules in their headers).
    std::unique_ptr<ProviderFilterModel> filterModel;
    std::unique_ptr<ProviderAvailabilityHandOver> availabilityHandOver;

    // Online download of a groove of the catalogue; the provider without the
    // online catalogue downloads nothing.
    virtual bool startGrooveDownload(const std::string& relativePath);
    virtual void cancelGrooveDownload();

    // The online catalogue, its reports and the groove download (one part,
    // its thread rule in its header).
    std::unique_ptr<ProviderCatalogueState> catalogueState;
    // The online refresh's steps (one part, its thread rule in its header).
    std::unique_ptr<ProviderOnlineRefresh> onlineRefresh;
    // The online catalogue database's open, close, reopen and refresh (one
    // part, its thread rule in its header).
    std::unique_ptr<ProviderOnlineDatabase> onlineDatabase;
    void createOnlineCatalogue();
    // Worker threads and the GUI thread; the GUI reads it behind the same lock.
    virtual void setOnlineStatusText(std::string text);
    // Idle steps of the online mode.
    void idleCatalogueRefreshed();
    void idleDownloadTaken();

    // The rows on screen, their paging and order and the result columns (one
    // part, GUI thread only).
    std::unique_ptr<ProviderResultList> resultList;
    FullTextRefresh pendingIndexRefresh;
    // What the folder tag edit job applies: written before it starts, read
    // by it only.
    struct FolderTagEdit
    {
        std::vector<std::string> folders;
        std::vector<std::string> addTagIds;
        std::vector<std::string> removeTagIds;
        bool isFactory = true;
    } folderTagEdit;
    SQLiteMidiBrowser* browser = nullptr;
    SQLiteDataBrowser* browserListener = nullptr;

    // The restored browser state waiting for the columns, the selection with
    // its preview loops and the search history (one part, GUI thread only).
    std::unique_ptr<ProviderBrowserState> browserState;

    // Copies what the query thread scores and checks rows with; called
    // before a query starts.
    void prepareRowContext();
    // The query's libraries without the catalogue's libraries installed here;
    // {"-1"} when that leaves none of a non-empty list.
    GrooveQuery withoutInstalledLibraries(GrooveQuery query);
    // Takes the finished query's rows (and checks their files when asked).
    void takeIncomingResults();

private:
    // The user and the active connection as the browser's steps stop their
    // work, clear their cancel flag, order their results and look a groove up
    // (null without one).
    QueryAbort* getUserQueryAbort() const;
    QueryCancellation* getUserCancellation() const;
    QueryCancellation* getActiveCancellation() const;
    ResultSortOrder* getActiveSortOrder() const;
    GrooveRhythmLookup* getActiveRhythmLookup() const;

    // What the running query reads, the rows it delivers, the missing-file
    // list and the ranking's matches (one part, its thread rule in its header).
    std::unique_ptr<ProviderQueryHandOver> queryHandOver;
    // A single file's registration and the user MIDI files' moves and
    // removals (one part, its thread rule in its header).
    std::unique_ptr<ProviderUserMidiFiles> userMidiFiles;
    // The library walk, the user folder walk and the file count (one part,
    // its thread rule in its header).
    std::unique_ptr<ProviderImportWalk> importWalk;
    // The user-MIDI jobs' bodies and their connection (one part, its thread
    // rule in its header).
    std::unique_ptr<ProviderUserMidiJobs> userMidiJobs;
    // The library scan (one part, its thread rule in its header).
    std::unique_ptr<ProviderLibraryScan> libraryScan;
    // The kit-piece table's fill (one part, its thread rule in its header).
    std::unique_ptr<ProviderKitPieces> kitPieces;
    static std::atomic<int64_t> processChangeCounter;
    void idleSearchFinished();
    void updateFilterBadge();
    void idleFirstLoad();

    void startUserMidiThread(std::unique_ptr<Thread> thread);
    void applyLibraryFixes(const std::string& library, std::string& header, std::string& name) const;
    void setCurrentImportFolder(std::string folder);

    void idleApplyBrowserState();
    // A copy of a rhythm pattern in a fresh container with its own 4/4 loop.
    std::unique_ptr<MidiContainer> copyPattern(const MidiContainer& pattern) const;
    void stopKnockseekExport();
    // Whether the snapshot describes the search on screen.
    bool sameSearch(const SearchSnapshot& snapshot);
    std::atomic<bool> databaseReopenRequested{false};
    // The user's edits a lock kept back and their retry (one part, its
    // thread rule in its header).
    std::unique_ptr<ProviderEditRetry> editRetry;
    // The idle step's part: edits the connections kept are taken over, a
    // finished pass's outcome settled, the next pass started when due.
    void idleEditRetry();
    void collectUnwrittenEdits();
    // The connections stop counting the settled runs as waiting.
    void settleEditItems(std::vector<EditRetryItem> settled);
    // A last attempt at what waits, the rest given up with a log line saying why.
    void finishEditRetry(const char* why);
    // The documents of the changes, or every groove's, now or after the
    // edits that wait.
    void refreshDocuments(const FullTextRefresh& changes, bool wholeIndex);
};
