// The plug-in core's own cost: processBlock of a core against its setup
// processing alone at 64 and 512 samples, and the time from loadStateXml to
// the first block of the new setup while an audio thread runs 64-sample
// blocks at 48 kHz.
#include <benchmark/benchmark.h>

#include "effects/plugin/PluginCore.h"
#include "effects/plugin/PluginHooks.h"
#include "effects/runtime/PluginResources.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A gain on every channel; notes the time of its first block.
class GainEngine : public qz::PluginEngine
{
public:
    void process(float* const* outputs, const float* const* inputs, int numSamples) override
    {
        if (firstProcess.load(std::memory_order_relaxed) == Clock::time_point{})
            firstProcess.store(Clock::now(), std::memory_order_relaxed);
        // The channel count comes from prepare. Before that it is 0, and the block leaves the
        // outputs untouched.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = gain * inputs[c][i];
    }
    // The smaller count keeps the channel index valid for inputs and outputs alike: with 2 inputs
    // and 1 output only channel 0 is processed. Outputs beyond the count are not written.
    void prepare(double, int ins, int outs) override { channels = std::min(ins, outs); }
    void setSideChainChannels(int) override {}
    void setTempo(float) override {}
    void setPosition(double) override {}
    int getLatency(int) override { return 0; }
    // The parameter's id and index are ignored, so any parameter change sets the gain.
    void setParameter(int32_t, int, float value) override { gain = value; }

    int channels = 0;
    float gain = 0.5f;
    std::atomic<Clock::time_point> firstProcess{};
};

class GainSetup : public qz::PluginSetup
{
public:
    qz::Parameter* findParameter(const qz::ParameterAddress&) override { return nullptr; }
    // Writes the gain under the same attribute name that loadState reads, so the two must change
    // together.
    std::unique_ptr<juce::XmlElement> createState(int) override
    {
        auto state = std::make_unique<juce::XmlElement>("gain");
        state->setAttribute("value", static_cast<double>(engine.gain));
        return state;
    }
    juce::String loadState(const juce::XmlElement& state, int) override
    {
        // The current gain is the fallback, so a state without the attribute leaves the gain as it
        // was.
        engine.gain = static_cast<float>(state.getDoubleAttribute("value", engine.gain));
        return {};
    }
    qz::PluginEngine& getEngine() override { return engine; }
    GainEngine engine;
};

// makeCore and createPluginResources both build their paths from this folder, so the directory
// made by the one lies within the shared base folder configured by the other.
juce::File benchFolder()
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("marovia-core-bench");
}

class Core : public qz::PluginCore
{
public:
    Core()
        : PluginCore(qz::PluginCoreOptions().withBuses(
            qz::BusesProperties()
                .withInput("Input", juce::AudioChannelSet::stereo(), true)
                .withOutput("Output", juce::AudioChannelSet::stereo(), true)))
    {
        markStarted();
    }
};

std::unique_ptr<Core> makeCore(int blockSize)
{
    benchFolder().getChildFile("shared/Brantwick/Consolio").createDirectory();
    auto core = std::make_unique<Core>();
    // JUCE's prepareToPlay does not itself record the rate and block size in the processor, so
    // they are set first for code that asks the processor for them.
    core->setRateAndBufferSizeDetails(48000.0, blockSize);
    core->prepareToPlay(48000.0, blockSize);
    return core;
}

void BM_CoreProcessBlock(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    auto core = makeCore(blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        // processBlock works in place, so without the clear each round would process the previous
        // round's output. The clear is timed, as is the one in BM_BareSetupProcess, so it largely
        // cancels out when the two results are compared.
        buffer.clear();
        core->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
}
BENCHMARK(BM_CoreProcessBlock)->Arg(64)->Arg(512);

void BM_BareSetupProcess(benchmark::State& state)
{
    const int blockSize = static_cast<int>(state.range(0));
    auto core = makeCore(blockSize);
    // The setup comes from a core prepared in the same way as in BM_CoreProcessBlock, but is
    // called directly, which leaves out the work of processBlock. The pointer is borrowed, so the
    // core has to stay alive through the loop.
    qz::PluginSetup* setup = core->getSetup();
    juce::AudioBuffer<float> input(2, blockSize);
    juce::AudioBuffer<float> output(2, blockSize);
    for (auto _ : state)
    {
        input.clear();
        setup->process(output.getArrayOfWritePointers(), input.getArrayOfReadPointers(), blockSize);
        benchmark::DoNotOptimize(output.getReadPointer(0));
    }
}
BENCHMARK(BM_BareSetupProcess)->Arg(64)->Arg(512);

void BM_LoadStateToFirstBlock(benchmark::State& state)
{
    auto core = makeCore(64);
    std::atomic<bool> running{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds(1333);  // 64 samples at 48 kHz
        auto next = Clock::now();
        while (running.load())
        {
            {
                // The callback lock is held for the block only and released before the sleep, so a
                // thread that needs the lock to change the core can get it between blocks.
                const juce::ScopedLock sl(core->getCallbackLock());
                core->processBlock(buffer, midi);
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
    juce::XmlElement element("gain");
    double returnMs = 0.0;
    int value = 0;
    for (auto _ : state)
    {
        // The increment comes first, then the remainder, then the division: the values run 1/7,
        // 2/7 up to 6/7, then 0, then 1/7 again. Neighbouring rounds therefore never load the same
        // gain, and the first differs from the default of 0.5.
        element.setAttribute("value", ++value % 7 / 7.0);
        juce::String error;
        const auto start = Clock::now();
        core->loadStateXml(error, element, qz::PluginCore::kReasonOther);
        returnMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The setup is fetched after the load because the load is expected to install a new one.
        // The stamp is written once per engine, so a setup kept from an earlier round would give a
        // time before start. The cast relies on createPluginSetup making GainSetup objects.
        const auto* setup = dynamic_cast<GainSetup*>(core->getSetup());
        const auto first = setup->engine.firstProcess.load();
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    }
    // loadStateXml returns once the commit job ran; it looks every 10 ms.
    state.counters["return_ms"] = returnMs / static_cast<double>(state.iterations());
    // The audio thread refers to the core and the flag on this stack frame, so it is stopped and
    // joined before either is destroyed.
    running = false;
    audio.join();
}
BENCHMARK(BM_LoadStateToFirstBlock)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(100);

}  // namespace

namespace qz {

// This function and createPluginSetup stand outside the unnamed namespace because they need
// external linkage for the plug-in core to link against them.
PluginResources* createPluginResources()
{
    auto* resources = new PluginResources(PluginResourcesConfig()
                                              .setBaseFolder(benchFolder().getChildFile("user"))
                                              .setSharedBaseFolder(benchFolder().getChildFile("shared"))
                                              .setCheckInstallation(false));
    // The resources are initialised before they are handed out, so the caller receives them ready
    // for use, as a raw pointer.
    resources->initialise();
    return resources;
}

// A new setup starts at gain 0.5, with no channels until prepare and no stamp for a first block.
PluginSetup* createPluginSetup() { return new GainSetup; }

}  // namespace qz
