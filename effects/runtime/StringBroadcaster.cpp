#include "effects/runtime/StringBroadcaster.h"

#include "effects/runtime/MessageThread.h"

namespace qz {

class StringBroadcaster::AsyncStringDispatcher : public juce::AsyncUpdater
{
public:
    explicit AsyncStringDispatcher(StringBroadcaster& owner) : owner(owner) {}

    void handleAsyncUpdate() override { owner.flush(); }

private:
    StringBroadcaster& owner;
};

StringBroadcaster::StringBroadcaster() : dispatcher(std::make_unique<AsyncStringDispatcher>(*this))
{
    queued.ensureStorageAllocated(kQueueReserve);
}

// Messages still queued are lost with the broadcaster.
StringBroadcaster::~StringBroadcaster() = default;

void StringBroadcaster::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void StringBroadcaster::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void StringBroadcaster::broadcast(const juce::String& message)
{
    if (handlesMessagesOnThisThread())
    {
        flush();
        deliverToListeners(message);
        return;
    }
    {
        const juce::ScopedLock lock(queueLock);
        queued.add(message);
    }
    dispatcher->triggerAsyncUpdate();
}

void StringBroadcaster::flush()
{
    dispatcher->cancelPendingUpdate();
    juce::Array<juce::String> batch;
    {
        const juce::ScopedLock lock(queueLock);
        if (queued.isEmpty())
            return;
        batch.swapWith(queued);
        queued.ensureStorageAllocated(kQueueReserve);
    }
    // Outside the lock: a listener may broadcast again.
    for (const auto& message : batch)
        deliverToListeners(message);
}

void StringBroadcaster::deliverToListeners(const juce::String& message)
{
    // A listener may add or remove listeners while it is called: walk a copy,
    // skipping those removed meanwhile, so that none is called twice.
    const auto walk = listeners;
    for (int i = walk.size(); --i >= 0;)
        if (listeners.contains(walk.getUnchecked(i)))
            walk.getUnchecked(i)->messageReceived(message);
}

}  // namespace qz
