// What the browser's result list does on a groove database directly: it
// marks a shown groove as favourite, sets the order of the results, and stops
// the search whose rows it shows or marks it for rebuilding. The provider
// hands out its user and its active connection as this.
#pragma once

#include <string>

class GrooveResultBrowsing
{
public:
    // value "0" or "1"; runs at once. A groove that is not stored changes
    // nothing.
    virtual int setFavoriteByFile(std::string folderPath, std::string fileName, std::string value) = 0;
    // Stores the sort column (-1 none) and the direction (0 ascending) and
    // marks the search for rebuilding.
    virtual void setSortOrder(int column, int descending) = 0;
    // The next search builds its statement again.
    virtual void markSearchStale() = 0;
    // Interrupts the running search and ends it.
    virtual void stopSearch() = 0;

protected:
    ~GrooveResultBrowsing() = default;
};
