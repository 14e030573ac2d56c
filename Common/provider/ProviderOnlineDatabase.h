// The groove database provider's online database part: the online catalogue
// database opened (with its favourites file), closed and reopened beside the
// user database, and the refresh's body, which seeds an empty online
// database from a copy of the user database and then runs the refresh's
// steps (ProviderOnlineRefresh) on a read connection of its own.
//
// Thread rule: open, close and reopen run on the reader thread or the GUI
// thread as the provider's entry calls do (ProviderConnections' rule for the
// online connection); refreshOnlineDatabase runs on the OnlineDatabaseThread
// under the database mutex. The hooks are set at construction and never
// replaced: reopenUserDatabase and openOnlineDatabase are the provider's
// (the latter its virtual one), setStatusIfClear the status of the database
// reader.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class SQLConnectionCallbackListener;
class SQLMainPageBridge;
class SQLMidiConnection;
class ProviderOnlineRefresh;
struct ProviderCatalogueState;
struct ProviderConnections;

class ProviderOnlineDatabase
{
public:
    struct References
    {
        ProviderConnections& connections;
        ProviderCatalogueState& catalogue;
        ProviderOnlineRefresh& refresh;
        SQLMainPageBridge* bridge;
        // The connection the searches read: the online one while the online
        // search is on.
        SQLMidiConnection*& activeConnection;
        const std::unique_ptr<SQLMidiConnection>& userConnection;
        // Hears the online connection's row changes.
        SQLConnectionCallbackListener* updateListener;
        std::atomic<bool>& databaseFailed;
        const std::atomic<bool>& waitedForOtherInstance;
    };
    struct Hooks
    {
        std::function<void(int)> setStatusIfClear;
        std::function<void()> reopenUserDatabase;
        std::function<int(const std::string&, bool)> openOnlineDatabase;
    };

    ProviderOnlineDatabase(const References& references, Hooks hooks);

    // 0 when open (or open already); the open's code, or 20 for an unreadable
    // schema.
    int openOnlineDatabase(const std::string& path, bool skipCheck);
    // Copies the favourite marks of the online database into its favourites file.
    void saveOnlineFavorites(int schemaVersion);
    void closeOnlineDatabases();
    // A new connection on the online database's file.
    void reopenOnlineDatabase();
    // Brings the online catalogue database in step with the user database,
    // the libraries and the catalogue's packs.
    void refreshOnlineDatabase();

private:
    ProviderConnections& connections_;
    ProviderCatalogueState& catalogue_;
    ProviderOnlineRefresh& refresh_;
    SQLMainPageBridge* bridge_;
    SQLMidiConnection*& activeConnection_;
    const std::unique_ptr<SQLMidiConnection>& userConnection_;
    SQLConnectionCallbackListener* updateListener_;
    std::atomic<bool>& databaseFailed_;
    const std::atomic<bool>& waitedForOtherInstance_;
    Hooks hooks_;
};
