// The result list's columns and their layout, the browser attachment, and the
// rhythm search pattern written as a MIDI file (the editor's drag to the host
// writes it into its drag folder).
#include <algorithm>
#include <memory>
#include <string>

#include "foundation/Log.h"
#include "midi/MidiContainer.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderResultList.h"
#include "provider/ResultColumn.h"

namespace {

struct ColumnSpec
{
    const char* title;
    int creationWidth;   // pixels
    int sortId;
    int defaultWidth;    // pixels, of the default layout
};

// In creation order.
constexpr ColumnSpec kResultColumns[] = {
    {"", ResultColumn::kIconWidth, 21, ResultColumn::kIconWidth},   // favourite
    {"", ResultColumn::kIconWidth, 22, ResultColumn::kIconWidth},
    {"Name", 150, 0, 185},
    {"Library", 170, 1, 80},
    {"Family", 150, 11, 200},
    {"Tempo", 79, 3, 45},
    {"Intensity", 120, 4, 150},
    {"Sign", 80, 7, 45},
    {"Power Hand", 112, 6, 130},
    {"Bars", 88, 8, 46},
    {"Matching", 100, ResultColumn::kScoreSortId, 67},
    {"Resolution", 100, 2, 80},
    {"# Inst", 100, 12, 53},
    {"", ResultColumn::kIconWidth, 13, ResultColumn::kIconWidth},   // online catalogue
};

// Sort ids of the default visible columns, in display order.
constexpr int kDefaultVisibleSortIds[] = {21, 22, 0, 11, 4, 6, 7, 8, 3};

// Sort ids of the two fixed icon columns, whose width never changes.
bool isFixedIconColumn(int sortId)
{
    return sortId == 21 || sortId == 22;
}

// The rhythm pattern's file: the track name, its tempo and the loop's meter.
constexpr const char* kPatternTrackName = "Marovia 2 Song";

}  // namespace

void SQLMidiDataProvider::buildResultColumns()
{
    // The visible list points into the records being replaced.
    resultList->visibleResultColumns.clear();
    resultList->allResultColumns.clear();
    for (const ColumnSpec& spec : kResultColumns)
        resultList->allResultColumns.push_back(
            std::make_unique<ResultColumn>(spec.sortId, spec.title, spec.creationWidth));
}

void SQLMidiDataProvider::resetResultColumnLayout()
{
    for (auto& column : resultList->allResultColumns)
    {
        for (const ColumnSpec& spec : kResultColumns)
        {
            if (spec.sortId == column->sortId)
                column->width = spec.defaultWidth;
        }
    }
    auto bySortId = [this](int sortId) -> ResultColumn* {
        for (auto& column : resultList->allResultColumns)
        {
            if (column->sortId == sortId)
                return column.get();
        }
        return nullptr;
    };
    resultList->visibleResultColumns.clear();
    for (int sortId : kDefaultVisibleSortIds)
    {
        if (ResultColumn* column = bySortId(sortId))
            resultList->visibleResultColumns.push_back(column);
    }
    ResultColumn* matching = bySortId(ResultColumn::kScoreSortId);
    if (rhythmSearch->knockseekPattern != nullptr && matching != nullptr)
    {
        std::vector<ResultColumn*>& visible = resultList->visibleResultColumns;
        visible.insert(visible.begin() + std::min<size_t>(2, visible.size()), matching);
    }
    ResultColumn* online = bySortId(ResultColumn::kOnlineSortId);
    if (onlineSearchMode && online != nullptr)
        resultList->visibleResultColumns.insert(resultList->visibleResultColumns.begin(), online);
}

void SQLMidiDataProvider::hideResultColumn(const std::string& title)
{
    resultList->hideVisibleColumn(title);
}

void SQLMidiDataProvider::hideResultColumnById(int sortId)
{
    resultList->hideVisibleColumnById(sortId);
}

void SQLMidiDataProvider::showResultColumn(const std::string& title, int position)
{
    if (resultList->isVisible(title))
        return;
    // User-placed columns stay behind the fixed ones. The mode, not the
    // catalogue's readiness, keeps the online column in front: after a
    // catalogue error in the mode it is still there.
    const std::vector<ResultColumn*>& shown = resultList->visibleResultColumns;
    const bool online = isOnlineSearchActive()
                        || (!shown.empty() && shown.front()->sortId == ResultColumn::kOnlineSortId);
    if (position < 2)
        position = online ? 3 : 2;
    else if (position == 2 && online)
        position = 3;
    if (ResultColumn* column = resultList->findColumn(title))
    {
        std::vector<ResultColumn*>& visible = resultList->visibleResultColumns;
        const size_t at = std::min(static_cast<size_t>(position), visible.size());
        visible.insert(visible.begin() + static_cast<std::ptrdiff_t>(at), column);
    }
}

void SQLMidiDataProvider::showResultColumnById(int sortId, int position)
{
    if (const ResultColumn* column = resultList->findColumnById(sortId))
    {
        const std::string title = column->title;
        showResultColumn(title, position);
    }
}

void SQLMidiDataProvider::setResultColumnWidth(int index, int width)
{
    if (index < 0 || index >= static_cast<int>(resultList->visibleResultColumns.size()))
        return;
    ResultColumn* column = resultList->visibleResultColumns[static_cast<size_t>(index)];
    if (!isFixedIconColumn(column->sortId))
        column->width = width;
}

void SQLMidiDataProvider::moveResultColumn(int from, int to)
{
    resultList->moveVisibleColumn(from, to);
}

void SQLMidiDataProvider::setBrowser(SQLiteMidiBrowser* view)
{
    browser = view;
    browserListener = view;
}

void SQLMidiDataProvider::setBrowserHeight(int height)
{
    browserHeight = height;
    if (browser != nullptr)
        browser->applyBrowserHeight(height);
}

bool SQLMidiDataProvider::writeKnockseekPatternFile(const std::string& path)
{
    if (rhythmSearch->knockseekPattern == nullptr || rhythmSearch->knockseekPattern->getLoop() == nullptr) {
        logError("No rhythm search pattern to write to %s\n", path.c_str());
        return false;
    }
    const MidiLoop& pattern = *rhythmSearch->knockseekPattern->getLoop();
    std::unique_ptr<MidiLoop> copy = pattern.copyRange(0.0, pattern.length);
    if (!copy)
        return false;
    MidiFile file(MidiFile::kNewFileDivision);
    if (file.count() < 1)
        return false;
    MidiTrack& track = *file[0];
    track.setName(kPatternTrackName);
    track.tempo = bridge != nullptr ? bridge->getCurrentTempo() : 120.0;
    track.numerator = copy->numerator;
    track.denominator = copy->denominator;
    track.setFromMidiLoop(*copy, file.division);
    if (file.Write(path.c_str()) == 0)
    {
        logError("The rhythm search pattern could not be written to %s\n", path.c_str());
        return false;
    }
    return true;
}
