#include "provider/ProviderEditRetry.h"

#include <algorithm>
#include <cstddef>

#include <sqlite3.h>

#include "database/GrooveEditWriting.h"
#include "database/SQLiteLockWait.h"
#include "database/UnwrittenEdits.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "provider/SQLDataProvider.h"

namespace {

// The statements of an item as a log line names them.
std::string describeEdit(const EditRetryItem& item)
{
    if (item.statements.empty())
        return item.wholeIndex ? "the search documents of every groove" : "the search documents of edited grooves";
    std::string text;
    for (const PendingStatement& statement : item.statements)
    {
        if (!text.empty())
            text += " ";
        text += statement.sql;
        if (!statement.values.empty())
        {
            text += " (";
            for (size_t i = 0; i < statement.values.size(); ++i)
                text += (i > 0 ? ", " : "") + statement.values[i];
            text += ")";
        }
    }
    return text;
}

// The search documents the items written on one file change.
struct WrittenDocuments
{
    FullTextRefresh documents;
    bool wholeIndex = false;

    void add(const EditRetryItem& item)
    {
        wholeIndex = wholeIndex || item.wholeIndex;
        for (const PendingStatement& statement : item.statements)
        {
            if (statement.documentId > 0)
                documents.grooveIds.push_back(statement.documentId);
        }
        documents.grooveIds.insert(documents.grooveIds.end(), item.documents.grooveIds.begin(),
                                   item.documents.grooveIds.end());
        documents.folderPrefixes.insert(documents.folderPrefixes.end(), item.documents.folderPrefixes.begin(),
                                        item.documents.folderPrefixes.end());
    }
    bool needsRefresh() const { return wholeIndex || !documents.grooveIds.empty() || !documents.folderPrefixes.empty(); }
};

// The items of one file, in order, into the outcome: written in one
// transaction that holds the file's write lock from its start, so that a
// lock refuses the whole pass at its beginning or not at all, and a backlog
// of clicks costs one commit.
void writeItemsOfFile(const std::string& path, std::vector<EditRetryItem*> items, SQLMidiConnectionHelper* services,
                      EditRetryOutcome& outcome)
{
    // A pass tries the items together: each counts the attempt.
    const auto allWait = [&](const char* how, int code) {
        for (EditRetryItem* item : items)
        {
            ++item->attempts;
            outcome.waiting.push_back(std::move(*item));
        }
        if (!groovedb::isLockRefusal(code))
            logError("Groove database %s: %s (%i); %zu edits wait\n", path.c_str(), how, code, items.size());
    };
    // A file that went (a rebuild made it anew elsewhere, say) is not made
    // again here, empty.
    if (!fileExists(path))
    {
        for (EditRetryItem* item : items)
        {
            logError("Groove database %s is gone; not written: %s\n", path.c_str(), describeEdit(*item).c_str());
            outcome.settled.push_back(std::move(*item));
        }
        return;
    }
    // The open's own writes (its default rows) and the transaction's lock
    // share one wait: on the GUI thread's last attempt, a quarter of a second.
    groovedb::LockWaitBudget wait;
    int opened = 0;
    const std::unique_ptr<GrooveEditWriting> opening = openGrooveEditWriting(path, services, opened);
    if (!opening)
    {
        allWait("cannot be opened", opened);
        return;
    }
    GrooveEditWriting& connection = *opening;
    const int begun = connection.beginWriting();
    if (begun != 0)
    {
        allWait("cannot be written", begun);
        connection.close();
        return;
    }
    std::vector<EditRetryItem*> written;
    WrittenDocuments documents;
    for (size_t i = 0; i < items.size(); ++i)
    {
        EditRetryItem* item = items[i];
        int code = 0;
        if (!item->statements.empty())
        {
            connection.appendPendingStatements(item->statements);
            code = connection.executePendingSql();
        }
        if (code == 0)
        {
            documents.add(*item);
            written.push_back(item);
            continue;
        }
        // The pass stopped (the provider's stop interrupts it) or SQLite
        // ended the transaction (a full disk, say): nothing of the pass
        // stays, everything waits.
        const bool stopped = groovedb::isLockRefusal(code) || (code & 0xFF) == SQLITE_INTERRUPT;
        if (stopped || sqlite3_get_autocommit(connection.handle()) != 0)
        {
            const std::vector<UnwrittenEdits::UnwrittenEdit> kept = connection.takeUnwrittenEdits();
            connection.settleEdits(kept.size());
            connection.close();
            written.insert(written.end(), items.begin() + static_cast<std::ptrdiff_t>(i), items.end());
            items = written;
            allWait("stopped writing", code);
            return;
        }
        // Never to be written (the groove went meanwhile, say); its own run
        // was rolled back.
        const std::vector<UnwrittenEdits::UnwrittenEdit> kept = connection.takeUnwrittenEdits();
        connection.settleEdits(kept.size());
        logError("Groove database %s: an edit could not be written (%i) and is given up: %s\n", path.c_str(), code,
                 describeEdit(*item).c_str());
        outcome.settled.push_back(std::move(*item));
    }
    if (documents.needsRefresh())
    {
        const int code =
            documents.wholeIndex ? connection.rebuildFullText() : connection.refreshFullText(documents.documents);
        if (code != 0)
            logError("Groove database %s: the search documents of edited grooves could not be brought up to date"
                     " (%i)\n",
                     path.c_str(), code);
    }
    const int committed = connection.commitWriting();
    connection.close();
    if (committed != 0)
    {
        items = written;
        allWait("cannot commit", committed);
        return;
    }
    for (EditRetryItem* item : written)
        outcome.settled.push_back(std::move(*item));
}

}  // namespace

EditRetryOutcome writeEditItems(std::vector<EditRetryItem> items, SQLMidiConnectionHelper* services)
{
    EditRetryOutcome outcome;
    // The files in the order their first item came.
    std::vector<std::string> paths;
    for (const EditRetryItem& item : items)
    {
        if (std::find(paths.begin(), paths.end(), item.databasePath) == paths.end())
            paths.push_back(item.databasePath);
    }
    for (const std::string& path : paths)
    {
        std::vector<EditRetryItem*> ofFile;
        for (EditRetryItem& item : items)
        {
            if (item.databasePath == path)
                ofFile.push_back(&item);
        }
        writeItemsOfFile(path, std::move(ofFile), services, outcome);
    }
    return outcome;
}

EditRetryThread::EditRetryThread(SQLDataProvider& provider, SQLMidiConnectionHelper* services,
                                 std::vector<EditRetryItem> items)
    : provider_(provider), services_(services), items_(std::move(items))
{
}

EditRetryThread::~EditRetryThread()
{
    stopAndJoin();
}

int EditRetryThread::run()
{
    groovedb::LockWaitScope wait(groovedb::kWorkerLockWaitMs);
    // Another instance's scan or merge is waited out here, not in SQLite.
    if (!provider_.takeDatabaseMutex(this))
    {
        outcome.waiting = std::move(items_);
        return 1;
    }
    outcome = writeEditItems(std::move(items_), services_);
    provider_.releaseDatabaseMutex();
    return 1;
}

ProviderEditRetry::~ProviderEditRetry()
{
    pass_.reset();
}

void ProviderEditRetry::add(EditRetryItem item)
{
    waiting_.push_back(std::move(item));
}

std::vector<EditRetryItem> ProviderEditRetry::step(SQLDataProvider& provider, SQLMidiConnectionHelper* services)
{
    std::vector<EditRetryItem> settled;
    const auto now = std::chrono::steady_clock::now();
    if (pass_ && pass_->state() != Thread::kRunning)
    {
        settled = joinPass();
        int most = 0;
        std::vector<EditRetryItem> still;
        for (EditRetryItem& item : waiting_)
        {
            if (item.attempts >= kMostAttempts)
            {
                logError("Groove database %s: not written after %d attempts (another program kept it locked, or"
                         " it cannot be written): %s\n",
                         item.databasePath.c_str(), item.attempts, describeEdit(item).c_str());
                settled.push_back(std::move(item));
                continue;
            }
            most = std::max(most, item.attempts);
            still.push_back(std::move(item));
        }
        waiting_ = std::move(still);
        auto pause = kFirstPause * (1 << std::min(std::max(most - 1, 0), 6));
        nextPass_ = now + std::min<std::chrono::milliseconds>(pause, kLongestPause);
    }
    if (!pass_ && !waiting_.empty() && now >= nextPass_)
    {
        pass_ = std::make_unique<EditRetryThread>(provider, services, takePass());
        pass_->setName("EditRetry");
        if (!pass_->start())
        {
            waiting_ = pass_->takeItemsBack();
            pass_.reset();
            logError("The retry of %zu unwritten edits could not start; it is tried again\n", waiting_.size());
            nextPass_ = now + kLongestPause;
        }
    }
    return settled;
}

std::vector<EditRetryItem> ProviderEditRetry::joinPass()
{
    pass_->join();
    EditRetryOutcome outcome = std::move(pass_->outcome);
    pass_.reset();
    // What a pass brought back goes before what came meanwhile.
    waiting_.insert(waiting_.begin(), std::make_move_iterator(outcome.waiting.begin()),
                    std::make_move_iterator(outcome.waiting.end()));
    return std::move(outcome.settled);
}

std::vector<EditRetryItem> ProviderEditRetry::takePass()
{
    std::vector<EditRetryItem> items;
    items.swap(waiting_);
    return items;
}

std::vector<EditRetryItem> ProviderEditRetry::finish(SQLMidiConnectionHelper* services, const char* why)
{
    std::vector<EditRetryItem> settled;
    if (pass_)
    {
        pass_->requestStop();
        settled = joinPass();
    }
    if (waiting_.empty())
        return settled;
    EditRetryOutcome last = writeEditItems(takePass(), services);
    settled.insert(settled.end(), std::make_move_iterator(last.settled.begin()),
                   std::make_move_iterator(last.settled.end()));
    for (EditRetryItem& item : last.waiting)
    {
        logError("Groove database %s: %s; not written: %s\n", item.databasePath.c_str(), why,
                 describeEdit(item).c_str());
        settled.push_back(std::move(item));
    }
    nextPass_ = {};
    return settled;
}

bool ProviderEditRetry::hasUnwrittenEdits(const UnwrittenEdits* user, const UnwrittenEdits* online) const
{
    const auto waits = [](const UnwrittenEdits* connection) {
        return connection != nullptr && connection->waitingEditCount() > 0;
    };
    return !idle() || waits(user) || waits(online);
}

void ProviderEditRetry::collectUnwrittenEdits(UnwrittenEdits* user, UnwrittenEdits* online, UnwrittenEdits* job,
                                              const std::vector<std::string>& jobFolders)
{
    for (UnwrittenEdits* connection : {user, online})
    {
        if (connection == nullptr)
            continue;
        for (UnwrittenEdits::UnwrittenEdit& run : connection->takeUnwrittenEdits())
        {
            EditRetryItem item;
            item.databasePath = connection->filePath();
            item.statements = std::move(run.statements);
            item.fromConnection = true;
            add(std::move(item));
        }
    }
    // A folder edit's job ends with its run; what a lock kept there changes
    // the documents of the folders' grooves. The job's connection goes with
    // the next job, so its runs are settled here.
    if (job != nullptr)
    {
        std::vector<UnwrittenEdits::UnwrittenEdit> runs = job->takeUnwrittenEdits();
        job->settleEdits(runs.size());
        for (UnwrittenEdits::UnwrittenEdit& run : runs)
        {
            EditRetryItem item;
            item.databasePath = job->filePath();
            item.statements = std::move(run.statements);
            item.documents.folderPrefixes = jobFolders;
            add(std::move(item));
        }
    }
}

void ProviderEditRetry::settleEditItems(const std::vector<EditRetryItem>& settled, UnwrittenEdits* user,
                                        UnwrittenEdits* online)
{
    for (const EditRetryItem& item : settled)
    {
        if (!item.fromConnection)
            continue;
        for (UnwrittenEdits* connection : {user, online})
        {
            if (connection != nullptr && connection->filePath() == item.databasePath)
            {
                connection->settleEdits(1);
                break;
            }
        }
    }
}

void ProviderEditRetry::refreshDocuments(GrooveEditWriting* userConnection, std::atomic<bool>& suppressCallbacks,
                                         const FullTextRefresh& changes, bool wholeIndex,
                                         const std::function<void()>& collectUnwrittenEdits)
{
    if (!userConnection)
        return;
    // Behind edits that wait, the documents wait too: written now, they
    // would miss those edits.
    const bool behindEdits = userConnection->waitingEditCount() > 0;
    int code = 0;
    if (!behindEdits)
    {
        suppressCallbacks.store(true, std::memory_order_release);
        code = wholeIndex ? userConnection->rebuildFullText() : userConnection->refreshFullText(changes);
        suppressCallbacks.store(false, std::memory_order_release);
    }
    if (behindEdits || groovedb::isLockRefusal(code))
    {
        // Another program writes the file: the documents follow later,
        // after the edits that wait.
        collectUnwrittenEdits();
        EditRetryItem refresh;
        refresh.databasePath = userConnection->filePath();
        refresh.documents = changes;
        refresh.wholeIndex = wholeIndex;
        add(std::move(refresh));
    }
    else if (code != 0)
    {
        logError("The search index could not be brought up to date (%i)\n", code);
    }
}
