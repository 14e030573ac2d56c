// Setting and reading a pad's pitch ratio through its settings values and
// its sample matrix: the ratio as set is kept as the "pitch" setting, and the
// ratio hits read is kept such that at the sample clock's rates they play
// between 1/16 and 16 times the samples' speed. The pad and those that hold
// only its settings and matrix (the editor's parameters and the kit position
// offsets) set it here.
#pragma once

class PadBack;
struct PadSettingValues;

// Sets the pitch ratio (one that is not positive: 1). Host automation calls
// this while notes play: both values are single values, and a hit takes the
// ratio as it finds it (the old one or the new).
void setPadPitch(PadSettingValues& settings, const PadBack& matrix, float ratio);

// The ratio the pad's samples play at: 1 with the matrix's pitch off.
// Audio thread: reads single values only.
float padPitchRatio(const PadSettingValues& settings, const PadBack& matrix);
