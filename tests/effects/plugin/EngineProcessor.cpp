#include "tests/effects/plugin/EngineProcessor.h"

#include "tests/effects/plugin/TestSetup.h"

#include <chrono>

namespace testplugin {

EngineProcessor::EngineProcessor(int spilloverSlots)
    : engine(nullptr, spilloverSlots, 1)
{
    setRateAndBufferSizeDetails(48000.0, 64);
    engine.commitJob.function = [this](juce::AudioProcessor*, bool) { engine.commitPending(this); };
}

void EngineProcessor::load(qz::PluginSetup* setup)
{
    setup->setBusesLayout(getBusesLayout());
    setup->setSampleRate(static_cast<float>(getSampleRate()));
    engine.setPendingSetup(setup, 2);
    engine.commitJob.postAndWait(this);
}

void EngineProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    engine.audioStarted.store(true, std::memory_order_relaxed);
    engine.commitJob.runPending(this, true);
    engine.process(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), buffer.getNumSamples(),
                   getBusesLayout(), getSampleRate());
    lastSample.store(buffer.getSample(0, buffer.getNumSamples() - 1), std::memory_order_relaxed);
    blocks.fetch_add(1, std::memory_order_release);
}

AudioDriver::AudioDriver(EngineProcessor& p, int blockSize) : processor(p)
{
    thread = std::thread([this, blockSize] {
        ThreadMarks::audioThread() = std::this_thread::get_id();
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.clear();
            {
                const juce::ScopedLock sl(processor.getCallbackLock());
                processor.processBlock(buffer, midi);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ThreadMarks::audioThread() = std::thread::id{};
    });
}

void AudioDriver::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void AudioDriver::waitBlocks(int count)
{
    const int64_t target = processor.blocks.load() + count;
    while (processor.blocks.load(std::memory_order_acquire) < target && running.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace testplugin
