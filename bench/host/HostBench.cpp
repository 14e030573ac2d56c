// The standalone engine per 256-frame block at 48 kHz with the metronome on:
// the test synth with 2 and with 32 outputs, folded to the two engine outputs
// or passed through with multi-out (all 32 routes on); and the MIDI path with
// 2047 messages waiting: FIFO writes, then the block that reads them into its
// event list and hands them to the plug-in.
#include "platform/vst2/AEffect.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "host/MidiInputMessage.h"
#include "host/PlugSlot.h"
#include "sampledata/SampleFile.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/jAudioHost.h"
#include "host/solohost.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Entry points of the test synths, linked in and called directly, so no plug-in module is loaded
// from disk.
extern "C" AEffect* testSynth2Main(audioMasterCallback host);
extern "C" AEffect* testSynth32Main(audioMasterCallback host);

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// Gives the audio host the fixed rate that the engine and the plug-in are also set to.
struct NoListener : AudioHost::Listener
{
    void sampleRateChanged(double) override {}
    double getSampleRate() override { return kRate; }
};

// A resources folder with one 20 ms click, written once and removed at exit.
class ClickResources
{
public:
    ClickResources()
    {
        // An array and not a string literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/marovia-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder_ = pattern;
        mkdir((folder_ + "/Clicks").c_str(), 0755);
        // 960 frames at 48 kHz are 20 ms, or 20 whole cycles of the 1 kHz sine. The click has the
        // engine's own rate.
        FarrayRef click(Farray::create(960));
        for (int i = 0; i < 960; ++i)
            click->data()[i] = 0.5f * std::sin(2.0f * float(M_PI) * 1000.0f * float(i) / 48000.0f);
        click->sampleRate = 48000.0f;
        writeSampleWaveFile((folder_ + "/Clicks/Click1_Hard.wav").c_str(), 24, click.get(), nullptr, nullptr);
    }
    ~ClickResources()
    {
        // Empty when mkdtemp failed; then there is nothing to remove.
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

const std::string& clickResources()
{
    // Written on the first call and kept until exit, so all rigs share one folder and the returned
    // reference stays valid. The string is empty if the folder could not be made.
    static const ClickResources resources;
    return resources.folder();
}

// The engine with a synth in slot 0, metronome on, and an audio host for the routes.
struct Rig
{
    // The click folder is requested in the initialiser, so the file is written before the engine
    // is constructed with its path.
    explicit Rig(VstPluginMainProc entry, bool multiOut) : engine(HostIdentity{"Marovia", "", clickResources()})
    {
        effect = entry(&solohost::HostCallback);
        // The plug-in is opened first, then told its rate and block size, and only then switched
        // on with effMainsChanged; VST 2 plug-ins expect these settings while they are off. The
        // block size announced is the slot's maximum, not the 256 frames processed here.
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(kRate));
        effect->dispatcher(effect, effSetBlockSize, 0, PlugSlot::kMaxFrames, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthRamp, nullptr, 1.0f);
        effect->dispatcher(effect, effVendorSpecific, kTestSynthIndex, kTestSynthEcho, nullptr, 0.0f);
        engine.setSampleRate(kRate);
        engine.setAudioHost(&audio);
        // The effect is already open and running here, and the engine has its rate and audio host.
        engine.addPlug(effect, 0);
        engine.setMultiOut(multiOut);
        if (multiOut)
            for (int i = 0; i < AudioHost::kRoutes; ++i)
                audio.setRouteEnabled(i, true);
        engine.setClickOnPlay(false);
        engine.setMetronomeOn(true);
        // The engine gets a pointer for each possible output, whatever the synth's width. Growth
        // of the outer vector moves the inner ones without moving their samples, so pointers taken
        // earlier stay valid.
        for (int i = 0; i < solohost::kMaxOutputs; ++i) {
            buffers.emplace_back(kBlock);
            pointers.push_back(buffers.back().data());
        }
    }
    ~Rig()
    {
        // The engine lets go of the plug-in before it is switched off and closed; in the other
        // order its slot would still hold a closed effect.
        engine.removePlug(0);
        engine.setAudioHost(nullptr);
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }

    // Member order matters: audio takes the listener's address, and destruction runs in reverse,
    // so the engine goes before the audio host and the host before its listener.
    NoListener listener;
    AudioHost audio{&listener};
    solohost engine;
    // Not deleted here: effClose in the destructor ends its life, and the pointer must not be used
    // after that.
    AEffect* effect = nullptr;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
};

// Static, so JUCE is set up before main runs the benchmarks and shut down at exit.
juce::ScopedJuceInitialiser_GUI juce;

void BM_ProcessBlock(benchmark::State& state)
{
    // The first argument picks the synth by output count, the second turns multi-out on.
    const bool wide = state.range(0) == 32;
    Rig rig(wide ? &testSynth32Main : &testSynth2Main, state.range(1) != 0);
    for (auto _ : state) {
        rig.engine.process(rig.pointers.data(), nullptr, kBlock);
        benchmark::DoNotOptimize(rig.buffers[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // The library multiplies this value by the iterations and divides by the elapsed time. A block
    // lasts 256 / 48000 s, about 5.33 ms, so one that takes 10 µs to process reads about 533.
    state.counters["x_realtime"] =
        benchmark::Counter(double(kBlock) / kRate, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::string(wide ? "32 outputs" : "2 outputs") + (state.range(1) ? ", multi-out" : ", folded"));
}
BENCHMARK(BM_ProcessBlock)->ArgsProduct({{2, 32}, {0, 1}});

void BM_MidiPath2047(benchmark::State& state)
{
    Rig rig(&testSynth2Main, false);
    for (auto _ : state) {
        // Fills the FIFO up to one below its size. The notes cycle through 36 to 83, and both the
        // writes and the block that drains them are timed.
        for (int i = 0; i < solohost::kFifoSize - 1; ++i)
            rig.engine.pushMidiInput({packMidiMessage(0x90, uint8_t(36 + i % 48), 100, 0), 0});
        rig.engine.process(rig.pointers.data(), nullptr, kBlock);
    }
    // Items are messages here, not frames, so the rate reads as messages per second.
    state.SetItemsProcessed(state.iterations() * (solohost::kFifoSize - 1));
}
BENCHMARK(BM_MidiPath2047);

// Times the writes alone; set against the full MIDI path, it shows how much of that cost lies in
// the block.
void BM_FifoPushOnly(benchmark::State& state)
{
    Rig rig(&testSynth2Main, false);
    for (auto _ : state) {
        // Draining is kept off the clock but is needed in each round: without it the second round
        // would write into a FIFO that is already full.
        state.PauseTiming();
        rig.engine.process(rig.pointers.data(), nullptr, kBlock);   // empties the FIFO
        state.ResumeTiming();
        for (int i = 0; i < solohost::kFifoSize - 1; ++i)
            rig.engine.pushMidiInput({packMidiMessage(0x90, 60, 100, 0), 0});
    }
    state.SetItemsProcessed(state.iterations() * (solohost::kFifoSize - 1));
}
BENCHMARK(BM_FifoPushOnly);

}  // namespace
