/*
 * Holds the state behind the browser's result list: the rows, the paging offset, the visible
 * columns and the score order. allResultColumns owns the column records and visibleResultColumns
 * points into it, so hiding or moving a column changes the pointer list and leaves the record
 * alive. Lookups by title or sort id search the owning list and find nothing until
 * buildResultColumns has filled it.
 */
#include "provider/ProviderResultList.h"

#include <algorithm>

#include "database/ResultSortOrder.h"

// The pointer goes into results, so it is good until that vector is next changed.
MidiEntityInfo* ProviderResultList::row(int index)
{
    return index >= 0 && index < static_cast<int>(results.size()) ? &results[static_cast<size_t>(index)] : nullptr;
}

int ProviderResultList::advancePage(bool newSearch)
{
    // With 100 rows a page, a new search followed by two more pages gives 0, 100 and 200.
    pageOffset = newSearch ? 0 : pageOffset + pageSize;
    return pageOffset;
}

ResultColumn* ProviderResultList::findColumn(const std::string& title) const
{
    for (const auto& column : allResultColumns) {
        if (column->title == title)
            return column.get();
    }
    return nullptr;
}

ResultColumn* ProviderResultList::findColumnById(int sortId) const
{
    for (const auto& column : allResultColumns) {
        if (column->sortId == sortId)
            return column.get();
    }
    return nullptr;
}

bool ProviderResultList::isVisible(const std::string& title) const
{
    return std::any_of(visibleResultColumns.begin(), visibleResultColumns.end(),
                       [&title](const ResultColumn* c) { return c->title == title; });
}

void ProviderResultList::hideVisibleColumn(const std::string& title)
{
    auto it = std::find_if(visibleResultColumns.begin(), visibleResultColumns.end(),
                           [&title](const ResultColumn* c) { return c->title == title; });
    if (it != visibleResultColumns.end())
        visibleResultColumns.erase(it);
}

void ProviderResultList::hideVisibleColumnById(int sortId)
{
    auto it = std::find_if(visibleResultColumns.begin(), visibleResultColumns.end(),
                           [sortId](const ResultColumn* c) { return c->sortId == sortId; });
    if (it != visibleResultColumns.end())
        visibleResultColumns.erase(it);
}

void ProviderResultList::moveVisibleColumn(int from, int to)
{
    const int count = static_cast<int>(visibleResultColumns.size());
    if (from < 1 || from >= count || to < 1 || to >= count || from == to)
        return;
    ResultColumn* column = visibleResultColumns[static_cast<size_t>(from)];
    // The target index counts after the removal: moving 1 to 3 in A, B, C, D gives A, C, D, B.
    visibleResultColumns.erase(visibleResultColumns.begin() + from);
    visibleResultColumns.insert(visibleResultColumns.begin() + to, column);
}

void ProviderResultList::markScoreOrder(ResultSortOrder* active)
{
    sortByScore = true;
    scoreDescending = true;
    if (active != nullptr)
        active->setSortOrder(ResultColumn::kScoreSortId, 1);
    // Every other column loses its mark here, so no second column still shows as sorted.
    for (const auto& column : allResultColumns)
    {
        column->sorted = column->sortId == ResultColumn::kScoreSortId;
        if (column->sorted)
            column->direction = 1;
    }
}

void ProviderResultList::setScoreOrder(bool byScore, bool descending)
{
    sortByScore = byScore;
    scoreDescending = descending;
}
