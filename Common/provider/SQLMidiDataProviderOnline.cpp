// The provider's side of the online search mode: the switch, the catalogue's
// reports and the idle steps that take over a finished refresh and a
// downloaded groove. The catalogue threads only leave flags, texts and the
// loop here; everything that touches the browser or the database runs on the
// GUI thread.
#include <utility>

#include "foundation/Log.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderThreads.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteDataBrowser.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderWorkerSlots.h"

// Moves the search between the user database and the online catalogue in stages.
// setOnlineSearchMode connects first if the catalogue is not ready, otherwise starts a refresh
// thread; the mode is entered when idleCatalogueRefreshed finds the refresh notice. Progress
// passes through atomic flags in catalogueState, which the idle steps consume, while texts and the
// downloaded loop are guarded by onlineTextLock_. Switching off during work stops the catalogue
// and joins the refresh thread before the flags are cleared.
void SQLMidiDataProvider::createOnlineCatalogue()
{
    catalogueState->createOnlineCatalogue(bridge, this);
}

bool SQLMidiDataProvider::isCatalogueReady() const
{
    return catalogueState->catalogueReady.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isCatalogueConnecting() const
{
    return catalogueState->catalogueConnecting.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isCatalogueFailed() const
{
    return catalogueState->catalogueFailed.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isCatalogueUpdating() const
{
    return catalogueState->catalogueUpdating.load(std::memory_order_acquire);
}

OnlineMidiManager* SQLMidiDataProvider::getOnlineCatalogue() const
{
    return catalogueState->onlineCatalogue.get();
}

// Stays true until idleDownloadTaken has seen the end of the download, so it can outlast the
// transfer itself by one idle step.
bool SQLMidiDataProvider::isDownloadingOnlineMidi() const
{
    return catalogueState->downloadingGroove;
}

bool SQLMidiDataProvider::isDownloadingGroove() const
{
    return catalogueState->downloadingGroove;
}

bool SQLMidiDataProvider::getPreviewOnDownload() const
{
    return catalogueState->previewOnDownload;
}

void SQLMidiDataProvider::setOnlineStatusText(std::string text)
{
    catalogueState->setOnlineStatusText(std::move(text));
}

std::string SQLMidiDataProvider::getOnlineStatusText() const
{
    return catalogueState->getOnlineStatusText();
}

std::string SQLMidiDataProvider::getCatalogueErrorText() const
{
    return catalogueState->getCatalogueErrorText();
}

bool SQLMidiDataProvider::isOnlineDatabaseThreadRunning() const
{
    return workers->isRunning(&ProviderWorkerSlots::onlineDatabaseThread);
}

bool SQLMidiDataProvider::isOnlineCatalogueBusy() const
{
    return catalogueState->isOnlineCatalogueBusy(isOnlineDatabaseThreadRunning());
}

bool SQLMidiDataProvider::getDownloadMessage(std::string* text) const
{
    return catalogueState->getDownloadMessage(text);
}

void SQLMidiDataProvider::cancelOnlineDownload()
{
    catalogueState->cancelOnlineDownload();
}

bool SQLMidiDataProvider::startGrooveDownload(const std::string& relativePath)
{
    return catalogueState->startGrooveDownload(relativePath);
}

void SQLMidiDataProvider::cancelGrooveDownload()
{
    catalogueState->cancelGrooveDownload();
}

// Returns false without starting anything when a refresh is already running, when the database
// mutex is held elsewhere, or when the thread does not start. The callers decide what a refusal
// means for the mode.
bool SQLMidiDataProvider::startOnlineRefresh()
{
    // Cleared before the tests below, so a refused request is dropped and not tried again at each
    // idle step.
    catalogueState->onlineRefreshRequested.store(false, std::memory_order_release);
    if (isOnlineDatabaseThreadRunning())
        return false;
    // The user's refresh enters the mode when it ends.
    catalogueState->refreshKeepsMode_ = false;
    // heldHere tells the two kinds of lock apart: a mutex held by this provider lets the refresh
    // go on, one held by somebody else refuses it.
    bool heldHere = false;
    if (testDatabaseMutex(heldHere) && !heldHere)
        return false;
    if (catalogueState->onlineCatalogue)
        catalogueState->onlineCatalogue->refreshInstalledLibraries();
    // The thread is known to have ended, but its object may still sit in the slot; it is joined
    // and deleted before a new one goes in.
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
    stopAndDelete(previous);
    return workers->installAndStart(&ProviderWorkerSlots::onlineDatabaseThread,
                                    std::make_unique<OnlineDatabaseThread>(*this), "OnlineRefresh");
}

void SQLMidiDataProvider::setOnlineSearchMode(bool on)
{
    // Read once, because the steps below change what it depends on. Busy and on is ignored, busy
    // and off cancels the work, and the two idle cases follow further down.
    const bool busy = isOnlineCatalogueBusy();
    if (busy && on)
        return;
    if (busy)
    {
        cancelOnlineDownload();
        if (catalogueState->onlineCatalogue)
            catalogueState->onlineCatalogue->stopAll();
        catalogueState->onlineRefreshRequested.store(false, std::memory_order_release);
        std::unique_ptr<Thread> refresh = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
        if (refresh)
        {
            // The stop request goes first: when the interrupt breaks the running statement, the
            // thread already finds the request set. Without the interrupt the join below could
            // wait for a long statement to finish.
            refresh->requestStop();
            if (connections->onlineConnection)
                connections->onlineConnection->interruptAndStopExecute();
        }
        stopAndDelete(refresh);
        // Cleared after the join, so the ended refresh thread cannot set them again.
        catalogueState->catalogueConnecting.store(false, std::memory_order_release);
        catalogueState->catalogueUpdating.store(false, std::memory_order_release);
        setOnlineStatusText({});
        // If the mode was still being entered, the filters never left the user database and no
        // reload is needed.
        if (onlineSearchMode)
        {
            onlineSearchMode = false;
            reloadFilterColumns(false);
        }
        return;
    }
    if (!on)
    {
        onlineSearchMode = false;
        reloadFilterColumns(true);
        return;
    }
    if (isCatalogueReady())
    {
        // A started refresh enters the mode later, through idleCatalogueRefreshed. If it is
        // refused, the mode is entered at once with the catalogue database as it stands.
        if (!startOnlineRefresh())
        {
            onlineSearchMode = true;
            reloadFilterColumns(true);
        }
        return;
    }
    // Flags and texts are set before startInitialisation: a report that comes back quickly would
    // otherwise be overwritten by these starting values.
    catalogueState->catalogueConnecting.store(true, std::memory_order_release);
    catalogueState->catalogueFailed.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> guard(catalogueState->onlineTextLock_);
        catalogueState->catalogueErrorText_.clear();
        catalogueState->onlineStatusText_ = "Connecting...";
    }
    if (catalogueState->onlineCatalogue)
        catalogueState->onlineCatalogue->startInitialisation();
    else
        onCatalogueError("Connection initialization failed.");
}

void SQLMidiDataProvider::onCatalogueReceived()
{
    catalogueState->onCatalogueReceived();
}

void SQLMidiDataProvider::onCatalogueError(const std::string& text)
{
    catalogueState->onCatalogueError(text);
}

void SQLMidiDataProvider::onPackDatabasesUpdated()
{
    setOnlineStatusText("Scanning database...");
    // The refresh thread is created on the GUI thread, in the idle step.
    catalogueState->onlineRefreshRequested.store(true, std::memory_order_release);
    // Stored after the request, so a thread that sees the updating flag off through an acquire
    // load also sees that a refresh has been asked for.
    catalogueState->catalogueUpdating.store(false, std::memory_order_release);
}

void SQLMidiDataProvider::onGrooveDownloaded(std::unique_ptr<MidiLoop> loop)
{
    catalogueState->onGrooveDownloaded(std::move(loop));
}

void SQLMidiDataProvider::onDownloadError(const std::string& text)
{
    catalogueState->onDownloadError(text);
}

void SQLMidiDataProvider::idleCatalogueRefreshed()
{
    // A plain load is enough, since startOnlineRefresh clears the request itself.
    if (catalogueState->onlineRefreshRequested.load(std::memory_order_acquire)) {
        // Another instance holding the database leaves the mode off.
        if (!startOnlineRefresh())
        {
            catalogueState->catalogueConnecting.store(false, std::memory_order_release);
            setOnlineStatusText({});
        }
    }
    if (catalogueState->statusMark.exchange(false, std::memory_order_acq_rel) && browserListener != nullptr)
        browserListener->setViewDirty();
    if (!catalogueState->catalogueRefreshNotice.exchange(false, std::memory_order_acq_rel))
        return;
    catalogueState->catalogueConnecting.store(false, std::memory_order_release);
    setOnlineStatusText({});
    // A refresh after a rescan leaves the mode off when it was off.
    if (std::exchange(catalogueState->refreshKeepsMode_, false) && !onlineSearchMode)
        return;
    // Reached when the refresh was the user's own, or when it keeps the mode and the mode was
    // already on; the second case still needs the reload to show the new rows.
    onlineSearchMode = true;
    reloadFilterColumns(true);
}

void SQLMidiDataProvider::idleDownloadTaken()
{
    if (catalogueState->resultMark.exchange(false, std::memory_order_acq_rel) && browserListener != nullptr)
        browserListener->setResultsDirty();
    if (!catalogueState->downloadChanged.exchange(false, std::memory_order_acq_rel))
        return;
    // Cleared before the loop is looked at, so a download that ended with an error ends the
    // downloading state too.
    catalogueState->downloadingGroove = false;
    std::unique_ptr<MidiLoop> loop;
    {
        std::lock_guard<std::mutex> guard(catalogueState->onlineTextLock_);
        loop = std::move(catalogueState->downloadedLoop_);
    }
    // A pending message wins over a loop: the local loop is freed on return and the selection
    // keeps what it had.
    if (catalogueState->downloadMessagePending.load(std::memory_order_acquire) || !loop)
        return;
    // The loop arrived on the download thread; it becomes the selection's
    // loops here, where the player is told about them.
    if (MidiPlayer* player = bridge != nullptr ? bridge->getGroovePlayer() : nullptr)
    {
        // The assignments below destroy the old previousPreviewLoop, so a player still on it has
        // to let go first. A player on the current previewLoop may carry on, because that loop is
        // only moved into previousPreviewLoop and lives until the next download.
        if (player->currentLoop() != nullptr && player->currentLoop() == browserState->previousPreviewLoop.get())
            player->SetMidiLoop(nullptr);
    }
    browserState->fileLoop = std::move(loop);
    browserState->previousPreviewLoop = std::move(browserState->previewLoop);
    browserState->previewLoop = browserState->fileLoop->copyRange(0.0, 0.0);
    // Only the preview copy is stretched; fileLoop and the row's copy keep the file's timing. A
    // missing bridge counts as factor 1.0, and zero or negative factors are ignored.
    const double factor = bridge != nullptr ? bridge->getPreviewTempoFactor() : 1.0;
    if (factor > 0.0 && factor != 1.0)
        browserState->previewLoop->stretch(factor);
    // selectedRow is -1 without a selection and may lie past the end of a shorter list, so both
    // ends are tested.
    if (selectedRow >= 0 && selectedRow < static_cast<int>(resultList->results.size()))
    {
        MidiEntityInfo& row = resultList->results[static_cast<size_t>(selectedRow)];
        if (!row.loop)
            row.loop = std::shared_ptr<MidiLoop>(browserState->fileLoop->copyRange(0.0, 0.0));
    }
    if (catalogueState->previewOnDownload && bridge != nullptr)
        bridge->startPreview(0, 256);
    // Back to the default once a loop has been taken, so a download without preview is an
    // exception for that one groove.
    catalogueState->previewOnDownload = true;
}
