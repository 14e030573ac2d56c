/*
 * Hands worker threads and job connections between threads under two separate locks, one for the
 * thread slots and one for the published connections. A slot is chosen by member pointer, so the
 * same few methods serve every thread. Threads are moved out under the lock and stopped by the
 * caller after it is dropped.
 */
#include "provider/ProviderWorkerSlots.h"

std::unique_ptr<Thread> ProviderWorkerSlots::take(Slot slot)
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    return std::move(this->*slot);
}

ProviderWorkerSlots::Taken ProviderWorkerSlots::takeAll()
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    Taken taken;
    taken.onlineDatabaseThread = std::move(onlineDatabaseThread);
    taken.knockseekExportThread = std::move(knockseekExportThread);
    taken.userMidiThread = std::move(userMidiThread);
    taken.userMidiRemoveThread = std::move(userMidiRemoveThread);
    taken.missingFilesThread = std::move(missingFilesThread);
    return taken;
}

void ProviderWorkerSlots::install(Slot slot, std::unique_ptr<Thread> thread)
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    this->*slot = std::move(thread);
}

bool ProviderWorkerSlots::installAndStart(Slot slot, std::unique_ptr<Thread> thread, const char* name)
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    this->*slot = std::move(thread);
    if (name != nullptr)
        (this->*slot)->setName(name);
    if ((this->*slot)->start())
        return true;
    (this->*slot).reset();
    return false;
}

bool ProviderWorkerSlots::exists(Slot slot) const
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    return this->*slot != nullptr;
}

bool ProviderWorkerSlots::isRunning(Slot slot) const
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    // Calls the static overload, which takes no lock; std::mutex must not be locked twice by one
    // thread.
    return isRunning(this->*slot);
}

Thread* ProviderWorkerSlots::runningThread(Slot slot) const
{
    std::lock_guard<std::mutex> guard(handOverLock_);
    // The pointer outlives the lock, so it stays valid only until the slot's thread is taken or
    // replaced.
    return isRunning(this->*slot) ? (this->*slot).get() : nullptr;
}

void ProviderWorkerSlots::publishJobConnection(Job job, SQLMidiConnection* connection)
{
    std::lock_guard<std::mutex> guard(jobConnectionLock_);
    (job == Job::kAdd ? addConnection_ : removeConnection_) = connection;
}

void ProviderWorkerSlots::withdrawJobConnection(Job job, SQLMidiConnection* connection)
{
    std::lock_guard<std::mutex> guard(jobConnectionLock_);
    SQLMidiConnection*& slot = job == Job::kAdd ? addConnection_ : removeConnection_;
    // If a newer job has published B, a late withdrawal of A leaves B in place.
    if (slot == connection)
        slot = nullptr;
}
