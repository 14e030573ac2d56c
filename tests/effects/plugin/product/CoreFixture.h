// Test fixture: the test product's core hosted directly as a JUCE processor
// on the test's message thread, with its resources in a scratch folder and a
// listener that records every notification.
#pragma once

#include "tests/effects/runtime/MessageLoop.h"
#include "tests/effects/plugin/product/TestProduct.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testproduct {

// Every notification, as "name" or "name:detail", and the thread it came on.
class RecordingListener : public qz::PluginCore::Listener
{
public:
    void tempoChanged(qz::PluginCore&) override { record("tempo"); }
    void busesLayoutChanged(qz::PluginCore&) override { record("layout"); }
    void sampleRateChanged(qz::PluginCore&) override { record("rate"); }
    void undoHistoryChanged(qz::PluginCore&) override { record("undo"); }
    void stateLoaded(qz::PluginCore&, int reason) override { record("loaded:" + std::to_string(reason)); }
    void presetNameChanged(qz::PluginCore&) override { record("name"); }
    void dirtyChanged(qz::PluginCore&) override { record("dirty"); }
    void parameterValueChanged(qz::PluginCore&, const qz::ParameterAddress& h) override { record("value:" + name(h)); }
    void parameterSyncChanged(qz::PluginCore&, const qz::ParameterAddress& h) override { record("sync:" + name(h)); }
    void gestureBegun(qz::PluginCore&, const qz::ParameterAddress& h) override { record("begin:" + name(h)); }
    void gestureEnded(qz::PluginCore&, const qz::ParameterAddress& h) override { record("end:" + name(h)); }

    int count(const std::string& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    std::vector<std::string> events;
    std::vector<std::thread::id> threads;

private:
    static std::string name(const qz::ParameterAddress& h) { return h.parameterName.toStdString(); }
    void record(const std::string& event)
    {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }
};

class CoreTest : public MessageLoopTest
{
protected:
    CoreTest()
    {
        resourcesRoot() = juce::File(juce::String(folder.path()));
        // The installation's data folder.
        resourcesRoot().getChildFile("shared/Brantwick/Consolio").createDirectory();
        resourcesShouldFail() = false;
        resourceHookCalls() = 0;
        setupHookCalls() = 0;
    }

    // A started core at 48 kHz with blocks of 64, its listener attached.
    std::unique_ptr<Core> makeCore(const qz::PluginCoreOptions& options = Core::defaultOptions())
    {
        auto core = std::make_unique<Core>(options);
        if (core->getSetupEngine() != nullptr)
        {
            // No audio thread runs here: loads commit at once under the lock.
            core->getSetupEngine()->commitJob.timeoutMs = 0;
            core->setRateAndBufferSizeDetails(kRate, kBlock);
            core->prepareToPlay(kRate, kBlock);
        }
        return core;
    }

    // One block on this thread; answers the left output's first sample.
    static float render(qz::PluginCore& core, float input = 0.0f)
    {
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), input, kBlock);
        juce::MidiBuffer midi;
        core.processBlock(buffer, midi);
        return buffer.getSample(0, 0);
    }

    static std::string stateText(qz::PluginCore& core, int reason)
    {
        return core.createStateXml(reason)->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 64;

    testsupport::TempDir folder;
};

}  // namespace testproduct
