// The result list's columns: the fixed set of columns in creation order,
// their default layout and the operations the browser changes it with.
#include <algorithm>
#include <memory>
#include <string>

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

}  // namespace

void ProviderResultList::buildResultColumns()
{
    // The visible list points into the records being replaced.
    visibleResultColumns.clear();
    allResultColumns.clear();
    for (const ColumnSpec& spec : kResultColumns)
        allResultColumns.push_back(
            std::make_unique<ResultColumn>(spec.sortId, spec.title, spec.creationWidth));
}

void ProviderResultList::resetResultColumnLayout(bool withPattern, bool onlineMode)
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
    if (withPattern && matching != nullptr)
    {
        std::vector<ResultColumn*>& visible = visibleResultColumns;
        visible.insert(visible.begin() + std::min<size_t>(2, visible.size()), matching);
    }
    ResultColumn* online = bySortId(ResultColumn::kOnlineSortId);
    if (onlineMode && online != nullptr)
        visibleResultColumns.insert(visibleResultColumns.begin(), online);
}

void ProviderResultList::showResultColumn(const std::string& title, int position, bool onlineActive)
{
    if (isVisible(title))
        return;
    const int fixed = fixedColumnCount(onlineActive);
    if (position < fixed)
        position = fixed;
    if (ResultColumn* column = findColumn(title))
    {
        std::vector<ResultColumn*>& visible = visibleResultColumns;
        const size_t at = std::min(static_cast<size_t>(position), visible.size());
        visible.insert(visible.begin() + static_cast<std::ptrdiff_t>(at), column);
    }
}

int ProviderResultList::fixedColumnCount(bool onlineActive) const
{
    // The mode, not the catalogue's readiness, keeps the online column in
    // front: after a catalogue error in the mode it is still there.
    const bool online = onlineActive
                        || (!visibleResultColumns.empty()
                            && visibleResultColumns.front()->sortId == ResultColumn::kOnlineSortId);
    return online ? 3 : 2;
}

void ProviderResultList::showResultColumnById(int sortId, int position, bool onlineActive)
{
    if (const ResultColumn* column = findColumnById(sortId))
    {
        const std::string title = column->title;
        showResultColumn(title, position, onlineActive);
    }
}

void ProviderResultList::setResultColumnWidth(int index, int width)
{
    if (index < 0 || index >= static_cast<int>(visibleResultColumns.size()))
        return;
    ResultColumn* column = visibleResultColumns[static_cast<size_t>(index)];
    if (!isFixedIconColumn(column->sortId))
        column->width = width;
}

