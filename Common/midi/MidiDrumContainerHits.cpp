// Where an instrument's hits fall on the eighth-of-a-beat grid of a bar.
#include "midi/MidiDrumContainer.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiLoop.h"

// Needs source.events in time order, because both breaks end the scan at the first late event. A
// negative to stands for the loop's full length, and without a listener the mask comes back all
// false.
void MidiDrumContainer::markHitPositions(const MidiLoop& source, int instrument, double from, double to,
                                         std::vector<bool>& mask) const
{
    std::fill(mask.begin(), mask.end(), false);
    if (!listener)
        return;
    const double end = to < 0.0 ? source.length : to;
    for (const MidiMessage& e : source.events) {
        if (e.time >= end)
            break;
        if (!e.isNoteOn() || e.time < from || instrumentOfNote(e.data1) != instrument)
            continue;
        // Half a cell is added before flooring, so a hit lands on its nearest eighth: 0.44 beats
        // past from gives 0.5025 * 8 = 4.02, position 4.
        const auto position = static_cast<long>(std::floor((e.time - from + 0.0625) * 8.0));
        if (position >= static_cast<long>(mask.size()))
            break;
        if (position >= 0)
            mask[static_cast<size_t>(position)] = true;
    }
}
