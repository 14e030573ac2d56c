/*
 * Replaces an instrument's hits in a block's More/Less loop by evenly spaced ones, and counts an
 * instrument's onsets in a loop on a finer grid. Both map notes to instruments through a kit
 * listener: the first takes it from the block, the second needs setListener first.
 */
#include "tests/Common/songtrack/GridRhythmStandIn.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "midi/MidiDrumContainer.h"
#include "midi/MidiDrumContainerListener.h"
#include "midi/MidiLoop.h"

namespace {
constexpr double kHitSpacing = 0.5;          // beats between the hits it places
constexpr double kCell = 0.125;          // onset cell: an eighth of a beat
}

void GridRhythmStandIn::changeInstrument(MidiDrumContainer& block, int32_t instrument, int32_t seedNote,
                                         double amount)
{
    // A changed instrument plays from the block's More/Less loop.
    MidiLoop* moreLess = block.moreLessLoop.get();
    MidiDrumContainerListener* kit = block.getListener();
    if (!moreLess || !kit || instrument < 0)
        return;
    // Old hits go first, so repeated changes do not pile up. With a negative seed note the
    // instrument is left empty.
    moreLess->removePieceEvents(instrument, 0.0, block.RealEndTime, *kit);
    const int slots = int(block.RealEndTime / kHitSpacing);
    // Rounds to the nearest count: 4 beats give 8 slots, and 0.62 * 8 + 0.5 = 5.46 gives 5 hits,
    // at 0 to 2.0.
    const int wanted = int(std::clamp(amount, 0.0, 1.0) * slots + 0.5);
    for (int i = 0; i < wanted && seedNote >= 0; ++i)
        moreLess->addNote(i * kHitSpacing, seedNote, kVelocity, kHitLength, 0);
    moreLess->sortEvents();
    // Every step asked for was placed.
    overshootSteps.store(0, std::memory_order_relaxed);
}

int32_t GridRhythmStandIn::countGridOnsets(int32_t instrument, const MidiLoop& loop, int32_t minVelocity,
                                           double from, double to)
{
    if (!listener)
        return 0;
    // A negative end means the whole loop.
    if (to < 0)
        to = loop.length;
    std::set<long> cells;
    for (const MidiMessage& e : loop.events)
        if (e.isNoteOn() && e.data2 > minVelocity && e.time >= from && e.time < to &&
            listener->instrumentOfNote(e.data1) == instrument)
            cells.insert(long(std::floor((e.time - from + kCell / 2) / kCell)));
    // Hits in one cell count once: 0.48 and 0.52 both land in cell 4. Half a cell is added so that
    // a slightly early hit joins its grid point.
    return int32_t(cells.size());
}
