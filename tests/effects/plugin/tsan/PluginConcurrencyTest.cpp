// Setup switching and host events under ThreadSanitizer: an audio thread
// processes blocks, runs the commit job and posts MIDI while the message
// thread loads setups and a host thread posts states; the core's tempo
// settings change while the audio thread reads them. Any data race fails.
#include "effects/plugin/HostEventsReceiver.h"
#include "effects/plugin/PluginCore.h"
#include "effects/plugin/PluginSetup.h"
#include "effects/plugin/SetupEngine.h"
#include "tests/effects/plugin/StereoProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<std::thread::id> audioThreadId{};
std::atomic<int> deletedOnAudioThread{0};
std::atomic<int> deleted{0};

// Gain 1 and a tail that decays once the input stops.
class TailEngine : public qz::PluginEngine
{
public:
    void process(float* const* outputs, const float* const* inputs, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            tail *= 0.999f;
            for (int c = 0; c < 2; ++c)
                outputs[c][i] = inputs[c][i] + tail;
        }
        silent.store(tail < 1.0e-4f, std::memory_order_relaxed);
    }
    void prepare(double, int, int) override {}
    void setSideChainChannels(int) override {}
    void setTempo(float) override {}
    void setPosition(double) override {}
    int getLatency(int) override { return 0; }
    void setParameter(int32_t, int, float) override {}

    float tail = 1.0f;
    std::atomic<bool> silent{false};
};

class TailSetup : public qz::PluginSetup
{
public:
    ~TailSetup() override
    {
        deleted.fetch_add(1);
        if (std::this_thread::get_id() == audioThreadId.load())
            deletedOnAudioThread.fetch_add(1);
    }
    bool isFinished() override { return engine.silent.load(std::memory_order_relaxed); }
    qz::Parameter* findParameter(const qz::ParameterAddress&) override { return nullptr; }
    std::unique_ptr<juce::XmlElement> createState(int) override { return nullptr; }
    juce::String loadState(const juce::XmlElement&, int) override { return {}; }
    qz::PluginEngine& getEngine() override { return engine; }
    TailEngine engine;
};


struct CountingDelegate : qz::HostEventsReceiver::Delegate
{
    void handleHostMidiMessage(const juce::MidiMessage&) override { ++messages; }
    void handleHostState(const juce::MemoryBlock&) override { ++states; }
    int messages = 0;
    int states = 0;
};

TEST(PluginConcurrency, LoadsAndPostsWhileTheAudioThreadRuns)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto pump = [](int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); };
    testplugin::StereoProcessor processor;
    const auto layout = processor.getBusesLayout();
    auto makeSetup = [&] {
        auto* setup = new TailSetup;
        setup->setBusesLayout(layout);
        setup->setSampleRate(48000.0f);
        return setup;
    };
    const int deletedBefore = deleted.load();
    int created = 0;
    {
        qz::SetupEngine engine(nullptr, 4, 1);
        engine.commitJob.function = [&](juce::AudioProcessor*, bool) { engine.commitPending(nullptr); };
        engine.setPendingSetup(makeSetup(), 1);
        engine.commitPending(nullptr);
        ++created;
        qz::HostEventsReceiver receiver;
        CountingDelegate delegate;
        receiver.setDelegate(&delegate);

        std::atomic<bool> running{true};
        std::thread audio([&] {
            audioThreadId = std::this_thread::get_id();
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                buffer.clear();
                {
                    const juce::ScopedLock sl(processor.getCallbackLock());
                    engine.commitJob.runPending(&processor, true);
                    engine.process(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 256, layout,
                                   48000.0);
                }
                midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
                receiver.postMidi(midi);
                midi.clear();
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            audioThreadId = std::thread::id{};
        });
        std::atomic<int> statesPosted{0};
        std::thread host([&] {
            for (int s = 0; s < 200; ++s)
            {
                receiver.postState("state", 5);
                ++statesPosted;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        for (int load = 0; load < 60; ++load)
        {
            engine.setPendingSetup(makeSetup(), 2);
            ++created;
            engine.commitJob.postAndWait(&processor);
            pump(2);
        }
        host.join();
        pump(100);
        running = false;
        audio.join();
        pump(50);
        EXPECT_GT(delegate.messages, 0);
        EXPECT_GT(delegate.states, 0);
        EXPECT_EQ(engine.getLostCount(), 0);
    }
    EXPECT_EQ(deleted.load(), deletedBefore + created);
    EXPECT_EQ(deletedOnAudioThread.load(), 0);
}

}  // namespace

namespace {

// A core without a product: its tempo settings work all the same.
class BareCore : public qz::PluginCore
{
};

}  // namespace

// The message thread switches the tempo source and the internal tempo while
// the audio thread reads the tempo in force: no data race.
TEST(PluginConcurrency, TheTempoSourceChangesWhileTheAudioThreadReadsTheTempo)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BareCore core;
    std::atomic<bool> running{true};
    std::atomic<int64_t> reads{0};
    std::thread audio([&] {
        while (running.load())
        {
            const float tempo = core.getCurrentTempo();
            if (tempo > 0.0f)
                ++reads;
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        core.setTempoSource(i % 2 == 0 ? qz::PluginCore::kTempoInternal : qz::PluginCore::kTempoFromHost, false);
        core.setInternalTempo(100.0f + float(i % 50), false);
    }
    running = false;
    audio.join();
    EXPECT_GT(reads.load(), 0);
}
