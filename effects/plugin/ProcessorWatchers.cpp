// The processor watchers: parameter changes, MIDI, bus layout and transport
// handed from the audio thread to the message thread.
#include "effects/plugin/ProcessorWatchers.h"

namespace qz {


// ParameterChangeForwarder

ParameterChangeForwarder::ParameterChangeForwarder(juce::AudioProcessor& processor) : processor(processor)
{
    setProcessor(&processor);
    // Both arrays get the same room because handleAsapUpdate swaps their storage, so each in turn
    // is the one forward appends to. Up to 1024 waiting changes need no allocation.
    pending.ensureStorageAllocated(kReservedChanges);
    delivering.ensureStorageAllocated(kReservedChanges);
}

ParameterChangeForwarder::~ParameterChangeForwarder() = default;

void ParameterChangeForwarder::setDelegate(Delegate* newDelegate)
{
    // Pairs with the acquire loads in forward and handleAsapUpdate. It does not wait for a
    // delivery under way, which goes on using the pointer it loaded, so the old delegate must
    // outlive that walk.
    delegate.store(newDelegate, std::memory_order_release);
}

void ParameterChangeForwarder::forward(int index, float value)
{
    if (delegate.load(std::memory_order_acquire) == nullptr)
        return;
    {
        const juce::ScopedLock guard(lock);
        pending.add({index, value});
    }
    // Outside the lock, as this may deliver at once on the calling thread, and delegates must not
    // run while other feeders wait for the lock.
    triggerAsapUpdate();
}

void ParameterChangeForwarder::handleAsapUpdate()
{
    // The batch is walked without holding `lock`, so this second lock keeps another performer from
    // swapping it meanwhile. forward takes only `lock` and waits for no more than the swap.
    const juce::ScopedLock serialised(deliverLock);
    {
        const juce::ScopedLock guard(lock);
        pending.swapWith(delivering);
    }
    // Loaded once, so a whole batch goes to one delegate. If it has been reset since queueing, the
    // batch is dropped.
    if (auto* target = delegate.load(std::memory_order_acquire))
        for (const auto& change : delivering)
            target->parameterChanged(change.index, change.value);
    // Keeps the storage, which the next swap hands back to forward as its empty queue.
    delivering.clearQuick();
}

// MidiForwarder

MidiForwarder::MidiForwarder(juce::AudioProcessor& processor) : processor(processor)
{
    setProcessor(&processor);
}

MidiForwarder::~MidiForwarder() = default;

void MidiForwarder::setDelegate(Delegate* newDelegate)
{
    delegate.store(newDelegate, std::memory_order_release);
}

void MidiForwarder::forward(const juce::MidiBuffer& buffer, int numSamples)
{
    if (delegate.load(std::memory_order_acquire) == nullptr || buffer.isEmpty())
        return;
    {
        const juce::ScopedLock guard(lock);
        pending.addBlock(buffer, numSamples);
    }
    triggerAsapUpdate();
}

void MidiForwarder::handleAsapUpdate()
{
    const juce::ScopedLock serialised(deliverLock);
    {
        const juce::ScopedLock guard(lock);
        pending.swapWith(delivering);
    }
    if (auto* target = delegate.load(std::memory_order_acquire))
        delivering.forEach([target](const juce::MidiMessage& message) { target->handleMidiMessage(message); });
    // Runs without a delegate too, since the next swap must give forward an empty store.
    delivering.clear();
}

// LayoutWatcher

LayoutWatcher::LayoutWatcher(juce::AudioProcessor& processor, Delegate* delegate)
    : processor(processor), delegate(delegate)
{
    setProcessor(&processor);
}

LayoutWatcher::~LayoutWatcher() = default;

void LayoutWatcher::update()
{
    const auto* input = processor.getBus(true, 0);
    const auto* output = processor.getBus(false, 0);
    const int in = input != nullptr ? input->getNumberOfChannels() : 0;
    const int out = output != nullptr ? output->getNumberOfChannels() : 0;
    // Narrowed before the comparison, so an unchanged rate equals the stored float exactly.
    const auto rate = static_cast<float>(processor.getSampleRate());
    // All three are stored, whichever changed.
    const bool inChanged = inputChannels.exchange(in, std::memory_order_relaxed) != in;
    const bool outChanged = outputChannels.exchange(out, std::memory_order_relaxed) != out;
    // The stored values start at -1, so the first call reports a change even for a processor with
    // 0 channels.
    const bool rateChanged = sampleRate.exchange(rate, std::memory_order_relaxed) != rate;
    const bool changed = inChanged || outChanged || rateChanged;
    if (!changed || delegate == nullptr)
        return;
    delegate->layoutChanged(in, out, rate);
    triggerAsapUpdate();
}

void LayoutWatcher::handleAsapUpdate()
{
    // Reads the stored values, not those of the triggering call: several changes before this runs
    // arrive as the latest layout.
    if (delegate != nullptr)
        delegate->handleLayoutChange(getInputChannels(), getOutputChannels(), getSampleRate());
}

// TransportWatcher

TransportWatcher::TransportWatcher(juce::AudioProcessor& processor, Delegate* delegate)
    : processor(processor), delegate(delegate)
{
    setProcessor(&processor);
}

TransportWatcher::~TransportWatcher() = default;

void TransportWatcher::update(bool handOnPosition)
{
    auto* playHead = processor.getPlayHead();
    if (playHead == nullptr || delegate == nullptr)
        return;
    const auto info = playHead->getPosition();
    if (!info.hasValue())
        return;
    bool flagged = false;
    if ((info->getIsPlaying() || info->getIsRecording()) && isTracking())
        if (const auto quarters = info->getPpqPosition())
        {
            // Always four quarters to a bar, whatever the time signature: 10 quarters give 2.5.
            const auto bars = static_cast<float>(*quarters / 4.0);
            if (position.exchange(bars, std::memory_order_relaxed) != bars)
            {
                delegate->positionChanged(bars);
                if (handOnPosition)
                {
                    // Set after the position is stored, so whoever sees the flag also sees that
                    // position or a newer one.
                    positionFlag.store(true, std::memory_order_release);
                    flagged = true;
                }
            }
        }
    // Not tied to playing or tracking: a tempo edited while the host is stopped is reported as
    // well.
    if (const auto bpm = info->getBpm())
    {
        const auto value = static_cast<float>(*bpm);
        if (tempo.exchange(value, std::memory_order_relaxed) != value)
        {
            delegate->tempoChanged(value);
            tempoFlag.store(true, std::memory_order_release);
            flagged = true;
        }
    }
    if (flagged)
        triggerAsapUpdate();
}

void TransportWatcher::handleAsapUpdate()
{
    if (delegate == nullptr)
        return;
    // The flag is cleared before the value is read. A change landing in between sets it again, so
    // a value may be delivered twice but the last one is not missed.
    if (tempoFlag.exchange(false, std::memory_order_acq_rel))
        delegate->handleTempoChange(getTempo());
    if (positionFlag.exchange(false, std::memory_order_acq_rel))
        delegate->handlePositionChange(getPosition());
}

}  // namespace qz
