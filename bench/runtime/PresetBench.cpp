// Preset databases: opening a file of 128 banks x 128 slots (the whole index
// is read), importing one full bank document, and merging 20 factory banks
// into a new user file. Files live in a scratch folder; SQLite syncs each
// commit to disk as it does for users.
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "effects/runtime/PresetManager.h"
#include "effects/runtime/XmlBinary.h"

#include <memory>

namespace {

constexpr int kSlots = 128;

// A plug-in state of about 2 KB, as a preset's content.
juce::MemoryBlock presetContent(int seed)
{
    // Values depend on the seed, so presets differ: seed 1 with i = 2 gives (131 + 34) % 1000 /
    // 1000 = 0.165. They stay within 0 to 0.999.
    juce::XmlElement state("state");
    for (int i = 0; i < 40; ++i)
    {
        auto* parameter = state.createNewChildElement("param");
        parameter->setAttribute("id", "parameter" + juce::String(i));
        parameter->setAttribute("value", (seed * 131 + i * 17) % 1000 / 1000.0);
    }
    juce::MemoryBlock block;
    qz::copyXmlToBinary(state, block);
    return block;
}

// Declare it first in a benchmark: locals die in reverse order, so the managers are gone before
// the folder under their database files is deleted. The JUCE initialiser is the first member, so
// it outlives the folder's removal.
class Scratch
{
public:
    Scratch()
    {
        // createTempFile only picks an unused name; the folder exists once createDirectory has
        // run.
        folder = juce::File::createTempFile("presetbench");
        folder.createDirectory();
    }
    ~Scratch() { folder.deleteRecursively(); }
    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }

private:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
};

// banks x kSlots, every fourth slot filled.
std::unique_ptr<qz::PresetManager> makeFile(const juce::File& file, int banks)
{
    file.deleteFile();
    qz::PresetManager::createDatabase(file);
    auto manager = std::make_unique<qz::PresetManager>("Bench", kSlots, file);
    manager->open(true, false);
    for (int b = 0; b < banks; ++b)
    {
        // The loop relies on each new bank landing at the end, since the slots are then filled by
        // index b. Filling p = 0, 4, ... 124 gives 32 presets a bank, or 4,096 for 128 banks.
        manager->insertBank(-1, "Bank " + juce::String(b), "", false);
        for (int p = 0; p < kSlots; p += 4)
            manager->setPresetContent(b, p, presetContent(b * kSlots + p), false);
    }
    return manager;
}

void BM_OpenAndReloadIndex(benchmark::State& state)
{
    Scratch scratch;
    const juce::File file = scratch.file("presets.db");
    // The returned manager is dropped at once, so it is destroyed before the measured one opens
    // the same file.
    makeFile(file, 128);
    qz::PresetManager manager("Bench", kSlots, file);
    for (auto _ : state)
    {
        manager.open(false, false);
        benchmark::DoNotOptimize(manager.getNumBanks());
        // Closing is timed along with opening, and lets the next iteration open the file afresh.
        manager.close(false);
    }
}
BENCHMARK(BM_OpenAndReloadIndex)->Unit(benchmark::kMillisecond);

void BM_InsertFullBankFromXml(benchmark::State& state)
{
    Scratch scratch;
    auto manager = makeFile(scratch.file("presets.db"), 1);
    // makeFile fills only every fourth slot; this writes all 128 so that the exported bank is
    // full.
    for (int p = 0; p < kSlots; ++p)
        manager->setPresetContent(0, p, presetContent(p), false);
    std::unique_ptr<juce::XmlElement> bank(manager->createBankXml(0, false));
    for (auto _ : state)
    {
        // The import gets its own copy, leaving the exported bank unchanged for the next
        // iteration. The copy is part of the measured time.
        juce::XmlElement document(*bank);
        benchmark::DoNotOptimize(manager->insertBankFromXml(-1, document, "", false));
        state.PauseTiming();
        // The file holds one bank before the import, so the new one is at index 1. Removing it
        // keeps the file from growing across iterations.
        manager->deleteBank(1, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertFullBankFromXml)->Unit(benchmark::kMillisecond);

void BM_MergeTwentyFactoryBanks(benchmark::State& state)
{
    Scratch scratch;
    const juce::File factoryFile = scratch.file("factory-presets.db");
    makeFile(factoryFile, 20);
    qz::PresetManager factory("Bench", kSlots, factoryFile);
    factory.open(false, false);
    const juce::File userFile = scratch.file("presets.db");
    for (auto _ : state)
    {
        state.PauseTiming();
        userFile.deleteFile();
        qz::PresetManager::createDatabase(userFile);
        // Local to the iteration, so it is destroyed before the next one deletes the file. That
        // destruction falls after timing has resumed.
        qz::PresetManager user("Bench", kSlots, userFile);
        user.open(true, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(user.mergeNewBanks(factory, 5123, false));
    }
}
BENCHMARK(BM_MergeTwentyFactoryBanks)->Unit(benchmark::kMillisecond);

}  // namespace
