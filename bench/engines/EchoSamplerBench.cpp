// Nanoseconds per 16-sample block of the multi-head echo with every head and
// the hiss on, the polyphonic octave generator with all four voices, the
// console-and-tape strip with its 4x oversampling, and the sample player for
// each waveform; mono and stereo, at 44.1 and 96 kHz, under flush-to-zero as
// the rack runs them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "effects/dsp/CodedAudio.h"
#include "effects/core/EffectEngine.h"
#include "effects/engines/EffectEngines.h"
#include "bench/engines/EngineBenchSupport.h"
#include "effects/engines/tape/ConsoleTapeStripEngine.h"

namespace {

using enginebench::prepared;

struct Setup
{
    int32_t id;  // -1: the console-and-tape strip (no id)
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;  // plain values by row
};

std::vector<std::pair<int32_t, float>> allEchoHeads()
{
    // Selectors on play and feedback masks, every head of both sections,
    // feedback, wow and hiss, the Bottom section on output 1.
    std::vector<std::pair<int32_t, float>> s = {{7, 1.0f},  {18, 1.0f}, {6, 6.0f}, {17, 6.0f},
                                                {29, 5.0f}, {38, 5.0f}, {37, 1.0f}, {30, 1.0f}};
    for (int32_t row = 8; row < 16; ++row)
        s.push_back({row, 1.0f});
    for (int32_t row = 19; row < 27; ++row)
        s.push_back({row, 1.0f});
    return s;
}

const Setup kSetups[] = {
    {412, "multi-head echo, all heads and hiss", allEchoHeads()},
    {318, "octave generator, four voices", {{1, 6.0f}, {2, 6.0f}, {3, 6.0f}, {4, 6.0f}, {8, 4.0f}}},
    {-1, "console-and-tape strip, 4x", {{19, 1.0f}}},
    {326, "sample player, sine", {{0, 0.0f}}},
    {326, "sample player, square", {{0, 1.0f}}},
    {326, "sample player, noise", {{0, 2.0f}}},
    {326, "sample player, 48 kHz sample", {{0, 3.0f}}},
};

// A second of a 48 kHz tone, handed over as a preset would.
void loadSample(EffectEngine& engine)
{
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * std::sin(0.05f * float(i));
    std::vector<uint32_t> words(size_t(dsp::codedAudioMaxWords(1, int32_t(tone.size()))));
    const int32_t n = dsp::encodeCodedSample(words.data(), tone.data(), nullptr, 48000.0f, 1, int32_t(tone.size()));
    engine.setData(0, words.data(), n);
    engine.idle();
}

void runEngine(benchmark::State& state, const Setup& setup, int32_t channels, float rate)
{
    std::unique_ptr<EffectEngine> engine;
    if (setup.id > 0) {
        engine = prepared(setup.id, channels, channels, rate);
    } else {
        engine.reset(createConsoleTapeStripEngine());
        engine->reset();
        engine->setSampleRate(rate, channels, channels);
    }
    for (const auto& [row, value] : setup.settings)
        engine->setParameter(row, value, 0);
    if (setup.id == 326)
        loadSample(*engine);
    enginebench::timeBlocks(state, *engine, channels);
}

const bool kRegistered = [] {
    registerEffectEngines();
    enginebench::registerLayoutsAndRates(kSetups, [](benchmark::State& state, const Setup& setup, int32_t channels,
                                                     float rate) { runEngine(state, setup, channels, rate); });
    return true;
}();

}  // namespace
