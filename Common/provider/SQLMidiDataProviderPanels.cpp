// What the groove browser panel, the database status views and the settings
// window ask of the provider beyond its search: idle and readiness states,
// the rollback state of a cancelled job, "Search with Tags" with a tempo
// range, and the settings' user-folder changes.
#include "provider/DatabaseStatus.h"
#include "foundation/Log.h"
#include "provider/ProviderFilterModel.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/SQLiteMidiBrowser.h"

bool SQLMidiDataProvider::isDatabaseIdle()
{
    return isDatabaseAvailable() && !isUserMidiThreadRunning() && !isUserMidiRemoveThreadRunning();
}

bool SQLMidiDataProvider::isUserDatabaseReady()
{
    // Usable already means: open, not changed by a finished job, no job running.
    return userConnection != nullptr && isDatabaseUsable();
}

bool SQLMidiDataProvider::canRebuildDatabase()
{
    const int code = getStatus();
    if (code == dbstatus::kUserDatabaseCorrupt || code == dbstatus::kOnlineDatabaseCorrupt)
        return true;
    return isDatabaseIdle() && !isReopenPending() && !needsDatabaseReopen();
}

bool SQLMidiDataProvider::isRollingBack() const
{
    return (isUserMidiThreadRunning() || isUserMidiRemoveThreadRunning()) && isOperationCancelled();
}

bool SQLMidiDataProvider::searchWithTagsOf(const std::string& path, const MidiLoop* fallbackLoop, int minTempo,
                                           int maxTempo)
{
    const bool range = minTempo > 0 && maxTempo >= minTempo;
    filterModel->tagSearchMinTempo = range ? minTempo : 0;
    filterModel->tagSearchMaxTempo = range ? maxTempo : 0;
    const bool started = searchWithTagsOf(path, fallbackLoop);
    if (!started)
        filterModel->tagSearchMinTempo = filterModel->tagSearchMaxTempo = 0;
    return started;
}

bool SQLMidiDataProvider::syncUserFolder(const std::string& path, const std::string& name)
{
    if (!isUserDatabaseReady())
    {
        logError("User MIDI: %s is not synchronised while the database is busy\n", path.c_str());
        return false;
    }
    // As for the whole folder list: also while the catalogue connects or
    // updates, since its refresh would copy the grooves being rewritten.
    leaveOnlineSearchMode();
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
    addUserMidiFolder(path, name);
    return true;
}

bool SQLMidiDataProvider::applyUserMounts(std::vector<MountInfo> allLibraries, std::vector<MountInfo> enabledFolders)
{
    if (!isUserDatabaseReady())
    {
        logError("User MIDI: the folder settings are not applied while the database is busy\n");
        return false;
    }
    syncUserMidiFolders(std::move(enabledFolders), std::move(allLibraries));
    return true;
}
