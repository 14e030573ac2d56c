#include "effects/dsp/RotarySpeaker.h"

#include "effects/dsp/PanLaw.h"

namespace dsp {

namespace {

// The rotor's levels are the constant-power pan law's rows: a is the bass
// level, b the treble level (row 64 gives both 1).
RotorLevels rotorLevels(const PanLawRow& row)
{
    return {row.a, row.b};
}

}  // namespace

RotorLevels RotarySpeaker::rotorTableRow(int row)
{
    return rotorLevels(panLawRows()[row < 0 ? 0 : row > 128 ? 128 : row]);
}

RotorLevels RotarySpeaker::lookupRotorTable(float x)
{
    const float position = (x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x) * 128.0f;
    const int row = position >= 128.0f ? 127 : int(position);
    const float t = position - float(row);
    const RotorLevels a = rotorLevels(panLawRows()[row]);
    const RotorLevels b = rotorLevels(panLawRows()[row + 1]);
    return {a.bass + (b.bass - a.bass) * t, a.treble + (b.treble - a.treble) * t};
}

}  // namespace dsp
