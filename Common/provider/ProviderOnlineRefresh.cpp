// The online refresh's steps: the user's MIDI folders, the libraries and
// packs, the packs the catalogue dropped, the final rebuild.
#include "provider/ProviderOnlineRefresh.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "database/LibraryDatabaseCheck.h"
#include "database/SQLFavoriteConnection.h"
#include "database/GrooveMaintenance.h"
#include "database/SQLMidiConnection.h"
#include "foundation/DirIterator.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/Thread.h"
#include "online/OnlineMidiManager.h"
#include "provider/ProviderCatalogueState.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderPaths.h"
#include "provider/GrooveLibraryFolders.h"

namespace {

thread_local const Thread* tRefreshThread = nullptr;

const MidiLibraryInfo* libraryByPath(const std::vector<MidiLibraryInfo>& list, const std::string& path)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const MidiLibraryInfo& l) { return l.path == path; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

ProviderOnlineRefresh::ProviderOnlineRefresh(ProviderConnections& connections, ProviderCatalogueState& catalogue,
                                             GrooveLibraryFolders* folders, StatusText statusText, Reopen reopenOnline)
    : connections_(connections), catalogue_(catalogue), folders_(folders), statusText_(std::move(statusText)),
      reopenOnline_(std::move(reopenOnline))
{
}

void ProviderOnlineRefresh::setRefreshThread(const Thread* thread)
{
    tRefreshThread = thread;
}

bool ProviderOnlineRefresh::onlineRefreshStopped() const
{
    return tRefreshThread != nullptr && tRefreshThread->stopRequested();
}

bool ProviderOnlineRefresh::runSteps(SQLMidiConnection& user, bool lastRefreshFailed)
{
    bool changed = false;
    bool indexesDropped = false;
    const bool finished = refreshUserMidiFolders(user, changed) && mergeLibrariesAndPacks(user, changed, indexesDropped)
                          && removePacksGoneFromCatalogue(user, changed)
                          && (!(changed || lastRefreshFailed) || finishOnlineRefresh(user, indexesDropped));
    return finished;
}

bool ProviderOnlineRefresh::refreshUserMidiFolders(SQLMidiConnection& user, bool& changed)
{
    SQLMidiConnection& online = *connections_.onlineConnection;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    const std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    for (const MidiLibraryInfo& r : userLibraries)
    {
        if (!r.noVersion || !r.hasGrooves)
            continue;
        if (libraryByPath(onlineLibraries, r.path) != nullptr
            && online.countEntitiesOfLibraryPath(r.path) == user.countEntitiesOfLibraryPath(r.path))
            continue;
        if (onlineRefreshStopped())
            return false;
        statusText_("Synchronizing user MIDI...");
        online.removeLibraryByPath(r.path);
        online.copyLibraryFrom(r.path, user);
        changed = true;
    }
    for (const MidiLibraryInfo& o : onlineLibraries)
    {
        if (!o.noVersion || libraryByPath(userLibraries, o.path) != nullptr)
            continue;
        statusText_("Synchronizing user MIDI...");
        online.removeLibraryByPath(o.path);
        changed = true;
    }
    return true;
}

bool ProviderOnlineRefresh::mergeLibrariesAndPacks(SQLMidiConnection& user, bool& changed, bool& indexesDropped)
{
    SQLMidiConnection& online = *connections_.onlineConnection;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    std::string shared = nativePath(folders_->getWriteableComPath());
    if (shared.empty() || shared.back() != '/')
        shared += '/';
    std::string library = nativePath(folders_->getMidiLibraryPath());
    if (!library.empty() && library.back() == '/')
        library.pop_back();
    const std::string packs = providerpaths::withTrailingSlash(folders_->getWriteablePath()) + "OnlineMidi/Database";

    for (const std::string& folder : {shared + "Database", library, packs})
    {
        std::vector<std::string> names;
        DirIterator it(folder, "", 0);
        while (const char* name = it.next())
        {
            const std::string m = name;
            if (m != "." && m != ".." && m != ".svn")
                names.push_back(m);
        }
        for (const std::string& m : names)
        {
            if (onlineRefreshStopped())
                return false;
            const std::string d = folder + "/" + m + "/midiDB";
            const bool listed = catalogue_.onlineCatalogue
                                && catalogue_.onlineCatalogue->findPack(m, nullptr, nullptr, nullptr);
            const bool inUser = libraryByPath(userLibraries, m) != nullptr;
            const bool present = libraryByPath(onlineLibraries, m) != nullptr;
            const bool packInstalled =
                catalogue_.onlineCatalogue && catalogue_.onlineCatalogue->isPackAvailable(m);
            if (!fileExists(d) || !(inUser || listed))
                continue;

            // A file from outside: looked at hardened and bounded.
            const groovedb::LibraryDatabaseCheck look =
                groovedb::inspectLibraryDatabase(d, groovedb::kLibraryInspectSeconds);
            const std::vector<MidiLibraryInfo>& fileLibraries = look.libraries;
            const bool usable = look.fit;
            bool skipAdd = inUser && !present ? false : packInstalled;
            const MidiLibraryInfo* w = libraryByPath(fileLibraries, m);
            const MidiLibraryInfo* v = libraryByPath(onlineLibraries, m);
            bool updated = false;
            if (usable && v != nullptr)
            {
                skipAdd = true;
                const bool newer = w != nullptr && parseVersionNumber(w->version) > parseVersionNumber(v->version);
                if (newer || parseInt(v->version) == -1)
                {
                    if (catalogue_.onlineFavoritesConnection)
                        catalogue_.onlineFavoritesConnection->addFavorites(online.getFavoriteFiles(v->id));
                    online.dropSortIndexes();
                    indexesDropped = true;
                    statusText_("Updating " + v->formattedName);
                    updated = true;
                }
            }
            if (!usable || !(updated || !skipAdd))
                continue;
            if (onlineRefreshStopped())
                return false;
            online.dropSortIndexes();
            indexesDropped = true;
            // The file may hold this library only, and its old copy goes in
            // the same unit: a refused or failed merge leaves it as it was.
            if (!online.replaceLibraryFromDatabase(d, m))
            {
                logError("Online catalogue: %s could not be merged\n", d.c_str());
                continue;
            }
            if (!skipAdd && w != nullptr)
                statusText_("Adding " + w->formattedName);
            changed = true;
            onlineLibraries = online.getLibraries();
        }
    }
    return true;
}

bool ProviderOnlineRefresh::removePacksGoneFromCatalogue(SQLMidiConnection& user, bool& changed)
{
    if (!catalogue_.onlineCatalogue
        || catalogue_.onlineCatalogue->getState() <= OnlineMidiManager::kRequesting)
        return true;
    SQLMidiConnection& online = *connections_.onlineConnection;
    const std::vector<MidiLibraryInfo> onlineLibraries = online.getLibraries();
    if (onlineLibraries.empty())
        return true;
    const std::vector<MidiLibraryInfo> userLibraries = user.getLibraries();
    const std::string packs = providerpaths::withTrailingSlash(folders_->getWriteablePath()) + "OnlineMidi/Database/";
    for (const MidiLibraryInfo& e : onlineLibraries)
    {
        if (e.noVersion)
            continue;
        if (onlineRefreshStopped())
            return false;
        if ((catalogue_.onlineCatalogue->findPack(e.name, nullptr, nullptr, nullptr)
             && !catalogue_.onlineCatalogue->isPackAvailable(e.name))
            || libraryByPath(userLibraries, e.name) != nullptr)
            continue;
        online.deleteLibraryById(e.id);
        online.runPendingSql(false);
        changed = true;
        // A name from the database names a folder only when it is a valid
        // pack key: "..", or a name with a separator, never reaches a path.
        if (online::isValidPackName(e.name))
            deleteTree(packs + e.name);
    }
    return true;
}

bool ProviderOnlineRefresh::finishOnlineRefresh(SQLMidiConnection& user, bool indexesDropped)
{
    SQLMidiConnection& online = *connections_.onlineConnection;
    providerpaths::writeRegistryFlag(kLastOnlineScanValue, "0");
    online.markFavorites(user.getFavoriteFiles(""));
    if (catalogue_.onlineFavoritesConnection) {
        if (online.markFavorites(catalogue_.onlineFavoritesConnection->getFavorites()) == 0)
            catalogue_.onlineFavoritesConnection->removeAllFavorites();
        else
            logError("Online favourites could not be marked; they stay in the favourites file\n");
    }
    if (onlineRefreshStopped())
        return false;
    GrooveMaintenance(online).cleanupUnreferencedRows();
    if (onlineRefreshStopped())
        return false;
    statusText_("Creating database...");
    if (indexesDropped)
        online.createSortIndexes();
    if (onlineRefreshStopped())
        return false;
    statusText_("Optimizing...");
    online.rebuildFullText();
    if (onlineRefreshStopped())
        return false;
    statusText_("Analyzing...");
    if (indexesDropped)
        online.analyze();
    reopenOnline_();
    providerpaths::writeRegistryFlag(kLastOnlineScanValue, "1");
    return true;
}

void ProviderOnlineRefresh::writeLibraryParents()
{
    if (!connections_.onlineConnection || !catalogue_.onlineCatalogue || onlineRefreshStopped())
        return;
    SQLMidiConnection& online = *connections_.onlineConnection;
    for (const MidiLibraryInfo& entry : online.getLibraries())
        for (const std::string& parent : catalogue_.onlineCatalogue->packParents(entry.name))
            online.appendLibraryParent(entry.id, parent);
    online.runPendingSql(false);
}
