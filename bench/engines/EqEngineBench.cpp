// Nanoseconds per 16-sample block of each equaliser and filter engine and of
// the multiband compressors, stereo at 44.1 kHz: steady (settled controls)
// and moving (every glide under way: glide targets flip every 100 blocks, so
// they never arrive; engines without glides get a control change, and so a
// redesign, every block; the modulated filter sweeps at full depth; the
// multiband compressors compress in every band). Runs under flush-to-zero,
// as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/dynamics/MultibandCompressorEngine.h"
#include "effects/engines/eq/CutFilterEngine.h"
#include "effects/engines/eq/GraphicEqEngine.h"
#include "effects/engines/eq/ModFilterEngine.h"
#include "effects/engines/eq/ParametricEqEngine.h"
#include "effects/engines/eq/ThreeBandEqEngine.h"

namespace {

using Settings = std::vector<std::pair<int32_t, float>>;

// One engine with its steady values and its two moving sets. runEngine uses either the steady list
// or the moving pair, never both, so a moving set has to repeat any steady value it still needs,
// as the creative filter's does.
struct Setup
{
    const char* name;
    // A factory rather than an engine, because runEngine needs a fresh one on each call and the
    // constructors take different arguments.
    std::function<std::unique_ptr<EffectEngine>()> make;
    Settings steady;  // applied once
    // Moving: two sets of values swapped every `period` blocks (period 1: a
    // control change every block).
    Settings movingA, movingB;
    // Used as a divisor, so it must not be zero. Where movingA and movingB are equal, the period
    // of 1000000 just makes reapplying them rare.
    int32_t period;
    float level;  // input noise peak
};

// The fifteen glides of one parametric equaliser between two extremes.
Settings parametricGlides(bool high, int32_t firstRow = 0)
{
    // firstRow shifts every row, which lets the mid/side equaliser address its second group: with
    // 18, the first gain lands on row 19.
    Settings s;
    // Parallel tables: index k picks one band in all of them. Band 2 has gain, frequency and Q on
    // rows 7, 8 and 9, and its frequency moves between 80 and 5000 Hz.
    const int32_t gain[] = {1, 4, 7, 10, 14}, freq[] = {2, 5, 8, 11, 15}, q[] = {3, 6, 9, 12, 16};
    const float lowFreq[] = {25, 25, 80, 80, 1000}, highFreq[] = {400, 5000, 5000, 20000, 20000};
    for (int k = 0; k < 5; ++k) {
        s.push_back({firstRow + gain[k], high ? 15.0f : -15.0f});
        s.push_back({firstRow + freq[k], high ? highFreq[k] : lowFreq[k]});
        s.push_back({firstRow + q[k], high ? 4.0f : 0.3f});
    }
    return s;
}

// Takes the first list by value, so it can be extended without touching the caller's.
Settings concat(Settings a, const Settings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Setup> setups()
{
    // Shared by both parametric entries. These rows all lie below the second group at 18, so the
    // mid/side engine's steady case sets gains in its first group only.
    const Settings peq = {{1, 6}, {4, -4}, {7, 3}, {10, -2}, {14, 5}};
    // In the moving mid/side entries the two groups go in opposite directions: while one heads for
    // its high extreme the other heads for its low one. A period of 100 blocks is 1600 samples,
    // about 36 ms at 44.1 kHz.
    return {
        {"185 parametric EQ", [] { return std::make_unique<ParametricEqEngine>(); }, peq,
         parametricGlides(false), parametricGlides(true), 100, 0.25f},
        {"316 mid/side parametric EQ", [] { return std::make_unique<MidSideEqEngine>(); }, peq,
         concat(parametricGlides(false), parametricGlides(true, 18)),
         concat(parametricGlides(true), parametricGlides(false, 18)), 100, 0.25f},
        {"181 three-band EQ", [] { return std::make_unique<ThreeBandEqEngine>(); },
         {{1, 6}, {4, -4}, {8, 3}}, {{5, 500}, {4, -6}}, {{5, 2000}, {4, 6}}, 1, 0.25f},
        {"180 LPF/HPF", [] { return std::make_unique<CutFilterEngine>(); }, {{1, 2}, {3, 2}},
         {{0, 20}, {2, 20000}}, {{0, 20000}, {2, 20}}, 100, 0.25f},
        {"310 mid/side LPF/HPF", [] { return std::make_unique<MidSideCutFilterEngine>(); },
         {{1, 2}, {3, 2}, {5, 2}, {7, 2}},
         {{0, 20}, {2, 20000}, {4, 20000}, {6, 20}}, {{0, 20000}, {2, 20}, {4, 20}, {6, 20000}},
         100, 0.25f},
        {"289 creative filter", [] { return std::make_unique<ModFilterEngine>(); },
         {{2, 3}, {3, 2}, {4, 1}},
         {{2, 3}, {3, 2}, {4, 1}, {5, 1}, {6, 100}, {9, 22.2f}},
         {{2, 3}, {3, 2}, {4, 1}, {5, 1}, {6, 100}, {9, 22.2f}}, 1000000, 0.25f},
        {"graphic EQ model 0", [] { return std::unique_ptr<EffectEngine>(createGraphicEqEngine(0)); },
         {{0, 6}, {2, -6}, {4, 3}}, {{1, 12}}, {{1, -12}}, 1, 0.25f},
        {"graphic EQ model 1", [] { return std::unique_ptr<EffectEngine>(createGraphicEqEngine(1)); },
         {{0, 6}, {3, -6}, {6, 3}}, {{2, 12}}, {{2, -12}}, 1, 0.25f},
        {"graphic EQ bank, model 2", [] { return std::make_unique<GraphicEqBank>(); },
         {{0, 2}, {2, 6}, {5, -6}, {8, 3}}, {{0, 2}, {4, 12}}, {{0, 2}, {4, -12}}, 1, 0.25f},
        {"286 multiband compressor", [] { return std::make_unique<MultibandCompressorEngine>(false); },
         {}, {{5, 24}, {10, 24}, {15, 24}, {20, 24}}, {{5, 24}, {10, 24}, {15, 24}, {20, 24}},
         1000000, 1.0f},
        {"313 multiband compressor, threshold",
         [] { return std::make_unique<MultibandCompressorEngine>(true); }, {},
         {{5, -40}, {10, -40}, {15, -40}, {20, -40}}, {{5, -40}, {10, -40}, {15, -40}, {20, -40}},
         1000000, 1.0f},
    };
}

constexpr int kInputBlocks = 64;

// A steady run first processes 4000 untimed blocks, 64000 samples or about 1.45 s, before
// measuring. A moving run skips this and starts from movingA.
void runEngine(benchmark::State& state, const Setup& setup, bool moving)
{
    std::unique_ptr<EffectEngine> engine = setup.make();
    engine->createParamValues();
    engine->reset();
    engine->setActiveState(1);
    engine->setSampleRate(44100.0f, 2, 2);
    for (const auto& [row, value] : moving ? setup.movingA : setup.steady)
        engine->setParameter(row, value, 0);

    // Left and right buffers alternate, so block b occupies indices 2b and 2b + 1.
    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * 2));
    uint32_t random = 12345;
    for (dsp::SignalBuffer& block : input)
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            block[n] = setup.level * dsp::lcgSample(random);
        }
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    // Steady: let every glide and gain settle first.
    if (!moving)
        for (int b = 0; b < 4000; ++b)
            engine->process(out, &input[size_t(2 * (b % kInputBlocks))], 0);

    int b = 0;
    // Counted apart from b, which wraps at 64 and so could never mark a period of 100 blocks.
    int64_t blocks = 0;
    bool second = false;
    for (auto _ : state) {
        // With a period of 100, movingA is applied at block 0, movingB at 100 and movingA again at
        // 200. The setParameter calls are inside the timed loop: at period 1 every block carries
        // their full cost, at 100 it is spread over the period.
        if (moving && blocks % setup.period == 0) {
            for (const auto& [row, value] : second ? setup.movingB : setup.movingA)
                engine->setParameter(row, value, 0);
            second = !second;
        }
        engine->process(out, &input[size_t(2 * b)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
        ++blocks;
    }
    state.SetLabel("ns per 16-sample stereo block");
}

const bool kRegistered = [] {
    // Static because the benchmark lambdas keep references to its elements and run long after this
    // initialiser has returned; a plain local would leave them dangling.
    static const std::vector<Setup> all = setups();
    for (const Setup& setup : all) {
        for (bool moving : {false, true}) {
            const std::string name =
                std::string(setup.name) + "/" + (moving ? "moving" : "steady");
            // The entry is captured by reference, but moving by value, since that loop variable is
            // gone by the time the benchmark runs.
            benchmark::RegisterBenchmark(name.c_str(), [&setup, moving](benchmark::State& state) {
                runEngine(state, setup, moving);
            })->Unit(benchmark::kNanosecond);
        }
    }
    return true;
}();

}  // namespace
