#include "effects/dsp/RotarySpeaker.h"

#include <array>
#include <cmath>

namespace dsp {

namespace {

using RotorTable = std::array<RotorLevels, RotarySpeaker::kRotorTableRows>;

// Row i < 64: treble i/64; row 64: both 1; rows 65..127: bass (127 − i)/64;
// the other level makes the power 2; row 128 repeats row 127.
RotorTable buildRotorTable()
{
    RotorTable table{};
    for (int i = 0; i < RotarySpeaker::kRotorTableRows - 1; ++i) {
        if (i < 64) {
            const float treble = float(i) / 64.0f;
            table[size_t(i)] = {std::sqrt(2.0f - treble * treble), treble};
        } else if (i == 64) {
            table[size_t(i)] = {1.0f, 1.0f};
        } else {
            const float bass = float(127 - i) / 64.0f;
            table[size_t(i)] = {bass, std::sqrt(2.0f - bass * bass)};
        }
    }
    table[128] = table[127];
    return table;
}

// Built before main: lookups on the audio thread only read it.
const RotorTable kRotorTable = buildRotorTable();

}  // namespace

RotorLevels RotarySpeaker::rotorTableRow(int row)
{
    return kRotorTable[size_t(row < 0 ? 0 : row > 128 ? 128 : row)];
}

RotorLevels RotarySpeaker::lookupRotorTable(float x)
{
    const float position = (x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x) * 128.0f;
    const int row = position >= 128.0f ? 127 : int(position);
    const float t = position - float(row);
    const RotorLevels& a = kRotorTable[size_t(row)];
    const RotorLevels& b = kRotorTable[size_t(row + 1)];
    return {a.bass + (b.bass - a.bass) * t, a.treble + (b.treble - a.treble) * t};
}

}  // namespace dsp
