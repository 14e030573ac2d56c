/*
 * Replaced setups wait in a table of entries while their sound decays. On the message thread
 * retire puts a setup into the table; on the audio thread render mixes the entries into the output
 * and marks those that are done; handleAsyncUpdate then frees the marked ones. One lock guards the
 * table: the message thread waits for it, while render merely tries it and skips the mixing if
 * that fails. Setups are deleted outside render, by way of deletionList.
 */
#include "effects/plugin/PluginSetupDismisser.h"

#include "effects/runtime/BusesLayouts.h"
#include "foundation/Log.h"
#include "effects/plugin/PluginSetup.h"

namespace qz {

// A negative numEntries counts as 0, a table in which nothing can ring. Both buffers are cleared
// because a new AudioBuffer holds undefined samples and inputScratch is handed out as silence.
PluginSetupDismisser::PluginSetupDismisser(int numEntries)
    : entries(static_cast<size_t>(juce::jmax(0, numEntries))),
      inputScratch(kScratchChannels, kScratchSamples),
      outputScratch(kScratchChannels, kScratchSamples)
{
    inputScratch.clear();
    outputScratch.clear();
    audioThreadUpdate.callback = [this] { handleAsyncUpdate(); };
}

// Takes no lock, so render must have stopped for good by now. Updates are cancelled before the
// setups they would touch are deleted.
PluginSetupDismisser::~PluginSetupDismisser()
{
    cancelPendingUpdate();
    audioThreadUpdate.takePending();
    for (Entry& entry : entries)
        delete entry.setup;
    for (PluginSetup* setup : deletionList)
        delete setup;
}

// Callers hold the lock. Listing a pointer once keeps it from being deleted twice.
void PluginSetupDismisser::moveToDeletion(PluginSetup* setup)
{
    if (setup != nullptr)
        deletionList.addIfNotAlreadyThere(setup);
}

void PluginSetupDismisser::retire(PluginSetup* setup)
{
    if (setup == nullptr)
        return;
    // Done before the lock is taken, while render cannot yet reach this setup through entries.
    setup->retire();
    Entry incoming{setup, runningSeconds.load(std::memory_order_relaxed), setup->isFinished()};

    const juce::ScopedLock sl(lock);
    for (Entry& entry : entries)
        if (entry.setup == nullptr)
        {
            entry = incoming;
            if (incoming.finished)
                triggerAsyncUpdate();
            return;
        }
    if (entries.empty())
    {
        moveToDeletion(setup);
        triggerAsyncUpdate();
        return;
    }
    // With no free entry one is given up: the first finished one, else the one retired earliest.
    // With retirement times 4.0, 1.5 and 3.0 the second is replaced and its tail cut.
    Entry* reused = nullptr;
    for (Entry& entry : entries)
        if (entry.finished)
        {
            reused = &entry;
            break;
        }
    if (reused == nullptr)
    {
        reused = &entries.front();
        for (Entry& entry : entries)
            if (entry.retiredAt < reused->retiredAt)
                reused = &entry;
    }
    // The old pointer is queued before the entry is overwritten, or its setup would leak.
    moveToDeletion(reused->setup);
    *reused = incoming;
    triggerAsyncUpdate();
}

// Neither dimension shrinks: 8 x 16384 asked for 10 x 512 becomes 10 x 16384. The resize does not
// preserve samples, so the clear is what keeps inputScratch silent.
void PluginSetupDismisser::growScratch(juce::AudioBuffer<float>& buffer, int channels, int samples)
{
    if (buffer.getNumChannels() >= channels && buffer.getNumSamples() >= samples)
        return;
    buffer.setSize(juce::jmax(channels, buffer.getNumChannels()), juce::jmax(samples, buffer.getNumSamples()));
    buffer.clear();
}

void PluginSetupDismisser::render(float* const* outputs, const float* const* inputs, int numSamples,
                                  const juce::AudioProcessor::BusesLayout& layout, double sampleRate)
{
    if (numSamples <= 0 || sampleRate <= 0.0)
        return;
    int numInputs = 0;
    for (const auto& set : layout.inputBuses)
        numInputs += set.size();
    int numOutputs = 0;
    for (const auto& set : layout.outputBuses)
        numOutputs += set.size();
    growScratch(inputScratch, numInputs, numSamples);
    growScratch(outputScratch, numOutputs, numSamples);
    const float* const* setupInputs =
        renderFromSilence.load(std::memory_order_relaxed) ? inputScratch.getArrayOfReadPointers() : inputs;

    bool updateWanted = false;
    if (const juce::ScopedTryLock sl(lock); ! sl.isLocked())
    {
        contendedBlocks.fetch_add(1, std::memory_order_relaxed);
    }
    else
    {
        for (Entry& entry : entries)
        {
            if (entry.setup == nullptr || entry.finished)
                continue;
            PluginSetup& setup = *entry.setup;
            // A setup made for another layout or rate cannot be mixed into this block, so it ends
            // at once without a fade.
            if (! busesLayoutsEqual(setup.getBusesLayout(), layout)
                || static_cast<double>(setup.getSampleRate()) != sampleRate)
            {
                entry.finished = true;
                updateWanted = true;
                continue;
            }
            outputScratch.clear(0, numSamples);
            setup.process(outputScratch.getArrayOfWritePointers(), setupInputs, numSamples);
            for (int c = 0; c < numOutputs; ++c)
                juce::FloatVectorOperations::add(outputs[c], outputScratch.getReadPointer(c), numSamples);
        }

        // At 44100 Hz the countdown restarts at 4410 samples, so with blocks of 512 the ninth one
        // goes below 0 and checks again.
        checkCountdown -= numSamples;
        if (checkCountdown < 0)
        {
            const float now = runningSeconds.load(std::memory_order_relaxed);
            for (Entry& entry : entries)
                if (entry.setup != nullptr && ! entry.finished
                    && (entry.setup->isFinished() || now - entry.retiredAt > kMaximumRingSeconds))
                {
                    entry.finished = true;
                    updateWanted = true;
                }
            checkCountdown = static_cast<int>(sampleRate / 10.0);
        }
    }
    // Time also advances in blocks that missed the lock, so the ring limit follows the audio that
    // has passed.
    runningSeconds.store(runningSeconds.load(std::memory_order_relaxed)
                             + static_cast<float>(numSamples / sampleRate),
                         std::memory_order_relaxed);
    if (updateWanted)
        audioThreadUpdate.notify();
}

void PluginSetupDismisser::handleAsyncUpdate()
{
    // The lock covers just the hand-over. Deleting after its release keeps slow destructors from
    // making render miss blocks.
    juce::Array<PluginSetup*> doomed;
    {
        const juce::ScopedLock sl(lock);
        for (Entry& entry : entries)
            if (entry.setup != nullptr && entry.finished)
            {
                moveToDeletion(entry.setup);
                entry = Entry{};
            }
        doomed.swapWith(deletionList);
    }
    for (PluginSetup* setup : doomed)
        delete setup;
}

int PluginSetupDismisser::getNumRinging() const
{
    const juce::ScopedLock sl(lock);
    int count = 0;
    for (const Entry& entry : entries)
        if (entry.setup != nullptr && ! entry.finished)
            ++count;
    return count;
}

}  // namespace qz
