// Notification from any thread, the audio thread included, handled on the
// message thread: `notify` raises two atomic flags, and one process-wide
// dispatcher thread polls them every 20 ms and hands one pass over all
// notifiers to the message thread.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <set>

namespace qz {

class RealtimeSafeNotifier
{
public:
    // Construct and destroy notifiers on the message thread (or anywhere while
    // no message manager exists): the dispatcher's list has no lock.
    RealtimeSafeNotifier();
    virtual ~RealtimeSafeNotifier();

    RealtimeSafeNotifier(const RealtimeSafeNotifier&) = delete;
    RealtimeSafeNotifier& operator=(const RealtimeSafeNotifier&) = delete;

    // On the message thread, or while no message manager exists: handles the
    // notification before returning. On any other thread: marks it pending
    // and returns; it neither locks nor allocates. Notifications raised before
    // the next pass are handled once.
    void notify();

    bool isNotificationPending() const noexcept { return pending.load(std::memory_order_acquire); }

    // Clears the pending mark and answers whether it was set. A subclass calls
    // it in its destructor to drop a notification already raised.
    bool takePending() noexcept { return pending.exchange(false, std::memory_order_acq_rel); }

    // Clears the pending mark and handles the notification on this thread.
    void deliver();

    // Called by the default handler when it is set.
    std::function<void()> callback;

protected:
    // Runs on the message thread (on the calling thread while no message
    // manager exists). The default calls `callback`.
    virtual void handleNotification();

private:
    std::atomic<bool> pending{false};
};

// The one thread per process that hands pending notifications to the message
// thread. It never waits for the message thread: a pass is posted as a message,
// at most one at a time, so destroying the last notifier on the message thread
// stops it at once.
class DispatcherThread : public juce::Thread
{
public:
    // Created on first use, destroyed at process exit.
    static DispatcherThread& getInstance();

    ~DispatcherThread() override;

    void run() override;

    // Message thread.
    void add(RealtimeSafeNotifier* notifier);
    // Message thread; answers whether no notifier is left.
    bool remove(RealtimeSafeNotifier* notifier);
    int getNumNotifiers() const noexcept { return static_cast<int>(notifiers.size()); }

    // Any thread: one notifier or more is pending.
    void raise() noexcept { anyPending.exchange(true, std::memory_order_acq_rel); }

    // Message thread: delivers every pending notifier once, in address order.
    // A handler may create or destroy notifiers, its own included.
    void dispatchPass();

    // Poll period of the dispatcher thread.
    static constexpr int kPollMilliseconds = 20;

private:
    DispatcherThread();

    void postPass();

    class PassMessage;

    std::atomic<bool> anyPending{false};
    // A pass message is queued and has not started yet.
    std::atomic<bool> passPosted{false};
    std::set<RealtimeSafeNotifier*> notifiers;
};

}  // namespace qz
