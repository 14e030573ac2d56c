// The tag buttons' selection, the tag editor's edits of grooves and folders
// and the retry of edits a lock kept back; the user MIDI files' entry calls
// (ProviderUserMidiFiles does the work).
#include <algorithm>

#include "foundation/Log.h"
#include "provider/ProviderFilterModel.h"
#include "provider/SQLMainPageBridge.h"
#include "database/SQLMidiConnection.h"
#include "provider/SQLMidiDataProvider.h"
#include "provider/ProviderConnections.h"
#include "provider/ProviderEditRetry.h"
#include "provider/ProviderUserMidiFiles.h"

// Turns tag clicks into searches and tag edits into database work. A click changes the filter
// model's selectedTags and searches again. A folder edit is stored in folderTagEdit and then read
// by runJob on the job's thread, which queues it on the job's connection. Edits left unwritten are
// collected, retried in idle steps or finished, and settled on their connections.
// pendingIndexRefresh gathers what the search index must catch up on until
// refreshIndexAfterTagEdits.
void SQLMidiDataProvider::onTagSelected(const std::string& groupTitle, const std::string& tagName)
{
    // Only the tag name and group title are filled in, the two values onTagDeselected compares.
    // Selecting a tag twice stores two entries, and one deselection removes both.
    filterModel->selectedTags.push_back({std::string(), tagName, std::string(), groupTitle});
    // Interrupts what the user connection is running for the old selection before the new search
    // starts.
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::onTagDeselected(const std::string& groupTitle, const std::string& tagName)
{
    filterModel->selectedTags.erase(
        std::remove_if(filterModel->selectedTags.begin(), filterModel->selectedTags.end(),
                       [&](const TagSelection& tag) { return tag.tagName == tagName && tag.groupTitle == groupTitle; }),
        filterModel->selectedTags.end());
    if (userConnection)
        userConnection->interruptAndStopExecute();
    startTagReader();
    refreshResults(false);
}

void SQLMidiDataProvider::clearSelectedTags(bool refresh)
{
    // Without refresh only the list changes, and the caller has to start the search.
    filterModel->selectedTags.clear();
    if (refresh)
    {
        startTagReader();
        refreshResults(false);
    }
}

bool SQLMidiDataProvider::startFolderTagEdit(const std::vector<std::string>& folderPaths, bool isFactory)
{
    if (!userConnection)
    {
        logError("Tag edits of folders: no user database\n");
        return false;
    }
    // Before the edit is stored: a running folder edit reads it on its thread.
    if (isJobRunning())
    {
        logError("Tag edits of folders: a background job is running already\n");
        return false;
    }
    // The tag ids are copied, so that the pending lists can change while the job runs. The job
    // reads this member itself, which is why it must not be replaced until the job has ended.
    folderTagEdit = {folderPaths, filterModel->pendingAddTagIds, filterModel->pendingRemoveTagIds, isFactory};
    if (startJob(kFolderTagEditJob) == nullptr)
        return false;
    // Recorded only once the job has started, so a failed start asks for no index refresh of these
    // folders.
    for (const std::string& folder : folderPaths)
        pendingIndexRefresh.folderPrefixes.push_back(folder);
    return true;
}

void SQLMidiDataProvider::runJob(uint64_t argument)
{
    // Other job numbers belong to the base class; this override handles just the folder edit.
    if (argument != kFolderTagEditJob)
    {
        TagInfoProvider::runJob(argument);
        return;
    }
    // Queued only: the job's end runs the queue in one go, unless it was
    // cancelled meanwhile.
    const FolderTagEdit& edit = folderTagEdit;
    // This runs on the job's thread and therefore uses the job's connection, not userConnection.
    SQLMidiConnection& connection = *jobConnection();
    // Nonzero means that the edit was not queued. The removal below is still tried, since the two
    // lists do not depend on each other.
    if (!edit.addTagIds.empty()
        && connection.queueTagGroovesInFolders(edit.folders, edit.addTagIds, edit.isFactory) != 0)
        logError("Tagging the grooves of %zu folders: refused\n", edit.folders.size());
    if (!edit.removeTagIds.empty() && connection.queueUntagGroovesInFolders(edit.folders, edit.removeTagIds) != 0)
        logError("Untagging the grooves of %zu folders: refused\n", edit.folders.size());
}

bool SQLMidiDataProvider::hasUnwrittenEdits() const
{
    return editRetry->hasUnwrittenEdits(userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::collectUnwrittenEdits()
{
    // The folders of the last folder edit are passed along, as the job's connection may hold edits
    // made for them.
    editRetry->collectUnwrittenEdits(userConnection.get(), connections->onlineConnection.get(), jobConnection(), folderTagEdit.folders);
}

void SQLMidiDataProvider::settleEditItems(std::vector<EditRetryItem> settled)
{
    ProviderEditRetry::settleEditItems(settled, userConnection.get(), connections->onlineConnection.get());
}

void SQLMidiDataProvider::idleEditRetry()
{
    // Collecting comes first, so that this step already sees the newest edits; what it settles is
    // then reported back to the connections.
    collectUnwrittenEdits();
    settleEditItems(editRetry->step(*this, bridge));
}

void SQLMidiDataProvider::finishEditRetry(const char* why)
{
    collectUnwrittenEdits();
    // Finishes the collected edits in one call instead of step by step, with the reason given by
    // the caller.
    settleEditItems(editRetry->finish(bridge, why));
}

void SQLMidiDataProvider::refreshIndexAfterTagEdits()
{
    // One refresh covers the grooves and folders gathered so far, and the list is emptied
    // afterwards so that they are not indexed again next time.
    if (!pendingIndexRefresh.grooveIds.empty() || !pendingIndexRefresh.folderPrefixes.empty())
        refreshSearchIndex();
    pendingIndexRefresh = {};
}

void SQLMidiDataProvider::applyTagEditsToGroove(const std::string& entityId, bool isFactory, bool execute)
{
    filterModel->applyTagEditsToGroove(userConnection.get(), entityId, isFactory, execute, pendingIndexRefresh);
}

void SQLMidiDataProvider::leaveOnlineSearchMode()
{
    // The switch's own off step: catalogue work under way stops with its
    // flags and text, so nothing stays busy and no ending refresh turns the
    // online search on again.
    if (onlineSearchMode || isOnlineCatalogueBusy())
        setOnlineSearchMode(false);
}

bool SQLMidiDataProvider::registerUserMidiFile(const MidiFile& file, const std::string& filePath,
                                               const std::string& libraryPath, const std::string& header,
                                               const std::string& name, bool commit,
                                               SQLMidiConnection* connection)
{
    return userMidiFiles->registerUserMidiFile(file, filePath, libraryPath, header, name, commit, connection);
}

bool SQLMidiDataProvider::moveUserMidiFile(const std::string& oldFolder, const std::string& newFolder,
                                           const std::string& oldName, const std::string& newName,
                                           const std::string& libraryPath, const std::string& header)
{
    return userMidiFiles->moveUserMidiFile(oldFolder, newFolder, oldName, newName, libraryPath, header);
}

bool SQLMidiDataProvider::removeUserMidiFile(const std::string& folder, const std::string& name,
                                             const std::string& libraryPath)
{
    return userMidiFiles->removeUserMidiFile(folder, name, libraryPath);
}

bool SQLMidiDataProvider::moveUserMidiFolder(const std::string& oldFolder, const std::string& newFolder)
{
    return userMidiFiles->moveUserMidiFolder(oldFolder, newFolder);
}

int SQLMidiDataProvider::runUserMidiStatement(const std::string& sql, const std::vector<std::string>& values)
{
    return userMidiFiles->runUserMidiStatement(sql, values);
}
