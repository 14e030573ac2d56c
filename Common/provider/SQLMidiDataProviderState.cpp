// The browser's side of the provider: its lines in the editor's saved state,
// the selection of a result row with its preview loops, the search history
// and the clearing of every filter, "Search with Tags", and what the groove
// browser panel, the database status views and the settings window ask.
#include "provider/SQLMidiDataProvider.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "database/GrooveRhythmLookup.h"
#include "database/QueryAbort.h"
#include "database/QueryCancellation.h"
#include "database/ResultSortOrder.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/PortableMidiPath.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MidiPlayer.h"
#include "provider/DatabaseStatus.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderWorkerSlots.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"

namespace {

// path lies inside root (both absolute, '/' separated).
bool insideRoot(const std::string& path, const std::string& root)
{
    // An empty root contains nothing. back() must not be called on an empty string, and a prefix
    // of "/" alone would accept every absolute path.
    if (root.empty())
        return false;
    // The closing slash makes the match end at a folder boundary: with root /a/midi, /a/midi/x.mid
    // is inside and /a/midi2/x.mid is not. Only text is compared here; links are resolved by the
    // caller.
    const std::string prefix = root.back() == '/' ? root : root + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

// Resolves links and dot segments on disk. An empty result means that the path could not be
// resolved, for example because the file does not exist, so callers must not read it as a folder.
std::string realPath(const std::string& path)
{
    // With a null buffer realpath allocates the result itself, which is why it is released with
    // free below.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

}  // namespace

// Writers --------------------------------------------------------------------

void SQLMidiDataProvider::setStateSelection(const std::string& key)
{
    // Changes the id in the current snapshot only. The provider's own selectedEntityId, which row
    // selection works with, is a separate value.
    browserState->currentSnapshot.selectedEntityId = key;
}

const std::string& SQLMidiDataProvider::getStateSelection() const
{
    return browserState->currentSnapshot.selectedEntityId;
}

const std::string& SQLMidiDataProvider::getSelectedPath() const
{
    return browserState->selectedPath;
}

const std::string& SQLMidiDataProvider::getSelectedName() const
{
    return browserState->selectedName;
}

// The pointer stays owned by browserState and is valid only until the next selectResult, which
// resets this loop first.
MidiLoop* SQLMidiDataProvider::getFileLoop() const
{
    return browserState->fileLoop.get();
}

// This is the copy stretched by the preview tempo factor, whereas getFileLoop gives the loop in
// its own timing. It is null when the last selection had no loop.
MidiLoop* SQLMidiDataProvider::getPreviewLoop() const
{
    return browserState->previewLoop.get();
}

// The preview of the selection before this one, kept alive for one more selection because the
// player may still be playing it.
MidiLoop* SQLMidiDataProvider::getPreviousPreviewLoop() const
{
    return browserState->previousPreviewLoop.get();
}

double SQLMidiDataProvider::getPreviewTempo() const
{
    return browserState->previewTempo;
}

// Oldest first: pushHistory and historyForward append at the end, and historyBack takes its
// snapshot from there.
const std::vector<SearchSnapshot>& SQLMidiDataProvider::getBackHistory() const
{
    return browserState->backHistory;
}

const std::vector<SearchSnapshot>& SQLMidiDataProvider::getForwardHistory() const
{
    return browserState->forwardHistory;
}

const SearchSnapshot& SQLMidiDataProvider::getCurrentSnapshot() const
{
    return browserState->currentSnapshot;
}

void SQLMidiDataProvider::writeVisibleResultColumns(TextStream& out)
{
    browserState->writeVisibleResultColumns(out);
}

void SQLMidiDataProvider::writeVisibleFilterColumns(TextStream& out)
{
    browserState->writeVisibleFilterColumns(out);
}

void SQLMidiDataProvider::writeBrowserHeight(TextStream& out)
{
    browserState->writeBrowserHeight(out, browserHeight);
}

std::string SQLMidiDataProvider::formatSelectedTags() const
{
    return browserState->formatSelectedTags();
}

std::string SQLMidiDataProvider::formatExcludedTags() const
{
    return browserState->formatExcludedTags();
}

void SQLMidiDataProvider::writeSelectedTags(TextStream& out)
{
    browserState->writeSelectedTags(out, isOnlineSearchActive());
}

void SQLMidiDataProvider::writeExcludedTags(TextStream& out)
{
    browserState->writeExcludedTags(out, isOnlineSearchActive());
}

void SQLMidiDataProvider::writeSelectedFile(TextStream& out)
{
    browserState->writeSelectedFile(out, selectedEntityId);
}

void SQLMidiDataProvider::writeKnockseekLoop(TextStream& out)
{
    browserState->writeKnockseekLoop(out);
}

void SQLMidiDataProvider::writeFavoritesOnly(TextStream& out)
{
    browserState->writeFavoritesOnly(out);
}

void SQLMidiDataProvider::writeOnlineFlags(TextStream& out)
{
    browserState->writeOnlineFlags(out, onlineSearchMode);
}

// Restorers ------------------------------------------------------------------

void SQLMidiDataProvider::restoreVisibleResultColumns(std::string_view text)
{
    browserState->restoreVisibleResultColumns(text);
}

void SQLMidiDataProvider::restoreVisibleFilterColumns(std::string_view text)
{
    browserState->restoreVisibleFilterColumns(text);
}

void SQLMidiDataProvider::restoreSelectedTags(std::string_view text)
{
    browserState->restoreSelectedTags(text);
}

void SQLMidiDataProvider::restoreExcludedTags(std::string_view text)
{
    browserState->restoreExcludedTags(text);
}

void SQLMidiDataProvider::restoreKnockseekLoop(std::unique_ptr<MidiContainer> pattern)
{
    // Only parked here. idleApplyBrowserState later makes it the search pattern and starts the
    // search; a null pattern leaves nothing pending.
    rhythmSearch->pendingKnockseekLoop = std::move(pattern);
}

bool SQLMidiDataProvider::hasPendingBrowserState() const
{
    return browserState->hasPendingBrowserState();
}

bool SQLMidiDataProvider::readKnockseekLoopBlock(ReaderContext& ctx)
{
    return browserState->readKnockseekLoopBlock(ctx);
}

// Handles one keyword of the saved state and returns false for a keyword it does not know, so that
// the caller can tell it was not consumed.
bool SQLMidiDataProvider::readBrowserStateEntry(ReaderContext& ctx)
{
    const std::string key = ctx.keyword();
    if (key == "VisibleResultColumns")
        restoreVisibleResultColumns(ctx.nextText());
    else if (key == "VisibleFilterColumns")
        restoreVisibleFilterColumns(ctx.nextText());
    else if (key == "SelectedTags")
        restoreSelectedTags(ctx.nextText());
    else if (key == "ExcludedTags")
        restoreExcludedTags(ctx.nextText());
    else if (key == "SelectedFile")
        selectedEntityId = ctx.nextText();
    else if (key == "BrowserHeight")
        setBrowserHeight(ctx.nextIntWithin(SQLiteMidiBrowser::kMinBrowserHeight, SQLiteMidiBrowser::kMaxBrowserHeight));
    else if (key == "KnockseekLoop")
    {
        // A stored loop cancels an earlier ClearKnockseek entry, so the entry that comes last in
        // the state decides.
        setKnockseekCleared(false);
        // The result is not passed on: the keyword counts as handled even when its block could not
        // be read.
        readKnockseekLoopBlock(ctx);
    }
    else if (key == "ClearKnockseek")
        setKnockseekCleared(true);
    else if (key == "BrowserIsFavorite")
        setFavoritesOnly(ctx.nextInt() != 0);
    else
        return false;
    return true;
}

// Appliers -------------------------------------------------------------------

bool SQLMidiDataProvider::applyResultColumns()
{
    // The two answers are used differently: resetLayout rebuilds the default layout here, while
    // invalid is only reported to the caller. The menu is updated in either case, so that it shows
    // the columns now in place.
    const ProviderBrowserState::AppliedColumns applied = browserState->applyResultColumns(getActiveSortOrder());
    if (applied.resetLayout)
        resetResultColumnLayout();
    if (browser != nullptr)
        browser->updateResultColumnsMenu();
    return applied.invalid;
}

bool SQLMidiDataProvider::applyFilterColumns()
{
    const ProviderBrowserState::AppliedColumns applied = browserState->applyFilterColumns();
    if (applied.resetLayout)
        resetVisibleFilterColumns();
    if (browser != nullptr)
        browser->updateFilterColumnsMenu();
    return applied.invalid;
}

void SQLMidiDataProvider::applyTagSelection()
{
    // True means that part of the restored selection was lost. Searching with the rest would show
    // results for filters nobody chose, so everything is cleared, but without a refresh, because
    // the one at the end of this method serves both cases.
    if (browserState->applyTagMarks())
    {
        logError("A restored tag selection was cut: all filters cleared\n");
        clearAllFilters(false);
    }
    // The ranking thread and the user query must have ended before the new search starts. The
    // cancel flag is lowered only after the wait; lowered earlier, it could let the old query run
    // on.
    stopKnockseekExport();
    if (QueryAbort* user = getUserQueryAbort())
        user->abortAndWait();
    if (QueryCancellation* user = getUserCancellation())
        user->setCancelled(false);
    if (browser != nullptr)
        browser->updateActiveFilterBadge(activeFilterCount());
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::idleApplyBrowserState()
{
    // The order matters. Columns come first, then the clearing of an old pattern, then the tags,
    // and the restored pattern last: applyTagSelection may call clearAllFilters, which would
    // remove a pattern installed before it.
    if (browserState->pendingResultColumns)
        applyResultColumns();
    if (browserState->pendingFilterColumns)
        applyFilterColumns();
    if (rhythmSearch->knockseekCleared) {
        // The flag is lowered before the work, so that one request is carried out once and not
        // again on the next idle call.
        rhythmSearch->knockseekCleared = false;
        if (rhythmSearch->knockseekPattern) {
            resultList->sortByScore = false;
            rhythmSearch->removeKnockseekPattern(browser);
        }
    }
    if (browserState->pendingSelectedTags || browserState->pendingExcludedTags)
        applyTagSelection();
    if (rhythmSearch->pendingKnockseekLoop) {
        // The restored pattern searches again, as a rhythm search of its own.
        rhythmSearch->knockseekPattern = std::move(rhythmSearch->pendingKnockseekLoop);
        if (browser != nullptr)
            browser->updateKnockseekDropZone(true);
        resetResultsAndRequery(true);
        if (bridge != nullptr)
            bridge->setKnockseekState(0);
    }
}

// Farewell and selection -------------------------------------------------------

void SQLMidiDataProvider::stopBrowserActivity()
{
    // The flag is raised before stopTapping, so whatever reacts to the end of the recording
    // already finds it set.
    if (rhythmSearch->knockseek && rhythmSearch->knockseek->isTapping()) {
        rhythmSearch->knockseekRecordingStopped = true;
        rhythmSearch->knockseek->stopTapping();
    }
    if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        catalogueState->cancelDownloadState();
    }
}

std::string SQLMidiDataProvider::resolveResultPath(const MidiEntityInfo& row)
{
    if (bridge == nullptr)
        return {};
    // Maps the stored path to a native one and checks that it stays below the folder its
    // placeholder names. An empty result means refused or not resolvable; selectResult then loads
    // no file and starts no download.
    const std::string stored = nativePath(row.path + row.fileName);
    const MidiFolders folders {nativePath(bridge->getMidiLibraryPath()),
                               nativePath(bridge->getMyMidiFilesPath()), nativePath(bridge->getUserMidiPath())};
    // The library is the default root; one of the other two placeholders switches it, so that a
    // path is checked against its own folder and not against just any of the three.
    const std::string* root = &folders.library;
    // Differs from the stored path only when that has no placeholder: Rock/a.mid becomes the MIDI
    // placeholder followed by /Rock/a.mid.
    std::string portable = stored;
    if (stored.starts_with(kMyMidiFilesPlaceholder))
        root = &folders.myMidiFiles;
    else if (stored.starts_with(kFavouritesPlaceholder))
        root = &folders.userMidi;
    else if (!stored.starts_with(kMidiPlaceholder))
    {
        // Besides a leading slash, a colon at index 1 counts as absolute, so C:/x.mid is refused
        // as well. The size check keeps index 1 within the string.
        const bool absolute = stored.starts_with('/') || (stored.size() > 1 && stored[1] == ':');
        if (absolute)
        {
            logError("Stored groove path '%s' refused: absolute without a placeholder\n", stored.c_str());
            return {};
        }
        // A path without placeholder lies below the MIDI library folder.
        portable = std::string(kMidiPlaceholder) + "/" + stored;
    }
    const std::string path = fromPortableMidiPath(portable, folders);
    if (path.empty() || !insideRoot(path, *root))
    {
        // An empty path could not be mapped at all and is refused without a log line; only a path
        // that leaves its root is logged.
        if (!path.empty())
            logError("Stored groove path '%s' refused: it leaves its folder\n", stored.c_str());
        return {};
    }
    // A link inside the folder must not lead out of it either.
    const std::string real = realPath(path);
    const std::string realRoot = realPath(*root);
    // Both sides are resolved, since the root itself may be reached through a link and would then
    // not match the file's real path. A file not yet on disk resolves to an empty string and skips
    // this test, which lets an online groove keep its path for the download.
    if (!real.empty() && !realRoot.empty() && !insideRoot(real, realRoot))
    {
        logError("Stored groove path '%s' refused: it resolves outside its folder\n", stored.c_str());
        return {};
    }
    // The unresolved form is returned on purpose: selectResult cuts the library folder off its
    // front, and that folder is not resolved either.
    return path;
}

void SQLMidiDataProvider::selectResult(bool userAction)
{
    // A negative row means no selection. It is tested before the cast, which would turn -1 into a
    // huge index.
    if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= resultList->results.size())
        return;
    // Only one groove download is tracked at a time, so a new selection gives up the one under
    // way.
    if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        catalogueState->cancelDownloadState();
    }
    // The player lets go of the loops about to be freed before they are.
    if (MidiPlayer* player = bridge != nullptr ? bridge->getGroovePlayer() : nullptr)
    {
        // The previous preview loop is destroyed a few lines down, so the player must drop it in
        // any state. The current preview loop lives on as the previous one, so a player that is
        // not stopped may keep it; a stopped one has no need to.
        MidiLoop* held = player->currentLoop();
        if (held != nullptr
            && ((held == browserState->previewLoop.get() && player->getPlayState() == MidiPlayer::kStopped)
                || held == browserState->previousPreviewLoop.get()))
            player->SetMidiLoop(nullptr);
    }
    // Sampled before the loops are replaced, because the paths without a loop below still need to
    // know whether a preview was running.
    const bool running = bridge != nullptr && bridge->isPreviewRunning();
    browserState->fileLoop.reset();
    // Frees the loop from two selections ago and leaves previewLoop null until a new loop has been
    // found.
    browserState->previousPreviewLoop = std::move(browserState->previewLoop);

    MidiEntityInfo& row = resultList->results[static_cast<size_t>(selectedRow)];
    selectedEntityId = row.entityId;
    browserState->selectedPath = resolveResultPath(row);
    std::string name = row.name;
    // A '#' in the stored name stands for a slash on display: Verse#Fill becomes Verse/Fill before
    // it is capitalised.
    std::replace(name.begin(), name.end(), '#', '/');
    browserState->selectedName = capitalizeGrooveName(name, 1);

    if (row.loop)
    {
        // A copy, so that the selected loop survives when the result rows are replaced. Such a row
        // needs no file, and its tempo is read from the row's text.
        browserState->fileLoop = row.loop->copyRange(0.0, 0.0);
        browserState->previewTempo = parseDouble(row.tempo);
    } else if (!browserState->selectedPath.empty() && bridge != nullptr) {
        std::string path = browserState->selectedPath;
        double tempo = 0.0;
        // The unique_ptr takes over the returned loop. If loading fails, previewTempo keeps its
        // earlier value, since the tempo is taken only along with a loop.
        browserState->fileLoop.reset(bridge->loadGrooveFile(path, &tempo));
        if (browserState->fileLoop)
            browserState->previewTempo = tempo;
    }
    if (browserState->fileLoop) {
        // A second copy, because stretch changes the loop in place and fileLoop has to keep the
        // file's own timing.
        browserState->previewLoop = browserState->fileLoop->copyRange(0.0, 0.0);
        const double factor = bridge != nullptr ? bridge->getPreviewTempoFactor() : 1.0;
        // A factor of 1.0 would change nothing, and zero or a negative one cannot be used to
        // stretch, so all of them are passed over.
        if (factor > 0.0 && factor != 1.0)
            browserState->previewLoop->stretch(factor);
        // Comes after the stretch, so that the preview restarts on the finished loop.
        if (bridge != nullptr)
            bridge->restartPreview();
        return;
    }
    if (running && bridge != nullptr)
        bridge->stopPreview();
    // A groove that is not in the library is fetched only if the user chose the row or a preview
    // was running. A selection made by the program with nothing playing therefore starts no
    // download.
    if ((userAction || running) && onlineSearchMode && !row.libraryInstalled && !browserState->selectedPath.empty()
        && bridge != nullptr) {
        // The download wants a path relative to the library: with the library at /m, /m/Rock/a.mid
        // becomes Rock/a.mid. A path outside the library is passed whole.
        const std::string library = nativePath(bridge->getMidiLibraryPath()) + "/";
        const std::string relative = browserState->selectedPath.starts_with(library)
                                         ? browserState->selectedPath.substr(library.size())
                                         : browserState->selectedPath;
        catalogueState->downloadingGroove = startGrooveDownload(relative);
        // Returning here keeps the row from being marked as missing while its file is on the way.
        // previewOnDownload remembers whether the user asked, and the tempo comes from the row
        // because there is no loop yet.
        if (catalogueState->downloadingGroove) {
            catalogueState->previewOnDownload = userAction;
            browserState->previewTempo = parseDouble(row.tempo);
            return;
        }
    }
    // Reached when there is no loop and no download has begun: the row is marked as having no
    // file, and a check of the files is requested.
    row.fileAvailable = false;
    verifyFiles = true;
}

std::unique_ptr<MidiContainer> SQLMidiDataProvider::copyPattern(const MidiContainer& pattern) const
{
    return ProviderBrowserState::copyPattern(pattern);
}

void SQLMidiDataProvider::setKnockseekPattern(std::unique_ptr<MidiContainer> pattern)
{
    // Replaces the pattern and nothing else; the caller has to start the search and update the
    // drop zone.
    rhythmSearch->knockseekPattern = std::move(pattern);
}

void SQLMidiDataProvider::stopKnockseekExport()
{
    // take hands over the thread held in the slot, and ending it is then the job of this call
    // alone.
    std::unique_ptr<Thread> ranking = workers->take(&ProviderWorkerSlots::knockseekExportThread);
    stopAndDelete(ranking);
}

SearchSnapshot SQLMidiDataProvider::captureSearchState()
{
    return browserState->captureSearchState(currentQuery(), onlineSearchMode, selectedRow, selectedEntityId, getUserSortOrder());
}

void SQLMidiDataProvider::pushHistory()
{
    // The snapshot is moved from here and filled again below, so nothing between the two may read
    // currentSnapshot.
    browserState->backHistory.push_back(std::move(browserState->currentSnapshot));
    // Removes from the oldest end: with one entry more than kMaxHistory, exactly the first one
    // goes.
    if (browserState->backHistory.size() > kMaxHistory)
        browserState->backHistory.erase(browserState->backHistory.begin(),
                                        browserState->backHistory.end() - static_cast<std::ptrdiff_t>(kMaxHistory));
    // A new search starts a new branch, so the snapshots that "forward" led to no longer follow
    // from it.
    browserState->forwardHistory.clear();
    browserState->currentSnapshot = captureSearchState();
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

void SQLMidiDataProvider::historyBack()
{
    if (browserState->backHistory.empty())
        return;
    // With A and B in the back list and C current, one step leaves A in back, C in forward and B
    // current.
    browserState->forwardHistory.push_back(std::move(browserState->currentSnapshot));
    // Moved into a local before the pop, which destroys the list's element, and because
    // restoreSearchState takes it by reference.
    SearchSnapshot snapshot = std::move(browserState->backHistory.back());
    browserState->backHistory.pop_back();
    restoreSearchState(snapshot);
    // Becomes the current snapshot only after the restore has read it. Restoring does not capture
    // the state anew, so the stored values stay as they were.
    browserState->currentSnapshot = std::move(snapshot);
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

void SQLMidiDataProvider::historyForward()
{
    if (browserState->forwardHistory.empty())
        return;
    // The mirror of historyBack. No limit is needed here, since each step only moves a snapshot
    // from one list to the other.
    browserState->backHistory.push_back(std::move(browserState->currentSnapshot));
    SearchSnapshot snapshot = std::move(browserState->forwardHistory.back());
    browserState->forwardHistory.pop_back();
    restoreSearchState(snapshot);
    browserState->currentSnapshot = std::move(snapshot);
    if (browser != nullptr)
        browser->updateHistoryButtons(!browserState->backHistory.empty(), !browserState->forwardHistory.empty());
}

bool SQLMidiDataProvider::sameSearch(const SearchSnapshot& snapshot)
{
    return browserState->sameSearch(snapshot, currentQuery(), onlineSearchMode);
}

void SQLMidiDataProvider::restoreSearchState(SearchSnapshot& snapshot)
{
    // No row of the old search may arrive after the filters changed.
    if (searchFlag.load(std::memory_order_acquire))
    {
        // The abort waits for the running query to end; the ranking thread is stopped after it,
        // and only then is the user connection's cancel flag lowered for the search to come.
        if (QueryAbort* active = getActiveQueryAbort())
            active->abortAndWait();
        stopKnockseekExport();
        if (QueryCancellation* user = getUserCancellation())
            user->setCancelled(false);
    }
    // Must be decided before anything is cleared, because the comparison reads the current query.
    // When only sorting or selection differ, the filters and the pattern stay untouched.
    const bool changed = !sameSearch(snapshot);
    if (changed)
    {
        clearAllFilters(false);
        // Set after clearAllFilters, which resets this flag and favoritesOnly to false.
        resultList->searchOnlyOnline = snapshot.searchOnlyOnline;
        if (snapshot.onlineSearchMode != onlineSearchMode)
        {
            onlineSearchMode = snapshot.onlineSearchMode;
            // The columns are reloaded before markSnapshotFilters, so that the marks are set on
            // the entries of the new mode.
            reloadFilterColumns(false);
        }
        filterModel->favoritesOnly = snapshot.favoritesOnly;
        rhythmSearch->knockseekPattern.reset();
        if (snapshot.pattern)
        {
            // Copied, because the quantizing below changes the pattern while the snapshot goes
            // back into the history and may be restored again.
            rhythmSearch->knockseekPattern = copyPattern(*snapshot.pattern);
            rhythmSearch->knockseekState = snapshot.knockseekState;
            if (bridge != nullptr)
                bridge->setKnockseekState(rhythmSearch->knockseekState);
            if (MidiLoop* loop = rhythmSearch->knockseekPattern->getLoop()) {
                const double grid = SQLMidiDataProvider::knockseekGridBeats(rhythmSearch->knockseekState);
                // A missing denominator counts as 4, which also keeps the division below from
                // dividing by zero.
                const int denominator = loop->denominator > 0 ? loop->denominator : 4;
                // The last argument is two bars in quarter notes: 8.0 for 4/4 and 6.0 for 6/8.
                if (grid > 0.0)
                    loop->quantize(grid, 0, 127, -1, 8.0 * loop->numerator / denominator);
                // Quantizing can move events past each other or onto the same position, so they
                // are sorted again before duplicates are dropped.
                loop->sortEvents();
                loop->removeDuplicateEvents();
            }
        }
        if (browser != nullptr)
            browser->updateKnockseekDropZone(static_cast<bool>(rhythmSearch->knockseekPattern));
        browserState->markSnapshotFilters(snapshot);
        if (browser != nullptr)
            browser->updateActiveFilterBadge(activeFilterCount());
        startTagReader();
    }
    for (auto& column : resultList->allResultColumns)
    {
        // One column takes the stored sort and the others lose theirs. The score column also sets
        // the list's own two flags, which clearAllFilters has reset if the search changed.
        if (column->sortId == snapshot.sortColumn)
        {
            column->sorted = true;
            column->direction = snapshot.sortDescending;
            if (column->sortId == ResultColumn::kScoreSortId)
            {
                resultList->sortByScore = true;
                resultList->scoreDescending = snapshot.sortDescending != 0;
            }
        }
        else
        {
            column->sorted = false;
        }
    }
    refreshResults(!changed);
    if (selectedEntityId != snapshot.selectedEntityId)
    {
        // Stored before the early return below, so that a search still loading knows which groove
        // to select.
        selectedEntityId = snapshot.selectedEntityId;
        selectedRow = snapshot.selectedRow;
        catalogueState->downloadMessagePending.store(false, std::memory_order_release);
    }
    // With a page of 100 rows and a snapshot of 250, restoreRowCount becomes 150. A snapshot that
    // fits in the first page leaves it alone.
    if (snapshot.resultCount > resultList->pageSize)
        resultList->restoreRowCount = snapshot.resultCount - resultList->pageSize;
    if (changed)
        return;   // the new search selects when it has loaded

    // The row is looked up by entity id and not taken from the snapshot, because the same groove
    // can stand at another position now.
    selectedRow = -1;
    for (size_t i = 0; i < resultList->results.size() && !selectedEntityId.empty(); ++i)
    {
        if (resultList->results[i].entityId == selectedEntityId)
        {
            selectedRow = static_cast<int>(i);
            catalogueState->downloadMessagePending.store(false, std::memory_order_release);
            break;
        }
    }
    // The groove is no longer among the rows, so its id is dropped too; otherwise id and row would
    // disagree.
    if (selectedRow < 0)
        selectedEntityId.clear();
    if (selectedRow >= 0)
    {
        if (browser != nullptr)
            browser->scrollToRow(selectedRow, true);
        const bool previewing = bridge != nullptr && bridge->isPreviewRunning();
        // selectResult(true) would start a download for a groove that is not installed. Stepping
        // through the history should not do that while nothing is playing or loading, so the row
        // is only scrolled to.
        if (onlineSearchMode && !resultList->results[static_cast<size_t>(selectedRow)].libraryInstalled && !previewing
            && !catalogueState->downloadingGroove)
            return;
        selectResult(true);
        return;
    }
    // No row is selected any more, so a preview or download belonging to the old selection ends.
    if (bridge != nullptr && bridge->isPreviewRunning())
    {
        bridge->haltPreview();
    } else if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        catalogueState->cancelDownloadState();
    }
}

void SQLMidiDataProvider::clearAllFilters(bool refresh)
{
    for (auto& column : filterModel->allFilterColumns) {
        for (auto& entry : column->entries)
        {
            // Hidden entries come back as well, not only the selected and excluded marks.
            entry->selected = false;
            entry->excluded = false;
            entry->hidden = false;
        }
    }
    rhythmSearch->removeKnockseekPattern(browser);
    resultList->sortByScore = false;
    resultList->scoreDescending = true;
    // Sorting falls back to the saved column, not to none. If that column is not visible, no
    // visible column is shown as sorted.
    const int column = savedSortColumn.load(std::memory_order_acquire);
    const int descending = savedSortDescending.load(std::memory_order_acquire);
    if (ResultSortOrder* active = getActiveSortOrder())
        active->setSortOrder(column, descending);
    for (ResultColumn* visible : resultList->visibleResultColumns)
    {
        visible->sorted = visible->sortId == column;
        if (visible->sorted)
            visible->direction = descending;
    }
    filterModel->favoritesOnly = false;
    resultList->searchOnlyOnline = false;
    filterModel->selectedTags.clear();
    // Zero in both means no tempo range. searchWithTagsOf has to carry its range past this line.
    filterModel->tagSearchMinTempo = filterModel->tagSearchMaxTempo = 0;
    // Callers pass false when they set further filters or refresh themselves, which saves a search
    // with everything cleared.
    if (refresh)
    {
        startTagReader();
        refreshResults(false);
    }
}

int SQLMidiDataProvider::activeFilterCount() const
{
    return browserState->activeFilterCount(isOnlineSearchActive());
}

bool SQLMidiDataProvider::searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop)
{
    if (activeConnection == nullptr || bridge == nullptr)
        return false;
    rhythmSearch->knockseekHasMatches.store(false, std::memory_order_release);
    if (browser != nullptr)
        browser->resetDropZonePlayer();
    patternRecorded(nullptr, nullptr, true);
    searchFlag.store(true, std::memory_order_release);
    stopKnockseekExport();
    getActiveQueryAbort()->abortAndWait();
    if (QueryCancellation* user = getUserCancellation())
        user->setCancelled(false);
    getActiveCancellation()->setCancelled(false);

    const std::string fileName = fileNameOf(path);
    std::string folder = parentPath(path);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    folder = bridge->makePortablePath(folder);
    // The file name is appended directly below, and the lookup receives the folder in the same
    // form, so it has to end in a separator.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';

    ProviderFilterModel::GrooveAttributes groove;
    std::string entityId;
    if (!path.empty())
        entityId = getActiveRhythmLookup()->findEntityIdByFile(folder, fileName);
    if (entityId.empty() || !ProviderFilterModel::grooveAttributesFromDatabase(*getActiveDatabase(), entityId, groove))
    {
        std::string filePath = folder + fileName;
        std::unique_ptr<MidiLoop> loaded;
        if (!path.empty())
            loaded.reset(bridge->loadGrooveFile(filePath, nullptr));
        // The file at the path takes precedence and fallbackLoop, which stays the caller's, only
        // fills in. A loaded loop is freed at the end of this block, so its attributes are worked
        // out inside it.
        const MidiLoop* loop = loaded ? loaded.get() : fallbackLoop;
        if (loop == nullptr)
        {
            logError("Search with Tags: %s is neither in the database nor readable\n", path.c_str());
            return false;
        }
        groove = ProviderFilterModel::GrooveAttributes();
        filterModel->grooveAttributesFromLoop(*getActiveDatabase(), *loop, groove);
    }

    rhythmSearch->knockseekHasMatches.store(false, std::memory_order_release);
    resultList->sortByScore = false;
    resultList->scoreDescending = false;
    bridge->showBrowserPage();
    std::unique_ptr<MidiContainer> pattern = std::move(rhythmSearch->knockseekPattern);
    const int minTempo = filterModel->tagSearchMinTempo, maxTempo = filterModel->tagSearchMaxTempo;
    clearAllFilters(false);
    rhythmSearch->knockseekPattern = std::move(pattern);
    filterModel->tagSearchMinTempo = minTempo;
    filterModel->tagSearchMaxTempo = maxTempo;

    filterModel->selectGrooveAttributes(groove);
    resetResultsAndRequery(true);
    return true;
}

bool SQLMidiDataProvider::isDatabaseIdle()
{
    return isDatabaseAvailable() && !isUserMidiThreadRunning() && !isUserMidiRemoveThreadRunning();
}

bool SQLMidiDataProvider::isUserDatabaseReady()
{
    // Usable already means: open, not changed by a finished job, no job running.
    return userConnection != nullptr && isDatabaseUsable();
}

bool SQLMidiDataProvider::canRebuildDatabase()
{
    const int code = getStatus();
    // A corrupt database is answered before the idle test, so rebuilding stays possible even if
    // the database does not count as available.
    if (code == dbstatus::kUserDatabaseCorrupt || code == dbstatus::kOnlineDatabaseCorrupt)
        return true;
    return isDatabaseIdle() && !isReopenPending() && !needsDatabaseReopen();
}

bool SQLMidiDataProvider::isRollingBack() const
{
    // Both parts are needed: the cancel mark alone may outlast the job, and a running thread alone
    // is ordinary work.
    return (isUserMidiThreadRunning() || isUserMidiRemoveThreadRunning()) && isOperationCancelled();
}

bool SQLMidiDataProvider::searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop, int minTempo,
                                           int maxTempo)
{
    // 90 to 120 is a range, and so is 120 to 120. With 120 to 90, or a minimum of 0, both limits
    // become 0 and the tempo does not narrow the search.
    const bool range = minTempo > 0 && maxTempo >= minTempo;
    // Set before the call, which reads both limits and puts them back after its own clearing of
    // the filters.
    filterModel->tagSearchMinTempo = range ? minTempo : 0;
    filterModel->tagSearchMaxTempo = range ? maxTempo : 0;
    const bool started = searchWithTagsOf(path, fallbackLoop);
    // Without a search the limits must not stay behind, or they would narrow a later one.
    if (!started)
        filterModel->tagSearchMinTempo = filterModel->tagSearchMaxTempo = 0;
    return started;
}

bool SQLMidiDataProvider::syncUserFolder(const std::string& path, const std::string& name)
{
    if (!isUserDatabaseReady())
    {
        logError("User MIDI: %s is not synchronised while the database is busy\n", path.c_str());
        return false;
    }
    // As for the whole folder list: also while the catalogue connects or
    // updates, since its refresh would copy the grooves being rewritten.
    leaveOnlineSearchMode();
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
    addUserMidiFolder(path, name);
    return true;
}

bool SQLMidiDataProvider::applyUserMounts(std::vector<MountInfo> allLibraries, std::vector<MountInfo> enabledFolders)
{
    if (!isUserDatabaseReady())
    {
        logError("User MIDI: the folder settings are not applied while the database is busy\n");
        return false;
    }
    // Mind the order: the enabled folders go first here, while this method receives them second.
    // Both lists have the same type, so swapping them would still compile.
    syncUserMidiFolders(std::move(enabledFolders), std::move(allLibraries));
    return true;
}
