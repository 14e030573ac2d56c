// Nanoseconds per 16-sample stereo block of the ten-band equaliser (331) at
// 44.1 kHz, steady (settled glides) and gliding (every band's frequency, gain
// and Q under way: the targets flip every 100 blocks, so they never arrive and
// every band is redesigned on every block). Three layouts: gentle slopes in
// mixed modes, all-steep designs (order-6 band shelves, order-8 shelves), and
// the gentle layout with every band in mid/side. Runs under flush-to-zero,
// as the rack does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/dsp/ScopedFlushToZero.h"
#include "effects/dsp/SharedRandom.h"
#include "effects/dsp/SignalBuffer.h"
#include "effects/engines/eq/TenBandEqEngine.h"
#include "effects/core/params/TenBandEqParams.h"

namespace {

struct Layout
{
    const char* name;
    int modes[10];
    int slopes[10];
    bool midSide;
};

const Layout kLayouts[] = {
    {"gentle", {0, 5, 4, 4, 2, 4, 3, 4, 6, 1}, {2, 1, 0, 1, 1, 2, 1, 0, 1, 2}, false},
    {"steep", {4, 5, 4, 4, 6, 4, 7, 4, 9, 8}, {5, 5, 5, 4, 5, 3, 5, 5, 5, 5}, false},
    {"mid/side", {0, 5, 4, 4, 2, 4, 3, 4, 6, 1}, {2, 1, 0, 1, 1, 2, 1, 0, 1, 2}, true},
};

int32_t row(int32_t band, int32_t k)
{
    return kTenBandEqRowsPerBand * band + k;
}

// Frequencies spread over the bands; `high` moves every band up an octave
// and flips the gains, and Q moves between 0.7 and 2.
void setTargets(TenBandEqEngine& eq, bool high)
{
    for (int32_t b = 0; b < TenBandEqEngine::kBandCount; ++b) {
        const float f = 60.0f * float(1 << (b / 2)) * (b % 2 ? 1.5f : 1.0f) * (high ? 2.0f : 1.0f);
        for (int32_t side : {0, 5}) {
            eq.setParameter(row(b, side + 1), high ? 6.0f : -6.0f, 0);
            eq.setParameter(row(b, side + 2), f, 0);
            eq.setParameter(row(b, side + 3), high ? 2.0f : 0.7f, 0);
        }
    }
}

constexpr int kInputBlocks = 64;

void runEqualiser(benchmark::State& state, const Layout& layout, bool gliding)
{
    TenBandEqEngine eq;
    eq.createParamValues();
    eq.reset();
    eq.setActiveState(1);
    eq.setSampleRate(44100.0f, 2, 2);
    for (int32_t b = 0; b < TenBandEqEngine::kBandCount; ++b) {
        for (int32_t side : {0, 5}) {
            eq.setParameter(row(b, side + 0), float(layout.modes[b]), 0);
            eq.setParameter(row(b, side + 4), float(layout.slopes[b]), 0);
        }
        eq.setParameter(row(b, 10), layout.midSide ? 1.0f : 0.0f, 0);
    }
    setTargets(eq, false);

    std::vector<dsp::SignalBuffer> input(size_t(kInputBlocks * 2));
    uint32_t random = 12345;
    for (dsp::SignalBuffer& block : input)
        for (int n = 0; n < dsp::kBlockSize; ++n) {
            random = dsp::lcgStep(random);
            block[n] = 0.25f * dsp::lcgSample(random);
        }
    dsp::SignalBuffer out[2];
    dsp::ScopedFlushToZero flush;
    if (!gliding)
        for (int b = 0; b < 4000; ++b)
            eq.process(out, &input[size_t(2 * (b % kInputBlocks))], 0);

    int b = 0;
    int64_t blocks = 0;
    bool high = true;
    for (auto _ : state) {
        if (gliding && blocks % 100 == 0) {
            setTargets(eq, high);
            high = !high;
        }
        eq.process(out, &input[size_t(2 * b)], 0);
        benchmark::DoNotOptimize(out[0][0]);
        b = (b + 1) % kInputBlocks;
        ++blocks;
    }
    state.SetLabel("ns per 16-sample stereo block");
}

const bool kRegistered = [] {
    for (const Layout& layout : kLayouts) {
        for (bool gliding : {false, true}) {
            const std::string name = std::string("331 ten-band EQ, ") + layout.name + "/" +
                                     (gliding ? "gliding" : "steady");
            benchmark::RegisterBenchmark(name.c_str(), [&layout, gliding](benchmark::State& state) {
                runEqualiser(state, layout, gliding);
            })->Unit(benchmark::kNanosecond);
        }
    }
    return true;
}();

}  // namespace
