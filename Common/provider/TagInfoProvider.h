// Base of the groove browser's model: owns the user groove database
// connection, the cancel flag of long operations, and forwards the
// connection's execute and interrupt operations.
#pragma once

#include <atomic>
#include <memory>

#include "SQLConnectionCallbackListener.h"
#include "SQLMidiConnection.h"

class TagInfoProvider : public SQLConnectionCallbackListener
{
public:
    explicit TagInfoProvider(int count) : count_(count) {}
    ~TagInfoProvider() override = default;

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

protected:
    std::unique_ptr<SQLMidiConnection> userConnection;
    std::atomic<bool> cancelled {false};

private:
    int count_;
};
