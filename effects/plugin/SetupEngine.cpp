/*
 * Renders the current setup and adds the setups it replaced, which go on ringing in spillover
 * slots. commitPending moves the pending setup into the current slot and the previous one into a
 * spillover slot; process mixes the slots and retires those that are done. Setups are owned
 * through raw pointers that setSlotSetup trades, and one that leaves its slot goes to the garbage
 * collector, or to a fixed overflow array while that refuses it. Both process and commitPending
 * change the slots and the overflow array without a lock here, so their calls must not overlap.
 */
#include "effects/plugin/SetupEngine.h"

#include "effects/runtime/BusesLayouts.h"
#include "foundation/Log.h"

namespace qz {

namespace {

// Orders slots by when they last received a setup, across every engine.
std::atomic<int32_t> slotOrdinalCounter{0};

// Sums over all buses, matching the flat channel arrays process receives: a stereo bus plus a mono
// one gives 3.
int totalChannels(const juce::Array<juce::AudioChannelSet>& sets)
{
    int total = 0;
    for (const auto& set : sets)
        total += set.size();
    return total;
}

}  // namespace

SetupSlot::SetupSlot(PluginCore* owner, const juce::String& slotName)
    : core(owner), name(slotName), output(SetupEngine::kPreparedChannels, SetupEngine::kPreparedSamples)
{
    output.clear();
}

SetupSlot::~SetupSlot() { delete setup; }

SetupEngine::SetupEngine(PluginCore* core, int numSpilloverSlots, int /*numWorkers*/)
    : currentSlot(core, "currentSlot"),
      inputCopy(kPreparedChannels, kPreparedSamples),
      silence(kPreparedChannels, kPreparedSamples)
{
    if (numSpilloverSlots < 0)
    {
        logError("Setup engine: %d spillover slots asked for; none made\n", numSpilloverSlots);
        // With no spillover slots the engine still works, but a replaced setup is disposed of at
        // once instead of ringing out.
        numSpilloverSlots = 0;
    }
    for (int i = 0; i < numSpilloverSlots; ++i)
        spilloverSlots.push_back(std::make_unique<SetupSlot>(core, juce::String::formatted("spilloverSlot%d", i)));
    inputCopy.clear();
    silence.clear();
}

SetupEngine::~SetupEngine()
{
    commitJob.function = nullptr;
    delete pendingSetup;
    // Emptying the slot hands its setup back, so the slot's own destructor later finds null and
    // does not delete it twice.
    delete setSlotSetup(currentSlot, nullptr);
    garbage.takePending();
    garbage.deleteAllPending();
    // The collector refused these, so the array is their sole owner. Entries from numOverflowing
    // on may be stale and must not be touched.
    for (int i = 0; i < numOverflowing.load(); ++i)
        delete overflow[static_cast<size_t>(i)];
    spilloverSlots.clear();
}

// The slot takes ownership of the new setup, or becomes empty on null. The caller owns the
// returned old one, which may be null.
PluginSetup* SetupEngine::setSlotSetup(SetupSlot& slot, PluginSetup* setup)
{
    slot.active.exchange(setup != nullptr, std::memory_order_acq_rel);
    slot.ordinal = slotOrdinalCounter.fetch_add(1, std::memory_order_relaxed);
    std::swap(slot.setup, setup);
    slot.elapsedSeconds = 0.0f;
    return setup;
}

// Takes ownership. A setup still waiting is deleted on the calling thread, so never pass the one
// already pending; null just cancels it.
void SetupEngine::setPendingSetup(PluginSetup* setup, int reason)
{
    delete pendingSetup;
    pendingSetup = setup;
    loadReason = reason;
}

// Neither dimension shrinks: a 2 x 512 buffer asked for 4 x 256 becomes 4 x 512. Growing discards
// the contents and zeroes them, which the silence buffer relies on.
void SetupEngine::grow(juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() >= channels && buffer.getNumSamples() >= samples)
        return;
    buffer.setSize(juce::jmax(channels, buffer.getNumChannels()), juce::jmax(samples, buffer.getNumSamples()));
    buffer.clear();
}

void SetupEngine::dispose(PluginSetup* setup)
{
    if (setup == nullptr || garbage.collect(setup))
        return;
    // Counts each refusal, including those that end up in lostCount.
    overflowCount.fetch_add(1, std::memory_order_relaxed);
    const int count = numOverflowing.load(std::memory_order_relaxed);
    if (count < kOverflowCapacity)
    {
        overflow[static_cast<size_t>(count)] = setup;
        numOverflowing.store(count + 1, std::memory_order_relaxed);
    }
    else
    {
        // Deleting here could be on the audio thread: the setup is given up.
        lostCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void SetupEngine::retryOverflow()
{
    const int count = numOverflowing.load(std::memory_order_relaxed);
    int kept = 0;
    // Compacts in place: kept never passes i, so no unread entry is overwritten. With three
    // waiting and only the second accepted, the first and third move to places 0 and 1.
    for (int i = 0; i < count; ++i)
    {
        PluginSetup* setup = overflow[static_cast<size_t>(i)];
        if (! garbage.collect(setup))
            overflow[static_cast<size_t>(kept++)] = setup;
    }
    numOverflowing.store(kept, std::memory_order_relaxed);
}

void SetupEngine::retireSlot(SetupSlot& slot) { dispose(setSlotSetup(slot, nullptr)); }

void SetupEngine::process(const float* const* inputChannels, float* const* outputChannels, int numSamples,
                          const juce::AudioProcessor::BusesLayout& busesLayout, double sampleRate)
{
    if (numSamples <= 0)
        return;
    const int numInputs = totalChannels(busesLayout.inputBuses);
    const int numOutputs = totalChannels(busesLayout.outputBuses);
    juce::AudioBuffer<float> outputs(outputChannels, numOutputs, numSamples);

    // Both must reach full size before prepare stores their channel pointers in the slots, because
    // growing reallocates.
    grow(silence, numInputs, numSamples);
    grow(inputCopy, numInputs, numSamples);
    for (int c = 0; c < numInputs; ++c)
        inputCopy.copyFrom(c, 0, inputChannels[c], numSamples);

    const bool fromSilence = spilloverFromSilence.load(std::memory_order_relaxed);
    auto prepare = [&](SetupSlot& slot, bool spillover) {
        if (! slot.active.load(std::memory_order_acquire))
            return;
        if (spillover)
        {
            const PluginSetup& setup = *slot.setup;
            const auto& layout = setup.getBusesLayout();
            if (layout.inputBuses != busesLayout.inputBuses || layout.outputBuses != busesLayout.outputBuses
                || static_cast<double>(setup.getSampleRate()) != sampleRate)
            {
                // A ringing setup cannot follow a new layout or rate. One made for 44100 Hz is
                // dropped at the first 48000 Hz block, and render then skips the inactive slot.
                retireSlot(slot);
                return;
            }
        }
        grow(slot.output, numOutputs, numSamples);
        slot.numSamples = numSamples;
        slot.sampleRate = static_cast<float>(sampleRate);
        slot.input = spillover && fromSilence ? silence.getArrayOfReadPointers() : inputCopy.getArrayOfReadPointers();
    };
    prepare(currentSlot, false);
    for (auto& slot : spilloverSlots)
        prepare(*slot, true);

    auto render = [&](SetupSlot& slot, bool spillover) {
        if (! slot.active.load(std::memory_order_acquire))
            return;
        // The mix below ignores outputs still marked as cleared, as they are after construction or
        // growing.
        slot.output.setNotClear();
        // Only spillover slots age: 512 samples at 48000 Hz add about 0.011 s.
        if (spillover)
            slot.elapsedSeconds += static_cast<float>(numSamples) / slot.sampleRate;
        slot.setup->process(slot.output.getArrayOfWritePointers(), slot.input, numSamples);
    };
    render(currentSlot, false);
    for (auto& slot : spilloverSlots)
        render(*slot, true);

    for (int c = 0; c < numOutputs; ++c)
    {
        // The current slot overwrites whatever the host left in the channel, or it is cleared, so
        // that the spillover slots add to a defined signal.
        if (currentSlot.active.load(std::memory_order_relaxed) && ! currentSlot.output.hasBeenCleared())
            outputs.copyFrom(c, 0, currentSlot.output, c, 0, numSamples);
        else
            outputs.clear(c, 0, numSamples);
        for (auto& slot : spilloverSlots)
            if (slot->active.load(std::memory_order_relaxed) && ! slot->output.hasBeenCleared())
                outputs.addFrom(c, 0, slot->output, c, 0, numSamples);
    }

    checkCountdown -= numSamples;
    // Checks run about every tenth of a second: at 48000 Hz the count restarts at 4800 and drops
    // below zero on the tenth block of 512. A ring can thus outlast its maximum by that much.
    if (checkCountdown < 0)
    {
        for (auto& slot : spilloverSlots)
            if (slot->active.load(std::memory_order_relaxed)
                && (slot->elapsedSeconds >= kMaximumSpilloverSeconds || slot->setup->isFinished()))
                retireSlot(*slot);
        retryOverflow();
        checkCountdown = static_cast<int32_t>(sampleRate / 10.0);
    }
}

void SetupEngine::commitPending(Listener* listener)
{
    if (pendingSetup == nullptr)
        return;
    // Done first to empty the overflow array as far as possible before this commit disposes of
    // another setup.
    retryOverflow();
    if (listener != nullptr)
        listener->setupAboutToChange(loadReason, pendingSetup);
    PluginSetup* previous = setSlotSetup(currentSlot, pendingSetup);
    pendingSetup = nullptr;
    // The listener gets the previous setup, possibly null, while it is still alive and before it
    // is retired or moved.
    if (listener != nullptr)
        listener->setupChanged(loadReason, previous);
    if (previous == nullptr)
        return;
    previous->retire();

    SetupSlot* target = nullptr;
    for (auto& slot : spilloverSlots)
        if (! slot->active.load(std::memory_order_relaxed))
        {
            target = slot.get();
            break;
        }
    if (target == nullptr && ! spilloverSlots.empty())
    {
        // All slots are ringing, so the one filled longest ago gives way: with ordinals 7, 4 and 9
        // it is the second.
        target = spilloverSlots.front().get();
        for (auto& slot : spilloverSlots)
            if (slot->ordinal < target->ordinal)
                target = slot.get();
    }
    // What is left over is null if the slot was free, the evicted setup if it was ringing, or the
    // previous setup itself when there are no slots.
    PluginSetup* leftOver = target != nullptr ? setSlotSetup(*target, previous) : previous;
    dispose(leftOver);
}

int SetupEngine::getNumRinging() const
{
    int count = 0;
    // A finished setup still counts until the next periodic check in process retires it.
    for (const auto& slot : spilloverSlots)
        if (slot->active.load(std::memory_order_relaxed))
            ++count;
    return count;
}

}  // namespace qz
