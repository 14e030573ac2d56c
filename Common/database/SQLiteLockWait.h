// How a statement waits for a lock that another connection holds on its
// database file: another instance of the instrument (a second plug-in in the
// DAW, another DAW, the standalone program) writing the same user groove
// database, or a job of this instance on a connection of its own. Every
// handle gets the same busy handler; how long it waits is the calling
// thread's choice.
#pragma once

#include <atomic>
#include <chrono>

struct sqlite3;

namespace groovedb {

// The wait on a thread the user waits on (the editor's, which is the host's
// window thread): a quarter of a second. Another instance's own tag edit or
// favourite holds the file for a few milliseconds, so a click on a tag or a
// favourite star that meets it is written within this wait and still reads
// as the answer to the click; the editor, and with it the host's window,
// never stands still for longer. A longer hold is another instance's long
// job (a scan, a merge, an import): an edit that meets one is kept and
// written later by a worker (the provider's retry), so nothing is lost.
inline constexpr int kInteractiveLockWaitMs = 250;
// The wait on a worker thread that nobody waits on: five seconds, many
// times what any short write of another instance holds the file. The long
// jobs of other instances hold the session's database mutex, which workers
// that write wait out before they start, so a worker that still meets a
// lock after this long meets something that is not going to end soon.
inline constexpr int kWorkerLockWaitMs = 5000;

// The calling thread's wait, milliseconds: kInteractiveLockWaitMs unless a
// LockWaitScope on the thread says otherwise.
int lockWaitMs();

// While it lives, statements on the calling thread wait up to ms for a lock
// (a worker's run body makes one with kWorkerLockWaitMs). Scopes nest.
class LockWaitScope
{
public:
    explicit LockWaitScope(int ms);
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    int previous_;
};

// One run's wait: every lock its statements meet, and every new attempt of
// the run after SQLite refused it (a lock SQLite would not wait for: another
// connection committed since the run's transaction began to read, or two
// readers of a rollback-journal file both want to write), share the calling
// thread's wait from the moment the budget is made. An inner budget on the
// same thread shares the outer one's end.
class LockWaitBudget
{
public:
    LockWaitBudget();
    ~LockWaitBudget();
    LockWaitBudget(const LockWaitBudget&) = delete;
    LockWaitBudget& operator=(const LockWaitBudget&) = delete;

    // After a refused attempt: pauses briefly and answers true while the
    // budget lasts and the thread is not asked to stop; false at once
    // otherwise.
    bool retryAfterRefusal();

private:
    bool outermost_;
    int retries_ = 0;
};

// A refusal by a lock: SQLITE_BUSY with any of its extended codes.
bool isLockRefusal(int code);

// Installs the busy handler on a new handle. While *giveUp is above 0 (the
// handle's owner is interrupting its work), and on a Thread asked to stop,
// the handler gives up at once instead of waiting out its time.
void installLockWait(sqlite3* db, const std::atomic<int>* giveUp);

}  // namespace groovedb
