// Impulse responses taken to another sample rate by a band-limited
// (windowed-sinc) interpolation: off the audio thread, when a convolver
// loads an impulse recorded at another rate.
#pragma once

#include <cstdint>
#include <vector>

namespace dsp {

// The waveform of `length` samples at `fromRate` Hz read at `toRate` Hz:
// low-passed flat to 20 kHz (or 0.4535 of the lower rate, whichever is
// lower) and at least 100 dB down from the lower rate's Nyquist frequency on,
// so that nothing above it folds back. The low-pass rings before each sample
// as well as after it: the result starts `leadIn` samples early (that many
// samples of the new rate, the filter's half width) and holds leadIn +
// outLength samples, so that a response keeps every frequency's level; the
// waveform is delayed by leadIn. The values are the waveform's (a constant
// stays that constant); a convolver scales taps by fromRate/toRate itself.
// Empty, with a log line, when the memory cannot be had or a rate is not
// positive.
std::vector<float> resampleBandLimited(const float* samples, int32_t length, double fromRate, double toRate,
                                       int32_t outLength, int32_t& leadIn);

// The leadIn that resampleBandLimited gives for these rates.
int32_t bandLimitedLeadIn(double fromRate, double toRate);

}  // namespace dsp
