// The editor's song track: the drum song track with the moves of groove
// blocks between the track, its clipboard and the editor's scratch tracks,
// and the paste of the clipboard with a kit-piece filter.
#pragma once

#include <string>

#include "songtrack/DrumSongTrack.h"

class MRV2SongMidiTrack : public DrumSongTrack
{
public:
    MRV2SongMidiTrack(SequencerPlug* plug, MidiDrumContainerListener* listener, DrumSongTrackEditor* editor);
    ~MRV2SongMidiTrack() override;

    // Pastes the clipboard at x (beats): mode 1 overwrites, mode 2 merges and
    // repeats the clipboard up to the limit; pieceIndex >= 0 keeps only that
    // vendor piece's hits; limit <= 0: none.
    virtual void pasteClipboard(double x, int mode, int pieceIndex, double limit);
    // Rescales a block whose groove is in n/d to the track's time signature,
    // keeping its number of bars.
    void fitToTrackTimeSignature(MidiDrumContainer& block, int n, int d);
    // Moves every block of the scratch track into this one ("Add Loops").
    void addBlocksFrom(DrumSongTrack& other, double offset);
    // Inserts copies of the scratch track's blocks, without undo.
    void insertCopiesFrom(DrumSongTrack& other, double offset);
    // Copies of the scratch track's blocks onto the clipboard; answers how
    // many blocks the scratch track holds.
    int copyBlocksToClipboard(DrumSongTrack& other, bool replace);
    // The newest undo step takes the name (an edit of the MIDI edit popup
    // names its step once it knows what it did); nothing without a step.
    void renameNewestUndoStep(std::string text);

private:
    // A fresh block assigned from the source (its GUI link off).
    MidiDrumContainer* copyOf(MidiDrumContainer& source);
    // The pieces that paste as one with the chosen piece.
    void keepPieceOnly(MidiDrumContainer& block, int pieceIndex);
};
