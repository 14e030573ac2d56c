// Copy and paste of the selected kit pieces' hits between song blocks (the
// "Edit Play Style" panel's MIDI edit menu): a copy keeps only the selected
// instruments of the copied blocks; a paste writes the clipboard's hits onto
// each selected instrument of the selected blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class DrumSongTrack;
class SongTrack;
class DrumSongTrackView;

namespace instrumentmidi {

// Percussion pad velocities: articulation x 21 + step on the pads after the
// first one; a hit moved between pieces keeps its step, articulation 0.
constexpr int32_t kVelocitySteps = 21;
// A multi-articulation pair's note-off lands this long after its note-on (beats).
constexpr double kPairOffGap = 0.06125;
constexpr const char* kPasteUndo = "Paste Loop(s)";
constexpr const char* kRemoveUndo = "Remove MIDI";
constexpr const char* kAmountUndo = "Amount";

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

// What "Remove MIDI" asks of the editor and its MIDI edit popup.
struct RemoveSteps
{
    // GUI thread, at once: the percussion piece switched off (amount 0), dimmed, its check box off.
    std::function<void(int32_t piece)> switchPercussionOff;
    // The popup clears the drums' hits through the amount thread (it records "Amount").
    std::function<void(const std::vector<int32_t>& drums)> clearDrums;
    // The percussion piece selected again and made the popup's target.
    std::function<void(int32_t piece)> reselect;
};

// Records "Remove MIDI" and keeps it the newest undo entry.
void removeMidiOfSelectedPieces(SongTrack& track, const std::vector<int32_t>& pieces, int32_t drumViews,
                                const RemoveSteps& steps);

}  // namespace instrumentmidi
