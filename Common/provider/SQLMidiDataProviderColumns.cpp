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
    visibleResultColumns.clear();
    allResultColumns.clear();
    for (const ColumnSpec& spec : kResultColumns)
        allResultColumns.push_back(std::make_unique<ResultColumn>(spec.sortId, spec.title, spec.creationWidth));
}

void SQLMidiDataProvider::resetResultColumnLayout()
{
    for (auto& column : allResultColumns)
    {
        for (const ColumnSpec& spec : kResultColumns)
        {
            if (spec.sortId == column->sortId)
                column->width = spec.defaultWidth;
        }
    }
    auto bySortId = [this](int sortId) -> ResultColumn* {
        for (auto& column : allResultColumns)
        {
            if (column->sortId == sortId)
                return column.get();
        }
        return nullptr;
    };
    visibleResultColumns.clear();
    for (int sortId : kDefaultVisibleSortIds)
    {
        if (ResultColumn* column = bySortId(sortId))
            visibleResultColumns.push_back(column);
    }
    ResultColumn* matching = bySortId(ResultColumn::kScoreSortId);
    if (rhythmSearch->knockseekPattern != nullptr && matching != nullptr)
        visibleResultColumns.insert(visibleResultColumns.begin() + std::min<size_t>(2, visibleResultColumns.size()),
                                    matching);
    ResultColumn* online = bySortId(13);
    if (onlineSearchMode && online != nullptr)
        visibleResultColumns.insert(visibleResultColumns.begin(), online);
}

void SQLMidiDataProvider::hideResultColumn(const std::string& title)
{
    auto it = std::find_if(visibleResultColumns.begin(), visibleResultColumns.end(),
                           [&title](const ResultColumn* c) { return c->title == title; });
    if (it != visibleResultColumns.end())
        visibleResultColumns.erase(it);
}

void SQLMidiDataProvider::hideResultColumnById(int sortId)
{
    auto it = std::find_if(visibleResultColumns.begin(), visibleResultColumns.end(),
                           [sortId](const ResultColumn* c) { return c->sortId == sortId; });
    if (it != visibleResultColumns.end())
        visibleResultColumns.erase(it);
}

void SQLMidiDataProvider::showResultColumn(const std::string& title, int position)
{
    for (const ResultColumn* column : visibleResultColumns)
    {
        if (column->title == title)
            return;
    }
    // User-placed columns stay behind the fixed ones.
    const bool online = isOnlineSearchActive();
    if (position < 2)
        position = online ? 3 : 2;
    else if (position == 2 && online)
        position = 3;
    for (auto& column : allResultColumns)
    {
        if (column->title != title)
            continue;
        const size_t at = std::min(static_cast<size_t>(position), visibleResultColumns.size());
        visibleResultColumns.insert(visibleResultColumns.begin() + static_cast<std::ptrdiff_t>(at), column.get());
        return;
    }
}

void SQLMidiDataProvider::showResultColumnById(int sortId, int position)
{
    for (auto& column : allResultColumns)
    {
        if (column->sortId == sortId)
        {
            const std::string title = column->title;
            showResultColumn(title, position);
            return;
        }
    }
}

void SQLMidiDataProvider::setResultColumnWidth(int index, int width)
{
    if (index < 0 || index >= static_cast<int>(visibleResultColumns.size()))
        return;
    ResultColumn* column = visibleResultColumns[static_cast<size_t>(index)];
    if (!isFixedIconColumn(column->sortId))
        column->width = width;
}

void SQLMidiDataProvider::moveResultColumn(int from, int to)
{
    const int count = static_cast<int>(visibleResultColumns.size());
    if (from < 1 || from >= count || to < 1 || to >= count || from == to)
        return;
    ResultColumn* column = visibleResultColumns[static_cast<size_t>(from)];
    visibleResultColumns.erase(visibleResultColumns.begin() + from);
    visibleResultColumns.insert(visibleResultColumns.begin() + to, column);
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
