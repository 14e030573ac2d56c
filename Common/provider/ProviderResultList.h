// The groove database provider's result list part: the rows on screen, the
// selection, the page the next fetch loads, the score order of a rhythm
// search, the idle step's page notices and the result columns with their
// layout (ProviderResultColumns.cpp).
//
// Thread rule: the GUI thread alone reads and writes it. Rows of a running
// query reach it through ProviderQueryHandOver, which the idle step takes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/MidiEntityInfo.h"
#include "provider/ResultColumn.h"

class ResultSortOrder;

struct ProviderResultList
{
    // pageRows: the rows one fetch loads.
    explicit ProviderResultList(int pageRows) : pageSize(pageRows) {}

    int pageSize;
    // The first row of the page the last fetch loaded.
    int pageOffset = 0;
    // Rows a restored search loads at once, so that its selection is shown.
    int restoreRowCount = 0;
    std::vector<MidiEntityInfo> results;
    std::vector<int> selectedRows;
    bool sortByScore = false;
    bool scoreDescending = true;
    bool searchOnlyOnline = false;
    // The next page is fetched at the next idle step; one is loading.
    bool morePagesPending = false;
    bool loadingNextPage = false;

    std::vector<std::unique_ptr<ResultColumn>> allResultColumns;
    // Pointers into allResultColumns, in screen order.
    std::vector<ResultColumn*> visibleResultColumns;

    // A shown row; null out of range.
    MidiEntityInfo* row(int index);
    // The first row of the page a fetch loads: 0 for a new search, else the
    // row behind the pages already loaded.
    int advancePage(bool newSearch);

    // Deletes the column records and creates the fixed set anew, in creation
    // order; the visible list is emptied first, as it points into them.
    void buildResultColumns();
    // Default widths and visible columns; withPattern puts "Matching" behind
    // the icon columns, onlineMode the online column in front of them.
    void resetResultColumnLayout(bool withPattern, bool onlineMode);
    // Shows the column at position, behind the fixed columns (three while
    // onlineActive or the online column stands in front); a position past
    // the end appends. Nothing when it is visible already.
    void showResultColumn(const std::string& title, int position, bool onlineActive);
    void showResultColumnById(int sortId, int position, bool onlineActive);
    // The columns no user placement goes before: the play and favourite icons,
    // and the online column while onlineActive or while it stands in front.
    int fixedColumnCount(bool onlineActive) const;
    // The icon columns keep their width.
    void setResultColumnWidth(int index, int width);

    // The rows are ordered by the rhythm ranking's score, best first: the
    // "Matching" column carries the mark, the active connection the order.
    void markScoreOrder(ResultSortOrder* active);
    void setScoreOrder(bool byScore, bool descending);

    ResultColumn* findColumn(const std::string& title) const;
    ResultColumn* findColumnById(int sortId) const;
    bool isVisible(const std::string& title) const;
    // Takes the first visible column that matches out of the visible list.
    void hideVisibleColumn(const std::string& title);
    void hideVisibleColumnById(int sortId);
    // The first visible column stays in place: either index out of 1 .. the
    // last, or equal ones, change nothing.
    void moveVisibleColumn(int from, int to);
};
