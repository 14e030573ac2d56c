// Helpers for the equaliser and filter engine tests: the rack's set-up
// sequence, impulse responses, and reference answers from the Python script
// data/eq_reference.py (numpy, scipy).
#pragma once

#include <complex>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effects/core/EffectEngine.h"
#include "effects/dsp/SignalBuffer.h"

namespace eqtest {

// What the rack does after creating an engine: the parameter store, reset,
// active state, then the rate and channel counts.
void prepare(EffectEngine& engine, float rate, int32_t channels);

// `blocks` blocks of silence on every channel (lets glides and gains settle).
void runSilence(EffectEngine& engine, int32_t blocks);

// The response of output channel `outChannel` to a unit impulse on input
// channel `inChannel` (the other inputs silent), `samples` samples long
// (rounded up to whole blocks).
std::vector<float> impulseResponse(EffectEngine& engine, int32_t inChannel, int32_t outChannel,
                                   int32_t samples, float amplitude = 1.0f);

// A sine of `hz` and peak `amplitude` on both inputs: the engine runs
// `settle` blocks, then the next `measure` blocks are correlated with the
// sine's frequency (and twice it) on channel 0.
struct SineResponse
{
    std::complex<double> fundamental;   // of the output at hz
    std::complex<double> second;        // of the output at 2·hz
    std::complex<double> input;         // of the input at hz
    int64_t samples = 0;                // correlated
};
SineResponse sineResponse(EffectEngine& engine, float rate, float hz, float amplitude, int64_t settle,
                          int64_t measure);

// The display curve of `points` points: frequencies and levels.
struct Curve
{
    std::vector<float> hz;
    std::vector<float> db;
};
Curve displayCurve(EffectEngine& engine, int32_t points, int32_t kind = 0);

// A number as text that reads back to the same double.
std::string num(double v);

// Numbers joined by spaces.
std::string nums(const std::vector<double>& values);
std::string nums(const std::vector<float>& values);

struct Reference
{
    bool unavailable = false;  // no /usr/bin/python3 with numpy and scipy: skip
    std::string error;         // empty when the script ran and answered
    std::map<std::string, std::vector<double>> values;
    bool ok() const { return error.empty(); }
    const std::vector<double>& at(const std::string& key) const;
};

// Runs data/eq_reference.py on the request lines.
Reference runReference(const std::string& requests);

// "<key> <nbins> k... <nsamples> h..." request of the FFT magnitude (dB) of
// h at the bins k (of an FFT as long as h).
std::string fftRequest(const std::string& key, const std::vector<float>& h,
                       const std::vector<int32_t>& bins);

// True when a level measured on the sound (dB) agrees with the expected one
// within toleranceDb, or within an absolute floor of 1.5e-3 (−56 dB) of the
// linear magnitude: single-precision recursions with poles close to z = 1
// (cutoffs near 20 Hz) carry rounding of that size, which dominates where
// the response itself is small.
bool levelsAgree(double measuredDb, double expectedDb, double toleranceDb);

// Bins spread logarithmically from about 20 Hz to about 20 kHz (at most
// 0.49·rate) for an FFT of `size` samples at `rate`.
std::vector<int32_t> logBins(int32_t size, float rate, int32_t count);

}  // namespace eqtest

// Skips the test when the reference cannot run here, fails it when the script
// itself failed.
#define EQTEST_REQUIRE_REFERENCE(ref)           \
    do {                                         \
        if ((ref).unavailable)                   \
            GTEST_SKIP() << (ref).error;         \
        ASSERT_TRUE((ref).ok()) << (ref).error;  \
    } while (0)
