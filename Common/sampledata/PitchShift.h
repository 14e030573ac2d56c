// The pitch-shift registry: eight slots by pitch type, each a function that
// resamples a sample by a ratio (2: an octave up).
#pragma once

class Farray;

using PitchShiftFunction = Farray* (*)(const Farray* sample, double ratio);

constexpr int kPitchShiftSlots = 8;

// Fills (or with null empties) a slot; types outside 0-7 are ignored.
void registerPitchShift(int pitchType, PitchShiftFunction function);
PitchShiftFunction pitchShiftFunction(int pitchType);

// A new sample at the ratio: through the slot of the pitch type, or the plain
// resampler when the slot is empty or its function fails.
Farray* pitchShiftSample(const Farray* sample, int pitchType, double ratio);
