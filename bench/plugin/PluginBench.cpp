// The plug-in core's thread hand-overs: the latency from postAndWait to the
// new setup processing at 64-sample blocks, and what a host MIDI post and a
// state post cost the posting thread.
#include <benchmark/benchmark.h>

#include "effects/plugin/HostEventsReceiver.h"
#include "effects/plugin/PluginSetup.h"
#include "effects/plugin/SetupEngine.h"
#include "tests/effects/plugin/StereoProcessor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// JUCE's message loop on a thread of its own, so that the benchmark's thread
// is an ordinary (host-like) thread.
class SideMessageThread
{
public:
    // The constructor returns only after the new thread has created the MessageManager, so that
    // thread becomes JUCE's message thread and code after the constructor finds the manager in
    // place. The wait also keeps the local flag alive for the lambda, which captures it by
    // reference and does not touch it again once it is set.
    SideMessageThread()
    {
        std::atomic<bool> ready{false};
        thread = std::thread([&] {
            juce::MessageManager::getInstance();
            ready = true;
            juce::MessageManager::getInstance()->runDispatchLoop();
        });
        while (! ready)
            std::this_thread::yield();
    }
    // The order matters: the loop is told to stop, the thread is joined, and only then is the
    // manager deleted, because the loop still runs on the manager until the join returns.
    ~SideMessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::deleteInstance();
    }

private:
    std::thread thread;
};

class SilentEngine : public qz::PluginEngine
{
public:
    void process(float* const* outputs, const float* const*, int numSamples) override
    {
        // A default time_point stands for "no block yet", so later blocks leave the stamp alone.
        // The stamp belongs to the object, which is why the benchmark needs a new setup for each
        // switch it measures.
        if (firstProcess.load(std::memory_order_relaxed) == std::chrono::steady_clock::time_point{})
            firstProcess.store(std::chrono::steady_clock::now(), std::memory_order_relaxed);
        for (int c = 0; c < 2; ++c)
            std::fill(outputs[c], outputs[c] + numSamples, 0.0f);
    }
    void prepare(double, int, int) override {}
    void setSideChainChannels(int) override {}
    void setTempo(float) override {}
    void setPosition(double) override {}
    int getLatency(int) override { return 0; }
    void setParameter(int32_t, int, float) override {}
    std::atomic<std::chrono::steady_clock::time_point> firstProcess{};
};

class BenchSetup : public qz::PluginSetup
{
public:
    qz::Parameter* findParameter(const qz::ParameterAddress&) override { return nullptr; }
    std::unique_ptr<juce::XmlElement> createState(int) override { return nullptr; }
    juce::String loadState(const juce::XmlElement&, int) override { return {}; }
    qz::PluginEngine& getEngine() override { return engine; }
    bool isFinished() override { return false; }
    SilentEngine engine;
};


void BM_PostAndWaitAt64Samples(benchmark::State& state)
{
    // The message thread stops before the engine's garbage notifier goes.
    qz::SetupEngine engine(nullptr, 4, 1);
    SideMessageThread messageThread;
    testplugin::StereoProcessor processor;
    // The job's function only forwards to commitPending, so the pending setup is taken over on
    // whichever thread runs the job.
    engine.commitJob.function = [&](juce::AudioProcessor*, bool) { engine.commitPending(nullptr); };
    const auto layout = processor.getBusesLayout();
    std::atomic<bool> running{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        const auto period = std::chrono::microseconds(1333);  // 64 samples at 48 kHz
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            // The job runs ahead of process in the same round, so a setup committed here can
            // already render this block instead of waiting another 1.3 ms.
            engine.commitJob.runPending(&processor, true);
            engine.process(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), 64, layout, 48000.0);
            // The deadline advances from the previous deadline, not from the current time, so late
            // wake-ups do not add up. After an overrun sleep_until returns at once and the loop
            // catches up.
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    double returnMs = 0.0;
    for (auto _ : state)
    {
        auto* setup = new BenchSetup;
        setup->setBusesLayout(layout);
        setup->setSampleRate(48000.0f);
        engine.setPendingSetup(setup, 2);
        // The clock starts once the setup is built, configured and pending, so its allocation is
        // not part of the latency.
        const auto start = std::chrono::steady_clock::now();
        engine.commitJob.postAndWait(&processor);
        // postAndWait looks at the job every 10 ms; the switch itself comes at the next block.
        returnMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const auto first = setup->engine.firstProcess.load();
        // The manual time ends at the engine's own stamp, not at the return of postAndWait. If the
        // first block comes after 1.4 ms and the wait notices the job after 10 ms, this records
        // 1.4 ms while return_ms takes in the 10.
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    }
    state.counters["return_ms"] = returnMs / static_cast<double>(state.iterations());
    // The audio thread uses the engine, the processor and the layout by reference, so it must end
    // before these locals go. Destroying a thread that is still joinable would also terminate the
    // program.
    running = false;
    audio.join();
}
BENCHMARK(BM_PostAndWaitAt64Samples)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

void BM_HostPost(benchmark::State& state)
{
    const bool states = state.range(0) == 1;
    qz::HostEventsReceiver receiver;
    SideMessageThread messageThread;  // stops before the receiver goes
    juce::MidiBuffer midi;
    const char data[64] = {};
    int posted = 0;
    for (auto _ : state)
    {
        if (states)
            receiver.postState(data, sizeof data);
        else
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 36, 1.0f), 0);
            receiver.postMidi(midi);
        }
        // After 15 states or 1000 MIDI posts the receiver is emptied here with the timer paused,
        // so this call's cost stays out of the posting figure. Larger batches need a look at the
        // dropped counter below.
        if (++posted == (states ? 15 : 1000))
        {
            state.PauseTiming();
            receiver.handleAsapUpdate();
            posted = 0;
            state.ResumeTiming();
        }
    }
    // Both counts are summed although a run posts only one kind. A value above zero means that
    // some of the timed posts were dropped or replaced by a later one.
    state.counters["dropped"] = static_cast<double>(receiver.getDroppedMidiBlocks() + receiver.getReplacedStates());
}
BENCHMARK(BM_HostPost)->Arg(0)->Arg(1)->ArgNames({"state"});

}  // namespace

