// Base of the groove browser's model: owns the user groove database
// connection, the cancel flag of long operations and the background
// operation (the library import walk followed by its queued statements), and
// forwards the connection's execute and interrupt operations.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "Thread.h"

#include "SQLConnectionCallbackListener.h"
#include "SQLMidiConnection.h"

class TagInfoProvider : public SQLConnectionCallbackListener
{
public:
    explicit TagInfoProvider(int count) : count_(count) {}
    // The background operation must have been stopped by the derived class,
    // whose walk it runs (stopBackgroundOperation).
    ~TagInfoProvider() override;

    SQLMidiConnection* getUserConnection() const { return userConnection.get(); }

    // The forwarders act on userConnection, which must exist.
    int executePendingSql(bool inBackground) { return userConnection->runPendingSql(inBackground); }
    void interruptQuery() { userConnection->abortAndWait(); }
    bool isExecuteFinished() const { return !userConnection->isExecuting(); }
    int getChangeCount() const { return userConnection->insertedEntities.load(std::memory_order_acquire); }
    int getExpectedChangeCount() const { return userConnection->getAddedGrooveCount(); }
    int interruptQueryQuietly()
    {
        interruptQuery();
        return 0;
    }
    void stopBackgroundExecute() { userConnection->stopExecute(); }
    void resetExecuteState() { userConnection->idle.store(true, std::memory_order_release); }

    // cancelled becomes !running.
    void setOperationRunning(bool running) { cancelled.store(!running, std::memory_order_release); }
    bool isOperationCancelled() const { return cancelled.load(std::memory_order_acquire); }

    int count() const { return count_; }

    // Starts the background operation on a thread of its own: the library
    // walk (importLibraryMidiFolders), then, unless it was cancelled or ended
    // early, the user connection's queued statements in the background.
    // Clears cancelled, walkAborted and the connection's interrupt flag
    // first. False while one runs, without a user connection, or when the
    // thread could not start.
    bool startBackgroundOperation();
    // Ends the operation at once (the walk does this on cancel): no longer
    // running, cancelled cleared; its queued statements are not run.
    void endBackgroundOperation();
    bool isBackgroundOperationRunning() const { return operationRunning_.load(std::memory_order_acquire); }
    // Set when a background operation ends; cleared by a search start and by
    // every arriving row, so that it tells whether the results shown predate
    // the last import.
    bool isEndMarkerSet() const { return endMarker.load(std::memory_order_acquire); }
    void clearEndMarker() { endMarker.store(false, std::memory_order_release); }

    // The walk of the MIDI library folders that the background operation
    // runs; the base walks nothing.
    virtual void importLibraryMidiFolders() {}
    // Held around the walk and its queued statements; false (the operation
    // ends without work) when the wait for it was stopped.
    virtual bool lockBackgroundOperation(const Thread* thread)
    {
        (void)thread;
        return true;
    }
    virtual void unlockBackgroundOperation() {}

protected:
    // Cancels the operation (cancelled, walkAborted, the connection
    // interrupted) and waits for its thread to end.
    void stopBackgroundOperation();

    std::unique_ptr<SQLMidiConnection> userConnection;
    std::atomic<bool> cancelled {false};
    // Set to end the library walk early.
    std::atomic<bool> walkAborted {false};
    std::atomic<bool> endMarker {false};

private:
    friend class BackgroundOperationThread;
    void runBackgroundOperation(const Thread* thread);

    int count_;
    std::atomic<bool> operationRunning_ {false};
    // Started and deleted on the GUI thread only.
    std::unique_ptr<Thread> operationThread_;
};
