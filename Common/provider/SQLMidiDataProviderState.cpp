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

// Sort ids a result column text may name.
constexpr int kLowestSortId = -1;
constexpr int kHighestSortId = 23;
// The two icon columns every valid layout starts with.
constexpr int kFirstSortId = 21;
constexpr int kSecondSortId = 22;

// A decimal integer at pos (an optional '-', at least one digit); false, pos
// unchanged, otherwise. Values beyond int saturate (they fail the range tests).
bool readInteger(std::string_view text, size_t& pos, int& value)
{
    size_t at = pos;
    bool negative = false;
    if (at < text.size() && text[at] == '-')
    {
        negative = true;
        ++at;
    }
    const size_t digits = at;
    long long magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    {
        magnitude = std::min<long long>(magnitude * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
        ++at;
    }
    if (at == digits)
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int>(std::clamp<long long>(signedValue, INT_MIN, INT_MAX));
    pos = at;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// The widest a result column may be saved, pixels.
constexpr int kMaxColumnWidth = 4096;

// Whether a saved result column layout ("sort id,width,sort mark,direction;"
// per column) is one and every number of it lies within its range: the text
// comes from a host's project and is written again as it is until the
// columns exist.
bool resultColumnsSound(std::string_view text)
{
    size_t at = 0;
    while (at < text.size())
    {
        int sortId = 0, width = 0, mark = 0, direction = 0;
        if (!readInteger(text, at, sortId) || !expect(text, at, ',') || !readInteger(text, at, width)
            || !expect(text, at, ',') || !readInteger(text, at, mark) || !expect(text, at, ',')
            || !readInteger(text, at, direction) || !expect(text, at, ';'))
            return false;
        if (sortId < kLowestSortId || sortId > kHighestSortId || width < 0 || width > kMaxColumnWidth
            || mark < 0 || mark > 1 || direction < 0 || direction > 1)
            return false;
    }
    return true;
}

// The same for a saved filter column list ("kind;" per column, a tag
// group's kind followed by "group id;").
bool filterColumnsSound(std::string_view text)
{
    size_t at = 0;
    while (at < text.size())
    {
        int kind = 0, groupId = 0;
        if (!readInteger(text, at, kind) || !expect(text, at, ';'))
            return false;
        if (kind < kFilterInstrument || kind > kFilterGenre)
            return false;
        if (kind == kFilterTagGroup && (!readInteger(text, at, groupId) || !expect(text, at, ';')))
            return false;
        if (groupId < 0)
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
        line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.remove_suffix(1);
    return line;
}

size_t tokenCount(std::string_view line)
{
    size_t count = 0;
    bool inToken = false;
    for (char c : line)
    {
        const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank && !inToken)
            ++count;
        inToken = !blank;
    }
    return count;
}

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
    out << "VisibleResultColumns ";
    if (browserState->pendingResultColumns) {
        out << *browserState->pendingResultColumns;
    } else if (resultList->allResultColumns.empty()) {
        out << kDefaultResultColumnsText;
    } else {
        for (const ResultColumn* column : resultList->visibleResultColumns)
            out << column->sortId << ',' << column->width << ',' << (column->sorted ? 1 : 0) << ','
                << column->direction << ';';
    }
    out.newline();
}

void SQLMidiDataProvider::writeVisibleFilterColumns(TextStream& out)
{
    out << "VisibleFilterColumns ";
    if (browserState->pendingFilterColumns) {
        out << *browserState->pendingFilterColumns;
    } else if (filterModel->allFilterColumns.empty()) {
        out << kDefaultFilterColumnsText;
    } else {
        for (const FilterColumn* column : filterModel->visibleFilterColumns) {
            out << column->kind() << ';';
            if (column->kind() == kFilterTagGroup)
                out << column->header->groupId << ';';
        }
    }
    out.newline();
}

void SQLMidiDataProvider::writeBrowserHeight(TextStream& out)
{
    out << "BrowserHeight " << browserHeight;
    out.newline();
}

std::string SQLMidiDataProvider::tagText(bool excludedMarks) const
{
    std::string text;
    bool any = false;
    for (const FilterColumn* column : filterModel->visibleFilterColumns) {
        for (const auto& entry : column->entries)
        {
            const bool marked = excludedMarks ? entry->excluded : entry->selected;
            any = any || marked;
            text += marked ? ",1" : ",0";
        }
    }
    return any ? text : std::string();
}

std::string SQLMidiDataProvider::formatSelectedTags() const
{
    return browserState->pendingSelectedTags ? *browserState->pendingSelectedTags : tagText(false);
}

std::string SQLMidiDataProvider::formatExcludedTags() const
{
    return browserState->pendingExcludedTags ? *browserState->pendingExcludedTags : tagText(true);
}

void SQLMidiDataProvider::writeSelectedTags(TextStream& out)
{
    if (isOnlineSearchActive())
        return;
    out << "SelectedTags " << formatSelectedTags();
    out.newline();
}

void SQLMidiDataProvider::writeExcludedTags(TextStream& out)
{
    if (isOnlineSearchActive())
        return;
    out << "ExcludedTags " << formatExcludedTags();
    out.newline();
}

void SQLMidiDataProvider::writeSelectedFile(TextStream& out)
{
    out << "SelectedFile " << selectedEntityId;
    out.newline();
}

void SQLMidiDataProvider::writeKnockseekLoop(TextStream& out)
{
    MidiContainer* pattern = rhythmSearch->pendingKnockseekLoop ? rhythmSearch->pendingKnockseekLoop.get()
                             : (rhythmSearch->knockseekPattern && !rhythmSearch->knockseekCleared)
                                 ? rhythmSearch->knockseekPattern.get()
                                 : nullptr;
    if (pattern == nullptr)
    {
        out << "ClearKnockseek";
        out.newline();
        return;
    }
    out << "KnockseekLoop " << " {";
    out.newline();
    pattern->writeEventsText(out, -1);
    out << "}";
    out.newline();
}

void SQLMidiDataProvider::writeFavoritesOnly(TextStream& out)
{
    out << "BrowserIsFavorite " << (filterModel->favoritesOnly ? 1 : 0);
    out.newline();
}

void SQLMidiDataProvider::writeOnlineFlags(TextStream& out)
{
    out << "OnlineSearchMode " << (onlineSearchMode ? 1 : 0);
    out.newline();
    out << "SearchOnlyOnline" << (resultList->searchOnlyOnline ? 1 : 0);
    out.newline();
}

// Restorers ------------------------------------------------------------------

void SQLMidiDataProvider::restoreVisibleResultColumns(std::string_view text)
{
    // A layout that is none or holds a number out of range is not kept: the
    // one in force stays.
    if (!resultColumnsSound(text))
    {
        logError("Browser state: VisibleResultColumns %.*s is out of range; the column layout stays\n",
                 int(text.size()), text.data());
        return;
    }
    browserState->pendingResultColumns = std::string(text);
}

void SQLMidiDataProvider::restoreVisibleFilterColumns(std::string_view text)
{
    if (!filterColumnsSound(text))
    {
        logError("Browser state: VisibleFilterColumns %.*s is out of range; the filter columns stay\n",
                 int(text.size()), text.data());
        return;
    }
    browserState->pendingFilterColumns = std::string(text);
}

void SQLMidiDataProvider::restoreSelectedTags(std::string_view text)
{
    browserState->pendingSelectedTags = text.find('1') == std::string_view::npos ? std::string() : std::string(text);
    restoreExcludedTags({});
}

void SQLMidiDataProvider::restoreExcludedTags(std::string_view text)
{
    browserState->pendingExcludedTags = std::string(text);
}

void SQLMidiDataProvider::restoreKnockseekLoop(std::unique_ptr<MidiContainer> pattern)
{
    rhythmSearch->pendingKnockseekLoop = std::move(pattern);
}

bool SQLMidiDataProvider::hasPendingBrowserState() const
{
    return browserState->pendingResultColumns || browserState->pendingFilterColumns || browserState->pendingSelectedTags
           || browserState->pendingExcludedTags || rhythmSearch->pendingKnockseekLoop || rhythmSearch->knockseekCleared;
}

bool SQLMidiDataProvider::readKnockseekLoopBlock(ReaderContext& ctx)
{
    if (!ctx.opensBlock())
    {
        logError("KnockseekLoop without its block ignored\n");
        return false;
    }
    // The block comes from a host's project file: its size is checked line
    // by line before anything is parsed, and it is consumed whole either way.
    std::string text;
    std::string line;
    int depth = 0;
    int lines = 0;
    size_t events = 0;
    const char* problem = nullptr;
    bool closed = false;
    while (ctx.readLine(line))
    {
        const std::string_view content = trimmed(line);
        if (content == "}")
        {
            if (depth == 0)
            {
                closed = true;
                break;
            }
            --depth;
        }
        else if (!content.empty() && content.back() == '{')
        {
            ++depth;
        }
        if (problem != nullptr)
            continue;
        if (++lines > kMaxKnockseekBlockLines)
            problem = "too many lines";
        else if (line.size() > ConfigFileReader::kMaxLineBytes)
            problem = "a line too long";
        else if (content.starts_with("Events"))
            events += (tokenCount(content) - 1) / 2;
        if (problem == nullptr && events > static_cast<size_t>(kMaxKnockseekEvents))
            problem = "too many events";
        // A pattern names no file: a file name from outside is not opened.
        if (problem == nullptr && !content.starts_with("FileName"))
        {
            text += line;
            text += '\n';
        }
    }
    if (problem == nullptr && !closed)
        problem = "no end";
    if (problem != nullptr)
    {
        logError("Restored rhythm pattern dropped: %s\n", problem);
        return false;
    }
    auto pattern = std::make_unique<MidiContainer>(new MidiLoop(4, 4, 24, 8));
    RawConfigFile source;
    source.attachStream(text, "KnockseekLoop");
    if (pattern->readText(source) == 0 || pattern->getLoop() == nullptr || pattern->getLoop()->events.empty())
    {
        logError("Restored rhythm pattern dropped: no events\n");
        return false;
    }
    restoreKnockseekLoop(std::move(pattern));
    return true;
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
    resultList->visibleResultColumns.clear();
    const std::string text = browserState->pendingResultColumns.value_or(std::string());
    browserState->pendingResultColumns.reset();

    bool bad = false;
    size_t pos = 0;
    size_t goodEnd = 0;
    std::vector<int> taken;
    while (pos < text.size())
    {
        int sortId = 0, width = 0, direction = 0;
        size_t at = pos;
        if (!readInteger(text, at, sortId))
            break;
        if (sortId < kLowestSortId || sortId > kHighestSortId)
        {
            bad = true;
            break;
        }
        if (!expect(text, at, ',') || !readInteger(text, at, width) || !expect(text, at, ','))
            break;
        if (at >= text.size() || (text[at] != '0' && text[at] != '1'))
            break;
        const bool sortMark = text[at++] == '1';
        if (!expect(text, at, ',') || !readInteger(text, at, direction) || !expect(text, at, ';'))
            break;
        pos = goodEnd = at;

        ResultColumn* record = nullptr;
        for (auto& column : resultList->allResultColumns)
        {
            if (column->sortId == sortId)
            {
                record = column.get();
                break;
            }
        }
        if (record == nullptr)
            continue;
        if (sortMark)
        {
            // The list sorts by one column.
            for (auto& column : resultList->allResultColumns)
            {
                if (column.get() != record)
                    column->sorted = false;
            }
            record->sorted = !(record->sorted && record->direction == 1);
            if (activeConnection != nullptr)
                activeConnection->setSortOrder(sortId, direction);
        }
        record->width = width;
        record->direction = direction;
        resultList->visibleResultColumns.push_back(record);
        taken.push_back(sortId);
    }
    const bool complete = !text.empty() && goodEnd == text.size();

    std::vector<int> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    const bool invalid = taken.size() < 3 || taken[0] != kFirstSortId || taken[1] != kSecondSortId || bad
                         || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    if (!complete || invalid)
        resetResultColumnLayout();
    if (browser != nullptr)
        browser->updateResultColumnsMenu();
    return invalid;
}

bool SQLMidiDataProvider::applyFilterColumns()
{
    filterModel->visibleFilterColumns.clear();
    const std::string text = browserState->pendingFilterColumns.value_or(std::string());
    browserState->pendingFilterColumns.reset();

    bool bad = false;
    size_t pos = 0;
    size_t goodEnd = 0;
    std::vector<std::pair<int, int>> taken;   // kind, tag group id (0 for other kinds)
    while (pos < text.size())
    {
        int kind = 0;
        size_t at = pos;
        if (!readInteger(text, at, kind) || !expect(text, at, ';'))
            break;
        if (kind < kFilterInstrument || kind > kFilterGenre)
        {
            bad = true;
            break;
        }
        int groupId = 0;
        if (kind == kFilterTagGroup && (!readInteger(text, at, groupId) || !expect(text, at, ';')))
            break;
        pos = goodEnd = at;
        for (const auto& column : filterModel->allFilterColumns) {
            if (column->kind() != kind)
                continue;
            if (kind == kFilterTagGroup && std::atoi(column->header->groupId.c_str()) != groupId)
                continue;
            filterModel->visibleFilterColumns.push_back(column.get());
            taken.emplace_back(kind, kind == kFilterTagGroup ? groupId : 0);
            break;
        }
    }
    const bool complete = !text.empty() && goodEnd == text.size();
    std::vector<std::pair<int, int>> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    const bool invalid = bad || taken.empty() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    if (!complete || invalid)
        resetVisibleFilterColumns();
    if (browser != nullptr)
        browser->updateFilterColumnsMenu();
    return invalid;
}

bool SQLMidiDataProvider::applyTagText(const std::string& text, bool excludedMarks)
{
    if (text.empty())
        return false;
    size_t pos = 0;
    for (const FilterColumn* column : filterModel->visibleFilterColumns) {
        for (const auto& entry : column->entries)
        {
            if (pos + 1 >= text.size() || text[pos] != ',')
                return true;
            const char mark = text[pos + 1];
            pos += 2;
            if (mark == '1')
            {
                if (!excludedMarks)
                    entry->selected = true;
                else if (!entry->selected)
                    entry->excluded = true;
            }
            if (pos == text.size())
                return false;
            if (mark != '0' && mark != '1')
                break;   // the rest of this column keeps no mark
        }
    }
    // Marks left over: the text does not fit these columns.
    return true;
}

void SQLMidiDataProvider::applyTagSelection()
{
    for (FilterColumn* column : filterModel->visibleFilterColumns) {
        for (auto& entry : column->entries)
        {
            entry->selected = false;
            entry->hidden = false;
            entry->excluded = false;
        }
    }
    bool cut = false;
    if (browserState->pendingSelectedTags) {
        cut = applyTagText(*browserState->pendingSelectedTags, false) || cut;
        browserState->pendingSelectedTags.reset();
    }
    if (browserState->pendingExcludedTags) {
        cut = applyTagText(*browserState->pendingExcludedTags, true) || cut;
        browserState->pendingExcludedTags.reset();
    }
    if (cut)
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

void SQLMidiDataProvider::cancelDownloadState()
{
    catalogueState->downloadingGroove = false;
    catalogueState->downloadMessagePending.store(false, std::memory_order_release);
    catalogueState->downloadChanged.store(false, std::memory_order_release);
}

void SQLMidiDataProvider::stopBrowserActivity()
{
    if (rhythmSearch->knockseek && rhythmSearch->knockseek->isTapping()) {
        rhythmSearch->knockseekRecordingStopped = true;
        rhythmSearch->knockseek->stopTapping();
    }
    if (catalogueState->downloadingGroove) {
        cancelGrooveDownload();
        cancelDownloadState();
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
        cancelDownloadState();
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
