// Text messages from any thread to listeners on the message thread, in the
// order they were broadcast. Not for the audio thread: a broadcast from another
// thread copies the text and takes a short lock.
#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace qz {

class StringBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void messageReceived(const juce::String& message) = 0;
    };

    StringBroadcaster();
    ~StringBroadcaster();

    StringBroadcaster(const StringBroadcaster&) = delete;
    StringBroadcaster& operator=(const StringBroadcaster&) = delete;

    // Message thread. Listeners are referenced, not owned; one is listed once.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // On the message thread (or while no message manager exists): delivers
    // what is queued, then this message, to every listener, the last added
    // first. On any other thread: queues the message for the message thread.
    void broadcast(const juce::String& message);

    // Message thread: delivers every queued message in order.
    void flush();

    // Room reserved for messages waiting for the message thread.
    static constexpr int kQueueReserve = 1024;

private:
    class AsyncStringDispatcher;

    void deliverToListeners(const juce::String& message);

    juce::Array<Listener*> listeners;
    juce::Array<juce::String> queued;
    // Guards `queued`: broadcasts from several threads append while the
    // message thread takes the queue.
    juce::CriticalSection queueLock;
    std::unique_ptr<AsyncStringDispatcher> dispatcher;
};

}  // namespace qz
