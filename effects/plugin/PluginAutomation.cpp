/*
 * Carries values between the host's automation and the core parameters that a derived class
 * drives. A host value is stored by setValue, filtered by hostValueArrived, and applied either on
 * the calling thread or through the notifier; both ways end in applyFromHost. Gestures are counted
 * so that the host sees one pair, and while one is open host values are stored but not applied.
 */
#include "effects/plugin/PluginAutomation.h"

#include "effects/runtime/MessageThread.h"

#include <thread>

namespace qz {

void PluginAutomation::ActionFromHostAsyncCaller::handleNotification()
{
    // Taken before the call, so a value arriving meanwhile is not lost.
    automation.applyInHostCallback(pendingChanged.exchange(0, std::memory_order_acq_rel) != 0);
}

PluginAutomation::PluginAutomation(juce::AudioProcessor* coreProcessor, const juce::String& identifier,
                                   const juce::String& name, float initialValue)
    : AudioProcessorParameterWithID(juce::ParameterID(identifier), name,
                                    juce::AudioProcessorParameterWithIDAttributes().withCategory(
                                        juce::AudioProcessorParameter::genericParameter)),
      core(coreProcessor),
      defaultValue(initialValue),
      currentValue(initialValue),
      asyncCaller(std::make_unique<ActionFromHostAsyncCaller>(*this))
{
}

PluginAutomation::~PluginAutomation() = default;

void PluginAutomation::setOfflineDelivery(bool deliverAtOnce, bool keepPending)
{
    offlineDeliverAtOnce = deliverAtOnce;
    offlineKeepPending = keepPending;
}

void PluginAutomation::setValue(float newValue)
{
    // A repeated value still goes on, marked unchanged, because hostValueArrived lets it through
    // after a gesture or when ignoreUnchanged is off.
    if (newValue == currentValue.load(std::memory_order_relaxed))
    {
        hostValueArrived(false);
        return;
    }
    currentValue.store(newValue, std::memory_order_relaxed);
    hostValueArrived(true);
}

void PluginAutomation::applyInHostCallback(bool changed)
{
    inHostCallback.store(true, std::memory_order_relaxed);
    applyFromHost(changed);
    inHostCallback.store(false, std::memory_order_relaxed);
}

void PluginAutomation::hostValueArrived(bool changed)
{
    if (gestureCount > 0)
        return;
    // Reading the flag also clears it, so one value passes after a gesture even if unchanged: a
    // repeated 0.5 is applied once, the next 0.5 dropped.
    const bool afterGesture = gestureEnded.exchange(false, std::memory_order_acq_rel);
    if (! afterGesture && ! changed && ignoreUnchanged)
        return;

    if (deliverAsynchronously && ! handlesMessagesOnThisThread())
    {
        asyncCaller->addPending(changed);
        asyncCaller->notify();
        // Offline, rendering can outrun the message thread. If one yield did not get the value
        // delivered, it is applied here, and with offlineKeepPending the notification still
        // follows.
        if (core != nullptr && core->isNonRealtime())
        {
            std::this_thread::yield();
            if (asyncCaller->isNotificationPending() && offlineDeliverAtOnce)
            {
                applyInHostCallback(changed);
                if (! offlineKeepPending)
                    asyncCaller->takePending();
            }
        }
        return;
    }
    applyInHostCallback(changed);
}

void PluginAutomation::coreParameterChanged(const ParameterAddress&, bool) { pullFromCore(); }

void PluginAutomation::beginGesture()
{
    // Two nested begins take the count to 2, but just the step from 0 to 1 reaches the host.
    if (gestureCount++ == 0)
        beginChangeGesture();
}

void PluginAutomation::endGesture()
{
    if (gestureCount <= 0)
    {
        // Unbalanced: the host saw its end already.
        gestureCount = 0;
        return;
    }
    if (--gestureCount == 0)
    {
        endChangeGesture();
        gestureEnded.store(true, std::memory_order_release);
    }
}

juce::String PluginAutomation::describe() const
{
    return "auto:" + getName(1024) + " value:" + juce::String(getValue()) + " gestures:" + juce::String(gestureCount);
}

}  // namespace qz
