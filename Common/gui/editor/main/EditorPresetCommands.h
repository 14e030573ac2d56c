// What the main editor's mixer, kit and preset commands keep between two
// commands: when the last preset change was made, the library menu's choice
// until it is applied, the hi-hat slider's pending audition, the piece the
// percussion switch selected and the kit text captured for a comparison.
// GUI thread only: every command comes from a control of the window.
#pragma once

#include <cstdint>
#include <string>

struct EditorPresetCommands
{
    uint32_t presetChangeTime = 0;  // ms (the frame's ticks) of the last preset change
    int32_t chosenLibrary = -1;     // the library menu's choice until applied
    bool hiHatAuditioned = false;   // the slider auditioned its piece; it waits for a played note
    int32_t hiHatPiece = -1;        // the kit piece the hi-hat slider auditions
    int32_t selectedPiece = -1;
    std::string kitSnapshot;
    int32_t presetMenuLibrary = -1;  // the library whose presets the preset menu lists
    int32_t userPresetsChanged = 0;  // the user presets changed since the menus were built

    void hiHatAuditionStarted(int32_t piece)
    {
        hiHatAuditioned = true;
        hiHatPiece = piece;
    }
    // A played note on the slider's piece lets the slider audition again.
    void notePlayed(int32_t piece)
    {
        if (piece == hiHatPiece)
            hiHatAuditioned = false;
    }
};
