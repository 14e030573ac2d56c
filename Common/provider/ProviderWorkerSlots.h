// The groove database provider's own worker threads (the base keeps the
// database reader and the tag reader): the online refresh, the rhythm
// ranking, the two user-MIDI jobs and the missing-file list, and the
// connections the user-MIDI jobs write through, published so that a stop
// can interrupt them.
//
// Thread rule: the thread objects are created, replaced, stopped and deleted
// on the GUI thread only. Each slot changes under the provider's hand-over
// lock (SQLDataProvider::handOverLock_), which a status test on another
// thread takes to read it; the joins run with the lock dropped. A job's
// connection is published and withdrawn by its thread object and reached by
// a stop on the GUI thread, all under the part's own job-connection lock, so
// that the job cannot delete it meanwhile. The two flags are single values
// written by the workers and read by the GUI thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/Thread.h"

class SQLMidiConnection;

struct ProviderWorkerSlots
{
    // handOverLock: the provider's lock over its thread slots.
    explicit ProviderWorkerSlots(std::mutex& handOverLock) : handOverLock_(handOverLock) {}
    ProviderWorkerSlots(const ProviderWorkerSlots&) = delete;
    ProviderWorkerSlots& operator=(const ProviderWorkerSlots&) = delete;

    using Slot = std::unique_ptr<Thread> ProviderWorkerSlots::*;
    std::unique_ptr<Thread> onlineDatabaseThread;
    std::unique_ptr<Thread> knockseekExportThread;
    std::unique_ptr<Thread> userMidiThread;
    std::unique_ptr<Thread> userMidiRemoveThread;
    std::unique_ptr<Thread> missingFilesThread;

    // The removal job is removing a folder's old entries.
    std::atomic<bool> removingFolders{false};
    // A worker asked to leave the online search; the idle step does it.
    std::atomic<bool> onlineModeOffRequested{false};

    // The slot's thread, taken out under the lock for the caller to stop.
    std::unique_ptr<Thread> take(Slot slot);
    // Every slot's thread, taken out in one hold of the lock.
    struct Taken
    {
        std::unique_ptr<Thread> onlineDatabaseThread;
        std::unique_ptr<Thread> knockseekExportThread;
        std::unique_ptr<Thread> userMidiThread;
        std::unique_ptr<Thread> userMidiRemoveThread;
        std::unique_ptr<Thread> missingFilesThread;
    };
    Taken takeAll();
    // Puts a started thread in the slot under the lock (the slot is empty:
    // what it held was taken and stopped first).
    void install(Slot slot, std::unique_ptr<Thread> thread);
    // Puts thread in the slot, names and starts it, all under the lock, so
    // that no status test sees it before it runs; a thread that does not
    // start leaves the slot empty (false).
    bool installAndStart(Slot slot, std::unique_ptr<Thread> thread, const char* name);
    // Read under the lock.
    bool exists(Slot slot) const;
    bool isRunning(Slot slot) const;
    // The slot's thread while it runs, else null.
    Thread* runningThread(Slot slot) const;
    static bool isRunning(const std::unique_ptr<Thread>& thread)
    {
        return thread && thread->state() == Thread::kRunning;
    }

    // The connection a user-MIDI job writes through, published by its thread
    // object; withdraw forgets it only while it is still the one published.
    enum class Job {
        kAdd,
        kRemove,
    };
    void publishJobConnection(Job job, SQLMidiConnection* connection);
    void withdrawJobConnection(Job job, SQLMidiConnection* connection);
    // Runs use on the job's published connection with the lock held; false
    // (use not run) when none is published.
    template <class Use>
    bool withJobConnection(Job job, Use&& use)
    {
        std::lock_guard<std::mutex> guard(jobConnectionLock_);
        SQLMidiConnection* connection = job == Job::kAdd ? addConnection_ : removeConnection_;
        if (connection == nullptr)
            return false;
        use(*connection);
        return true;
    }

private:
    std::mutex& handOverLock_;
    std::mutex jobConnectionLock_;
    SQLMidiConnection* addConnection_ = nullptr;     // guarded by jobConnectionLock_
    SQLMidiConnection* removeConnection_ = nullptr;  // guarded by jobConnectionLock_
};
