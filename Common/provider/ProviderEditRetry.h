// The groove database provider's edit retry: the user's edits (tags on
// grooves, favourite marks, a groove's genre or priority, a tag's name, a
// tag or group deleted) that another connection's lock kept from being
// written at once, typically another instance of the instrument writing the
// same user database, and the search documents such edits change. A worker
// writes them later, in the user's order, under the session's database
// mutex; one that still cannot be written after kMostAttempts passes, or
// when the editor closes, is given up with a log line, never silently.
//
// Thread rule: the waiting list, the schedule and the pass's thread object
// belong to the GUI thread (the provider's idle step fills the list and
// starts a pass, stopThreads ends it). A pass owns the items it was given
// and hands back, through its own fields, what it wrote and what still
// waits; the GUI thread reads them only after the pass has been joined.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/FullTextRefresh.h"
#include "database/PendingSql.h"
#include "foundation/Thread.h"

class GrooveEditWriting;
class SQLDataProvider;
class SQLMidiConnectionHelper;
class UnwrittenEdits;

struct EditRetryItem
{
    std::string databasePath;
    // One kept run's edits; empty for a refresh of search documents alone.
    std::vector<PendingStatement> statements;
    // Documents to bring up to date once the edits are written, besides the
    // grooves the statements name.
    FullTextRefresh documents;
    bool wholeIndex = false;   // every groove's document
    // Passes that held the database mutex and were still refused.
    int attempts = 0;
    // The run was taken from a connection of the provider, which counts it
    // as waiting until it is settled.
    bool fromConnection = false;
};

// What one pass did with its items.
struct EditRetryOutcome
{
    std::vector<EditRetryItem> settled;   // written, or refused for good (logged)
    std::vector<EditRetryItem> waiting;   // a lock still refused them, in order
};

// Writes the items in order on connections of their own (one per file,
// opened with services), each file's items and the documents they change in
// one transaction that takes the file's write lock first: a lock that
// refuses it, or a stop, sends them all back, each counted as attempted; an
// item that can never be written (its groove is gone) is given up with a
// log line. Any thread.
EditRetryOutcome writeEditItems(std::vector<EditRetryItem> items, SQLMidiConnectionHelper* services);

class EditRetryThread : public Thread
{
public:
    EditRetryThread(SQLDataProvider& provider, SQLMidiConnectionHelper* services, std::vector<EditRetryItem> items);
    ~EditRetryThread() override;

    // After the join.
    EditRetryOutcome outcome;
    // The items of a pass that did not start.
    std::vector<EditRetryItem> takeItemsBack() { return std::move(items_); }

protected:
    int run() override;

private:
    SQLDataProvider& provider_;
    SQLMidiConnectionHelper* services_;
    std::vector<EditRetryItem> items_;
};

class ProviderEditRetry
{
public:
    // Passes an item gets before it is given up.
    static constexpr int kMostAttempts = 6;
    // The pause before the first pass and the longest one between passes.
    static constexpr std::chrono::milliseconds kFirstPause {200};
    static constexpr std::chrono::milliseconds kLongestPause {8000};

    ProviderEditRetry() = default;
    ~ProviderEditRetry();
    ProviderEditRetry(const ProviderEditRetry&) = delete;
    ProviderEditRetry& operator=(const ProviderEditRetry&) = delete;

    void add(EditRetryItem item);
    // The pass has ended: its outcome is taken (settled items in settled).
    // Then a pass starts when items wait and their time has come. Answers
    // the settled items, which the caller settles on its connections.
    std::vector<EditRetryItem> step(SQLDataProvider& provider, SQLMidiConnectionHelper* services);
    // Ends a running pass; what still waits gets one last attempt on the
    // calling thread (the calling thread's wait, no mutex), and what that
    // leaves is given up with a log line naming why. Answers the settled
    // items, as step.
    std::vector<EditRetryItem> finish(SQLMidiConnectionHelper* services, const char* why);
    // Nothing waits and no pass runs.
    bool idle() const { return waiting_.empty() && !pass_; }
    size_t waitingCount() const { return waiting_.size(); }

    // GUI thread: the runs a lock kept back on the provider's connections
    // and on the folder edit's job connection (whose runs change the
    // documents of jobFolders' grooves, and are settled at once) join the
    // waiting list.
    void collectUnwrittenEdits(UnwrittenEdits* user, UnwrittenEdits* online, UnwrittenEdits* job,
                               const std::vector<std::string>& jobFolders);
    // The connections stop counting the settled runs taken from them as waiting.
    static void settleEditItems(const std::vector<EditRetryItem>& settled, UnwrittenEdits* user,
                                UnwrittenEdits* online);
    // GUI thread: the documents of the changes, or every groove's, brought
    // up to date on the user connection (its callbacks suppressed meanwhile);
    // behind edits that wait, or refused by another program's lock, they
    // wait here for a pass, the connections' kept edits collected first.
    void refreshDocuments(GrooveEditWriting* userConnection, std::atomic<bool>& suppressCallbacks,
                          const FullTextRefresh& changes, bool wholeIndex,
                          const std::function<void()>& collectUnwrittenEdits);
    // Edits wait here or on either connection, or a pass runs.
    bool hasUnwrittenEdits(const UnwrittenEdits* user, const UnwrittenEdits* online) const;

private:
    // The pass joined: what it brought back waits again, first; answers what
    // it settled.
    std::vector<EditRetryItem> joinPass();
    std::vector<EditRetryItem> takePass();
    std::vector<EditRetryItem> waiting_;
    std::unique_ptr<EditRetryThread> pass_;
    std::chrono::steady_clock::time_point nextPass_ {};
};
