// The circular shift that best lines up a waveform snapshot (one period)
// with a reference period: used when a voice takes over a hit that carries
// the waveform of the voice it replaces.
#pragma once

// Both arrays hold one period of n samples (n at most 128). Answers the shift
// s (0 <= s < n) at which snapshot[(i + s) % n] matches reference[i] best by
// the sum of squared differences (0 or less: no usable match); quality gets
// how clearly the best minimum stands out (the error of its neighbours over
// its own; 2 and more is a clear match).
int alignWaveforms(const float* reference, const float* snapshot, int n, float waveLength, float* quality);
