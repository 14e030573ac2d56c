// The provider's result search: a filter becomes a search on the active
// connection's query thread (a rhythm search's through the ranking on the
// rhythm thread, which reads the matched grooves' rows), rows arrive there one
// by one, are scored and ordered, and the finished list is handed to the GUI
// thread by the idle step, which also picks up the tag reader's filter
// availability, builds the columns after the first load and applies a
// restored browser state. The tag buttons' selection and the tag editor's
// edits start searches again.
#include "provider/SQLMidiDataProvider.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "database/FullTextRefresh.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLiteLockWait.h"
#include "foundation/Log.h"
#include "kit/KitPieceProvider.h"
#include "provider/DatabaseStatus.h"
#include "provider/ForegroundWork.h"
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderEditRetry.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderQueryHandOver.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderThreads.h"
#include "provider/ProviderUserMidiFiles.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/ResultColumn.h"
#include "provider/SQLFactoryTagInterface.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"

// Runs searches on activeConnection and carries their rows through queryHandOver into the list the
// GUI reads. startSearch ends the earlier query, then chooses a folder listing, a rhythm ranking
// or a filter search; onRow stores rows on the query's thread and idleSearchFinished takes them
// over. incomingLock_ guards the rows on their way and availabilityLock_ the tag reader's
// findings. A worker is joined before its connection or its input copies are used again, and
// filter changes pass through startTagReader as well as the search.
std::atomic<int64_t> SQLMidiDataProvider::processChangeCounter {0};

namespace {

// SQLite's row-change operations.
constexpr int kInsertOperation = 18;
constexpr int kUpdateOperation = 23;

// Lists every groove of a copy of the user database and keeps those whose
// file cannot be opened.
class MissingFilesThread : public Thread
{
public:
    // connection: the provider's, for this worker alone until it is joined.
    MissingFilesThread(SQLMidiConnection& connection, SQLMainPageBridge* bridge,
                       std::function<void(std::vector<MidiEntityInfo>)> done)
        : connection_(connection), bridge_(bridge), done_(std::move(done))
    {
    }
    // Joins here and not in the base class: by the time the base destructor runs, done_ is
    // destroyed and run() is no longer this class's.
    ~MissingFilesThread() override { stopAndJoin(); }

protected:
    // The return value is 1 in both cases; what tells a finished list from a stopped one is
    // whether done_ was called.
    int run() override
    {
        std::vector<MidiEntityInfo> missing;
        for (MidiEntityInfo& row : connection_.getAllGrooveRows())
        {
            if (stopRequested())
                return 1;
            const std::string path = bridge_->getResultPath(row);
            // Opening tests read permission as well as existence, so a file that is there but
            // unreadable is listed too. An empty path counts as missing without a system call, and
            // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
            const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
            {
                ::close(fd);
                continue;
            }
            row.fileAvailable = false;
            row.fileChecked = true;
            row.matchScore = -1.0f;
            missing.push_back(std::move(row));
        }
        // Catches a stop that came during the last file, after the test in the loop.
        if (!stopRequested())
            done_(std::move(missing));
        return 1;
    }

private:
    SQLMidiConnection& connection_;
    SQLMainPageBridge* bridge_;
    std::function<void(std::vector<MidiEntityInfo>)> done_;
};

// The filter model's pending tag edits queued on one groove of the user
// database (run now with execute; a lock's refusal leaves them waiting for
// the edit retry), its id added to the documents to refresh. GUI thread.
void applyGrooveTagEdits(SQLMidiConnection* userConnection, const ProviderFilterModel& edits,
                         const std::string& entityId, bool isFactory, bool execute,
                         FullTextRefresh& pendingIndexRefresh)
{
    if (!userConnection)
    {
        logError("Tag edits of groove %s: no user database\n", entityId.c_str());
        return;
    }
    ForegroundWork work(*userConnection);
    for (const std::string& tagId : edits.pendingAddTagIds)
        userConnection->queueAddTagToGroove(entityId, tagId, isFactory ? "1" : "0");
    for (const std::string& tagId : edits.pendingRemoveTagIds)
        userConnection->queueRemoveTagFromGroove(entityId, tagId);
    if (execute)
    {
        // Refused by a lock, the edits wait on the connection for the retry.
        const int code = userConnection->runPendingSql(false);
        if (code != 0 && !groovedb::isLockRefusal(code))
            logError("Tag edits of groove %s failed (%i)\n", entityId.c_str(), code);
    }
    // Noted whatever became of the statements, also when they were only queued: the document
    // refresh runs later, from refreshIndexAfterTagEdits.
    if (!pendingIndexRefresh.addGroove(entityId))
        logError("Tag edits: '%s' is no groove id; its search document is not refreshed\n", entityId.c_str());
}

// The ranking thread running on this thread, if any: its stop request keeps
// a finished ranking from being published.
thread_local const Thread* tRankingThread = nullptr;

}  // namespace

bool SQLMidiDataProvider::isOnlineSearchActive() const
{
    // The reader thread picks the active connection while it opens the
    // databases; it is ours to read once it has said they are ready.
    if (!isDatabaseReady())
        return false;
    // The null test matters: with neither an active nor an online connection, the comparison alone
    // would find two null pointers equal.
    return activeConnection != nullptr && activeConnection == connections->onlineConnection.get() && isCatalogueReady();
}

void SQLMidiDataProvider::setActiveConnection(bool online)
{
    // A borrowed pointer, null if the chosen database is not open. It has to be set again whenever
    // the connection behind it is replaced.
    activeConnection = online ? connections->onlineConnection.get() : userConnection.get();
}

void SQLMidiDataProvider::rememberSortOrder()
{
    // Without a connection the order saved earlier stays as it is.
    if (activeConnection == nullptr)
        return;
    savedSortColumn.store(activeConnection->sortColumn, std::memory_order_release);
    savedSortDescending.store(activeConnection->sortDescending, std::memory_order_release);
}

bool SQLMidiDataProvider::hasUserDataChanged() const
{
    // While an import or removal runs the answer is no, even if the flag is set already; the
    // change shows once the job has ended. Reading does not clear the flag.
    return !isUserMidiThreadRunning() && !isUserMidiRemoveThreadRunning() &&
           userDataChanged.load(std::memory_order_acquire);
}

std::vector<std::string> SQLMidiDataProvider::getKnockseekMatchIds() const
{
    return queryHandOver->getKnockseekMatchIds();
}

std::vector<float> SQLMidiDataProvider::getKnockseekMatchDistances() const
{
    return queryHandOver->getKnockseekMatchDistances();
}

void SQLMidiDataProvider::setKnockseekRanking(std::vector<std::string> ids, std::vector<float> distances)
{
    queryHandOver->setKnockseekRanking(std::move(ids), std::move(distances));
}

void SQLMidiDataProvider::setScoreOrder(bool byScore, bool descending)
{
    resultList->setScoreOrder(byScore, descending);
}

GrooveQuery SQLMidiDataProvider::withoutInstalledLibraries(GrooveQuery query)
{
    return connections->withoutInstalledLibraries(std::move(query), userConnection.get());
}

void SQLMidiDataProvider::prepareRowContext()
{
    // Rows are built from this context on another thread, so it may be changed only while no query
    // delivers rows. startSearch calls it after abortAndWait.
    queryHandOver->prepareRowContext(*resultList, filterModel->valueRanges, isOnlineSearchActive() || verifyFiles, userConnection.get());
}

// With newSearch the gathered rows are dropped and paging starts over; without it the next page is
// added to them. The call returns before the rows are there: they are shown when
// idleSearchFinished sees the end notice.
void SQLMidiDataProvider::startSearch(bool newSearch)
{
    searchFlag.store(true, std::memory_order_release);
    SQLMidiConnection* connection = activeConnection;
    if (connection == nullptr)
    {
        logError("Groove search: no database to search\n");
        return;
    }
    // The previous query has ended when this returns, its end notice with it.
    connection->abortAndWait();
    // idleSearchFinished takes a set cancel flag together with queryFinished_ as a finished
    // search. Both are reset after the old query has ended and before the new one starts, so the
    // old end cannot pass for the new one.
    connection->setCancelled(false);
    queryHandOver->queryFinished_.store(false, std::memory_order_release);
    queryHandOver->searchingConnection_.store(connection, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
        if (newSearch)
            queryHandOver->incomingResults.clear();
        resultList->advancePage(newSearch);
    }
    clearEndMarker();
    GrooveQuery query = currentQuery();

    if (onlineSearchMode && resultList->searchOnlyOnline)
        query = withoutInstalledLibraries(std::move(query));
    prepareRowContext();

    // Folder paths come before a rhythm pattern: when both are set, the folders are listed and no
    // ranking starts.
    if (!query.folderPaths.empty())
    {
        connection->rowLimit = resultList->pageSize;
        connection->rowOffset = resultList->pageOffset;
        connection->nextListener = this;
        connection->listFolderGrooves(query);
        return;
    }
    if (rhythmSearch->knockseekPattern != nullptr) {
        // The old ranking must be joined before prepareRanking, which replaces the pattern and
        // query that thread reads without a lock. The local query is not used on this branch; the
        // thread works from rankingQuery_.
        std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::knockseekExportThread);
        stopAndDelete(previous);
        prepareRanking();
        // The ranking reads through connections of its own, kept from one
        // ranking to the next; the last ranking has been joined.
        SQLMidiConnection* userCopy = userConnection ? connections->rankingOnUser.aimAt(*userConnection) : nullptr;
        SQLMidiConnection* onlineCopy = connections->onlineConnection
                                            ? connections->rankingOnOnline.aimAt(*connections->onlineConnection)
                                            : nullptr;
        if (!workers->installAndStart(
                &ProviderWorkerSlots::knockseekExportThread,
                std::make_unique<MidiNowExportThread>(*this, userCopy, onlineCopy, connection == userConnection.get()),
                "RhythmRanking"))
            logError("Could not start the rhythm ranking\n");
        return;
    }
    connection->rowLimit = resultList->pageSize;
    connection->rowOffset = resultList->pageOffset;
    connection->nextListener = this;
    connection->searchGrooves(query, true);
}

void SQLMidiDataProvider::setRankingThread(const Thread* thread)
{
    tRankingThread = thread;
}

// Runs on the ranking thread: narrows the query, cuts the pattern, lets rhythmRanker_ measure the
// distances, publishes the best ids and then reads their rows through the same private connection.
// userCopy and onlineCopy may each be null; rankOnUser chooses which one is ranked.
void SQLMidiDataProvider::rankKnockseekPattern(SQLMidiConnection* userCopy, SQLMidiConnection* onlineCopy,
                                               bool rankOnUser)
{
    // The exchange clears the mark, so one suspension skips one ranking and the next runs
    // normally.
    if (rhythmSearch->knockseekSuspended.exchange(false, std::memory_order_acq_rel))
        return;
    // The pattern and the filter were copied on the GUI thread when the
    // ranking started: the GUI may replace its own meanwhile.
    if (!rhythmSearch->rankingPattern_ || rhythmSearch->rankingPattern_->getLoop() == nullptr)
        return;
    // A copy, because excluded libraries are appended to it below and rankingQuery_ should stay as
    // it was prepared.
    GrooveQuery query = rhythmSearch->rankingQuery_;
    if (rhythmSearch->rankingOnlineOnly_ && onlineCopy != nullptr && userCopy != nullptr) {
        const std::vector<MidiLibraryInfo> online = onlineCopy->getLibraries();
        // Libraries are matched by name, since ids differ between the databases. If one is id 3 in
        // the user database and id 7 online, 7 is excluded, because the exclusion is meant for the
        // online database.
        for (const MidiLibraryInfo& mine : userCopy->getLibraries())
            for (const MidiLibraryInfo& theirs : online)
                if (theirs.name == mine.name)
                    query.excludedLibraryIds.push_back(theirs.id);
    }
    const MidiContainer& pattern = *rhythmSearch->rankingPattern_;
    std::unique_ptr<MidiLoop> queryLoop = pattern.getLoop()->copyRange(pattern.StartTime, pattern.EndTime);
    while (reopening.load(std::memory_order_acquire))
    {
        // Tested on each round of the wait: a GUI thread joining this one would otherwise have to
        // sit out the whole reopen.
        if (tRankingThread != nullptr && tRankingThread->stopRequested())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SQLMidiConnection* ranking = rankOnUser ? userCopy : onlineCopy;
    std::vector<RhythmMatch> matches;
    KitPieceProvider* catalogue = bridge != nullptr ? bridge->getKitPieceProvider() : nullptr;
    PieceVendor* vendor = catalogue != nullptr && catalogue->vendorCount() > 0 ? catalogue->getVendor(0) : nullptr;
    // If a connection, a kit vendor or the ranker is lacking, matches stays empty and the empty
    // ranking is still published, so ids from an earlier pattern do not linger.
    if (ranking != nullptr && vendor != nullptr && rhythmSearch->rhythmRanker_)
        rhythmSearch->rhythmRanker_(*ranking, queryLoop.get(), *vendor, &pattern, rhythmSearch->rankingFromTaps_, query,
                                    matches);
    queryLoop.reset();

    // Stable: the engine orders equal distances by id, and with many equal
    // distances that order decides which grooves make the first hundred.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const RhythmMatch& a, const RhythmMatch& b) { return a.distance < b.distance; });
    std::vector<std::string> ids;
    std::vector<float> distances;
    // The limit counts matches looked at, not ids kept. After the sort this makes no difference,
    // as those beyond the distance limit stand at the end. ids and distances grow together, so the
    // same index belongs to the same groove in both.
    for (size_t i = 0; i < matches.size() && i < kMaxRankedGrooves; ++i)
    {
        if (matches[i].distance >= kMaxRankedDistance)
            continue;
        ids.push_back(matches[i].entityId);
        distances.push_back(matches[i].distance);
    }
    // The last chance to leave quietly: up to here no shared result has been touched, so a stopped
    // ranking leaves the published one in place.
    if (tRankingThread != nullptr && tRankingThread->stopRequested())
        return;
    rhythmSearch->knockseekHasMatches.store(!ids.empty(), std::memory_order_release);
    queryHandOver->publishRanking(ids, distances);
    if (ranking == nullptr)
        return;
    // The rows are scored on this thread with the new ranking.
    queryHandOver->rowContext_.matchIds = ids;
    queryHandOver->rowContext_.matchDistances = distances;
    queryHandOver->rowContext_.sortByScore = true;
    // startSearch had named the active connection; the rows now come from this thread's own copy,
    // so the notice is redirected before the query starts.
    queryHandOver->searchingConnection_.store(ranking, std::memory_order_release);
    ranking->setCancelled(false);
    ranking->nextListener = this;
    ranking->queryRowsForIds(ids, false);
    // idleSearchFinished waits for queryFinished_ and for the cancel flag on activeConnection.
    // This query ran on a private copy, so the flag on the active connection is set by hand;
    // without it the rows would never be taken over.
    if (activeConnection != nullptr)
        activeConnection->setCancelled(true);
}

// Called for one row at a time on the thread that runs the query. A row that makeRow refuses is
// answered with -1, which by SQLite's callback convention ends the query, so the rows after it are
// not read either.
int SQLMidiDataProvider::onRow(int columnCount, const char* const* values, const char* const*)
{
    MidiEntityInfo row;
    if (!queryHandOver->makeRow(columnCount, values, row))
        return -1;
    queryHandOver->storeRow(std::move(row));
    clearEndMarker();
    return 0;
}

int SQLMidiDataProvider::collectRow(void*, int columnCount, char** values, char** names)
{
    return onRow(columnCount, values, names);
}

void SQLMidiDataProvider::onQueryDone()
{
    queryHandOver->onQueryDone();
}

void SQLMidiDataProvider::takeIncomingResults()
{
    // The order counts: the file check works on the list that the first call has just filled.
    queryHandOver->takeIncomingResults(resultList->results);
    queryHandOver->checkResultFiles(resultList->results, bridge);
}

// With viewOnly the existing rows are only marked for redrawing; without it the list is emptied
// and searched again. Nothing happens while the database is unusable or its mutex is held
// elsewhere, so callers cannot count on a search having started.
void SQLMidiDataProvider::refreshResults(bool viewOnly)
{
    if (!isDatabaseUsable())
        return;
    bool heldHere = false;
    if (testDatabaseMutex(heldHere) && !heldHere)
        return;
    if (viewOnly && browserListener != nullptr)
    {
        browserListener->setResultsDirty();
        browserListener->setViewDirty();
        return;
    }
    if (!viewOnly)
    {
        if (bridge != nullptr && bridge->isConveniencesOn())
            resultList->selectedRows.clear();
        if (bridge != nullptr)
            bridge->stopPreview();
        resultList->results.clear();
        // The row number pointed into the list just cleared. The selection itself lives on in
        // selectedEntityId, by which idleSearchFinished finds the row again.
        selectedRow = -1;
        startSearch(true);
    }
    updateFilterBadge();
}

void SQLMidiDataProvider::updateFilterBadge()
{
    if (browser != nullptr)
        browser->updateActiveFilterBadge(activeFilterCount());
}

void SQLMidiDataProvider::resetResultsAndRequery(bool recordHistory)
{
    // The ranking is ended first, because as its last step it sets the cancel flag on
    // activeConnection and could undo the reset below.
    std::unique_ptr<Thread> ranking = workers->take(&ProviderWorkerSlots::knockseekExportThread);
    stopAndDelete(ranking);
    if (userConnection)
    {
        userConnection->abortAndWait();
        userConnection->setCancelled(false);
    }
    updateFilterBadge();
    startTagReader();
    if (recordHistory)
        pushHistory();
    refreshResults(false);
}

void SQLMidiDataProvider::startTagReader()
{
    std::unique_ptr<Thread> previous;
    {
        // The lock covers only the move out of the shared pointer. Joining under it could block
        // for good if the reader needed the same lock to finish.
        std::lock_guard<std::mutex> guard(handOverLock_);
        previous = std::move(tagReaderThread);
    }
    if (previous)
    {
        // What the stopped reader found belongs to the old filter.
        {
            std::lock_guard<std::mutex> guard(availabilityHandOver->availabilityLock_);
            availabilityHandOver->tagReaderStopping_ = true;
        }
        stopAndDelete(previous);
        std::lock_guard<std::mutex> guard(availabilityHandOver->availabilityLock_);
        // Lowered after the join and not before, otherwise the old reader could still publish. The
        // new reader starts after this, so its findings are accepted.
        availabilityHandOver->tagReaderStopping_ = false;
    }
    if (activeConnection == nullptr)
        return;
    // The reader's own read-only connection, kept from one filter change to
    // the next; the last reader has been joined.
    SQLMidiConnection* reader = connections->tagReaderFor(*activeConnection).aimAt(*activeConnection);
    // Without a connection no reader starts, and the availability found last remains in use.
    if (reader == nullptr)
        return;
    // It answers the reader alone: the end of its work is no search's end,
    // and a finished search's cancel flag does not hold back its rows.
    reader->nextListener = nullptr;
    reader->setCancelled(false);
    // The reader works on this copy: the columns belong to this thread.
    availabilityHandOver->tagReaderQuery_ = currentQuery();
    auto thread = std::make_unique<TagReaderThread>(*this, reader);
    thread->start();
    std::lock_guard<std::mutex> guard(handOverLock_);
    tagReaderThread = std::move(thread);
}

int SQLMidiDataProvider::onRowChanged(int operation, const char* database, const char* table, int64_t rowId)
{
    // The connection hears of the change first, but its answer is not used; the return value is
    // that of the counting below.
    if (SQLMidiConnection* connection = userConnection.get())
        connection->onRowChanged(operation, database, table, rowId);
    return onTableChange(operation, database, table, rowId);
}

// Counts inserted and updated rows of MIDIENTITY and tells the tag interface now and then, not on
// each row. Deletions and other tables are ignored.
int SQLMidiDataProvider::onTableChange(int operation, const char*, const char* table, int64_t)
{
    if ((operation != kInsertOperation && operation != kUpdateOperation) || table == nullptr
        || std::string_view(table) != "MIDIENTITY")
        return 0;
    SQLMidiConnection* connection = userConnection.get();
    // fetch_add returns the old value, so adding 1 gives this change a number of its own even when
    // several threads count. Without a user connection it stays 0.
    const int64_t mine = connection != nullptr ? connection->changeCounter.fetch_add(1) + 1 : 0;
    const int64_t everyone = processChangeCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (factoryTagInterface == nullptr)
        return 0;
    // Tested for equality, so the notice comes at one count and is not repeated after it. If 250
    // changes are expected, the 250th gives a notice even when the interval is not full, and the
    // tail of an import is not left untold.
    const bool expectedReached =
        connection != nullptr && mine == connection->expectedChangeCount.load(std::memory_order_acquire);
    if (everyone % kChangeNoticeInterval == 0 || expectedReached)
        factoryTagInterface->markChanged();
    return 0;
}

void SQLMidiDataProvider::refreshSearchIndex()
{
    // Nothing pending means the whole index is refreshed, not that there is nothing to do. Callers
    // that want no work in that case must test first, as refreshIndexAfterTagEdits does.
    const bool partial = !pendingIndexRefresh.grooveIds.empty() || !pendingIndexRefresh.folderPrefixes.empty();
    refreshDocuments(pendingIndexRefresh, !partial);
}

void SQLMidiDataProvider::rebuildSearchIndex()
{
    refreshDocuments({}, true);
}

void SQLMidiDataProvider::refreshDocuments(const FullTextRefresh& changes, bool wholeIndex)
{
    editRetry->refreshDocuments(userConnection.get(), suppressCallbacks, changes, wholeIndex,
                                [this] { collectUnwrittenEdits(); });
}

void SQLMidiDataProvider::showMissingFiles()
{
    if (!userConnection)
        return;
    // The user connection's query is ended before the lists are emptied, so it cannot add rows to
    // them afterwards.
    userConnection->abortAndWait();
    resultList->results.clear();
    {
        std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
        queryHandOver->incomingResults.clear();
    }
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::missingFilesThread);
    stopAndDelete(previous);
    // Its own read-only connection; the last list's worker has been joined.
    SQLMidiConnection* reader = connections->missingFiles.aimAt(*userConnection);
    if (reader == nullptr)
        return;
    // Lowered after the old worker is joined and before the new one starts, so a list left by the
    // old worker is not shown as the new result.
    queryHandOver->missingFilesReady_.store(false, std::memory_order_release);
    auto thread =
        std::make_unique<MissingFilesThread>(*reader, bridge, [this](std::vector<MidiEntityInfo> missing) {
            // Runs on the worker. The list is stored before the flag is raised with release order,
            // so the idle step that sees the flag also sees the complete list.
            std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
            queryHandOver->missingFiles_ = std::move(missing);
            queryHandOver->missingFilesReady_.store(true, std::memory_order_release);
        });
    if (!workers->installAndStart(&ProviderWorkerSlots::missingFilesThread, std::move(thread), "MissingFiles"))
        logError("Could not start the missing-file list\n");
}

bool SQLMidiDataProvider::isMissingFileListRunning() const
{
    return workers->isRunning(&ProviderWorkerSlots::missingFilesThread);
}

void SQLMidiDataProvider::requestMoreResults()
{
    // Only a mark: the idle step starts the page once the active connection is free. Several
    // requests before that step give one page, not several.
    resultList->morePagesPending = true;
}

bool SQLMidiDataProvider::isMoreResultsPending() const
{
    return resultList->morePagesPending;
}

const std::vector<MidiEntityInfo>& SQLMidiDataProvider::getResults() const
{
    return resultList->results;
}

std::vector<int>& SQLMidiDataProvider::getSelectedRows()
{
    // Row numbers into the result list, handed out for changing in place. They are not ids and
    // mean other grooves once the list has been replaced.
    return resultList->selectedRows;
}

MidiEntityInfo* SQLMidiDataProvider::getResultRow(int row)
{
    return resultList->row(row);
}

void SQLMidiDataProvider::setMultiSelection(const std::vector<int>& rows)
{
    resultList->selectedRows = rows;
}

int SQLMidiDataProvider::getPageOffset() const
{
    return resultList->pageOffset;
}

void SQLMidiDataProvider::setRestoreRowCount(int count)
{
    resultList->restoreRowCount = count;
}

int SQLMidiDataProvider::getRestoreRowCount() const
{
    return resultList->restoreRowCount;
}

void SQLMidiDataProvider::setSearchOnlyOnline(bool only)
{
    resultList->searchOnlyOnline = only;
}

const std::vector<std::unique_ptr<ResultColumn>>& SQLMidiDataProvider::getAllResultColumns() const
{
    return resultList->allResultColumns;
}

// Plain pointers to objects owned by allResultColumns. After the columns are rebuilt the layout
// must be reset before this list is used, as idleFirstLoad does.
const std::vector<ResultColumn*>& SQLMidiDataProvider::getVisibleResultColumns() const
{
    return resultList->visibleResultColumns;
}

void SQLMidiDataProvider::idle(int a, int b)
{
    // The tap recorder's own idle check takes no arguments.
    (void)a;
    (void)b;
    if (rhythmSearch->knockseek)
        rhythmSearch->knockseek->idle();
    idleEditRetry();

    // The exchange reads and clears in one step, so availability published after it raises the
    // flag anew and is applied in the next step.
    if (availabilityHandOver->availabilityReady.exchange(false, std::memory_order_acq_rel))
        applyFilterAvailability();
    // A user-MIDI worker registered a file while the online search was on.
    if (workers->onlineModeOffRequested.exchange(false, std::memory_order_acq_rel))
        leaveOnlineSearchMode();

    if (isReopenPending() && !loadPending.load(std::memory_order_acquire) && isDatabaseReady()
        && !catalogueState->catalogueConnecting.load(std::memory_order_acquire)
        && !catalogueState->catalogueUpdating.load(std::memory_order_acquire))
    {
        // A catalogue that connects or updates is followed by a refresh, and
        // a running refresh holds the database; the reopen waits for both.
        if (!workers->isRunning(&ProviderWorkerSlots::onlineDatabaseThread))
        {
            setReopenPending(false);
            restartDatabaseReader(false, true);
        }
    }

    if (queryHandOver->missingFilesReady_.exchange(false, std::memory_order_acq_rel)) {
        {
            // Both lists are set under one lock and end up equal, so the shared rows no longer
            // hold anything from before the missing-file list.
            std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
            resultList->results = std::move(queryHandOver->missingFiles_);
            queryHandOver->missingFiles_.clear();
            queryHandOver->incomingResults = resultList->results;
        }
        selectedRow = -1;
        refreshResults(true);
    }

    // Runs before the paging test, because it may ask for a further page itself while a longer
    // list is being restored; that page can then start in the same step.
    idleSearchFinished();

    if (resultList->morePagesPending && activeConnection != nullptr && !activeConnection->isExecuting())
    {
        // Cleared before the search starts, and loadingNextPage is set with it so that
        // idleSearchFinished leaves the scroll position alone when the page arrives. While a query
        // still runs, the request simply stays pending.
        resultList->morePagesPending = false;
        resultList->loadingNextPage = true;
        startSearch(false);
        if (browserListener != nullptr)
            browserListener->setResultsDirty();
    }

    // idleFirstLoad clears loadPending, so the test at the end of this step passes at once and a
    // restored browser state is applied without another round.
    if (loadPending.load(std::memory_order_acquire) && isDatabaseReady() && !isDatabaseFailed())
        idleFirstLoad();

    // The online catalogue: a finished refresh switches the mode on, a
    // finished download becomes the selection's loop.
    idleCatalogueRefreshed();
    idleDownloadTaken();

    // The browser state restored before the columns existed.
    if (isDatabaseReady() && !loadPending.load(std::memory_order_acquire) && !isDatabaseFailed())
        idleApplyBrowserState();
}

void SQLMidiDataProvider::idleSearchFinished()
{
    if (!isDatabaseUsable() || activeConnection == nullptr)
        return;
    bool heldHere = false;
    // A mutex held elsewhere puts the takeover off. Neither flag has been changed yet, so the next
    // idle step tries again.
    if (testDatabaseMutex(heldHere) && !heldHere)
        return;
    // Both signs are needed: the end notice from the query's thread and the cancel flag on the
    // active connection. A search that is still running lacks one of them.
    if (!queryHandOver->queryFinished_.load(std::memory_order_acquire) || !activeConnection->isCancelled())
        return;
    queryHandOver->queryFinished_.store(false, std::memory_order_release);
    // The rows are handed over here, on the thread that reads them.
    takeIncomingResults();
    // Reset now that the flag has served as the end sign; left set, it would hold back the rows of
    // a later query.
    activeConnection->setCancelled(false);
    refreshResults(true);
    searchFlag.store(false, std::memory_order_release);

    int found = -1;
    // An empty selectedEntityId ends the loop before its first round, so rows without an id are
    // not mistaken for the selection.
    for (size_t i = 0; i < resultList->results.size() && !selectedEntityId.empty(); ++i)
    {
        if (resultList->results[i].entityId == selectedEntityId)
        {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found >= 0)
    {
        selectedRow = found;
        if (browser != nullptr)
            browser->scrollToRow(found, !resultList->loadingNextPage);
    }
    else if (!resultList->loadingNextPage && browser != nullptr)
    {
        browser->scrollToTop();
    }
    // Cleared only here, since both scroll decisions above still read it: a further page must not
    // throw the list back to the top.
    resultList->loadingNextPage = false;
    if (resultList->restoreRowCount >= 1)
    {
        // Asks for pages until the restored length is covered. With 250 rows to restore and pages
        // of 100, the count goes 150, 50, -50, so three pages follow the first, and the negative
        // value ends the chain.
        resultList->morePagesPending = true;
        resultList->restoreRowCount -= resultList->pageSize;
    }
}

void SQLMidiDataProvider::idleFirstLoad()
{
    // A search begun before the load must be over before the columns and value ranges its rows
    // depend on are rebuilt.
    if (searchFlag.load(std::memory_order_acquire) && activeConnection != nullptr)
        activeConnection->abortAndWait();
    searchFlag.store(false, std::memory_order_release);

    buildResultColumns();
    resetResultColumnLayout();
    buildFilterColumns();
    resetVisibleFilterColumns();
    loadValueRanges();
    if (browser != nullptr)
    {
        browser->updateFilterColumnsMenu();
        browser->updateResultColumnsMenu();
        browser->applyBrowserHeight(browserHeight);
    }
    // Cleared before onDatabaseLoaded, so whatever the bridge asks in return already finds the
    // provider loaded.
    loadPending.store(false, std::memory_order_release);
    if (bridge != nullptr)
        bridge->onDatabaseLoaded();
    markUnplayableKitPieces();
    // Taken after the columns exist; an earlier snapshot would hold none of their selections.
    browserState->currentSnapshot = captureSearchState();
    if (hasLibraryChangesFound())
    {
        resetVisibleFilterColumns();
        resetResultColumnLayout();
    }
    // The exchange stands first in the condition, so the request is used up even when one of the
    // other tests fails, and it does not come back at a later load.
    if (scanProgress->onlineRefreshAfterLoad.exchange(false, std::memory_order_acq_rel) && !isDatabaseNewer()
        && !isDatabaseFailed() && connections->onlineConnection && catalogueState->onlineCatalogue
        && catalogueState->onlineCatalogue->getState() > OnlineMidiManager::kRequesting) {
        // The refresh a rescan asked for runs once the catalogue's pack list
        // is known; the search mode stays as the user left it.
        catalogueState->refreshKeepsMode_ = true;
        // The connection's statement is ended before the old thread is joined, so the join does
        // not have to wait for it.
        connections->onlineConnection->abortAndWait();
        std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
        stopAndDelete(previous);
        if (!workers->installAndStart(&ProviderWorkerSlots::onlineDatabaseThread,
                                      std::make_unique<OnlineDatabaseThread>(*this), "OnlineRefresh"))
            logError("Could not start the online refresh\n");
    }
    // The first search of the loaded database; false keeps it out of the search history.
    resetResultsAndRequery(false);
}

namespace {

// The name a selection is carried over by.
const std::string& carriedName(const FilterEntry& entry, int kind)
{
    // Returns a reference into the entry, valid only as long as the entry lives. Callers that keep
    // the name beyond a rebuild must copy it.
    switch (kind)
    {
    case kFilterLibrary: return entry.library.name;
    case kFilterSign: return entry.timeSignature.second;
    case kFilterResolution: return entry.resolution.second;
    case kFilterTagGroup: return entry.tag.name;
    default: return entry.nameAndId.first;   // kit pieces, power hands, genres
    }
}

// One visible filter column as it was before the rebuild. position is its place in the browser,
// and found marks a record already claimed, so two columns of the same kind and title each get
// their own.
struct SavedColumnSelection
{
    size_t position = 0;
    bool found = false;
    int kind = 0;
    std::string title;
    std::vector<std::string> names;
};

}  // namespace

void SQLMidiDataProvider::readTags(SQLMidiConnection* connection)
{
    availabilityHandOver->readTags(connection);
}

FilterAvailability SQLMidiDataProvider::getFilterAvailability() const
{
    return availabilityHandOver->getFilterAvailability();
}

void SQLMidiDataProvider::applyFilterAvailability()
{
    // The shared pointer keeps this set of findings alive while it is applied, even if the reader
    // publishes a newer one meanwhile.
    const std::shared_ptr<const FilterAvailability> availability = availabilityHandOver->latestAvailability();
    if (!availability)
        return;
    filterModel->applyFilterAvailability(*availability);
    if (browserListener != nullptr)
        browserListener->setViewDirty();
}

// Switches connection, rebuilds the filter columns from it, carries the selections over by name
// and searches again. onlineSearchMode must have its new value before the call, as the steps below
// read it.
void SQLMidiDataProvider::reloadFilterColumns(bool recordHistory)
{
    interruptQueries();
    if (userConnection)
        userConnection->setCancelled(false);

    ResultColumn* onlineColumn = nullptr;
    for (auto& column : resultList->allResultColumns)
    {
        if (column->sortId == ResultColumn::kOnlineSortId)
            onlineColumn = column.get();
    }
    // If there is no online column, this looks for a null pointer and finds none, so the branches
    // below neither insert nor erase anything.
    const auto shownOnline =
        std::find(resultList->visibleResultColumns.begin(), resultList->visibleResultColumns.end(), onlineColumn);
    if (bridge != nullptr)
    {
        bridge->setMidiOutputAllowed(!onlineSearchMode);
        bridge->updateMidiOutputIndicator(bridge->isMidiOutputEnabled());
    }
    if (onlineSearchMode && onlineColumn != nullptr && shownOnline == resultList->visibleResultColumns.end())
        resultList->visibleResultColumns.insert(resultList->visibleResultColumns.begin(), onlineColumn);
    else if (!onlineSearchMode && shownOnline != resultList->visibleResultColumns.end())
        resultList->visibleResultColumns.erase(shownOnline);

    if (onlineSearchMode && !connections->onlineConnection)
        logError("No online catalogue database: the filters stay on the user database\n");
    // Both conditions count: with the mode on but no catalogue database open, the search stays on
    // the user database.
    setActiveConnection(onlineSearchMode && connections->onlineConnection);

    // The choices by name: ids differ between the databases.
    std::vector<SavedColumnSelection> saved;
    for (size_t position = 0; position < filterModel->visibleFilterColumns.size(); ++position) {
        const FilterColumn* column = filterModel->visibleFilterColumns[position];
        SavedColumnSelection selection;
        selection.position = position;
        selection.kind = column->kind();
        selection.title = column->title();
        // Selected but hidden entries are left out, so a choice the user cannot see is not carried
        // over.
        for (const auto& entry : column->entries)
        {
            if (entry->selected && !entry->hidden)
                selection.names.push_back(carriedName(*entry, column->kind()));
        }
        saved.push_back(std::move(selection));
    }

    // The new columns come from the connection chosen above. The saved records hold copied texts,
    // not pointers, and therefore survive this call.
    buildFilterColumns();
    loadValueRanges();

    std::vector<FilterColumn*> places(saved.size(), nullptr);
    bool usable = !saved.empty();
    for (const auto& column : filterModel->allFilterColumns) {
        const auto record = std::find_if(saved.begin(), saved.end(), [&](const SavedColumnSelection& s) {
            return !s.found && s.kind == column->kind() && s.title == column->title();
        });
        if (record == saved.end())
            continue;
        // Claims the record, so a second column of the same kind and title looks for another.
        // Names the new database does not know are dropped without notice.
        record->found = true;
        for (auto& entry : column->entries)
        {
            if (std::find(record->names.begin(), record->names.end(), carriedName(*entry, column->kind()))
                != record->names.end())
                entry->selected = true;
        }
        places[record->position] = column.get();
    }
    // A column the other database lacks leaves its place empty: the browser
    // gets the default columns rather than a hole.
    usable = usable && std::none_of(places.begin(), places.end(), [](const FilterColumn* c) { return c == nullptr; });
    // With columns A, B and C saved and no B in the new database, places holds A, null, C and the
    // default set is used instead. An empty saved list leads to the defaults as well.
    if (usable)
        filterModel->visibleFilterColumns = places;
    else
        resetVisibleFilterColumns();

    bool anyLibrary = false;
    {
        // Held for the look alone and released before applyFilterAvailability, since a std::mutex
        // must not be locked twice by the same thread.
        std::lock_guard<std::mutex> guard(availabilityHandOver->availabilityLock_);
        anyLibrary =
            availabilityHandOver->filterAvailability_ && !availabilityHandOver->filterAvailability_->libraries.empty();
    }
    if (anyLibrary)
        applyFilterAvailability();
    if (activeConnection != nullptr)
        activeConnection->searchQueryStale = true;
    resetResultsAndRequery(recordHistory);
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
}

void SQLMidiDataProvider::onTagSelected(const std::string& groupTitle, const std::string& tagName)
{
    // Not checked for duplicates: selecting a tag twice stores it twice, and onTagDeselected
    // removes every equal entry at once.
    filterModel->selectedTags.push_back({std::string(), tagName, std::string(), groupTitle});
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::onTagDeselected(const std::string& groupTitle, const std::string& tagName)
{
    // Name and group must both match, so a tag of the same name in another group stays selected.
    filterModel->selectedTags.erase(
        std::remove_if(filterModel->selectedTags.begin(), filterModel->selectedTags.end(),
                       [&](const TagSelection& tag) { return tag.tagName == tagName && tag.groupTitle == groupTitle; }),
        filterModel->selectedTags.end());
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

// Without refresh the shown results still follow the old tags, and the caller has to start the
// search itself.
void SQLMidiDataProvider::clearSelectedTags(bool refresh)
{
    filterModel->selectedTags.clear();
    if (refresh)
    {
        startTagReader();
        refreshResults(false);
    }
}

bool SQLMidiDataProvider::startFolderTagEdit(const std::vector<std::string>& folderPaths, bool isFactory)
{
    if (!userConnection)
    {
        logError("Tag edits of folders: no user database\n");
        return false;
    }
    // Before the edit is stored: a running folder edit reads it on its thread.
    if (isJobRunning())
    {
        logError("Tag edits of folders: a background job is running already\n");
        return false;
    }
    // Filled before startJob, because runJob reads it by reference on its own thread. The tag
    // lists are copies, so the filter model may change while the job runs.
    folderTagEdit = {folderPaths, filterModel->pendingAddTagIds, filterModel->pendingRemoveTagIds, isFactory};
    if (startJob(kFolderTagEditJob) == nullptr)
        return false;
    // Noted only once the job has started, so a refused start leaves no folders queued for the
    // index refresh.
    for (const std::string& folder : folderPaths)
        pendingIndexRefresh.folderPrefixes.push_back(folder);
    return true;
}

void SQLMidiDataProvider::runJob(uint64_t argument)
{
    if (argument != kFolderTagEditJob)
    {
        TagInfoProvider::runJob(argument);
        return;
    }
    // Queued only: the job's end runs the queue in one go, unless it was
    // cancelled meanwhile.
    const FolderTagEdit& edit = folderTagEdit;
    // Dereferenced without a test, so this branch relies on the job having a connection for as
    // long as it runs.
    SQLMidiConnection& connection = *jobConnection();
    // A refusal is logged and does not end the job: removals are still queued when adding was
    // refused. An empty tag list skips its call.
    if (!edit.addTagIds.empty()
        && connection.queueTagGroovesInFolders(edit.folders, edit.addTagIds, edit.isFactory) != 0)
        logError("Tagging the grooves of %zu folders: refused\n", edit.folders.size());
    if (!edit.removeTagIds.empty() && connection.queueUntagGroovesInFolders(edit.folders, edit.removeTagIds) != 0)
        logError("Untagging the grooves of %zu folders: refused\n", edit.folders.size());
}

bool SQLMidiDataProvider::hasUnwrittenEdits() const
{
    return editRetry->hasUnwrittenEdits(userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::collectUnwrittenEdits()
{
    editRetry->collectUnwrittenEdits(userConnection.get(), connections->onlineConnection.get(), jobConnection(), folderTagEdit.folders);
}

void SQLMidiDataProvider::settleEditItems(std::vector<EditRetryItem> settled)
{
    ProviderEditRetry::settleEditItems(settled, userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::idleEditRetry()
{
    // Edits refused since the last step are gathered first, so this retry can include them. What
    // step reports as settled is then passed back to the connections that held it.
    collectUnwrittenEdits();
    settleEditItems(editRetry->step(*this, bridge));
}

void SQLMidiDataProvider::finishEditRetry(const char* why)
{
    collectUnwrittenEdits();
    settleEditItems(editRetry->finish(bridge, why));
}

void SQLMidiDataProvider::refreshIndexAfterTagEdits()
{
    // The test is needed because refreshSearchIndex treats an empty list as a call for the whole
    // index.
    if (!pendingIndexRefresh.grooveIds.empty() || !pendingIndexRefresh.folderPrefixes.empty())
        refreshSearchIndex();
    pendingIndexRefresh = {};
}

void SQLMidiDataProvider::applyTagEditsToGroove(const std::string& entityId, bool isFactory, bool execute)
{
    applyGrooveTagEdits(userConnection.get(), *filterModel, entityId, isFactory, execute, pendingIndexRefresh);
}

void SQLMidiDataProvider::leaveOnlineSearchMode()
{
    // The switch's own off step: catalogue work under way stops with its
    // flags and text, so nothing stays busy and no ending refresh turns the
    // online search on again.
    if (onlineSearchMode || isOnlineCatalogueBusy())
        setOnlineSearchMode(false);
}

bool SQLMidiDataProvider::registerUserMidiFile(const MidiFile& file, const std::string& filePath,
                                               const std::string& libraryPath, const std::string& header,
                                               const std::string& name, bool commit,
                                               SQLMidiConnection* connection)
{
    return userMidiFiles->registerUserMidiFile(file, filePath, libraryPath, header, name, commit, connection);
}

bool SQLMidiDataProvider::moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder,
                                           const std::string& oldName, const std::string& newName,
                                           const std::string& libraryPath, const std::string& header)
{
    return userMidiFiles->moveUserMidiFile(oldFolder, newFolder, oldName, newName, libraryPath, header);
}

bool SQLMidiDataProvider::removeUserMidiFile(const std::string& folder, const std::string& name,
                                             const std::string& libraryPath)
{
    return userMidiFiles->removeUserMidiFile(folder, name, libraryPath);
}

bool SQLMidiDataProvider::moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder)
{
    return userMidiFiles->moveUserMidiFolder(oldFolder, newFolder);
}

int SQLMidiDataProvider::runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values)
{
    return userMidiFiles->runUserMidiStatement(sql, values);
}

void SQLMidiDataProvider::buildFilterColumns()
{
    // A true result means that no library was found, and that is handled as a failed database: the
    // idle step then skips the first load and the restored browser state. setStatusIfClear leaves
    // a status set earlier in place.
    if (!filterModel->buildFilterColumns(activeConnection, userConnection.get()))
        return;
    databaseFailed.store(true, std::memory_order_release);
    setStatusIfClear(dbstatus::kNoDatabaseInstalled);
    setErrorText(dbstatus::kNoDatabaseInstalledText);
    logError("The groove database holds no library\n");
}

void SQLMidiDataProvider::loadValueRanges()
{
    filterModel->loadValueRanges(activeConnection);
}

void SQLMidiDataProvider::hideFilterColumn(const std::string& title, bool requery)
{
    // requery is weighed by the filter model, not here; only a positive result leads to a new tag
    // read and search.
    if (filterModel->hideFilterColumn(title, requery) > 0)
    {
        startTagReader();
        refreshResults(false);
    }
}

bool SQLMidiDataProvider::toggleFilterEntryExcluded(int column, int row, bool requery)
{
    if (!filterModel->toggleFilterEntryExcluded(column, row))
        return false;
    // Without requery the entry has changed but the list has not. The method still returns true,
    // so a caller changing several entries can search once at the end.
    if (requery)
        resetResultsAndRequery(true);
    return true;
}
