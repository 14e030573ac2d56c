// The favourites file beside a groove database: (folder, file, library path)
// triples that survive a rebuild of the groove database.
#pragma once

#include <string>
#include <vector>

#include "database/FavoriteEntry.h"
#include "database/SQLConnection.h"

class SQLFavoriteConnection : public SQLConnection
{
public:
    explicit SQLFavoriteConnection(std::string path);
    ~SQLFavoriteConnection() override;

    // kind is ignored. Read-only: the file alone, no pragma. Otherwise opened
    // (created when missing), checked unless skipped, FAVORITES created.
    int open(int readOnly, int kind, bool skipIntegrityCheck) override;
    int createSchema() override;
    // Runs the pending statements without a transaction and logs nothing.
    int executePendingSql() override;

    // Every stored triple in SQLite's row order, number 0.
    std::vector<FavoriteEntry> getFavorites();
    // One prepared insert rebound per entry; a stored triple is skipped.
    void addFavorites(std::vector<FavoriteEntry> entries);
    void removeAllFavorites();
};
