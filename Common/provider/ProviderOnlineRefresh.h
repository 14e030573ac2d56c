// The groove database provider's online refresh part: the steps that bring
// the online catalogue database in step with the user database, the
// installed libraries and the catalogue's pack copies, once the provider has
// opened (or seeded) the online database and a read connection of the
// refresh's own on the user database.
//
// Thread rule: the steps run on the OnlineDatabaseThread only, under the
// database mutex, while the GUI thread only interrupts the online connection.
// The two callbacks are set at construction and never replaced, so the
// refresh thread may call them: statusText is the provider's
// setOnlineStatusText (its text is read by the GUI behind the catalogue
// part's lock), reopenOnline the provider's reopenOnlineDatabase.
#pragma once

#include <functional>
#include <string>

class GrooveLibraryFolders;
class SQLMidiConnection;
class Thread;
struct ProviderCatalogueState;
struct ProviderConnections;

class ProviderOnlineRefresh
{
public:
    using StatusText = std::function<void(std::string)>;
    using Reopen = std::function<void()>;
    // Registry value: "0" while a refresh rewrites the online database.
    static constexpr const char* kLastOnlineScanValue = "LastOnlineScanSuccessful";

    ProviderOnlineRefresh(ProviderConnections& connections, ProviderCatalogueState& catalogue,
                          GrooveLibraryFolders* folders, StatusText statusText, Reopen reopenOnline);

    // The OnlineDatabaseThread running on the calling thread (its stop
    // request ends the refresh).
    static void setRefreshThread(const Thread* thread);
    bool onlineRefreshStopped() const;

    // The steps after the online database is open, user read through the
    // refresh's own connection: user MIDI folders, libraries and packs,
    // packs the catalogue dropped, then (when anything changed or the last
    // refresh failed) the final rebuild and the library parents. False when
    // a stop ended them.
    bool runSteps(SQLMidiConnection& user, bool lastRefreshFailed);

    bool refreshUserMidiFolders(SQLMidiConnection& user, bool& changed);
    bool mergeLibrariesAndPacks(SQLMidiConnection& user, bool& changed, bool& indexesDropped);
    bool removePacksGoneFromCatalogue(SQLMidiConnection& user, bool& changed);
    bool finishOnlineRefresh(SQLMidiConnection& user, bool indexesDropped);
    void writeLibraryParents();

private:
    ProviderConnections& connections_;
    ProviderCatalogueState& catalogue_;
    GrooveLibraryFolders* folders_;
    StatusText statusText_;
    Reopen reopenOnline_;
};
