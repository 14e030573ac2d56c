// Which thread handles the framework's notifications and completions at once:
// the message thread, or any thread while no message manager exists.
#pragma once

#include <juce_events/juce_events.h>

namespace qz {

// Lock-free, unlike juce::MessageManager::isThisTheMessageThread (which takes a
// mutex), so that the audio thread may ask. The message manager's pointer and
// thread id change only when it is created or deleted, which no framework
// thread does while others notify.
inline bool handlesMessagesOnThisThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

}  // namespace qz
