// Costs of training the rhythm networks: turning a groove into training
// windows, and one epoch of contrastive divergence on 4/4 and 3/4 windows.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "kit/PieceVendor.h"
#include "foundation/ConfigFile.h"

namespace {

PieceVendor* drums()
{
    // Built by the first drums() call and kept for the life of the process. That call comes from
    // inside the timed loop below, so one iteration carries the parsing and later ones just get
    // the pointer.
    static PieceVendor* vendor = [] {
        auto* v = new PieceVendor;
        ConfigFile text("Product \"Drums\"\nname \"Kick\" {\n note 36\n}\nname \"Snare\" {\n note 38\n}\n"
                        "name \"Hi-Hat Closed\" {\n note 42\n}\n",
                        "layout");
        v->readText(text);
        return v;
    }();
    return vendor;
}

// 64 bars of 4/4: eighth hi-hats, kick on 1 and 3, snare on 2 and 4.
void BM_MakeTrainingPatterns(benchmark::State& state)
{
    MidiLoop loop(4, 4);
    // Positions count in quarter notes: 64 bars of 4 make 256, and the 512 eighths run from 0 to
    // 255.5, so no note starts at or past the loop's end.
    loop.length = 256.0;
    for (int e = 0; e < 512; ++e)
    {
        const double t = e * 0.5;
        loop.addNote(t, 42, 90, 0.1, 9);
        if (e % 4 == 0)
            loop.addNote(t, 36, 110, 0.1, 9);
        if (e % 4 == 2)
            loop.addNote(t, 38, 110, 0.1, 9);
    }
    // Declared outside the loop so that clear() keeps the capacity and later iterations don't pay
    // for regrowing the outer vector.
    std::vector<TrainingPattern> patterns;
    for (auto _ : state)
    {
        patterns.clear();
        MidiNow::makeTrainingPatterns(*drums(), loop, 32, patterns);
        benchmark::DoNotOptimize(patterns.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(patterns.size()));
}
BENCHMARK(BM_MakeTrainingPatterns)->Unit(benchmark::kMicrosecond);

// One epoch over 10,000 windows with about 12 hits each; args: inputs, hidden.
void BM_TrainingEpoch(benchmark::State& state)
{
    const int inputs = static_cast<int>(state.range(0));
    // The fixed seed gives identical windows on every run, which keeps timings comparable.
    std::mt19937 random(7);
    std::vector<TrainingPattern> patterns(10000, TrainingPattern(static_cast<size_t>(inputs), 0.0));
    // Draws may land on the same input, so a window has at most 12 hits and sometimes fewer.
    for (TrainingPattern& p : patterns)
        for (int k = 0; k < 12; ++k)
            p[random() % static_cast<uint32_t>(inputs)] = 1.0;
    TrainingOptions options;
    options.hiddenSize = static_cast<int>(state.range(1));
    for (auto _ : state)
    {
        // A new model each iteration, so no iteration continues from weights trained by the one
        // before.
        RbmModel model;
        TrainingReport report;
        trainRbm(patterns, {}, options, model, report);
        benchmark::DoNotOptimize(model.W.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_TrainingEpoch)->Args({256, 50})->Args({192, 200})->Unit(benchmark::kMillisecond);

}  // namespace
