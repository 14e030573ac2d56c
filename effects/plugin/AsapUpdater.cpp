#include "effects/plugin/AsapUpdater.h"

#include "effects/runtime/MessageThread.h"

namespace qz {

AsapUpdater::AsapUpdater()
{
    notifier.callback = [this] { handleAsapUpdate(); };
}

AsapUpdater::~AsapUpdater()
{
    notifier.takePending();
    cancelPendingUpdate();
}

void AsapUpdater::triggerAsapUpdate()
{
    const juce::AudioProcessor* p = getProcessor();
    if (! handlesMessagesOnThisThread() && (p == nullptr || ! p->isNonRealtime()))
    {
        // JUCE's own trigger posts a message, which locks the message queue.
        notifier.notify();
        return;
    }
    cancelPendingUpdate();
    notifier.takePending();
    handleAsapUpdate();
}

}  // namespace qz
