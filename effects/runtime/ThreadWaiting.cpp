#include "effects/runtime/ThreadWaiting.h"

namespace qz {

void runMessageLoopRound(int milliseconds)
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    // runDispatchLoopUntil answers false once the loop has been told to quit;
    // the round is then slept instead.
    if (manager != nullptr && manager->isThisTheMessageThread() && manager->runDispatchLoopUntil(milliseconds))
        return;
    juce::Thread::sleep(milliseconds);
}

}  // namespace qz
