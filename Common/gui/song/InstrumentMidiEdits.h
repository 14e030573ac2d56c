// Copy and paste of the selected kit pieces' hits between song blocks (the
// "Edit Play Style" panel's MIDI edit menu): a copy keeps only the selected
// instruments of the copied blocks; a paste writes the clipboard's hits onto
// each selected instrument of the selected blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class DrumSongTrack;
class DrumSongTrackView;

namespace instrumentmidi {

// Percussion pad velocities: articulation x 21 + step on the pads after the
// first one; a hit moved between pieces keeps its step, articulation 0.
constexpr int32_t kVelocitySteps = 21;
// A multi-articulation pair's note-off lands this long after its note-on (beats).
constexpr double kPairOffGap = 0.06125;
constexpr const char* kPasteUndo = "Paste Loop(s)";

struct Selection
{
    std::vector<bool> selected;   // per instrument (drums, then percussion)
    int32_t drumViews = 0;        // instruments below this are drums
    // The instrument's pad velocity codes: a code to its velocity, a velocity
    // to the code of articulation 0 (both for the coded pads).
    std::function<int32_t(int32_t code)> decodeVelocity;
    std::function<int32_t(int32_t velocity)> encodeFirstArticulation;
};

// Puts the selected blocks on the clipboard, reduced to the selected instruments.
void copySelectedInstrumentsMidi(DrumSongTrackView& view, DrumSongTrack& track, const Selection& selection);
// pieceFilter: -1 every clipboard hit, else only the hits of that kit-piece catalogue index.
void pasteSelectedInstrumentsMidi(DrumSongTrackView& view, DrumSongTrack& track, const Selection& selection,
                                  int32_t pieceFilter);

}  // namespace instrumentmidi
