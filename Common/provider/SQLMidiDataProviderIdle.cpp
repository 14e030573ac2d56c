// The provider's periodic step on the GUI thread: picks up what the worker
// threads left (a finished search, a missing-file list, the filter
// availability), loads further pages, builds the browser's columns after the
// first load and applies the browser state restored before they existed.
#include "provider/ProviderAvailabilityHandOver.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderQueryHandOver.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderScanProgress.h"
#include "provider/ProviderThreads.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderWorkerSlots.h"

void SQLMidiDataProvider::idle(int a, int b)
{
    // The tap recorder's own idle check takes no arguments.
    (void)a;
    (void)b;
    if (rhythmSearch->knockseek)
        rhythmSearch->knockseek->idle();
    idleEditRetry();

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
            std::lock_guard<std::mutex> guard(queryHandOver->incomingLock_);
            resultList->results = std::move(queryHandOver->missingFiles_);
            queryHandOver->missingFiles_.clear();
            queryHandOver->incomingResults = resultList->results;
        }
        selectedRow = -1;
        refreshResults(true);
    }

    idleSearchFinished();

    if (resultList->morePagesPending && activeConnection != nullptr && !activeConnection->isExecuting())
    {
        resultList->morePagesPending = false;
        resultList->loadingNextPage = true;
        startSearch(false);
        if (browserListener != nullptr)
            browserListener->setResultsDirty();
    }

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
    if (testDatabaseMutex(heldHere) && !heldHere)
        return;
    if (!queryHandOver->queryFinished_.load(std::memory_order_acquire) || !activeConnection->isCancelled())
        return;
    queryHandOver->queryFinished_.store(false, std::memory_order_release);
    // The rows are handed over here, on the thread that reads them.
    takeIncomingResults();
    activeConnection->setCancelled(false);
    refreshResults(true);
    searchFlag.store(false, std::memory_order_release);

    int found = -1;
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
    resultList->loadingNextPage = false;
    if (resultList->restoreRowCount >= 1)
    {
        resultList->morePagesPending = true;
        resultList->restoreRowCount -= resultList->pageSize;
    }
}

void SQLMidiDataProvider::idleFirstLoad()
{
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
    loadPending.store(false, std::memory_order_release);
    if (bridge != nullptr)
        bridge->onDatabaseLoaded();
    markUnplayableKitPieces();
    browserState->currentSnapshot = captureSearchState();
    if (hasLibraryChangesFound())
    {
        resetVisibleFilterColumns();
        resetResultColumnLayout();
    }
    if (scanProgress->onlineRefreshAfterLoad.exchange(false, std::memory_order_acq_rel) && !isDatabaseNewer()
        && !isDatabaseFailed() && connections->onlineConnection && catalogueState->onlineCatalogue
        && catalogueState->onlineCatalogue->getState() > OnlineMidiManager::kRequesting) {
        // The refresh a rescan asked for runs once the catalogue's pack list
        // is known; the search mode stays as the user left it.
        catalogueState->refreshKeepsMode_ = true;
        connections->onlineConnection->abortAndWait();
        std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
        stopAndDelete(previous);
        auto thread = std::make_unique<OnlineDatabaseThread>(*this);
        thread->start();
        workers->install(&ProviderWorkerSlots::onlineDatabaseThread, std::move(thread));
    }
    resetResultsAndRequery(false);
}
