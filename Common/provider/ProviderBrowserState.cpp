// The browser state part: the browser's lines in the editor's saved state,
// their restorers (each text checked and kept until the columns exist) and
// the parse of the kept texts once they do.
#include "provider/ProviderBrowserState.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/ResultSortOrder.h"
#include "foundation/ConfigFileReader.h"
#include "foundation/Log.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"
#include "midi/MidiContainer.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderFilterModel.h"
#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/ProviderTypes.h"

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

}  // namespace

void ProviderBrowserState::writeVisibleResultColumns(TextStream& out)
{
    out << "VisibleResultColumns ";
    if (pendingResultColumns) {
        out << *pendingResultColumns;
    } else if (resultList_.allResultColumns.empty()) {
        out << ProviderTypes::kDefaultResultColumnsText;
    } else {
        for (const ResultColumn* column : resultList_.visibleResultColumns)
            out << column->sortId << ',' << column->width << ',' << (column->sorted ? 1 : 0) << ','
                << column->direction << ';';
    }
    out.newline();
}

void ProviderBrowserState::writeVisibleFilterColumns(TextStream& out)
{
    out << "VisibleFilterColumns ";
    if (pendingFilterColumns) {
        out << *pendingFilterColumns;
    } else if (filterModel_.allFilterColumns.empty()) {
        out << ProviderTypes::kDefaultFilterColumnsText;
    } else {
        for (const FilterColumn* column : filterModel_.visibleFilterColumns) {
            out << column->kind() << ';';
            if (column->kind() == kFilterTagGroup)
                out << column->header->groupId << ';';
        }
    }
    out.newline();
}

void ProviderBrowserState::writeBrowserHeight(TextStream& out, int browserHeight)
{
    out << "BrowserHeight " << browserHeight;
    out.newline();
}

std::string ProviderBrowserState::tagText(bool excludedMarks) const
{
    std::string text;
    bool any = false;
    for (const FilterColumn* column : filterModel_.visibleFilterColumns) {
        for (const auto& entry : column->entries)
        {
            const bool marked = excludedMarks ? entry->excluded : entry->selected;
            any = any || marked;
            text += marked ? ",1" : ",0";
        }
    }
    return any ? text : std::string();
}

std::string ProviderBrowserState::formatSelectedTags() const
{
    return pendingSelectedTags ? *pendingSelectedTags : tagText(false);
}

std::string ProviderBrowserState::formatExcludedTags() const
{
    return pendingExcludedTags ? *pendingExcludedTags : tagText(true);
}

void ProviderBrowserState::writeSelectedTags(TextStream& out, bool onlineActive)
{
    if (onlineActive)
        return;
    out << "SelectedTags " << formatSelectedTags();
    out.newline();
}

void ProviderBrowserState::writeExcludedTags(TextStream& out, bool onlineActive)
{
    if (onlineActive)
        return;
    out << "ExcludedTags " << formatExcludedTags();
    out.newline();
}

void ProviderBrowserState::writeSelectedFile(TextStream& out, const std::string& selectedEntityId)
{
    out << "SelectedFile " << selectedEntityId;
    out.newline();
}

void ProviderBrowserState::writeKnockseekLoop(TextStream& out)
{
    MidiContainer* pattern = rhythmSearch_.pendingKnockseekLoop ? rhythmSearch_.pendingKnockseekLoop.get()
                             : (rhythmSearch_.knockseekPattern && !rhythmSearch_.knockseekCleared)
                                 ? rhythmSearch_.knockseekPattern.get()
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

void ProviderBrowserState::writeFavoritesOnly(TextStream& out)
{
    out << "BrowserIsFavorite " << (filterModel_.favoritesOnly ? 1 : 0);
    out.newline();
}

void ProviderBrowserState::writeOnlineFlags(TextStream& out, bool onlineSearchMode)
{
    out << "OnlineSearchMode " << (onlineSearchMode ? 1 : 0);
    out.newline();
    out << "SearchOnlyOnline" << (resultList_.searchOnlyOnline ? 1 : 0);
    out.newline();
}

void ProviderBrowserState::restoreVisibleResultColumns(std::string_view text)
{
    // A layout that is none or holds a number out of range is not kept: the
    // one in force stays.
    if (!resultColumnsSound(text))
    {
        logError("Browser state: VisibleResultColumns %.*s is out of range; the column layout stays\n",
                 int(text.size()), text.data());
        return;
    }
    pendingResultColumns = std::string(text);
}

void ProviderBrowserState::restoreVisibleFilterColumns(std::string_view text)
{
    if (!filterColumnsSound(text))
    {
        logError("Browser state: VisibleFilterColumns %.*s is out of range; the filter columns stay\n",
                 int(text.size()), text.data());
        return;
    }
    pendingFilterColumns = std::string(text);
}

void ProviderBrowserState::restoreSelectedTags(std::string_view text)
{
    pendingSelectedTags = text.find('1') == std::string_view::npos ? std::string() : std::string(text);
    restoreExcludedTags({});
}

void ProviderBrowserState::restoreExcludedTags(std::string_view text)
{
    pendingExcludedTags = std::string(text);
}

bool ProviderBrowserState::hasPendingBrowserState() const
{
    return pendingResultColumns || pendingFilterColumns || pendingSelectedTags
           || pendingExcludedTags || rhythmSearch_.pendingKnockseekLoop || rhythmSearch_.knockseekCleared;
}

bool ProviderBrowserState::readKnockseekLoopBlock(ReaderContext& ctx)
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
        if (++lines > ProviderTypes::kMaxKnockseekBlockLines)
            problem = "too many lines";
        else if (line.size() > ConfigFileReader::kMaxLineBytes)
            problem = "a line too long";
        else if (content.starts_with("Events"))
            events += (tokenCount(content) - 1) / 2;
        if (problem == nullptr && events > static_cast<size_t>(ProviderTypes::kMaxKnockseekEvents))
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
    rhythmSearch_.pendingKnockseekLoop = std::move(pattern);
    return true;
}

bool ProviderBrowserState::applyTagText(const std::string& text, bool excludedMarks)
{
    if (text.empty())
        return false;
    size_t pos = 0;
    for (const FilterColumn* column : filterModel_.visibleFilterColumns) {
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

ProviderBrowserState::AppliedColumns ProviderBrowserState::applyResultColumns(ResultSortOrder* activeConnection)
{
    resultList_.visibleResultColumns.clear();
    const std::string text = pendingResultColumns.value_or(std::string());
    pendingResultColumns.reset();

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
        for (auto& column : resultList_.allResultColumns)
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
            for (auto& column : resultList_.allResultColumns)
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
        resultList_.visibleResultColumns.push_back(record);
        taken.push_back(sortId);
    }
    const bool complete = !text.empty() && goodEnd == text.size();

    std::vector<int> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    const bool invalid = taken.size() < 3 || taken[0] != kFirstSortId || taken[1] != kSecondSortId || bad
                         || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    return {invalid, !complete || invalid};
}

ProviderBrowserState::AppliedColumns ProviderBrowserState::applyFilterColumns()
{
    filterModel_.visibleFilterColumns.clear();
    const std::string text = pendingFilterColumns.value_or(std::string());
    pendingFilterColumns.reset();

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
        for (const auto& column : filterModel_.allFilterColumns) {
            if (column->kind() != kind)
                continue;
            if (kind == kFilterTagGroup && std::atoi(column->header->groupId.c_str()) != groupId)
                continue;
            filterModel_.visibleFilterColumns.push_back(column.get());
            taken.emplace_back(kind, kind == kFilterTagGroup ? groupId : 0);
            break;
        }
    }
    const bool complete = !text.empty() && goodEnd == text.size();
    std::vector<std::pair<int, int>> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    const bool invalid = bad || taken.empty() || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    return {invalid, !complete || invalid};
}

bool ProviderBrowserState::applyTagMarks()
{
    for (FilterColumn* column : filterModel_.visibleFilterColumns) {
        for (auto& entry : column->entries)
        {
            entry->selected = false;
            entry->hidden = false;
            entry->excluded = false;
        }
    }
    bool cut = false;
    if (pendingSelectedTags) {
        cut = applyTagText(*pendingSelectedTags, false) || cut;
        pendingSelectedTags.reset();
    }
    if (pendingExcludedTags) {
        cut = applyTagText(*pendingExcludedTags, true) || cut;
        pendingExcludedTags.reset();
    }
    return cut;
}
