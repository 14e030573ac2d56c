// One automatable host parameter of a plug-in core: counts the user's change
// gestures, ignores host values while a control is held, and passes host
// values to the product at once or, from other threads, through a
// realtime-safe notifier.
#pragma once

#include "effects/gui/ParameterAddress.h"
#include "effects/runtime/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace qz {

class PluginAutomation : public juce::AudioProcessorParameterWithID
{
public:
    // Applies pending host values on the message thread.
    class ActionFromHostAsyncCaller : public RealtimeSafeNotifier
    {
    public:
        explicit ActionFromHostAsyncCaller(PluginAutomation& owner) : automation(owner) {}
        ~ActionFromHostAsyncCaller() override { takePending(); }
        void addPending(bool changed) { pendingChanged.fetch_or(changed ? 1 : 0, std::memory_order_acq_rel); }

    protected:
        void handleNotification() override;

    private:
        PluginAutomation& automation;
        std::atomic<uint8_t> pendingChanged{0};
    };

    // `core` is the processor whose offline mode is consulted; may be null.
    PluginAutomation(juce::AudioProcessor* core, const juce::String& identifier, const juce::String& name,
                     float initialValue);
    ~PluginAutomation() override;

    float getValue() const override { return currentValue.load(std::memory_order_relaxed); }
    // From the host, on any thread.
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

    virtual bool matchesHandle(const ParameterAddress& handle) = 0;
    // Brings the host up to date with the core parameters this one drives.
    virtual void pullFromCore() = 0;
    virtual void coreParameterChanged(const ParameterAddress& handle, bool changed);
    // Applies the current value to the core.
    virtual void applyFromHost(bool changed) = 0;
    // Called with the parameter's index when the core registers it.
    virtual void automationIndexAssigned(int /*index*/) {}

    void setIgnoreUnchanged(bool on) { ignoreUnchanged = on; }
    void setRefreshOnlyOnChange(bool on) { refreshOnlyOnChange = on; }
    bool isRefreshOnlyOnChange() const { return refreshOnlyOnChange; }
    void setDeliverAsynchronously(bool on) { deliverAsynchronously = on; }
    void setOfflineDelivery(bool deliverAtOnce, bool keepPending);

    // Message thread. Gestures nest; the host sees one begin and one end.
    void beginGesture();
    void endGesture();
    int getGestureCount() const { return gestureCount; }
    bool isInHostCallback() const { return inHostCallback.load(std::memory_order_relaxed); }

    juce::String describe() const;

private:
    void hostValueArrived(bool changed);
    void applyInHostCallback(bool changed);

    juce::AudioProcessor* core;
    float defaultValue;
    std::atomic<float> currentValue;
    bool ignoreUnchanged = true;
    bool refreshOnlyOnChange = true;
    bool deliverAsynchronously = true;
    bool offlineDeliverAtOnce = true;
    bool offlineKeepPending = true;
    int gestureCount = 0;
    std::atomic<bool> gestureEnded{false};
    std::atomic<bool> inHostCallback{false};
    std::unique_ptr<ActionFromHostAsyncCaller> asyncCaller;
};

}  // namespace qz
