#include "effects/runtime/RealtimeSafeNotifier.h"

#include "effects/runtime/MessageThread.h"

namespace qz {

namespace {

// The last notifier's destructor stops the dispatcher; it never waits on the
// message thread, so this limit is only a safety net.
constexpr int kStopTimeoutMilliseconds = 5000;
constexpr int kExitTimeoutMilliseconds = 10000;

}  // namespace

// ---------------------------------------------------------------------------

RealtimeSafeNotifier::RealtimeSafeNotifier()
{
    auto& dispatcher = DispatcherThread::getInstance();
    dispatcher.add(this);
    dispatcher.startThread();
}

RealtimeSafeNotifier::~RealtimeSafeNotifier()
{
    auto& dispatcher = DispatcherThread::getInstance();
    if (dispatcher.remove(this))
        dispatcher.stopThread(kStopTimeoutMilliseconds);
}

void RealtimeSafeNotifier::notify()
{
    if (handlesMessagesOnThisThread())
    {
        deliver();
        return;
    }
    // The mark before the dispatcher's flag: a dispatcher that sees the flag
    // posts a pass that sees the mark.
    pending.exchange(true, std::memory_order_acq_rel);
    DispatcherThread::getInstance().raise();
}

void RealtimeSafeNotifier::deliver()
{
    pending.store(false, std::memory_order_release);
    handleNotification();
}

void RealtimeSafeNotifier::handleNotification()
{
    if (callback)
        callback();
}

// ---------------------------------------------------------------------------

class DispatcherThread::PassMessage : public juce::MessageManager::MessageBase
{
public:
    explicit PassMessage(DispatcherThread& owner) : owner(owner) {}

    ~PassMessage() override
    {
        // Dropped unrun (the message manager went away): let the next
        // notification post a pass again.
        if (!ran)
            owner.passPosted.store(false, std::memory_order_release);
    }

    void messageCallback() override
    {
        ran = true;
        owner.dispatchPass();
    }

private:
    DispatcherThread& owner;
    bool ran = false;
};

DispatcherThread& DispatcherThread::getInstance()
{
    static DispatcherThread instance;
    return instance;
}

DispatcherThread::DispatcherThread() : juce::Thread("RealtimeSafeNotifier dispatcher", 0) {}

DispatcherThread::~DispatcherThread()
{
    stopThread(kExitTimeoutMilliseconds);
    notifiers.clear();
}

void DispatcherThread::add(RealtimeSafeNotifier* notifier)
{
    notifiers.insert(notifier);
}

bool DispatcherThread::remove(RealtimeSafeNotifier* notifier)
{
    notifiers.erase(notifier);
    return notifiers.empty();
}

void DispatcherThread::run()
{
    while (!threadShouldExit())
    {
        // stopThread wakes the wait at once.
        wait(kPollMilliseconds);
        if (threadShouldExit())
            break;
        // Cleared even when no message manager exists: that pass is dropped,
        // and the notifiers keep their marks until notified again.
        if (anyPending.exchange(false, std::memory_order_acq_rel)
            && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            postPass();
    }
}

void DispatcherThread::postPass()
{
    // A pass already queued and not yet started will see every mark raised
    // so far.
    if (passPosted.exchange(true, std::memory_order_acq_rel))
        return;
    // post() deletes the message when the queue refuses it, and the message's
    // destructor then clears passPosted.
    (new PassMessage(*this))->post();
}

void DispatcherThread::dispatchPass()
{
    // From here on a new notification needs a new pass.
    passPosted.store(false, std::memory_order_release);

    auto next = notifiers.begin();
    while (next != notifiers.end())
    {
        RealtimeSafeNotifier* notifier = *next;
        if (!notifier->takePending())
        {
            ++next;
            continue;
        }
        notifier->deliver();
        // The handler may have destroyed this notifier or others: find the
        // successor by address, not through a stale iterator.
        next = notifiers.upper_bound(notifier);
    }
}

}  // namespace qz
