// The provider's result search: a filter becomes a search on the active
// connection's query thread, rows arrive there one by one, are scored and
// ordered, and the finished list is handed to the GUI thread by the idle step.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderEditRetry.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderQueryHandOver.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderThreads.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLFactoryTagInterface.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "database/SQLiteLockWait.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"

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
    ~MissingFilesThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        std::vector<MidiEntityInfo> missing;
        for (MidiEntityInfo& row : connection_.getAllGrooveRows())
        {
            if (stopRequested())
                return 1;
            const std::string path = bridge_->getResultPath(row);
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
        if (!stopRequested())
            done_(std::move(missing));
        return 1;
    }

private:
    SQLMidiConnection& connection_;
    SQLMainPageBridge* bridge_;
    std::function<void(std::vector<MidiEntityInfo>)> done_;
};

}  // namespace

bool SQLMidiDataProvider::isOnlineSearchActive() const
{
    // The reader thread picks the active connection while it opens the
    // databases; it is ours to read once it has said they are ready.
    if (!isDatabaseReady())
        return false;
    return activeConnection != nullptr && activeConnection == connections->onlineConnection.get() && isCatalogueReady();
}

void SQLMidiDataProvider::setActiveConnection(bool online)
{
    activeConnection = online ? connections->onlineConnection.get() : userConnection.get();
}

void SQLMidiDataProvider::rememberSortOrder()
{
    if (activeConnection == nullptr)
        return;
    savedSortColumn.store(activeConnection->sortColumn, std::memory_order_release);
    savedSortDescending.store(activeConnection->sortDescending, std::memory_order_release);
}

bool SQLMidiDataProvider::hasUserDataChanged() const
{
    return !isUserMidiThreadRunning() && userDataChanged.load(std::memory_order_acquire);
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
    queryHandOver->prepareRowContext(*resultList, filterModel->valueRanges, isOnlineSearchActive() || verifyFiles, userConnection.get());
}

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

    if (!query.folderPaths.empty())
    {
        connection->rowLimit = resultList->pageSize;
        connection->rowOffset = resultList->pageOffset;
        connection->nextListener = this;
        connection->listFolderGrooves(query);
        return;
    }
    if (rhythmSearch->knockseekPattern != nullptr) {
        std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::knockseekExportThread);
        stopAndDelete(previous);
        prepareRanking();
        // The ranking reads through connections of its own, kept from one
        // ranking to the next; the last ranking has been joined.
        SQLMidiConnection* userCopy = userConnection ? connections->rankingOnUser.aimAt(*userConnection) : nullptr;
        SQLMidiConnection* onlineCopy = connections->onlineConnection
                                            ? connections->rankingOnOnline.aimAt(*connections->onlineConnection)
                                            : nullptr;
        auto thread =
            std::make_unique<MidiNowExportThread>(*this, userCopy, onlineCopy, connection == userConnection.get());
        thread->start();
        workers->install(&ProviderWorkerSlots::knockseekExportThread, std::move(thread));
        return;
    }
    connection->rowLimit = resultList->pageSize;
    connection->rowOffset = resultList->pageOffset;
    connection->nextListener = this;
    connection->searchGrooves(query, true);
}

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
    queryHandOver->takeIncomingResults(resultList->results);
    checkResultFiles(resultList->results);
}

void SQLMidiDataProvider::checkResultFiles(std::vector<MidiEntityInfo>& rows)
{
    queryHandOver->checkResultFiles(rows, bridge);
}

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
        availabilityHandOver->tagReaderStopping_ = false;
    }
    if (activeConnection == nullptr)
        return;
    // The reader's own read-only connection, kept from one filter change to
    // the next; the last reader has been joined.
    SQLMidiConnection* reader = connections->tagReaderFor(*activeConnection).aimAt(*activeConnection);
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

int SQLMidiDataProvider::onTableChange(int operation, const char*, const char* table, int64_t)
{
    if ((operation != kInsertOperation && operation != kUpdateOperation) || table == nullptr
        || std::string_view(table) != "MIDIENTITY")
        return 0;
    SQLMidiConnection* connection = userConnection.get();
    const int64_t mine = connection != nullptr ? connection->changeCounter.fetch_add(1) + 1 : 0;
    const int64_t everyone = processChangeCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (factoryTagInterface == nullptr)
        return 0;
    const bool expectedReached =
        connection != nullptr && mine == connection->expectedChangeCount.load(std::memory_order_acquire);
    if (everyone % kChangeNoticeInterval == 0 || expectedReached)
        factoryTagInterface->markChanged();
    return 0;
}

void SQLMidiDataProvider::refreshSearchIndex()
{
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
    queryHandOver->missingFilesReady_.store(false, std::memory_order_release);
    auto thread =
        std::make_unique<MissingFilesThread>(*reader, bridge, [this](std::vector<MidiEntityInfo> missing) {
            std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
            queryHandOver->missingFiles_ = std::move(missing);
            queryHandOver->missingFilesReady_.store(true, std::memory_order_release);
        });
    thread->start();
    workers->install(&ProviderWorkerSlots::missingFilesThread, std::move(thread));
}

bool SQLMidiDataProvider::isMissingFileListRunning() const
{
    return ProviderWorkerSlots::isRunning(workers->missingFilesThread);
}

void SQLMidiDataProvider::requestMoreResults()
{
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

const std::vector<ResultColumn*>& SQLMidiDataProvider::getVisibleResultColumns() const
{
    return resultList->visibleResultColumns;
}
