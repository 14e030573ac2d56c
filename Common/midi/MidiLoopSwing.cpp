// Swing: off-beat notes of a grid played late.
#include <algorithm>
#include <cmath>

#include "midi/MidiLoop.h"

namespace {

// Swing grids are straight grids from eighths down (notes per whole note).
constexpr double kCoarsestSwingGrid = 8.0;

bool isTriplet(double stepBeats)
{
    const double perBeat = 1.0 / stepBeats;
    return std::fabs(perBeat * 3.0 - std::round(perBeat * 3.0)) < 1e-9
           && std::fabs(perBeat - std::round(perBeat)) > 1e-9;
}

}  // namespace

void MidiLoop::applySwing(double grid, double amount, int lowNote, int highNote, int channel)
{
    if (amount == 0.0 || !std::isfinite(amount) || events.empty())
        return;
    if (grid == -1.0) {
        const double step = detectGrid(lowNote, highNote, channel, 0.1);
        // A groove on a triplet grid is swung already.
        if (isTriplet(step))
            return;
        grid = std::max(kCoarsestSwingGrid, 4.0 / step);
    }
    if (!(grid > 0.0) || !std::isfinite(grid))
        return;
    const double step = 4.0 / grid;                 // beats per grid step
    const double shift = step / 3.0 * amount;       // 4 / (3 grid) x amount
    const double tolerance = step / 4.0;            // played this close counts as on the grid

    const size_t n = events.size();
    std::vector<double> newTimes(n);
    for (size_t i = 0; i < n; ++i)
        newTimes[i] = events[i].time;
    for (size_t i = 0; i < n; ++i) {
        const MidiMessage& e = events[i];
        if (!e.isNoteOn() || e.data1 < lowNote || e.data1 > highNote
            || (channel >= 0 && e.channel() != channel))
            continue;
        const double k = std::round(e.time / step);
        if (std::fabs(e.time - k * step) > tolerance || std::fmod(std::fabs(k), 2.0) != 1.0)
            continue;
        newTimes[i] = e.time + shift;
        // Its note-off moves along, but never past the next event of the note.
        for (size_t j = i + 1; j < n; ++j) {
            const MidiMessage& f = events[j];
            if (!f.isNoteEvent() || f.data1 != e.data1 || f.channel() != e.channel())
                continue;
            if (f.isNoteOff()) {
                double limit = INFINITY;
                for (size_t k2 = j + 1; k2 < n; ++k2) {
                    const MidiMessage& g = events[k2];
                    if (g.isNoteOn() && g.data1 == e.data1 && g.channel() == e.channel()) {
                        limit = g.time;
                        break;
                    }
                }
                newTimes[j] = std::max(newTimes[i], std::min(f.time + shift, limit));
            }
            break;
        }
    }
    for (size_t i = 0; i < n; ++i)
        events[i].time = std::max(0.0, newTimes[i]);
    sortEvents();
}
