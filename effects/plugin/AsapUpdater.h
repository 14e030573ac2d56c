// An update handled on the message thread as soon as possible: at once when
// the caller is the message thread, no message manager exists or the
// processor renders offline; otherwise through the realtime-safe notifier,
// which neither locks nor allocates on the calling thread.
#pragma once

#include "effects/runtime/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace qz {

class AsapUpdater : public juce::AsyncUpdater
{
public:
    AsapUpdater();
    ~AsapUpdater() override;

    // Any thread.
    void triggerAsapUpdate();
    virtual void handleAsapUpdate() = 0;
    void handleAsyncUpdate() override { handleAsapUpdate(); }

    // Its offline mode makes updates synchronous; may be null.
    void setProcessor(juce::AudioProcessor* p) { processor.store(p, std::memory_order_release); }
    juce::AudioProcessor* getProcessor() const { return processor.load(std::memory_order_acquire); }

private:
    std::atomic<juce::AudioProcessor*> processor{nullptr};
    RealtimeSafeNotifier notifier;
};

}  // namespace qz
