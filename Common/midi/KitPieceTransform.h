// One kit-piece transform of a song block: the piece the groove plays and the
// piece that now plays it. The first transform of a block is its powerhand.
#pragma once

#include <string>

struct KitPieceTransform
{
    double labelPosition = 0.0;   // loop time of the label (beats)
    int labelWidth = 0;           // pixels, as last drawn
    std::string grooveLabel;
    std::string replacementLabel;
    std::string articulation;
    int replacementNote = 0;
    int grooveNote = 0;
    int grooveInstrument = 0;
    int previousReplacement = 0;
    bool applied = false;
    bool byArticulation = true;
    bool pending = false;

    // " -" is the label of no piece.
    static constexpr const char* kNoPiece = " -";

    // In force when the groove side has a label that the replacement differs from.
    bool inForce() const { return !grooveLabel.empty() && grooveLabel != replacementLabel; }
};
