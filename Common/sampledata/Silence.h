// Telling silence apart: a block whose samples are all 0 stays silence
// through gains, sums and filters, so the audio path can leave it out.
#pragma once

#include <cstdint>

// Whether every one of frames samples is 0 (of either sign); true for none.
bool silentSamples(const float* samples, int64_t frames);
