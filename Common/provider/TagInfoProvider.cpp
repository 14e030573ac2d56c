#include "provider/TagInfoProvider.h"

#include <algorithm>

#include "database/SQLMidiConnection.h"
#include "database/SQLiteLockWait.h"
#include "foundation/Log.h"

#include <chrono>
#include <thread>

class TagInfoProvider::BackgroundOperationThread : public Thread
{
public:
    explicit BackgroundOperationThread(TagInfoProvider& owner) : owner_(owner) {}
    ~BackgroundOperationThread() override { stopAndJoin(); }

protected:
    int run() override
    {
        owner_.runBackgroundOperation(this);
        return 1;
    }

private:
    TagInfoProvider& owner_;
};

TagInfoProvider::TagInfoProvider(int count) : count_(count) {}

int TagInfoProvider::executePendingSql(bool inBackground)
{
    return userConnection->runPendingSql(inBackground);
}

void TagInfoProvider::interruptQuery()
{
    userConnection->abortAndWait();
}

bool TagInfoProvider::isExecuteFinished() const
{
    return !userConnection->isExecuting();
}

int TagInfoProvider::getChangeCount() const
{
    return userConnection->insertedEntities.load(std::memory_order_acquire);
}

int TagInfoProvider::getExpectedChangeCount() const
{
    return userConnection->getAddedGrooveCount();
}

void TagInfoProvider::resetExecuteState()
{
    userConnection->idle.store(true, std::memory_order_release);
}

TagInfoProvider::~TagInfoProvider()
{
    // Only the thread object is left here: its walk ended with the derived
    // provider's stop.
    operationThread_.reset();
}

int TagInfoProvider::openDatabase(const std::string& path, bool readOnly)
{
    userConnection = std::make_unique<SQLMidiConnection>(path, nullptr);
    const int result = userConnection->open(readOnly ? 1 : 0, 0, false);
    connectionOpen = result == 0;
    unopenedLogged_ = false;
    // The provider hears the connection's row changes; the rows of the
    // connection's own queries (the tag groups among them) stay with it.
    if (connectionOpen)
        userConnection->setUpdateListener(this);
    else
        logError("Tag database '%s' could not be opened (%d)\n", path.c_str(), result);
    return result;
}

void TagInfoProvider::closeDatabase()
{
    userConnection.reset();
}

bool TagInfoProvider::connectionUsable()
{
    if (userConnection && connectionOpen)
        return true;
    if (!unopenedLogged_)
    {
        logError("The tag database is not open: its tags read as empty\n");
        unopenedLogged_ = true;
    }
    return false;
}

void TagInfoProvider::setSelectionView(TagButtonsView* view)
{
    selectionView = view;
    if (view)
        view->setTagListener(this);
}

std::vector<int> TagInfoProvider::chooseColumns(const std::vector<TagGroupInfo>& groups, int columnCount,
                                                std::vector<int>* counts)
{
    std::vector<int> columnCounts(static_cast<size_t>(std::max(columnCount, 0)), 0);
    std::vector<int> chosen;
    if (columnCounts.empty())
        return chosen;
    size_t candidate = 0;
    for (const auto& group : groups)
    {
        for (size_t c = 0; c < columnCounts.size(); ++c)
            if (columnCounts[c] < columnCounts[candidate])
                candidate = c;
        chosen.push_back(static_cast<int>(candidate));
        columnCounts[candidate] += static_cast<int>(group.tags.size()) + 1;
    }
    if (counts)
        *counts = columnCounts;
    return chosen;
}

void TagInfoProvider::reloadTags(bool clearSelection)
{
    if (clearSelection)
    {
        selectedTags.clear();
        selectedTagNames.clear();
    }
    clearTagColumns();
    tagsToAssign.clear();
    tagsToUnassign.clear();

    std::vector<TagGroupInfo> groups;
    if (connectionUsable())
        groups = userConnection->getTags();
    const std::vector<int> columns = chooseColumns(groups, count_);
    for (size_t i = 0; i < columns.size() && groupView; ++i)
        groupView->addGroupLabel(columns[i], groups[i]);

    onSelectedTagsChanged();

    if (!clearSelection && selectionView)
        for (const auto& entry : selectedTags)
            selectionView->selectTagInGroup(entry.groupId, entry.tagId);
}

void TagInfoProvider::rebuildSearchIndex()
{
    if (connectionUsable())
        userConnection->rebuildFullText();
}

void TagInfoProvider::showOnlyTags(const std::vector<TagGroupInfo>& groups)
{
    if (!selectionView)
        return;
    selectionView->hideAllLabels();
    // A group given twice finds its label visible the second time.
    for (const auto& group : groups)
        selectionView->showGroupTags(group.id, group.tags);
    for (int c = 0; c < selectionView->getColumnCount(); ++c)
        selectionView->relayoutColumn(c);
}

void TagInfoProvider::clearTagColumns()
{
    if (!selectionView || !groupView)
        return;
    for (int c = 0; c < count_; ++c)
    {
        selectionView->clearColumn(c);
        groupView->clearColumn(c);
    }
}

void TagInfoProvider::setConnectionFlag(bool value)
{
    connectionFlag = value;
}

static void deleteRowOf(TagInfoProvider& provider, SQLMidiConnection* connection, const char* table,
                        const std::string& id)
{
    // Kept for a later run when another program's lock refuses it; the
    // search documents then follow it.
    if (!connection->appendDeleteById(table, id, true))
        return;
    provider.executePending(false);
    provider.rebuildSearchIndex();
    provider.reloadTags(true);
}

void TagInfoProvider::deleteTag(const std::string& tagId)
{
    if (connectionUsable())
        deleteRowOf(*this, userConnection.get(), "TAGS", tagId);
}

void TagInfoProvider::deleteTagGroup(const std::string& groupId)
{
    if (connectionUsable())
        deleteRowOf(*this, userConnection.get(), "TAGGROUP", groupId);
}

void TagInfoProvider::renameTagRow(QueuedUpdates* connection, const std::string& tagId, const std::string& name)
{
    if (connection)
        connection->buildUpdateStatement("TAGS", "Name", name, "ID", tagId, true);
}

void TagInfoProvider::renameTag(const std::string& groupId, const std::string& tagId, const std::string& name)
{
    if (!connectionUsable())
        return;
    renameTagRow(userConnection.get(), tagId, name);
    executePending(false);
    if (selectionView)
        selectionView->renameTagInGroup(groupId, tagId, name);
}

void TagInfoProvider::removeTagsToAssign(const std::vector<std::string>& tagIds)
{
    for (const auto& id : tagIds)
    {
        auto found = std::find(tagsToAssign.begin(), tagsToAssign.end(), id);
        if (found != tagsToAssign.end())
            tagsToAssign.erase(found);
    }
}

int TagInfoProvider::executePending(bool async)
{
    if (!connectionUsable())
        return 1;
    return userConnection->runPendingSql(async);
}

int64_t TagInfoProvider::resetConnection()
{
    if (!userConnection)
        return 0;
    const int result = userConnection->abortAndWait();
    userConnection->insertedEntities.store(0, std::memory_order_release);
    return result;
}

bool TagInfoProvider::isExecutionStopped() const
{
    return !userConnection || !userConnection->isExecuting();
}

int TagInfoProvider::getInsertedGrooveCount() const
{
    return userConnection ? userConnection->insertedEntities.load(std::memory_order_acquire) : 0;
}

int TagInfoProvider::getConnectionCount() const
{
    return userConnection ? userConnection->getAddedGrooveCount() : 0;
}

int TagInfoProvider::resetConnectionQuietly()
{
    resetConnection();
    return 0;
}

void TagInfoProvider::stopBackgroundExecute()
{
    if (userConnection)
        userConnection->stopExecute();
    // The running job's statements run on its own connection.
    if (jobConnection_)
        jobConnection_->stopExecute();
}

void TagInfoProvider::allowExecution()
{
    if (userConnection)
        userConnection->idle.store(true, std::memory_order_release);
}

void TagInfoProvider::runJob(uint64_t)
{
    importLibraryMidiFolders();
}

void TagInfoProvider::addSelectedTag(const std::string& groupId, const TagInfo& tag)
{
    selectedTags.push_back({tag.id, groupId});
    onSelectedTagsChanged();
}

void TagInfoProvider::removeSelectedTag(const std::string& groupId, const TagInfo& tag)
{
    selectedTags.erase(std::remove_if(selectedTags.begin(), selectedTags.end(),
                                      [&](const SelectedTag& entry)
                                      { return entry.tagId == tag.id && entry.groupId == groupId; }),
                       selectedTags.end());
    onSelectedTagsChanged();
}

void TagInfoProvider::removeSelectedTagName(const std::string& name)
{
    selectedTagNames.erase(std::remove(selectedTagNames.begin(), selectedTagNames.end(), name),
                           selectedTagNames.end());
}

Thread* TagInfoProvider::startJob(uint64_t argument)
{
    // One job at a time: a second would share the job's connection.
    if (isJobRunning())
    {
        logError("A background job is running already: a second one is refused\n");
        return nullptr;
    }
    if (!userConnection)
        return nullptr;
    // The previous job has ended (or released itself and is about to
    // return): wait for its thread before replacing it and its connection.
    if (operationThread_)
    {
        operationThread_->join();
        operationThread_.reset();
    }
    jobConnection_.reset();
    // The job's statements and the GUI thread's searches, tag edits and
    // queued statements never meet on one handle.
    jobConnection_ = userConnection->cloneConnection(0);
    if (!jobConnection_)
    {
        logError("Could not open a connection for the background job\n");
        return nullptr;
    }
    // The job's row changes reach this provider as the user connection's do.
    jobConnection_->setUpdateListener(this);
    cancelled.store(false, std::memory_order_release);
    jobArgument.store(argument, std::memory_order_release);
    released_.store(false, std::memory_order_release);
    walkAborted.store(false, std::memory_order_release);
    operationRunning_.store(true, std::memory_order_release);
    operationThread_ = std::make_unique<BackgroundOperationThread>(*this);
    operationThread_->setName("LibraryImport");
    if (!operationThread_->start())
    {
        logError("Could not start the background job\n");
        operationRunning_.store(false, std::memory_order_release);
        operationThread_.reset();
        jobConnection_.reset();
        return nullptr;
    }
    return operationThread_.get();
}

void TagInfoProvider::runBackgroundOperation(const Thread* thread)
{
    // A write of another connection of this file (the GUI thread's, another
    // instance's) is waited out rather than ending the job's run; its queued
    // run waits as long on the connection's own worker.
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    SQLMidiConnection& connection = *jobConnection_;
    // The job and its queued statements write the shared database file:
    // they run under the operation lock, whose wait a stop ends.
    if (!lockBackgroundOperation(thread))
    {
        endBackgroundOperation();
        return;
    }
    runJob(jobArgument.load(std::memory_order_acquire));
    // A job that released itself ran to its end; one that ended the job
    // (endBackgroundOperation) gave up like a cancelled one.
    if (!isJobCancelled() && (isJobRunning() || released_.load(std::memory_order_acquire)))
    {
        if (connection.runPendingSql(true) == 0)
        {
            // The lock covers the queued run too: wait for its end.
            while (connection.isExecuting())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        else
        {
            logError("The background job's statements could not be started on %s\n",
                     connection.filePath().c_str());
        }
    }
    else
    {
        // A cancelled job's statements would apply half its work: they are
        // dropped.
        connection.setPendingSql(std::string());
    }
    unlockBackgroundOperation();
    endBackgroundOperation();
}

void TagInfoProvider::releaseJob()
{
    if (!isJobRunning())
        return;
    released_.store(true, std::memory_order_release);
    operationRunning_.store(false, std::memory_order_release);
    cancelled.store(false, std::memory_order_release);
}

void TagInfoProvider::endBackgroundOperation()
{
    operationRunning_.store(false, std::memory_order_release);
    cancelled.store(false, std::memory_order_release);
    endMarker.store(true, std::memory_order_release);
}

void TagInfoProvider::stopBackgroundOperation()
{
    if (!operationThread_)
        return;
    if (isJobRunning())
    {
        cancelled.store(true, std::memory_order_release);
        walkAborted.store(true, std::memory_order_release);
        if (jobConnection_)
            jobConnection_->abortRequested.store(true, std::memory_order_release);
    }
    operationThread_->requestStop();
    operationThread_->join();
    operationThread_.reset();
    jobConnection_.reset();
}
