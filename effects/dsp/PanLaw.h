// The constant-power pan law of the rotary speakers, the channels' output
// stage and the hall reverb's early/late balance: 129 rows (a, b) with
// a² + b² = 2, indexed by x·128 for a position x in 0 … 1.
#pragma once

namespace dsp {

struct PanLawRow
{
    float a;
    float b;
};

// Rows 0 … 64: a = √(2 − (i/64)²), b = i/64; rows 65 … 127: a = (127 − i)/64,
// b = √(2 − a²); row 128 repeats row 127. Built once, at first use.
const PanLawRow* panLawRows();

// The two side gains for position x (0 … 1; outside it is clamped, NaN
// counts as 0), linearly between the neighbouring rows.
void lookupPanLaw(float x, float& a, float& b);

}  // namespace dsp
