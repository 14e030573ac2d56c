// The provider's two other search modes. The online search mode: the switch,
// the catalogue's reports and the idle steps that take over a finished
// refresh and a downloaded groove (the catalogue threads only leave flags,
// texts and the loop; what touches the browser or the database runs on the
// GUI thread). The rhythm search: the pattern taken from a groove or a
// recorded take, the tap recorder's grid and position and the re-quantised
// tap loop.
#include "provider/SQLMidiDataProvider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "database/GrooveRhythmLookup.h"
#include "database/QueryAbort.h"
#include "database/QueryCancellation.h"
#include "database/ResultSortOrder.h"
#include "foundation/Log.h"
#include "foundation/Thread.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderQueryHandOver.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderThreads.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteDataBrowser.h"
#include "provider/SQLiteMidiBrowser.h"

// Joins the catalogue threads and the rhythm search to the browser, mostly by forwarding to
// catalogueState and rhythmSearch. Switching the online mode on starts a refresh or first a
// connection; onPackDatabasesUpdated then requests the refresh, and idleCatalogueRefreshed starts
// it and later turns the mode on when its notice arrives. A downloaded loop waits in
// catalogueState until idleDownloadTaken makes it the selection's loop. A rhythm search begins in
// startKnockseekSearch or patternRecorded, and both set the pattern, switch the results to score
// order and refresh them.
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

OnlineMidiManager* SQLMidiDataProvider::getOnlineCatalogue() const
{
    return catalogueState->onlineCatalogue.get();
}

bool SQLMidiDataProvider::isDownloadingOnlineMidi() const
{
    return catalogueState->downloadingGroove;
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

// True only when a new refresh thread was started. The request flag is used up first, even if the
// call then fails, so the idle step does not try again on every pass.
bool SQLMidiDataProvider::startOnlineRefresh()
{
    catalogueState->onlineRefreshRequested.store(false, std::memory_order_release);
    if (isOnlineDatabaseThreadRunning())
        return false;
    // The user's refresh enters the mode when it ends.
    catalogueState->refreshKeepsMode_ = false;
    // The mutex test returning true with heldHere false means another instance holds the database.
    // When this instance holds it, the refresh goes on.
    bool heldHere = false;
    if (testDatabaseMutex(heldHere) && !heldHere)
        return false;
    if (catalogueState->onlineCatalogue)
        catalogueState->onlineCatalogue->refreshInstalledLibraries();
    // A finished thread stays in its slot until it is taken out, so the old object is deleted
    // before the new one is installed.
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
    stopAndDelete(previous);
    return workers->installAndStart(&ProviderWorkerSlots::onlineDatabaseThread,
                                    std::make_unique<OnlineDatabaseThread>(*this), "OnlineRefresh");
}

// While the catalogue is busy, switching on is ignored and switching off cancels the work. When it
// is idle, switching off takes effect at once, but switching on usually only starts a refresh or a
// connection: the mode itself changes later, in idleCatalogueRefreshed.
void SQLMidiDataProvider::setOnlineSearchMode(bool on)
{
    const bool busy = isOnlineCatalogueBusy();
    if (busy && on)
        return;
    if (busy)
    {
        cancelOnlineDownload();
        if (catalogueState->onlineCatalogue)
            catalogueState->onlineCatalogue->stopAll();
        // Without this the next idle step would start the refresh that was just cancelled.
        catalogueState->onlineRefreshRequested.store(false, std::memory_order_release);
        // The thread is asked to stop and its query interrupted before stopAndDelete, which keeps
        // the GUI thread's wait short.
        std::unique_ptr<Thread> refresh = workers->take(&ProviderWorkerSlots::onlineDatabaseThread);
        if (refresh)
        {
            refresh->requestStop();
            connections->interruptOnline();
        }
        stopAndDelete(refresh);
        catalogueState->catalogueConnecting.store(false, std::memory_order_release);
        catalogueState->catalogueUpdating.store(false, std::memory_order_release);
        setOnlineStatusText({});
        // The mode may still be off here, for instance during the first connection; then the
        // filter columns are left as they are.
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
        // No refresh could be started, so the mode goes on at once with the data already there.
        // The idle step decides the other way and leaves it off.
        if (!startOnlineRefresh())
        {
            onlineSearchMode = true;
            reloadFilterColumns(true);
        }
        return;
    }
    // The flags are set before startInitialisation, so that they cannot overwrite an answer that
    // comes back quickly.
    catalogueState->catalogueConnecting.store(true, std::memory_order_release);
    catalogueState->catalogueFailed.store(false, std::memory_order_release);
    {
        // Both texts change under one hold of the lock, so the old error is not seen beside the
        // new status. The block ends before the catalogue is started, which keeps the lock out of
        // that call.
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
    // Cleared after the request is raised, so there is no moment in which both flags are down
    // while the refresh is still to come.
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

// Handles up to three marks in one pass: a requested refresh, a changed status and a finished
// refresh. The last two are taken with exchange, so each is acted on once, and a mark set during
// the pass is kept for the next.
void SQLMidiDataProvider::idleCatalogueRefreshed()
{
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
    // The rest runs only when a refresh has ended; starting one above does not turn the mode on
    // yet.
    if (!catalogueState->catalogueRefreshNotice.exchange(false, std::memory_order_acq_rel))
        return;
    catalogueState->catalogueConnecting.store(false, std::memory_order_release);
    setOnlineStatusText({});
    // A refresh after a rescan leaves the mode off when it was off.
    if (std::exchange(catalogueState->refreshKeepsMode_, false) && !onlineSearchMode)
        return;
    // Reached after a user's refresh, or after a rescan's refresh while the mode was on already.
    // In the second case the assignment changes nothing, but the columns are still reloaded to
    // show the new data.
    onlineSearchMode = true;
    reloadFilterColumns(true);
}

void SQLMidiDataProvider::idleDownloadTaken()
{
    if (catalogueState->resultMark.exchange(false, std::memory_order_acq_rel) && browserListener != nullptr)
        browserListener->setResultsDirty();
    // Set for a failed download too, so downloadingGroove below is cleared for both outcomes.
    if (!catalogueState->downloadChanged.exchange(false, std::memory_order_acq_rel))
        return;
    catalogueState->downloadingGroove = false;
    std::unique_ptr<MidiLoop> loop;
    {
        // The loop is moved out under the lock shared with the catalogue's texts, and all further
        // work is done without it.
        std::lock_guard<std::mutex> guard(catalogueState->onlineTextLock_);
        loop = std::move(catalogueState->downloadedLoop_);
    }
    // With a message waiting or no loop, the selection keeps its loops and previewOnDownload keeps
    // its value. A loop that came with a message is dropped on return.
    if (catalogueState->downloadMessagePending.load(std::memory_order_acquire) || !loop)
        return;
    // The loop arrived on the download thread; it becomes the selection's
    // loops here, where the player is told about them.
    if (MidiPlayer* player = bridge != nullptr ? bridge->getGroovePlayer() : nullptr)
    {
        // The assignment to previousPreviewLoop below destroys the loop it held. If the player is
        // still on that loop it has to let go first, or it would read freed memory.
        if (player->currentLoop() != nullptr && player->currentLoop() == browserState->previousPreviewLoop.get())
            player->SetMidiLoop(nullptr);
    }
    browserState->fileLoop = std::move(loop);
    // The preview loop of the last selection is kept for one more round, because the player may
    // still be using it.
    browserState->previousPreviewLoop = std::move(browserState->previewLoop);
    // The preview is a copy of its own, so the stretch below leaves fileLoop at the groove's
    // original tempo.
    browserState->previewLoop = browserState->fileLoop->copyRange(0.0, 0.0);
    const double factor = bridge != nullptr ? bridge->getPreviewTempoFactor() : 1.0;
    // Without a bridge the factor is 1.0 and nothing is stretched. A factor of zero or less is
    // ignored as well.
    if (factor > 0.0 && factor != 1.0)
        browserState->previewLoop->stretch(factor);
    // The row is checked against the current list, since selectedRow is -1 with no selection. A
    // row that has a loop keeps it; otherwise it gets its own unstretched copy.
    if (selectedRow >= 0 && selectedRow < static_cast<int>(resultList->results.size()))
    {
        MidiEntityInfo& row = resultList->results[static_cast<size_t>(selectedRow)];
        if (!row.loop)
            row.loop = std::shared_ptr<MidiLoop>(browserState->fileLoop->copyRange(0.0, 0.0));
    }
    if (catalogueState->previewOnDownload && bridge != nullptr)
        bridge->startPreview(0, 256);
    // Holding back the preview counts for one download: whoever sets the flag to false finds it
    // true again after the next loop is taken.
    catalogueState->previewOnDownload = true;
}

void SQLMidiDataProvider::setRhythmRanker(RhythmRanker ranker)
{
    rhythmSearch->rhythmRanker_ = std::move(ranker);
}

bool SQLMidiDataProvider::isTapLoopExtended() const
{
    return rhythmSearch->tapLoopExtended;
}

void SQLMidiDataProvider::setTapLoopExtended(bool extended)
{
    rhythmSearch->tapLoopExtended = extended;
}

bool SQLMidiDataProvider::hasKnockseekMatches() const
{
    return rhythmSearch->knockseekHasMatches.load(std::memory_order_acquire);
}

void SQLMidiDataProvider::setKnockseekSuspended(bool suspended)
{
    rhythmSearch->knockseekSuspended.store(suspended, std::memory_order_release);
}

bool SQLMidiDataProvider::isKnockseekSuspended() const
{
    return rhythmSearch->knockseekSuspended.load(std::memory_order_acquire);
}

void SQLMidiDataProvider::setKnockseekListening(bool on)
{
    rhythmSearch->knockseekListening.store(on, std::memory_order_release);
}

bool SQLMidiDataProvider::isKnockseekListening() const
{
    return rhythmSearch->knockseekListening.load(std::memory_order_acquire);
}

void SQLMidiDataProvider::setKnockseekQuantizeTaps(bool quantize)
{
    rhythmSearch->knockseekQuantizeTaps = quantize;
}

bool SQLMidiDataProvider::isKnockseekQuantizeTaps() const
{
    return rhythmSearch->knockseekQuantizeTaps;
}

bool SQLMidiDataProvider::isKnockseekFromTaps() const
{
    return rhythmSearch->knockseekFromTaps;
}

MidiNow& SQLMidiDataProvider::getMidiNow()
{
    return rhythmSearch->midiNow;
}

Knockseek* SQLMidiDataProvider::getKnockseek() const
{
    return rhythmSearch->knockseek.get();
}

MidiContainer* SQLMidiDataProvider::getKnockseekPattern() const
{
    return rhythmSearch->knockseekPattern.get();
}

int SQLMidiDataProvider::getKnockseekState() const
{
    return rhythmSearch->knockseekState;
}

void SQLMidiDataProvider::setKnockseekState(int state)
{
    rhythmSearch->knockseekState = state;
}

void SQLMidiDataProvider::setKnockseekCleared(bool cleared)
{
    rhythmSearch->knockseekCleared = cleared;
}

// Reading the flag clears it, so each stop is reported to one caller only.
bool SQLMidiDataProvider::takeKnockseekRecordingStopped()
{
    return std::exchange(rhythmSearch->knockseekRecordingStopped, false);
}

void SQLMidiDataProvider::setTapTimes(int32_t tapEvent, int32_t positionUpdate)
{
    rhythmSearch->setTapTimes(tapEvent, positionUpdate);
}

double SQLMidiDataProvider::knockseekGridBeats(int gridCode)
{
    return ProviderRhythmSearch::knockseekGridBeats(gridCode);
}

double SQLMidiDataProvider::getTapGrid()
{
    return rhythmSearch->getTapGrid();
}

double SQLMidiDataProvider::getTapPosition(bool compensate)
{
    return rhythmSearch->getTapPosition(compensate);
}

// The container keeps the loop. The pointer must not be held across a call that replaces or clears
// the pattern, such as patternRecorded.
MidiLoop* SQLMidiDataProvider::getPatternLoop()
{
    return rhythmSearch->knockseekPattern ? rhythmSearch->knockseekPattern->getLoop() : nullptr;
}

// Tied to the pattern: without one, null is returned even if a second loop is still stored.
MidiLoop* SQLMidiDataProvider::getPatternSecondLoop()
{
    return rhythmSearch->knockseekPattern ? rhythmSearch->knockseekSecondLoop.get() : nullptr;
}

void SQLMidiDataProvider::setTapPlayLoop(MidiLoop* loop)
{
    rhythmSearch->setTapPlayLoop(loop);
}

void SQLMidiDataProvider::tapRecordingChanged(MidiLoop* loop)
{
    rhythmSearch->tapRecordingChanged(loop);
}

void* SQLMidiDataProvider::getTapLoopLock()
{
    return bridge != nullptr ? bridge->getTapLoopLock() : nullptr;
}

void SQLMidiDataProvider::setKnockseekDefaultMeter(int numerator, int denominator)
{
    rhythmSearch->setKnockseekDefaultMeter(numerator, denominator);
}

// Asks the bridge and has nothing to do with the base's flag of the same name, which the reader's
// restart sets.
bool SQLMidiDataProvider::stopRequested()
{
    return bridge != nullptr && bridge->midiNowStopRequested();
}

void SQLMidiDataProvider::markBusy(bool value)
{
    rhythmSearch->markBusy(value);
}

// Without a bridge the answer is -1, so callers must be ready for a note that has no instrument.
int SQLMidiDataProvider::instrumentOfNote(int note)
{
    return bridge != nullptr ? bridge->midiNowInstrumentOfNote(note) : -1;
}

int SQLMidiDataProvider::mainNoteOfInstrument(int instrument)
{
    return bridge != nullptr ? bridge->midiNowMainNoteOfInstrument(instrument) : -1;
}

// With null, or with a container that has no loop, the search is run again on the pattern already
// in place. Otherwise the container's pattern replaces it first. Either way the work still running
// is ended before the results are refreshed.
void SQLMidiDataProvider::startKnockseekSearch(const MidiContainer* container, bool showBrowser, bool recordHistory)
{
    // The preview plays the pattern that may be replaced below, so it has to end first.
    if (bridge != nullptr && bridge->isPatternPreviewing())
        bridge->stopPatternPreview();
    searchFlag.store(true, std::memory_order_release);
    stopKnockseekExport();
    // Waits until the active query has really ended, because the pattern and the sort order it may
    // depend on change next.
    if (QueryAbort* active = getActiveQueryAbort())
        active->abortAndWait();
    // The cancelled mark is taken back, or it would also stop the search that is about to start.
    if (QueryCancellation* user = getUserCancellation())
        user->setCancelled(false);
    // A row number refers to the old result list and would point to some other groove in the new
    // one.
    selectedRow = -1;
    if (showBrowser && bridge != nullptr)
        bridge->showBrowserPage();

    if (container != nullptr && container->getLoop() != nullptr)
    {
        rhythmSearch->takeSearchPattern(*container);
        if (browser != nullptr)
            browser->updateKnockseekDropZone(true);
        resultList->markScoreOrder(getActiveSortOrder());
        if (bridge != nullptr)
            bridge->selectSearchMenuEntry(0);
    }

    stopKnockseekExport();
    // The first wait was for the active connection's query, this one is for the user connection's.
    // The tag reader and the refresh start only after both.
    if (QueryAbort* user = getUserQueryAbort())
        user->abortAndWait();
    if (QueryCancellation* user = getUserCancellation())
        user->setCancelled(false);
    startTagReader();
    if (recordHistory)
        pushHistory();
    refreshResults(false);
}

// Does nothing without a loop, without a usable database or while another instance holds the
// database. Otherwise the loop is copied, so the caller's own stays untouched.
void SQLMidiDataProvider::searchKnockseekWithLoop(const MidiLoop* loop, const std::string& path,
                                                  const std::string& name)
{
    if (loop == nullptr || !isDatabaseUsable())
        return;
    bool heldHere = false;
    if (testDatabaseMutex(heldHere) && !heldHere)
        return;
    rhythmSearch->knockseekState = 0;
    if (bridge != nullptr)
        bridge->setKnockseekState(0);
    const StringList parts(path, '/');
    std::unique_ptr<MidiLoop> copy = loop->copyRange(0.0, 0.0);
    if (!copy)
        return;
    // The length is read now because copy is empty after release() on the next line.
    const double length = copy->length;
    MidiContainer block(copy.release());
    block.StartTime = 0.0;
    // The block spans the whole loop, from 0 to its length, so the search covers all of it.
    block.EndTime = length;
    block.setBrowserPathParts(parts);
    block.Name = name;
    startKnockseekSearch(&block, true, true);
}

void SQLMidiDataProvider::searchKnockseekWithSelection()
{
    // Searches with fileLoop and not with the preview loop, so the preview tempo has no influence
    // on the matches. With nothing loaded the pointer is null and the call returns at once.
    searchKnockseekWithLoop(browserState->fileLoop.get(), browserState->selectedPath, browserState->selectedName);
}

// A loop sets a new pattern; null clears it and brings back the saved sort order. The loop is
// changed in place: it is moved to the first bar and its length set to whole bars. rawTake is only
// copied and may be null. With quiet, neither the results nor the history are updated.
void SQLMidiDataProvider::patternRecorded(MidiLoop* loop, MidiLoop* rawTake, bool quiet)
{
    if (rhythmSearch->knockseekSuspended.load(std::memory_order_acquire))
        return;
    if (loop != nullptr)
    {
        const int numerator = bridge != nullptr ? bridge->getTimeSignatureNumerator() : 4;
        const int denominator = bridge != nullptr ? bridge->getTimeSignatureDenominator() : 4;
        // This bar comes from the loop's own meter, while songBar below uses the song's; the two
        // can differ.
        const double bar = ProviderRhythmSearch::barBeats(loop->numerator, loop->denominator);
        if (!loop->events.empty())
        {
            // The first event falls into the first bar; the take covers whole bars.
            const double leading = std::floor(loop->events.front().time / bar) * bar;
            // With a bar of 4.0 and a first event at 9.5, leading is floor(2.375) * 4 = 8.0, and
            // the event moves to 1.5. Its place within the bar is kept. The events must be sorted
            // by time, since only the first and last are looked at.
            if (leading > 0.0)
                loop->shiftTime(-leading);
            // Read after the shift. With a bar of 4.0, a last event at 7.9 gives a length of 8.0,
            // but one at exactly 8.0 opens a third bar and gives 12.0. The lower limit of 1.0
            // keeps at least one bar.
            const double last = loop->events.back().time;
            loop->setLength(std::max(1.0, std::floor(last / bar) + 1.0) * bar);
        }
        selectedRow = -1;
        rhythmSearch->knockseekFromTaps = true;
        // Preview and export may still use the old container, so both are stopped before it is
        // destroyed.
        if (rhythmSearch->knockseekPattern) {
            if (bridge != nullptr && bridge->isPatternPreviewing())
                bridge->stopPatternPreview();
            stopKnockseekExport();
            rhythmSearch->knockseekPattern.reset();
        }
        rhythmSearch->knockseekPattern = ProviderRhythmSearch::makePatternContainer(*loop, numerator, denominator);
        rhythmSearch->knockseekSecondLoop = std::make_unique<MidiLoop>(numerator, denominator, 24, 8);
        // The second loop keeps the take as it was played; without a raw take it is a copy of the
        // pattern loop.
        rhythmSearch->knockseekSecondLoop->copyFrom(rawTake != nullptr ? *rawTake : *loop);
        rhythmSearch->knockseekPattern->StartTime = 0.0;
        rhythmSearch->knockseekPattern->EndTime = loop->length;
        rhythmSearch->knockseekPattern->Name = "Knockseek MIDI";
        // Only note events count here, whereas the length above also took other events into
        // account. The value -1.0 means that no note was found.
        double lastNote = -1.0;
        for (const MidiMessage& event : loop->events)
            if (event.isNoteEvent())
                lastNote = std::max(lastNote, event.time);
        const double songBar = ProviderRhythmSearch::barBeats(numerator, denominator);
        // If all notes lie in the song's first bar, the pattern ends there. With a bar of 4.0 in
        // both meters, a last note at 3.5 and a controller event at 5.0, the loop is 8.0 long but
        // EndTime becomes 4.0.
        if (lastNote >= 0.0 && lastNote < songBar)
            rhythmSearch->knockseekPattern->EndTime = songBar;
        if (browser != nullptr)
            browser->updateKnockseekDropZone(true);
        resultList->markScoreOrder(getActiveSortOrder());
        if (bridge != nullptr)
            bridge->selectSearchMenuEntry(0);
    }
    else
    {
        if (bridge != nullptr)
            bridge->selectSearchMenuEntry(2);
        if (rhythmSearch->knockseekPattern) {
            if (bridge != nullptr && bridge->isPatternPreviewing())
                bridge->stopPatternPreview();
            stopKnockseekExport();
            // Pattern and second loop go together, so no take is left behind without its pattern.
            rhythmSearch->knockseekPattern.reset();
            rhythmSearch->knockseekSecondLoop.reset();
        }
        // There is nothing left to score against, so the list goes back to the column and
        // direction saved earlier.
        resultList->sortByScore = false;
        resultList->scoreDescending = true;
        int column = savedSortColumn.load(std::memory_order_acquire);
        const int descending = savedSortDescending.load(std::memory_order_acquire);
        // Columns 4 and 5 are two forms of intensity and count as one sort choice. If 5 is saved
        // and the bridge does not prefer the second, column becomes 4 and is saved as such.
        const bool intensity = column == 4 || column == 5;
        if (intensity)
        {
            column = bridge != nullptr && bridge->prefersSecondIntensity() ? 5 : 4;
            savedSortColumn.store(column, std::memory_order_release);
        }
        // The query's sort order is set before the refresh further down, which relies on it.
        if (ResultSortOrder* active = getActiveSortOrder())
            active->setSortOrder(column, descending);
        for (ResultColumn* c : resultList->visibleResultColumns)
        {
            // For intensity both columns are marked, so the header shows the sort on whichever of
            // them is visible. Columns that are not sorted keep their old direction.
            c->sorted = intensity ? (c->sortId == 4 || c->sortId == 5) : c->sortId == column;
            if (c->sorted)
                c->direction = descending;
        }
    }
    if (browser != nullptr)
    {
        // The drop zone's player is reset in both cases, as the loop it was given may be gone. The
        // zone itself is only emptied here; a new pattern filled it above.
        browser->resetDropZonePlayer();
        if (loop == nullptr)
            browser->updateKnockseekDropZone(false);
    }
    if (!quiet)
    {
        refreshResults(false);
        pushHistory();
        // The state goes back to its default only on a clear that is not quiet, and the bridge is
        // told the same value so that both agree.
        if (loop == nullptr)
        {
            rhythmSearch->knockseekState = kDefaultKnockseekState;
            if (bridge != nullptr)
                bridge->setKnockseekState(kDefaultKnockseekState);
        }
    }
}

void SQLMidiDataProvider::tapLoopUpdated(MidiLoop* loop)
{
    // The lookup is fetched anew on each call, so the search works with the one that is active
    // now.
    rhythmSearch->tapLoopUpdated(loop, getActiveRhythmLookup());
}

// Only playLoop can be changed. The raw take is read and stays as played, so it can be quantised
// again with another grid.
bool SQLMidiDataProvider::requantizeTapLoop(MidiLoop& playLoop, const MidiLoop& rawLoop, bool attached)
{
    return rhythmSearch->requantizeTapLoop(playLoop, rawLoop, attached);
}

void SQLMidiDataProvider::requantizeTapLoop()
{
    rhythmSearch->requantizeTapLoop();
}

void SQLMidiDataProvider::setTapLoops(MidiLoop* playLoop, const MidiLoop* rawLoop)
{
    rhythmSearch->setTapLoops(playLoop, rawLoop);
}

void SQLMidiDataProvider::prepareRanking()
{
    // Only online grooves are ranked when both the mode and the filter are on. A filter still set
    // after leaving the mode has no effect here.
    rhythmSearch->prepareRanking(currentQuery(), onlineSearchMode && resultList->searchOnlyOnline);
}

// Uses no state of the provider: the caller chooses the connection, and the block need not be the
// current pattern.
std::string SQLMidiDataProvider::findGrooveIdOfBlock(const MidiContainer& block, GrooveRhythmLookup& connection)
{
    return ProviderRhythmSearch::findGrooveIdOfBlock(block, connection);
}
