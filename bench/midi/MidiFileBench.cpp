// Groove import throughput: read a folder of MIDI files, convert each to a
// loop and measure its intensity, as the groove database does when it adds files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"

namespace {

// The .mid files of the mma package: real grooves no one here wrote.
const std::vector<std::string>& grooveFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> found;
        for (const char* root : {"/usr/share/mma", "/usr/share/doc/mma"}) {
            std::error_code error;
            if (!std::filesystem::is_directory(root, error))
                continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
                if (entry.is_regular_file() && entry.path().extension() == ".mid")
                    found.push_back(entry.path().string());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return files;
}

void BM_ParseAndIntensity(benchmark::State& state)
{
    const auto& files = grooveFiles();
    if (files.empty()) {
        state.SkipWithError("no .mid files: install the mma package");
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        for (const std::string& path : files) {
            MidiFile file;
            if (!file.Read(path.c_str()))
                continue;
            if (auto loop = file.toMidiLoop(false))
                total += loop->computeIntensity();
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations() * files.size()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAndIntensity)->Unit(benchmark::kMillisecond);

}  // namespace
