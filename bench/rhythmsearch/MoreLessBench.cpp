// More/Less editing of one instrument over an 8-bar block with the shipped
// 4/4 network: the hi-hat thinned out (0.45) and filled in (0.55). Each
// added or removed hit costs a network pass, the added ones a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/KitPieceProvider.h"
#include "midi/MidiDrumContainer.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "tests/Common/rhythmsearch/TableInstruments.h"
#include "kit/PieceVendor.h"

namespace {

void changeAmountOfEightBars(benchmark::State& state)
{
    KitPieceProvider layouts;
    layouts.readVendorList();
    PieceVendor& vendor = *layouts.getVendor(0);
    rhythmtest::TableInstruments kit(vendor);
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
