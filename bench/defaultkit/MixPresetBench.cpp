// What the default kit's mixes cost: the whole instrument per 256-frame
// block at 44.1 kHz playing a rock groove (kick, snare, hi-hat eighths,
// 120 BPM) with the mix it loads with, and with each of its built-in mixes
// ("Dry", "Studio", "Room") applied as the mixer page applies them. The kit
// is built from hydrogen-data's recordings into a temporary folder, with the
// instrument's settings there too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/defaultkit/DefaultKit.h"
#include "foundation/Registry.h"
#include "mixer/Mixer.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/VstEvents.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vst2/VstTimeInfo.h"
#include "plugin/Zod2Idiz.h"

namespace {

constexpr int32_t kBlock = 256;
constexpr int64_t kEighth = 11025;            // frames at 120 BPM, 44.1 kHz
constexpr int64_t kLoop = 16 * kEighth;        // two bars

VstTimeInfo& hostTime()
{
    static VstTimeInfo time = [] {
        VstTimeInfo t{};
        t.sampleRate = 44100.0;
        t.tempo = 120.0;
        t.timeSigNumerator = 4;
        t.timeSigDenominator = 4;
        t.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
        return t;
    }();
    return time;
}

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&hostTime());
    default:
        return 0;
    }
}

// The kit and the settings, made once for the program.
const std::string& kitRoot()
{
    static const std::string root = [] {
        char pattern[] = "/tmp/marovia-mixbench-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string folder = made ? made : "";
        if (folder.empty())
            return folder;
        setenv("MAROVIA_REGISTRY_DIR", (folder + "/settings").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
        std::filesystem::create_directories(folder + "/settings");
        std::string error;
        if (!defaultkit::buildDefaultKit(defaultkit::kHydrogenKitFolder, folder, &error)) {
            std::fprintf(stderr, "bench_defaultkit: %s\n", error.c_str());
            std::filesystem::remove_all(folder);
            return std::string();
        }
        registryWrite(1, "SourcePath", folder.c_str());
        registryWrite(1, "AllowUnsignedLibraries", "1");
        // Removed at exit from a copy that outlives the function's own.
        static const std::string* const removed = new std::string(folder);
        std::atexit([] { std::filesystem::remove_all(*removed); });
        return folder;
    }();
    return root;
}

class Instrument : public Zod2Idiz
{
public:
    Instrument() : Zod2Idiz(&hostCallback)
    {
        setRunAtOnce(true);
        for (size_t k = 0; k < 32; ++k) {
            buffers[k].assign(size_t(kBlock), 0.0f);
            pointers[k] = buffers[k].data();
        }
        open();
        setSampleRate(44100.0f);
        setBlockSize(kBlock);
        resume();
    }
    void note(int key, int32_t delta)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.deltaFrames = delta;
        e.midiData[0] = char(0x99);
        e.midiData[1] = char(key);
        e.midiData[2] = char(110);
        VstEventsArray<1> list;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&e);
        processEvents(list.list());
    }
    // One block of the looping groove.
    void block()
    {
        const int64_t start = frame % kLoop;
        for (int64_t e = 0; e < 16; ++e) {
            const int64_t at = e * kEighth;
            if (at >= start && at < start + kBlock) {
                note(42, int32_t(at - start));
                if (e % 4 == 0)
                    note(36, int32_t(at - start));
                if (e % 4 == 2)
                    note(38, int32_t(at - start));
            }
        }
        processReplacing(nullptr, pointers, kBlock);
        frame += kBlock;
    }

    int64_t frame = 0;
    std::vector<float> buffers[32];
    float* pointers[32] = {};
};

// Argument: -1 the mix the kit loads with, else the built-in mix of that
// index among "Dry", "Studio", "Room".
void BM_DefaultKitMix(benchmark::State& state)
{
    static const char* const kMixes[] = {"Dry", "Studio", "Room"};
    if (kitRoot().empty()) {
        state.SkipWithError("the default kit cannot be built (is hydrogen-data installed?)");
        return;
    }
    Instrument instrument;
    const int mix = int(state.range(0));
    if (mix >= 0) {
        const int index = instrument.getMixer().presets.findIndex(kMixes[mix]);
        if (index < 0 || !instrument.suspendProcessing()) {
            state.SkipWithError("the kit has no such mix");
            return;
        }
        const bool applied = instrument.getMixer().applyPreset(index);
        instrument.rebuildWhenInactive();
        instrument.resumeProcessing();
        if (!applied) {
            state.SkipWithError("the mix was not applied");
            return;
        }
    }
    // One loop first: every voice and effect has started.
    while (instrument.frame < kLoop)
        instrument.block();
    for (auto _ : state) {
        instrument.block();
        benchmark::DoNotOptimize(instrument.buffers[0].data());
        benchmark::ClobberMemory();
    }
    state.counters["us_per_block"] =
        benchmark::Counter(1e-6 * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(mix < 0 ? "as loaded" : kMixes[mix]);
}
BENCHMARK(BM_DefaultKitMix)->DenseRange(-1, 2)->ArgName("mix")->MinTime(2.0);

}  // namespace
