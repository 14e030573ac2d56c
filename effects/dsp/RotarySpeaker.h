// Rotor balance of the rotary speakers: how the bass rotor and the treble
// horn share the sound across the "Lo Hi Balance" range.
#pragma once

namespace dsp {

struct RotorLevels
{
    float bass;    // linear gain of the bass rotor
    float treble;  // linear gain of the treble horn
};

class RotarySpeaker
{
public:
    static constexpr int kRotorTableRows = 129;

    // x in 0..1 (clamped): linear interpolation between rows trunc(128·x)
    // and the next of a table whose rows keep bass² + treble² = 2, so the
    // balance moves the sound between the rotors at constant power: the
    // treble rises from 0 to 1 over the first half while the bass falls
    // from √2 to 1, and the other way round over the second half.
    static RotorLevels lookupRotorTable(float x);
    // Row i of the table (clamped to 0..128).
    static RotorLevels rotorTableRow(int row);
};

}  // namespace dsp
