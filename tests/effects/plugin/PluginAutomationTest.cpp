// Host automation: gestures, host values held back or delivered, and their
// road to the message thread.
#include "tests/effects/plugin/EngineProcessor.h"
#include "effects/plugin/PluginAutomation.h"

#include "tests/effects/runtime/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Drives a host parameter through its gesture and setValue calls and records what reaches the
// plug-in side. TestAutomation notes the value, the changed flag and the thread of each
// applyFromHost call, while GestureCounter sees what the host would be told. The fixture gives the
// parameter to a processor and runs on a message loop, since values set on another thread normally
// arrive only once that loop is pumped.
class TestAutomation : public qz::PluginAutomation
{
public:
    using PluginAutomation::PluginAutomation;
    bool matchesHandle(const qz::ParameterAddress& handle) override { return handle.parameterName == "gain"; }
    void pullFromCore() override { ++pulls; }
    void applyFromHost(bool changed) override
    {
        applied.push_back(getValue());
        changedFlags.push_back(changed);
        threads.push_back(std::this_thread::get_id());
        inCallback = isInHostCallback();
    }
    std::vector<float> applied;
    std::vector<bool> changedFlags;
    std::vector<std::thread::id> threads;
    bool inCallback = false;
    int pulls = 0;
};

struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0;
    int ends = 0;
};

class AutomationTest : public MessageLoopTest
{
protected:
    AutomationTest()
    {
        automation = new TestAutomation(&processor, "gain", "Gain", 0.5f);
        processor.addParameter(automation);
        automation->addListener(&gestures);
    }
    // The processor outlives this body and the gestures member, and deletes the parameter last, so
    // the listener has to be taken off here before it is destroyed.
    ~AutomationTest() override { automation->removeListener(&gestures); }

    testplugin::EngineProcessor processor{0};
    TestAutomation* automation;  // owned by the processor
    GestureCounter gestures;
};

TEST_F(AutomationTest, AHostValueDuringAGestureIsDroppedAndAnEqualOneAfterItIsApplied)
{
    automation->beginGesture();
    automation->setValue(0.7f);
    EXPECT_TRUE(automation->applied.empty());
    automation->endGesture();
    // The same 0.7 is expected with the changed flag false, as the value was already taken in
    // during the gesture. It must still be applied once, because the plug-in side never received
    // it.
    automation->setValue(0.7f);
    EXPECT_EQ(automation->applied, (std::vector<float>{0.7f}));
    EXPECT_EQ(automation->changedFlags, (std::vector<bool>{false}));
    EXPECT_TRUE(automation->inCallback);
    automation->setValue(0.7f);
    EXPECT_EQ(automation->applied.size(), 1u) << "an unchanged value is ignored again";
    automation->setValue(0.2f);
    EXPECT_EQ(automation->changedFlags.back(), true);
}

TEST_F(AutomationTest, NestedAndExtraEndsGiveTheHostOneBalancedGesture)
{
    automation->beginGesture();
    automation->beginGesture();
    automation->endGesture();
    EXPECT_EQ(gestures.ends, 0);
    automation->endGesture();
    // One end more than begins: the count has to stop at 0 instead of going to -1, and the host
    // must not see a second end.
    automation->endGesture();
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(gestures.ends, 1);
    EXPECT_EQ(automation->getGestureCount(), 0);
    EXPECT_EQ(automation->describe(), "auto:Gain value:0.5 gestures:0");
}

TEST_F(AutomationTest, ValuesFromAnotherThreadAreAppliedOnTheMessageThreadOrAtOnceOffline)
{
    // Joining first means setValue has returned before the check, and the loop has not been pumped
    // yet, so an empty list shows that the value is waiting.
    std::thread([&] { automation->setValue(0.9f); }).join();
    EXPECT_TRUE(automation->applied.empty());
    ASSERT_TRUE(pumpUntil([&] { return ! automation->applied.empty(); }));
    EXPECT_EQ(automation->threads.front(), std::this_thread::get_id());
    EXPECT_TRUE(automation->inCallback);

    processor.setNonRealtime(true);
    automation->setOfflineDelivery(true, false);
    std::thread::id renderThread;
    size_t appliedBeforeReturn = 0;
    std::thread([&] {
        renderThread = std::this_thread::get_id();
        automation->setValue(0.1f);
        // Read on the render thread straight after setValue: the 0.9 from before plus this 0.1
        // make two, so delivery happened inside the call.
        appliedBeforeReturn = automation->applied.size();
    }).join();
    EXPECT_EQ(appliedBeforeReturn, 2u);
    EXPECT_EQ(automation->threads.back(), renderThread);
    // Pumping gives a leftover delivery its chance to run; it would show up as a third entry.
    pump(60);
    EXPECT_EQ(automation->applied.size(), 2u) << "the pending delivery was cancelled";
}

}  // namespace
