#include "provider/ProviderEditRetry.h"

#include <algorithm>

#include "database/SQLMidiConnection.h"
#include "database/SQLiteLockWait.h"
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
    bool any = false;
    int attempts = 0;

    void add(const EditRetryItem& item)
    {
        any = true;
        wholeIndex = wholeIndex || item.wholeIndex;
        attempts = std::max(attempts, item.attempts);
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
    EditRetryItem asItem(const std::string& path) const
    {
        EditRetryItem item;
        item.databasePath = path;
        item.documents = documents;
        item.wholeIndex = wholeIndex;
        item.attempts = attempts;
        return item;
    }
};

// Brings the documents of what was written on the file up to date; a
// refresh a lock refuses waits as an item of its own.
void refreshWrittenDocuments(SQLMidiConnection& connection, const WrittenDocuments& written, bool refused,
                             EditRetryOutcome& outcome)
{
    if (!written.needsRefresh())
        return;
    EditRetryItem refresh = written.asItem(connection.filePath());
    if (refused)
    {
        outcome.waiting.push_back(std::move(refresh));
        return;
    }
    const int code = written.wholeIndex ? connection.rebuildFullText() : connection.refreshFullText(written.documents);
    if (groovedb::isLockRefusal(code))
    {
        ++refresh.attempts;
        outcome.waiting.push_back(std::move(refresh));
    }
    else if (code != 0)
    {
        logError("Groove database %s: %s could not be brought up to date (%i)\n", connection.filePath().c_str(),
                 describeEdit(refresh).c_str(), code);
    }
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
        SQLMidiConnection connection(path, services);
        const int opened = connection.open(0, 2, true);
        bool refused = opened != 0 && groovedb::isLockRefusal(opened);
        bool attempted = false;
        WrittenDocuments written;
        for (EditRetryItem& item : items)
        {
            if (item.databasePath != path)
                continue;
            if (opened != 0 && !refused)
            {
                logError("Groove database %s cannot be opened (%i): %s are not written\n", path.c_str(), opened,
                         describeEdit(item).c_str());
                outcome.settled.push_back(std::move(item));
                continue;
            }
            if (refused)
            {
                // The first one was tried; the rest keep their turn.
                if (!attempted)
                    ++item.attempts;
                attempted = true;
                outcome.waiting.push_back(std::move(item));
                continue;
            }
            if (item.statements.empty())
            {
                written.add(item);
                outcome.settled.push_back(std::move(item));
                continue;
            }
            connection.appendPendingStatements(item.statements);
            const int code = connection.executePendingSql();
            if (code == 0)
            {
                written.add(item);
                ++outcome.writtenRuns;
                outcome.settled.push_back(std::move(item));
            }
            else if (groovedb::isLockRefusal(code))
            {
                // The item itself still holds its edits.
                const std::vector<SQLConnection::UnwrittenEdit> kept = connection.takeUnwrittenEdits();
                connection.settleEdits(kept.size());
                refused = true;
                attempted = true;
                ++item.attempts;
                outcome.waiting.push_back(std::move(item));
            }
            else
            {
                // Never to be written (the groove went meanwhile, say).
                logError("Groove database %s: an edit could not be written (%i) and is given up: %s\n", path.c_str(),
                         code, describeEdit(item).c_str());
                outcome.settled.push_back(std::move(item));
            }
        }
        if (opened == 0 || refused)
            refreshWrittenDocuments(connection, written, refused || opened != 0, outcome);
        connection.close();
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
        pass_->join();
        EditRetryOutcome outcome = std::move(pass_->outcome);
        pass_.reset();
        settled = std::move(outcome.settled);
        // What a pass brought back goes before what came meanwhile.
        waiting_.insert(waiting_.begin(), std::make_move_iterator(outcome.waiting.begin()),
                        std::make_move_iterator(outcome.waiting.end()));
        int most = 0;
        std::vector<EditRetryItem> still;
        for (EditRetryItem& item : waiting_)
        {
            if (item.attempts >= kMostAttempts)
            {
                logError("Groove database %s: another program kept it locked through %d attempts; not written: %s\n",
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
        pass_->join();
        EditRetryOutcome outcome = std::move(pass_->outcome);
        pass_.reset();
        settled = std::move(outcome.settled);
        waiting_.insert(waiting_.begin(), std::make_move_iterator(outcome.waiting.begin()),
                        std::make_move_iterator(outcome.waiting.end()));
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
