// The rhythm engine's costs: one network pass per meter, reading the largest
// weight set from its text, the tap-rhythm search over 5000 grooves, and the
// clean-up of a tapped two-bar pattern.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/ConfigFile.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "kit/PieceVendor.h"
#include "resources/ResourceTable.h"
#include "foundation/Resources.h"
#include "rhythmsearch/RhythmSearch.h"
#include "database/HitPatternMaker.h"
#include "database/SQLMidiConnection.h"
#include "tests/Common/rhythmsearch/WeightText.h"

namespace {

using rhythmtest::weightText;

// Random weights of every set as the program's built-in resources.
struct Weights
{
    // The fixed seed gives the same weights in each run. A set has three texts: W with input x
    // hidden numbers (192 x 200 = 38400 for 34), C with one per input and B with one per hidden
    // unit.
    Weights()
    {
        std::mt19937 random {73};
        const struct
        {
            const char* digits;
            int input, hidden;
        } sets[] = {{"34", 192, 200}, {"44", 256, 50}, {"68", 192, 100}, {"78", 224, 50}, {"LATIN", 256, 50}};
        for (const auto& set : sets)
        {
            add("W" + std::string(set.digits), weightText(set.input, set.hidden, random));
            add("C" + std::string(set.digits), weightText(1, set.input, random));
            add("B" + std::string(set.digits), weightText(1, set.hidden, random));
        }
        // The table keeps raw pointers into the strings, so it is filled only after the last
        // add(). A growing vector moves its strings, and the characters of a short one such as W34
        // move with it.
        for (size_t i = 0; i < names.size(); ++i)
        {
            const auto* begin = reinterpret_cast<const unsigned char*>(texts[i].c_str());
            // The end pointer lies one past the last character, so the terminating zero isn't part
            // of the resource.
            table.push_back({"ConfigFile", names[i].c_str(), begin, begin + texts[i].size()});
        }
        setResourceTableForTesting(table);
    }
    void add(std::string name, std::string text)
    {
        names.push_back(std::move(name));
        texts.push_back(std::move(text));
    }
    // names and texts run in parallel: entry i of one belongs to entry i of the other. Both must
    // stay unchanged while the resource table is in use.
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<ResourceTableEntry> table;
};

Weights& weights()
{
    // Built on the first call and kept until the program exits, which the pointers in the resource
    // table rely on. Each benchmark that loads a network calls weights() before it does so.
    static Weights w;
    return w;
}

// Writes a layout as text and parses it. Piece i plays note 30 + i, so kick, snare and hi-hat are
// notes 34, 35 and 36, the ones the loops below use. The caller must release() the result.
PieceVendor* layout(int pieces)
{
    std::string text = "Product \"Bench\"\n";
    for (int i = 0; i < pieces; ++i)
    {
        const std::string name = i == 4 ? "Kick" : i == 5 ? "Snare" : i == 6 ? "Hi-Hat" : "Piece " + std::to_string(i);
        text += "name \"" + name + "\" {\n note " + std::to_string(30 + i) + "\n}\n";
    }
    auto* vendor = new PieceVendor;
    ConfigFile file(text, "bench layout");
    vendor->readText(file);
    return vendor;
}

void BM_NetworkPass(benchmark::State& state)
{
    weights();
    const int numerator = static_cast<int>(state.range(0));
    const int denominator = static_cast<int>(state.range(1));
    const bool latin = state.range(2) != 0;
    MidiLoop loop(numerator, denominator);
    PieceVendor* vendor = layout(8);
    MidiNow engine;
    std::vector<bool> mask;
    // The weights are loaded first, and the grid is prepared only if that succeeded.
    if (!engine.loadWeightsForLoop(loop, latin) || !engine.prepareGrid(loop, *vendor, mask))
    {
        state.SkipWithError("no weights");
        vendor->release();
        return;
    }
    // Puts one hit in every other row, in columns 0, 2, 4 and 6 in turn: row 2 uses column 2, and
    // row 10 uses column 2 again.
    for (size_t p = 0; p < engine.grid.size(); p += 2)
        engine.grid[p][p % 8] = 1.0f;
    // Copied after the hits are set, so that both grids hold the same pattern.
    engine.gridRows = engine.grid;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.reconstructGrid());
    state.counters["inputs"] = engine.network.inputSize;
    state.counters["hidden"] = engine.network.hiddenSize;
    vendor->release();
}
// 32 taps on two bars of 4/4 at 120, sixteenths with a human wobble: the
// autocorrelation and one network pass per candidate up to 180 beats per
// minute. The loop is copied fresh for every round, outside the timing.
void BM_CleanUpTappedLoop(benchmark::State& state)
{
    weights();
    PieceVendor* vendor = layout(8);
    const HitPatternMaker hitPatterns(nullptr);
    MidiLoop taps(4, 4, 24, 8);
    std::mt19937 random {11};
    std::uniform_real_distribution<double> wobble(-0.04, 0.04);
    // Tap i lies at i * 0.25 beats, up to 0.04 early or late, so neighbours stay at least 0.17
    // apart and in order. The max keeps the first tap from falling before 0. Kicks land on the
    // beats, snares halfway between them and hi-hats on the odd taps: tap 5 is a hi-hat near beat
    // 1.25.
    for (int i = 0; i < 32; ++i)
        taps.addNote(std::max(0.0, i * 0.25 + wobble(random)), i % 4 == 0 ? 34 : i % 4 == 2 ? 35 : 36, 100, 0.05, 0);
    taps.length = 8.0;
    MidiNow engine;
    size_t candidates = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        MidiLoop loop(4, 4, 24, 8);
        loop.copyFrom(taps);
        state.ResumeTiming();
        engine.cleanUpTappedLoop(&hitPatterns, loop, 120.0, vendor);
        benchmark::DoNotOptimize(loop.events.data());
    }
    {
        // Repeats the tempo analysis once on the untouched taps, outside the timing, to report how
        // many candidates the measured time covers.
        MidiNoteModel model;
        NoteInfoList notes;
        midiLoopToNoteInfos(model, notes, taps, false, false, -1.0f, true);
        candidates = analyseTapTempo(notes, 120.0).candidates.size();
    }
    state.counters["candidates"] = static_cast<double>(candidates);
    vendor->release();
}
BENCHMARK(BM_CleanUpTappedLoop)->Unit(benchmark::kMicrosecond);

// The arguments are numerator, denominator and the Latin flag; the last case is 4/4 again, with
// the Latin weights requested.
BENCHMARK(BM_NetworkPass)
    ->Args({3, 4, 0})
    ->Args({4, 4, 0})
    ->Args({6, 8, 0})
    ->Args({7, 8, 0})
    ->Args({4, 4, 1})
    ->Unit(benchmark::kMicrosecond);

// The 3/4 set (192 x 200) is the largest text.
void BM_LoadLargestSet(benchmark::State& state)
{
    weights();
    MidiLoop waltz(3, 4);
    for (auto _ : state)
    {
        // A new network for each round, so that no round starts with weights already loaded.
        RhythmNetwork network;
        benchmark::DoNotOptimize(network.load(waltz, false));
    }
    size_t bytes = 0;
    // Only W34, C34 and B34 contain these digits, so the sum is the text size of the 3/4 set
    // alone.
    for (size_t i = 0; i < weights().names.size(); ++i)
        if (weights().names[i].find("34") != std::string::npos)
            bytes += weights().texts[i].size();
    state.counters["text bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadLargestSet)->Unit(benchmark::kMillisecond);

// Returns the path of a newly generated database, or an empty string if the generator failed. An
// older file of that name is deleted first, and the fixed seed keeps the command the same between
// runs.
std::string grooveDatabase(int grooves)
{
    const std::string path = "/tmp/marovia-bench-rhythm-" + std::to_string(grooves) + ".db";
    std::remove(path.c_str());
    const std::string command = "/usr/bin/python3 '" MAROVIA_GROOVE_GENERATOR "' '" + path + "' --grooves "
                                + std::to_string(grooves) + " --libraries 4 --folders 10 --seed 3";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

// A one-bar query of kick, snare and hi-hat (pieces 4 to 6 of a 20-piece
// layout, the groups the generated grooves play).
void BM_SearchGroovesByRhythm(benchmark::State& state)
{
    // The library may call this function several times while it settles the number of iterations;
    // the static generates the database just once.
    static const std::string file = grooveDatabase(5000);
    if (file.empty())
    {
        state.SkipWithError("no database");
        return;
    }
    PieceVendor* vendor = layout(20);
    SQLMidiConnection connection(file, nullptr);
    connection.open(1, 0, true);
    MidiLoop query(4, 4);
    query.addNote(0.0, 34, 100, 0.1, 9);
    query.addNote(2.5, 34, 100, 0.1, 9);
    query.addNote(1.0, 35, 100, 0.1, 9);
    query.addNote(3.0, 35, 100, 0.1, 9);
    for (int i = 0; i < 8; ++i)
        query.addNote(i * 0.5, 36, 90, 0.1, 9);
    // The notes were added instrument by instrument, not in time order, so they have to be sorted.
    query.sortEvents();
    query.length = 4.0;
    query.lengthFinal = 1;
    size_t found = 0;
    for (auto _ : state)
    {
        // A fresh list for each round, so found is the result count of the last search and not a
        // running total.
        std::vector<RhythmMatch> results;
        searchGroovesByRhythm(connection, &query, *vendor, nullptr, false, {}, results, -1);
        found = results.size();
    }
    state.counters["ranked"] = static_cast<double>(found);
    connection.close();
    vendor->release();
}
// Wall time, so that waiting for the disk counts as part of a search.
BENCHMARK(BM_SearchGroovesByRhythm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
