// A job handed from the message thread to the audio thread, which runs it at
// the start of its next block. When the audio callback does not come within
// the time-out the caller runs the job itself under the processor's callback
// lock.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace qz {

class AudioThreadJob
{
public:
    // Message thread: arms the job for `processor` and returns once it ran.
    void postAndWait(juce::AudioProcessor* processor);
    // At the start of every audio block (onAudioThread true), and from
    // postAndWait under the callback lock (false).
    void runPending(juce::AudioProcessor* processor, bool onAudioThread);

    bool isAudioThreadActive() const noexcept { return audioThreadActive.load(std::memory_order_acquire); }

    // The processor and whether it runs on the audio thread.
    std::function<void(juce::AudioProcessor*, bool)> function;
    uint32_t timeoutMs = 250;

    // Sleep between looks at the job while the audio thread is expected, ms.
    static constexpr int kPollMilliseconds = 10;

private:
    std::atomic<juce::AudioProcessor*> target{nullptr};
    std::atomic<bool> armed{false};
    std::atomic<bool> done{true};
    std::atomic<bool> audioThreadActive{true};
};

}  // namespace qz
