#include "TagInfoProvider.h"

#include "Log.h"

#include <chrono>
#include <thread>

// Runs one background operation of its provider.
class BackgroundOperationThread : public Thread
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

TagInfoProvider::~TagInfoProvider()
{
    // Only the thread object is left here: its walk ended with the derived
    // provider's stop.
    operationThread_.reset();
}

bool TagInfoProvider::startBackgroundOperation()
{
    if (isBackgroundOperationRunning() || !userConnection)
        return false;
    // The previous run has ended (or ended its operation early and is about
    // to return): wait for its thread before replacing it.
    if (operationThread_)
    {
        operationThread_->join();
        operationThread_.reset();
    }
    cancelled.store(false, std::memory_order_release);
    walkAborted.store(false, std::memory_order_release);
    userConnection->abortRequested.store(false, std::memory_order_release);
    operationRunning_.store(true, std::memory_order_release);
    operationThread_ = std::make_unique<BackgroundOperationThread>(*this);
    operationThread_->setName("LibraryImport");
    if (!operationThread_->start())
    {
        logError("Could not start the library import\n");
        operationRunning_.store(false, std::memory_order_release);
        operationThread_.reset();
        return false;
    }
    return true;
}

void TagInfoProvider::runBackgroundOperation(const Thread* thread)
{
    // The walk and its queued statements write the shared database file:
    // they run under the operation lock, whose wait a stop ends.
    if (!lockBackgroundOperation(thread))
    {
        endBackgroundOperation();
        return;
    }
    importLibraryMidiFolders();
    // A cancelled walk, or one that ended the operation itself, leaves its
    // queued statements unrun: they would apply half a walk.
    if (isBackgroundOperationRunning() && !isOperationCancelled())
    {
        resetExecuteState();
        if (executePendingSql(true) == 0)
        {
            // The lock covers the queued run too: wait for its end.
            while (!isExecuteFinished())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    unlockBackgroundOperation();
    endBackgroundOperation();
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
    if (isBackgroundOperationRunning())
    {
        cancelled.store(true, std::memory_order_release);
        walkAborted.store(true, std::memory_order_release);
        if (userConnection)
            userConnection->abortRequested.store(true, std::memory_order_release);
    }
    operationThread_->requestStop();
    operationThread_->join();
    operationThread_.reset();
}
