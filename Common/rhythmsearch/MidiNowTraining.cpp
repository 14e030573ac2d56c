// The developer-side operations of the rhythm engine: training windows from
// drum MIDI files and the training of a weight set.
#include <cmath>
#include <memory>

#include "foundation/Log.h"
#include "midi/MidiFile.h"
#include "midi/MidiLoop.h"
#include "rhythmsearch/MidiNow.h"
#include "kit/PieceLookup.h"

// Appends the windows of one MIDI file to patterns. False means that the file could not be read or
// held no track, and patterns is then unchanged; true does not promise that any window was added.
bool MidiNow::makeTrainingPatterns(const PieceLookup& vendor, const std::string& midiPath, int positions,
                                   std::vector<TrainingPattern>& patterns)
{
    MidiFile file;
    if (file.Read(midiPath.c_str()) != 1)
    {
        logError("Could not read the training MIDI file %s\n", midiPath.c_str());
        return false;
    }
    const std::unique_ptr<MidiLoop> loop = file.toMidiLoop(false);
    if (!loop)
    {
        logError("The training MIDI file %s holds no track\n", midiPath.c_str());
        return false;
    }
    makeTrainingPatterns(vendor, *loop, positions, patterns);
    return true;
}

// Marks the hits of the whole loop in one flat row of cells, then appends a copy of every window
// of the given length, starting at each position in turn and not just at bar lines.
void MidiNow::makeTrainingPatterns(const PieceLookup& vendor, const MidiLoop& loop, int positions,
                                   std::vector<TrainingPattern>& patterns)
{
    if (positions <= 0)
        return;
    // The extra position takes hits that round to the very end of the loop. 4 beats give 33
    // positions, so windows of 32 can start at 0 and 1.
    const int total = static_cast<int>(std::floor(loop.length * kGridPositionsPerBeat + 1.0));
    std::vector<double> cells(static_cast<size_t>(std::max(total, 0)) * kLanes, 0.0);
    for (const MidiMessage& e : loop.events)
    {
        if (!e.isNoteOn())
            continue;
        // Rounds to the nearest position: 0.05 beats goes to 0 and 0.07 beats to 1.
        const int p = static_cast<int>(std::floor(e.time * kGridPositionsPerBeat + 0.5));
        const int piece = vendor.indexOfPieceByNote(e.data1);
        if (p < 0 || p >= total || piece < 0)
            continue;
        // Set rather than added, so notes doubled in one lane and position still count as 1,
        // whatever their velocity.
        cells[static_cast<size_t>(p) * kLanes + static_cast<size_t>(laneForPiece(vendor, piece))] = 1.0;
    }
    const size_t size = static_cast<size_t>(positions) * kLanes;
    // A loop shorter than one window adds nothing.
    for (int start = 0; start + positions <= total; ++start)
    {
        const auto first = cells.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(start) * kLanes);
        patterns.emplace_back(first, first + static_cast<ptrdiff_t>(size));
    }
}

// The names must match those RhythmNetwork::load asks for: "44" gives W44, c44 and b44, while the
// Latin set has capital C and B.
void MidiNow::weightItemNames(const std::string& setDigits, std::string& w, std::string& c, std::string& b)
{
    const bool latin = setDigits == "Latin";
    w = "W" + setDigits;
    c = (latin ? "C" : "c") + setDigits;
    b = (latin ? "B" : "b") + setDigits;
}

// The weight items are written only after the training has succeeded, so a failed run leaves the
// folder as it was.
bool MidiNow::trainNetwork(const std::vector<TrainingPattern>& patterns, const std::vector<TrainingPattern>& heldOut,
                           const TrainingOptions& options, const std::string& folder, const std::string& setDigits,
                           TrainingReport& report)
{
    RbmModel model;
    if (!trainRbm(patterns, heldOut, options, model, report))
        return false;
    std::string w, c, b;
    weightItemNames(setDigits, w, c, b);
    return writeWeightItems(model, folder, w, c, b);
}
