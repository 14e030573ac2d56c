/*
 * Hands one job across threads with atomics: posting stores the target and clears done, then
 * publishes both with a release store of armed. Whichever thread exchanges armed from true to
 * false runs the function and sets done. The poster polls done, and after the time-out marks the
 * audio callback inactive and runs the job itself.
 */
#include "effects/plugin/AudioThreadJob.h"

#include "foundation/Log.h"

namespace qz {

void AudioThreadJob::postAndWait(juce::AudioProcessor* processor)
{
    if (processor == nullptr)
    {
        logError("Audio-thread job posted without a processor; not run\n");
        return;
    }
    target.store(processor, std::memory_order_relaxed);
    done.store(false, std::memory_order_relaxed);
    armed.store(true, std::memory_order_release);
    // The high-resolution counter: the millisecond one truncates, which cut
    // the time-out short by up to a millisecond.
    const double start = juce::Time::getMillisecondCounterHiRes();
    while (! done.load(std::memory_order_acquire))
    {
        if (audioThreadActive.load(std::memory_order_acquire))
        {
            juce::Thread::sleep(kPollMilliseconds);
            if (juce::Time::getMillisecondCounterHiRes() - start >= static_cast<double>(timeoutMs)
                && ! done.load(std::memory_order_acquire))
                audioThreadActive.store(false, std::memory_order_release);
        }
        else
        {
            const juce::ScopedLock sl(processor->getCallbackLock());
            runPending(processor, false);
        }
    }
}

void AudioThreadJob::runPending(juce::AudioProcessor* processor, bool onAudioThread)
{
    // Set even when no job is armed, so blocks that resume after a time-out make the next post
    // wait for them again.
    if (onAudioThread)
        audioThreadActive.store(true, std::memory_order_release);
    // The exchange lets one thread win when a late block meets the time-out path.
    if (! armed.load(std::memory_order_acquire) || processor != target.load(std::memory_order_relaxed)
        || ! armed.exchange(false, std::memory_order_acq_rel))
        return;
    if (function)
        function(processor, onAudioThread);
    target.store(nullptr, std::memory_order_relaxed);
    done.store(true, std::memory_order_release);
}

}  // namespace qz
