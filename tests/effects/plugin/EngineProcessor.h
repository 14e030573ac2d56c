// Test fixture: a JUCE processor around a setup engine, and a real-time
// thread that calls its audio callback the way a host does.
#pragma once

#include "effects/plugin/SetupEngine.h"
#include "tests/effects/plugin/StereoProcessor.h"

#include <atomic>
#include <thread>

namespace testplugin {

class EngineProcessor : public StereoProcessor, public qz::SetupEngine::Listener
{
public:
    explicit EngineProcessor(int spilloverSlots);

    // Message thread: makes `setup` current through the commit job.
    void load(qz::PluginSetup* setup);

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void setupAboutToChange(int, qz::PluginSetup*) override {}
    void setupChanged(int, qz::PluginSetup*) override { switches.fetch_add(1); }


    qz::SetupEngine engine;
    std::atomic<int> switches{0};
    // Left output's last sample of the latest block.
    std::atomic<float> lastSample{0.0f};
    std::atomic<int64_t> blocks{0};
};

// Calls the processor's audio callback under its callback lock, block after
// block, until stopped; the thread is marked as the audio thread.
class AudioDriver
{
public:
    AudioDriver(EngineProcessor& processor, int blockSize);
    ~AudioDriver() { stop(); }
    void stop();
    // Waits until `count` more blocks ran.
    void waitBlocks(int count);

private:
    EngineProcessor& processor;
    std::atomic<bool> running{true};
    std::thread thread;
};

}  // namespace testplugin
