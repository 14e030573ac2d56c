// The browser's lines in the editor's saved state: their writers, the
// restorers that keep the texts until the columns exist, and the appliers the
// idle step runs then; the browser's farewell; the selection of a result row
// with its two generations of preview loops.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "foundation/ConfigFileReader.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "midi/MidiContainer.h"
#include "midi/MidiLoop.h"
#include "midi/MvMidiPlayer.h"
#include "foundation/PortableMidiPath.h"
#include "provider/ProviderBrowserState.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderRhythmSearch.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"
#include "foundation/TextStream.h"
#include "provider/ProviderResultList.h"

namespace {

// path lies inside root (both absolute, '/' separated).
bool insideRoot(const std::string& path, const std::string& root)
{
    if (root.empty())
        return false;
    const std::string prefix = root.back() == '/' ? root : root + "/";
    return path.compare(0, prefix.size(), prefix) == 0;
}

std::string realPath(const std::string& path)
{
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

MidiLoop* SQLMidiDataProvider::getFileLoop() const
{
    return browserState->fileLoop.get();
}

MidiLoop* SQLMidiDataProvider::getPreviewLoop() const
{
    return browserState->previewLoop.get();
}

MidiLoop* SQLMidiDataProvider::getPreviousPreviewLoop() const
{
    return browserState->previousPreviewLoop.get();
}

double SQLMidiDataProvider::getPreviewTempo() const
{
    return browserState->previewTempo;
}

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
        setKnockseekCleared(false);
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
    const ProviderBrowserState::AppliedColumns applied = browserState->applyResultColumns(activeConnection);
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
    if (browserState->applyTagMarks())
    {
        logError("A restored tag selection was cut: all filters cleared\n");
        clearAllFilters(false);
    }
    stopKnockseekExport();
    if (userConnection)
    {
        userConnection->abortAndWait();
        userConnection->setCancelled(false);
    }
    if (browser != nullptr)
        browser->updateActiveFilterBadge(activeFilterCount());
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::idleApplyBrowserState()
{
    if (browserState->pendingResultColumns)
        applyResultColumns();
    if (browserState->pendingFilterColumns)
        applyFilterColumns();
    if (rhythmSearch->knockseekCleared) {
        rhythmSearch->knockseekCleared = false;
        if (rhythmSearch->knockseekPattern) {
            resultList->sortByScore = false;
            removeKnockseekPattern();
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
    const std::string stored = forwardSlashes(row.path + row.fileName);
    const MidiFolders folders {forwardSlashes(bridge->getMidiLibraryPath()),
                               forwardSlashes(bridge->getMyMidiFilesPath()), forwardSlashes(bridge->getUserMidiPath())};
    const std::string* root = &folders.library;
    std::string portable = stored;
    if (stored.starts_with(kMyMidiFilesPlaceholder))
        root = &folders.myMidiFiles;
    else if (stored.starts_with(kFavouritesPlaceholder))
        root = &folders.userMidi;
    else if (!stored.starts_with(kMidiPlaceholder))
    {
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
        if (!path.empty())
            logError("Stored groove path '%s' refused: it leaves its folder\n", stored.c_str());
        return {};
    }
    // A link inside the folder must not lead out of it either.
    const std::string real = realPath(path);
    const std::string realRoot = realPath(*root);
    if (!real.empty() && !realRoot.empty() && !insideRoot(real, realRoot))
    {
        logError("Stored groove path '%s' refused: it resolves outside its folder\n", stored.c_str());
        return {};
    }
    return path;
}

void SQLMidiDataProvider::selectResult(bool userAction)
{
    if (selectedRow < 0 || static_cast<size_t>(selectedRow) >= resultList->results.size())
        return;
    if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        catalogueState->cancelDownloadState();
    }
    // The player lets go of the loops about to be freed before they are.
    if (MidiPlayer* player = bridge != nullptr ? bridge->getGroovePlayer() : nullptr)
    {
        MidiLoop* held = player->currentLoop();
        if (held != nullptr
            && ((held == browserState->previewLoop.get() && player->getPlayState() == MvMidiPlayer::kStopped)
                || held == browserState->previousPreviewLoop.get()))
            player->SetMidiLoop(nullptr);
    }
    const bool running = bridge != nullptr && bridge->isPreviewRunning();
    browserState->fileLoop.reset();
    browserState->previousPreviewLoop = std::move(browserState->previewLoop);

    MidiEntityInfo& row = resultList->results[static_cast<size_t>(selectedRow)];
    selectedEntityId = row.entityId;
    browserState->selectedPath = resolveResultPath(row);
    std::string name = row.name;
    std::replace(name.begin(), name.end(), '#', '/');
    browserState->selectedName = capitalizeGrooveName(name, 1);

    if (row.loop)
    {
        browserState->fileLoop = row.loop->copyRange(0.0, 0.0);
        browserState->previewTempo = parseDouble(row.tempo);
    } else if (!browserState->selectedPath.empty() && bridge != nullptr) {
        std::string path = browserState->selectedPath;
        double tempo = 0.0;
        browserState->fileLoop.reset(bridge->loadGrooveFile(path, &tempo));
        if (browserState->fileLoop)
            browserState->previewTempo = tempo;
    }
    if (browserState->fileLoop) {
        browserState->previewLoop = browserState->fileLoop->copyRange(0.0, 0.0);
        const double factor = bridge != nullptr ? bridge->getPreviewTempoFactor() : 1.0;
        if (factor > 0.0 && factor != 1.0)
            browserState->previewLoop->stretch(factor);
        if (bridge != nullptr)
            bridge->restartPreview();
        return;
    }
    if (running && bridge != nullptr)
        bridge->stopPreview();
    if ((userAction || running) && onlineSearchMode && !row.libraryInstalled && !browserState->selectedPath.empty()
        && bridge != nullptr) {
        const std::string library = forwardSlashes(bridge->getMidiLibraryPath()) + "/";
        const std::string relative = browserState->selectedPath.starts_with(library)
                                         ? browserState->selectedPath.substr(library.size())
                                         : browserState->selectedPath;
        catalogueState->downloadingGroove = startGrooveDownload(relative);
        if (catalogueState->downloadingGroove) {
            catalogueState->previewOnDownload = userAction;
            browserState->previewTempo = parseDouble(row.tempo);
            return;
        }
    }
    row.fileAvailable = false;
    verifyFiles = true;
}
