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
    // One prepared insert rebound per entry, all in one transaction that
    // waits for another connection's lock (another instance reading or
    // writing the file) and is tried again within the calling thread's wait;
    // a stored triple is skipped. Every entry is stored, or none (0, or
    // SQLite's code with a log line).
    int addFavorites(std::vector<FavoriteEntry> entries);
    // SQLite's code; a failure is logged and leaves the triples stored.
    int removeAllFavorites();

private:
    // One attempt of addFavorites.
    int insertFavorites(const std::vector<FavoriteEntry>& entries);
};
