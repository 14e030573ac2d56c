// The processor base: host actions queued and performed on the message
// thread, MIDI handed from the audio thread to the message thread.
#include "effects/plugin/ProAudioProcessor.h"

#include "foundation/Log.h"

#include <utility>

namespace qz {

// Decouples the threads that post work from the code that performs it. Parameter and state changes
// become actions in one queue, which HostAsyncUpdater performs in the order posted, so a parameter
// set after a state is applied after it. MIDI takes a queue of its own. Both swap the filled queue
// for an empty one under a short lock and work outside it, so posters never wait for the work
// itself. The processor passes itself to both updaters, which call back into it.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")


void HostSetParameter::perform(ProAudioProcessor& processor)
{
    processor.setParameterFromHost(index, value, source);
}

void HostSetState::perform(ProAudioProcessor& processor)
{
    processor.setState(state.getData(), static_cast<int>(state.getSize()), source);
}

// HostAsyncUpdater

HostAsyncUpdater::HostAsyncUpdater(ProAudioProcessor& processor) : processor(processor)
{
    setProcessor(&processor);
    pending.reserve(kReservedActions);
    working.reserve(kReservedActions);
    spare.reserve(kReservedActions);
    for (int i = 0; i < kReservedActions; ++i)
    {
        // The values are placeholders that postParameter overwrites. The pooled mark tells retire
        // to put the action back instead of deleting it, so ordinary parameter changes need no
        // allocation.
        auto* action = new HostSetParameter(0, 0.0f, 0);
        action->pooled = true;
        spare.push_back(action);
    }
}

HostAsyncUpdater::~HostAsyncUpdater()
{
    // Taken first, so that a walk still running on another thread ends before its actions are
    // deleted. handleAsapUpdate takes the two locks in this order too; reversing it in one place
    // could deadlock.
    const juce::ScopedLock performing(performLock);
    for (auto* action : working)
        delete action;
    const juce::ScopedLock guard(lock);
    for (auto* action : pending)
        delete action;
    for (auto* action : spare)
        delete action;
}

void HostAsyncUpdater::append(HostAction* action)
{
    // The array grows by half its size plus 8 when full.
    if (pending.size() == pending.capacity())
        pending.reserve(pending.size() + pending.size() / 2 + 8);
    pending.push_back(action);
}

// Takes ownership of the action, which is deleted after it has been performed, or by the
// destructor if it never was. Null is ignored.
void HostAsyncUpdater::post(HostAction* action)
{
    if (action == nullptr)
        return;
    {
        const juce::ScopedLock guard(lock);
        append(action);
    }
    dispatch();
}

void HostAsyncUpdater::postParameter(int index, float value, int source)
{
    {
        const juce::ScopedLock guard(lock);
        HostSetParameter* action = nullptr;
        // More changes than the pool holds fall back to a new action. It lacks the pooled mark set
        // in the constructor, so retire deletes it.
        if (spare.empty())
            action = new HostSetParameter(index, value, source);
        else
        {
            action = spare.back();
            spare.pop_back();
        }
        // A reused action still carries the values of its last use, so all three must be set
        // before it is queued.
        action->index = index;
        action->value = value;
        action->source = source;
        append(action);
    }
    // Triggered after the lock is released, so that the walk it starts need not wait for this
    // thread.
    dispatch();
}

void HostAsyncUpdater::dispatch()
{
    triggerAsapUpdate();
}

int HostAsyncUpdater::getNumPending() const
{
    const juce::ScopedLock guard(lock);
    return static_cast<int>(pending.size());
}

void HostAsyncUpdater::retire(HostAction* action)
{
    // Any kind of action may arrive here, but just parameter actions can belong to the pool.
    auto* parameter = dynamic_cast<HostSetParameter*>(action);
    if (parameter != nullptr && parameter->pooled)
    {
        const juce::ScopedLock guard(lock);
        spare.push_back(parameter);
        return;
    }
    delete action;
}

void HostAsyncUpdater::handleAsapUpdate()
{
    // The lock can be taken again by the thread that holds it, so it keeps out other threads but
    // not a nested call; the flag below does that.
    const juce::ScopedLock serialised(performLock);
    // An action that posts again on this thread is performed by the walk
    // that is running, not by a nested one.
    if (performing.load(std::memory_order_relaxed))
        return;
    performing.store(true, std::memory_order_release);
    for (;;)
    {
        {
            // The posters wait for this swap only, never for the actions.
            const juce::ScopedLock guard(lock);
            if (pending.empty())
                break;
            // working is empty at this point, so posters get an empty array back, with its
            // capacity kept for reuse.
            pending.swap(working);
        }
        // Actions posted during this walk land in pending, so working does not change under the
        // loop. The next round picks them up, and the walk ends when pending is empty.
        for (auto* action : working)
            action->perform(processor);
        for (auto* action : working)
            retire(action);
        working.clear();
    }
    performing.store(false, std::memory_order_release);
}

// MidiAsyncUpdater

MidiAsyncUpdater::MidiAsyncUpdater(ProAudioProcessor& processor) : processor(processor)
{
    setProcessor(&processor);
}

void MidiAsyncUpdater::handleAsapUpdate()
{
    processor.deliverPendingMidi();
}

// ProAudioProcessorOptions

ProAudioProcessorOptions ProAudioProcessorOptions::withName(const juce::String& newName) const
{
    auto copy = *this;
    copy.name = newName;
    return copy;
}

ProAudioProcessorOptions ProAudioProcessorOptions::withAcceptsMidi(bool accepts) const
{
    auto copy = *this;
    copy.acceptsMidi = accepts;
    return copy;
}

ProAudioProcessorOptions ProAudioProcessorOptions::withProducesMidi(bool produces) const
{
    auto copy = *this;
    copy.producesMidi = produces;
    return copy;
}

ProAudioProcessorOptions ProAudioProcessorOptions::withBuses(const BusesProperties& newBuses) const
{
    auto copy = *this;
    copy.buses = newBuses;
    return copy;
}

// ProAudioProcessor

ProAudioProcessor::ProAudioProcessor(const juce::String& name, bool acceptsMidi, bool producesMidi)
    : name(name), midiIn(acceptsMidi), midiOut(producesMidi), midiUpdater(*this), hostUpdater(*this)
{
}

ProAudioProcessor::ProAudioProcessor(const ProAudioProcessorOptions& options)
    : juce::AudioProcessor(options.buses),
      name(options.name),
      midiIn(options.acceptsMidi),
      midiOut(options.producesMidi),
      midiUpdater(*this),
      hostUpdater(*this)
{
}

ProAudioProcessor::~ProAudioProcessor() = default;

// Reading is not queued: the state is collected on the calling thread, before this returns.
void ProAudioProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    getState(destination, kHostSource);
}

void ProAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // The sign is tested before the cast, since a negative size would turn into a huge size_t.
    if (data == nullptr || sizeInBytes <= 0)
        return;
    postState(data, static_cast<size_t>(sizeInBytes), kHostSource);
}

void ProAudioProcessor::postState(const void* data, size_t size, int source)
{
    if (data == nullptr || size == 0)
        return;
    hostUpdater.post(new HostSetState(data, size, source));
}

// The value is not yet applied when this returns; setParameterFromHost does that when the queue is
// performed.
void ProAudioProcessor::setParameter(int index, float value)
{
    hostUpdater.postParameter(index, value, kHostSource);
}

void ProAudioProcessor::parameterFlagChanged(int) {}
void ProAudioProcessor::setStateChanged(bool) {}
bool ProAudioProcessor::hasStateChanged()
{
    return false;
}
void ProAudioProcessor::setLastPresetName(const juce::String&) {}
juce::String ProAudioProcessor::getLastPresetName()
{
    return {};
}
void ProAudioProcessor::setLastPresetId(const juce::String&) {}
juce::String ProAudioProcessor::getLastPresetId()
{
    return {};
}
void ProAudioProcessor::productHook1() {}
int ProAudioProcessor::productHook2()
{
    return 0;
}
int ProAudioProcessor::productHook3()
{
    return 0;
}
bool ProAudioProcessor::productHook4()
{
    return false;
}

void ProAudioProcessor::postMidiMessage(const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock guard(midiLock);
        pendingMidi.add(message);
    }
    midiUpdater.triggerAsapUpdate();
}

void ProAudioProcessor::postMidiBuffer(const juce::MidiBuffer& buffer, int numSamples)
{
    // An empty buffer takes no lock and triggers no update.
    if (buffer.isEmpty())
        return;
    {
        const juce::ScopedLock guard(midiLock);
        pendingMidi.addBlock(buffer, numSamples);
    }
    midiUpdater.triggerAsapUpdate();
}

void ProAudioProcessor::deliverPendingMidi()
{
    // One delivery at a time; posters wait only for the swap.
    const juce::ScopedLock delivering(deliverLock);
    {
        const juce::ScopedLock guard(midiLock);
        // deliveringMidi was cleared after the last delivery, so posters continue with an empty
        // queue while the messages are handled without midiLock.
        pendingMidi.swapWith(deliveringMidi);
    }
    deliveringMidi.forEach([this](const juce::MidiMessage& message) { handleMidiMessage(message); });
    deliveringMidi.clear();
}

void ProAudioProcessor::setParameterFromHost(int index, float value, int source)
{
    // The first call sees 0 and goes on; a call made while it runs sees 1, takes its own count
    // back and is dropped. This keeps a listener that sets a parameter in response from looping.
    // Each way out must lower the count, or later changes would all be dropped.
    if (hostParameterDepth.fetch_add(1, std::memory_order_acq_rel) > 0)
    {
        hostParameterDepth.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    if (!juce::isPositiveAndBelow(index, getNumParameters()))
        logError("ProAudioProcessor '%s': parameter %d from source %d is out of range\n", name.toRawUTF8(), index,
                 source);
    else
    {
        // A change that came from the host is not announced to the listeners, through which it
        // would go back to the host.
        if (source != kHostSource)
            sendParamChangeMessageToListeners(index, value);
        applyParameter(index, value, source);
    }
    hostParameterDepth.fetch_sub(1, std::memory_order_acq_rel);
}

void ProAudioProcessor::setParameterFlag(int index, juce::uint8 flag)
{
    // The flags are created at the first set, one zero per parameter. With four parameters,
    // setting flag 2 to 1 gives 0, 0, 1, 0.
    if (parameterFlags.isEmpty())
        parameterFlags.insertMultiple(0, 0, getNumParameters());
    if (!juce::isPositiveAndBelow(index, parameterFlags.size()))
    {
        logError("ProAudioProcessor '%s': no parameter %d for a flag\n", name.toRawUTF8(), index);
        return;
    }
    // Setting the same flag again is not a change, so parameterFlagChanged is not called.
    if (parameterFlags.getReference(index) == flag)
        return;
    parameterFlags.set(index, flag);
    parameterFlagChanged(index);
}

juce::uint8 ProAudioProcessor::getParameterFlag(int index) const
{
    // juce::Array returns a default value for an index outside it, so an unknown parameter, or
    // flags never set, read as 0.
    return parameterFlags[index];
}

void ProAudioProcessor::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void ProAudioProcessor::removeListener(Listener* listener)
{
    // Removing one match is enough, because addListener never stores a listener twice.
    listeners.removeFirstMatchingValue(listener);
}

void ProAudioProcessor::notifyListeners()
{
    // A copy, so that a listener removed during the walk is skipped and none
    // is called twice.
    const auto snapshot = listeners;
    // Runs from the last added to the first. The pointer is looked up in the live list before it
    // is used, since a removed listener may already be gone; one added during the walk waits for
    // the next call.
    for (int i = snapshot.size(); --i >= 0;)
        if (listeners.contains(snapshot.getUnchecked(i)))
            snapshot.getUnchecked(i)->processorChanged(*this);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

}  // namespace qz
