// Nanoseconds per 16-sample render of the tone-wheel organ with 0, 10 and 30
// keys held (all drawbars out, percussion on), at 44.1 and 96 kHz, on the
// data folder its generator writes into a scratch folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/engines/organ/ToneWheelOrgan.h"

namespace {

// The generated folder, made on first use and removed at exit.
class DataFolder
{
public:
    DataFolder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string; if
        // it fails, root_ stays empty and ready_ stays false.
        std::string pattern = (std::filesystem::temp_directory_path() / "organbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        // Stored before the generator runs, so the destructor also removes the folder of a failed
        // run.
        root_ = pattern;
        // The generator macro must expand to a string literal, because it is joined to its
        // neighbours at compile time.
        const std::string command = "/usr/bin/python3 " MAROVIA_ORGAN_GENERATOR " " + root_ + "/data";
        ready_ = std::system(command.c_str()) == 0;
    }
    ~DataFolder()
    {
        if (!root_.empty())
            std::filesystem::remove_all(root_);
    }
    bool ready() const { return ready_; }
    std::string path() const { return root_ + "/data"; }

private:
    std::string root_;
    bool ready_ = false;
};

const DataFolder& dataFolder()
{
    // Built on the first call, so the generator runs once and all key counts and rates share its
    // data; registering the benchmarks does not start it.
    static const DataFolder folder;
    return folder;
}

void render(benchmark::State& state, int32_t keys, float rate)
{
    if (!dataFolder().ready()) {
        state.SkipWithError("the organ data generator did not run (numpy, scipy)");
        return;
    }
    ToneWheelOrgan organ;
    organ.setSampleRate(rate);
    if (organ.loadData(dataFolder().path()) != 0) {
        state.SkipWithError("the organ data folder did not load");
        return;
    }
    organ.setParameter(ToneWheelOrganCore::kPercussionOn, 1.0f);
    organ.setParameter(ToneWheelOrganCore::kDrive, 0.7f);
    std::vector<ToneWheelEvent> events;
    // With 30 keys the second field runs from 36 to 65; with none the list is empty and the count
    // passed below is 0.
    for (int32_t k = 0; k < keys; ++k)
        events.push_back({1, 36 + k, 0, 0});
    float out[16];
    dsp::ScopedFlushToZero flush;
    // This untimed render delivers all the key events at once. The timed renders pass no events,
    // so they measure keys that are already down.
    organ.render(out, 16, int32_t(events.size()), events.data());
    for (auto _ : state) {
        organ.render(out, 16, 0, nullptr);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetLabel("ns per 16 samples");
}

// Runs during static initialisation, before main, and yields six benchmarks: two rates times three
// key counts.
const bool kRegistered = [] {
    for (float rate : {44100.0f, 96000.0f})
        for (int32_t keys : {0, 10, 30})
            benchmark::RegisterBenchmark(("ToneWheelOrgan/" + std::to_string(keys) + " keys/"
                                          + (rate == 44100.0f ? "44.1k" : "96k"))
                                             .c_str(),
                                         render, keys, rate)
                ->Unit(benchmark::kNanosecond);
    return true;
}();

}  // namespace
