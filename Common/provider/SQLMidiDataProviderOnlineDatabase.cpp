// The online catalogue database's entry calls (ProviderOnlineDatabase does
// the work).
#include "provider/ProviderOnlineDatabase.h"
#include "provider/ProviderOnlineRefresh.h"
#include "provider/SQLMidiDataProvider.h"

// Hands the catalogue database calls to onlineDatabase and the stop question to onlineRefresh, so
// both helpers must exist before a call. No state or lock is kept here, and openOnlineDatabase
// returns the helper's code unchanged for the caller to judge.
bool SQLMidiDataProvider::onlineRefreshStopped() const
{
    return onlineRefresh->onlineRefreshStopped();
}

int SQLMidiDataProvider::openOnlineDatabase(const std::string& path, bool skipCheck)
{
    return onlineDatabase->openOnlineDatabase(path, skipCheck);
}

void SQLMidiDataProvider::saveOnlineFavorites(int schemaVersion)
{
    onlineDatabase->saveOnlineFavorites(schemaVersion);
}

void SQLMidiDataProvider::closeOnlineDatabases()
{
    onlineDatabase->closeOnlineDatabases();
}

void SQLMidiDataProvider::reopenOnlineDatabase()
{
    onlineDatabase->reopenOnlineDatabase();
}

void SQLMidiDataProvider::refreshOnlineDatabase()
{
    onlineDatabase->refreshOnlineDatabase();
}
