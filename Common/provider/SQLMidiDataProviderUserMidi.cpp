// The user's own MIDI folders in the groove database: the jobs' starters and
// cancels and the editor's two removal commands (ticked folders, selected
// grooves); ProviderUserMidiJobs holds the jobs' bodies.
#include "provider/SQLMidiDataProvider.h"

#include <memory>

#include "database/GrooveIds.h"
#include "foundation/Log.h"
#include "provider/ProviderThreads.h"
#include "provider/SQLMainPageBridge.h"
#include "provider/SQLiteMidiBrowser.h"
#include "provider/ProviderUserMidiJobs.h"
#include "provider/ProviderWorkerSlots.h"


// The release store pairs with an acquire load on the reading side, so a reader that sees the new
// phase also sees what the caller wrote before it.
void SQLMidiDataProvider::setProgressPhase(int phase)
{
    progressPhase.store(phase, std::memory_order_release);
}

bool SQLMidiDataProvider::importUserMidiFolderJob(const std::string& folder, const std::string& libraryName,
                                                  SQLMidiConnection* connection)
{
    return userMidiJobs->importUserMidiFolderJob(folder, libraryName, connection);
}

bool SQLMidiDataProvider::syncUserMidiFoldersJob(std::vector<MountInfo>& mounts,
                                                 const std::vector<MountInfo>& allMounts,
                                                 SQLMidiConnection* connection)
{
    return userMidiJobs->syncUserMidiFoldersJob(mounts, allMounts, connection);
}

bool SQLMidiDataProvider::removeUserMidiFolderJob(const std::string& folder, SQLMidiConnection* connection)
{
    return userMidiJobs->removeUserMidiFolderJob(folder, connection);
}

bool SQLMidiDataProvider::removeFoldersFromDatabase()
{
    return userMidiJobs->removeFoldersFromDatabase();
}

// Common start of the add and sync jobs, which share one worker slot and so run one after the
// other. The caller hands over a thread that already owns its connection.
void SQLMidiDataProvider::startUserMidiThread(std::unique_ptr<Thread> thread)
{
    if (bridge != nullptr)
        bridge->showDatabaseDialog(1, true);
    // The old thread leaves the slot before it is destroyed, so the slot is empty when the new one
    // is installed.
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiThread);
    previous.reset();   // waits for it
    // Reset only after the previous job has ended; earlier, that job could still overwrite the 0
    // with a phase of its own.
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiThread, std::move(thread), "UserMIDI"))
        logError("Could not start the user MIDI import\n");
}

void SQLMidiDataProvider::addUserMidiFolder(const std::string& folder, const std::string& libraryName)
{
    if (!isDatabaseUsable())
        return;
    // Opened before anything visible happens: without a connection no dialog appears and a running
    // job is left alone.
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    startUserMidiThread(std::make_unique<UserMIDIThread>(*this, std::move(connection), folder, libraryName));
}

void SQLMidiDataProvider::addDefaultUserMidiFolder()
{
    if (bridge != nullptr)
        addUserMidiFolder(bridge->getUserMidiPath(), "User MIDI");
}

void SQLMidiDataProvider::syncUserMidiFolders(std::vector<MountInfo> mounts, std::vector<MountInfo> allMounts)
{
    if (!isDatabaseUsable())
        return;
    // Also while the catalogue connects or updates: its refresh would copy
    // the user database the sync is changing.
    leaveOnlineSearchMode();
    if (browser != nullptr)
        browser->updateOnlineButton(isOnlineSearchActive());
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    // Both lists are moved into the thread, which outlives this call and must not refer to the
    // caller's vectors.
    startUserMidiThread(
        std::make_unique<UserMIDIThread>(*this, std::move(connection), std::move(mounts), std::move(allMounts)));
}

// Uses a slot of its own, so it waits for an earlier removal but not for a running add or sync.
void SQLMidiDataProvider::removeUserMidiFolder(const std::string& folder)
{
    auto connection = userMidiJobs->openJobConnection();
    if (!connection)
        return;
    std::unique_ptr<Thread> previous = workers->take(&ProviderWorkerSlots::userMidiRemoveThread);
    previous.reset();
    progressPhase.store(0, std::memory_order_release);
    if (!workers->installAndStart(&ProviderWorkerSlots::userMidiRemoveThread,
                                  std::make_unique<UserMIDIRemoveThread>(*this, std::move(connection), folder),
                                  "UserMIDIRemove"))
        logError("Could not start the user MIDI removal\n");
    if (bridge != nullptr)
        bridge->showDatabaseDialog(2, true);
}

// Does nothing while the removal slot is empty. It neither waits for the thread nor empties the
// slot; the next removal does both.
void SQLMidiDataProvider::cancelUserMidiRemove()
{
    if (workers->exists(&ProviderWorkerSlots::userMidiRemoveThread))
        userMidiJobs->prepareUserMidiRemoveStop();
}

// Deletes the grooves one by one, then refreshes the search index once for all of them. For the
// ids "12", "x" and "7" it deletes 12 and 7, logs "x", and refreshes with grooveIds {12, 7}.
void SQLMidiDataProvider::removeGroovesFromDatabase(const std::vector<std::string>& ids)
{
    if (!userConnection)
        return;
    pendingIndexRefresh = {};
    for (const std::string& id : ids)
    {
        if (!groovedb::isDecimalId(id))
        {
            logError("Groove removal: '%s' is no groove id\n", id.c_str());
            continue;
        }
        // Each delete is queued and run in the foreground before the next id is looked at, so a
        // refused id does not hold back the others.
        userConnection->appendDeleteById("MIDIENTITY", id);
        userConnection->runPendingSql(false);
        pendingIndexRefresh.grooveIds.push_back(std::stoll(id));
    }
    // With no accepted id the list is empty and the index refresh is skipped; the tag reader and
    // the results below are still refreshed.
    if (!pendingIndexRefresh.grooveIds.empty())
        refreshSearchIndex();
    // Cleared again so that these ids do not linger into a later index refresh.
    pendingIndexRefresh = {};
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::removeGrooveFromDatabase(const std::string& id)
{
    removeGroovesFromDatabase({id});
}

bool SQLMidiDataProvider::isRemovingFolders() const
{
    return workers->removingFolders.load(std::memory_order_acquire);
}

bool SQLMidiDataProvider::isOnlineModeOffRequested() const
{
    return workers->onlineModeOffRequested.load(std::memory_order_acquire);
}
