// More/Less editing of one instrument over an 8-bar block with the shipped
// 4/4 network: the hi-hat thinned out (0.45) and filled in (0.55). Each
// added or removed hit costs a network pass, the added ones a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KitPieceProvider.h"
#include "MidiDrumContainer.h"
#include "MidiDrumContainerListener.h"
#include "MidiLoop.h"
#include "MidiNow.h"
#include "MidiNowListener.h"
#include "PieceParser.h"
#include "PieceVendor.h"

namespace {

// The layout's pieces as the block's instruments.
class BenchInstruments : public MidiDrumContainerListener, public MidiNowListener
{
public:
    explicit BenchInstruments(const PieceVendor& vendor) : vendor(vendor) {}
    int instrumentOfNote(int note) override { return vendor.indexOfPieceByNote(note); }
    int mainNoteOfInstrument(int instrument) override
    {
        const PieceParser* piece = vendor.getPiece(instrument);
        return piece ? piece->mainKey() : -1;
    }
    bool stopRequested() override { return false; }
    void markBusy(bool) override {}
    int matchingNoteInInstrument(int, int) override { return -1; }
    std::string noteDisplayName(int, bool, bool) override { return " -"; }
    std::string articulationOfNote(int) override { return {}; }
    int noteOfArticulation(int, const std::string&) override { return -1; }
    std::vector<bool> instrumentsPlayedIn(const MidiLoop& loop, float from, float to) override
    {
        std::vector<bool> played(vendor.pieceCount(), false);
        for (const MidiMessage& e : loop.events)
            if (e.isNoteOn() && e.time >= from && e.time < to && instrumentOfNote(e.data1) >= 0)
                played[size_t(instrumentOfNote(e.data1))] = true;
        return played;
    }
    void notesOfInstrument(int instrument, std::vector<int>& notes, bool) override
    {
        notes = {mainNoteOfInstrument(instrument)};
    }
    int noteOfPad(int instrument, int) override { return mainNoteOfInstrument(instrument); }
    int instrumentCount() override { return int(vendor.pieceCount()); }
    int percussionLoopCount() override { return 0; }
    int instrumentIndexByName(const std::string&) override { return -1; }
    std::string instrumentName(int) override { return {}; }
    int adjustVelocity(int delta, int velocity, bool) override { return velocity + delta; }
    bool hasMultipleArticulationVelocities(int, int) override { return false; }
    bool pieceSettingUnused(int, double) override { return false; }

private:
    const PieceVendor& vendor;
};

void changeAmountOfEightBars(benchmark::State& state)
{
    KitPieceProvider layouts;
    layouts.readVendorList();
    PieceVendor& vendor = *layouts.getVendor(0);
    BenchInstruments kit(vendor);
    auto* groove = new MidiLoop(4, 4);
    for (int beat = 0; beat < 32; ++beat) {
        groove->addNote(beat, beat % 2 == 0 ? 36 : 38, 110, 0.1, 9);
        groove->addNote(beat, 42, 90, 0.1, 9);
        groove->addNote(beat + 0.5, 42, 70, 0.1, 9);
    }
    groove->sortEvents();
    groove->length = 32.0;
    auto* playing = new MidiLoop(4, 4);
    playing->copyFrom(*groove);
    MidiDrumContainer block(&kit, playing, groove, &vendor);
    block.rebuildLoop();
    const int hat = vendor.indexOfPieceByNote(42);
    MidiNow engine;
    engine.kitListener = &kit;
    engine.loadWeightsForLoop(*groove, false);
    const double amount = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        engine.setRandomSeed(1);
        engine.changeAmount(block, vendor, kit, hat, -1, amount);
        benchmark::DoNotOptimize(block.moreLessLoop->events.size());
    }
    state.SetLabel("amount " + std::to_string(amount).substr(0, 4));
}
BENCHMARK(changeAmountOfEightBars)->Arg(45)->Arg(55)->Unit(benchmark::kMillisecond);

}  // namespace
