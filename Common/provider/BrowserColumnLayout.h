// What the groove browser's column views and their menus do with the filter
// and result columns: read them, show, hide and move them, reset their
// layout, and flip a filter entry. A filter entry takes clicks only while
// the database can be read and the tag reader is not changing what is
// available. GUI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct FilterColumn;
struct ResultColumn;

class BrowserColumnLayout
{
public:
    virtual ~BrowserColumnLayout() = default;

    virtual bool isDatabaseAvailable() = 0;
    virtual bool isTagReaderRunning() const = 0;
    // Runs the search again after a filter change, optionally recorded in
    // the history.
    virtual void resetResultsAndRequery(bool recordHistory) = 0;

    // Filter columns.
    virtual const std::vector<std::unique_ptr<FilterColumn>>& getAllFilterColumns() const = 0;
    virtual const std::vector<FilterColumn*>& getVisibleFilterColumns() const = 0;
    // Library, Genre, Type, Play Style, Power Hand, Sign, each when it exists.
    virtual void resetVisibleFilterColumns() = 0;
    // Flips excluded (clearing selected) of the row-th shown entry of the
    // column-th visible column; false, with nothing changed, out of range.
    virtual bool toggleFilterEntryExcluded(int column, int row, bool requery) = 0;
    virtual void hideFilterColumn(const std::string& title, bool requery) = 0;
    virtual void showFilterColumn(const std::string& title) = 0;
    virtual void moveFilterColumn(int from, int to) = 0;

    // Result columns.
    virtual const std::vector<std::unique_ptr<ResultColumn>>& getAllResultColumns() const = 0;
    virtual const std::vector<ResultColumn*>& getVisibleResultColumns() const = 0;
    virtual void resetResultColumnLayout() = 0;
    // A position past the end appends.
    virtual void showResultColumn(const std::string& title, int position) = 0;
    virtual void hideResultColumn(const std::string& title) = 0;
    // Leading visible columns that stay in place.
    virtual int getFixedResultColumnCount() const = 0;
};
