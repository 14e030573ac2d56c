// Small fixtures several dsp tests build their inputs from.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effects/dsp/AnalogPolynomial.h"
#include "effects/dsp/SignalBuffer.h"

namespace dsptest {

inline constexpr double kPi = std::numbers::pi;

// One block with every sample at v.
inline dsp::SignalBuffer constantBlock(float v)
{
    dsp::SignalBuffer b;
    for (int n = 0; n < dsp::kBlockSize; ++n)
        b[n] = v;
    return b;
}

// A smooth response recorded at 44.1 kHz: a 3 kHz low-pass of 64 taps
// (windowed sinc, Hann), flat around 1 kHz.
inline std::vector<float> smoothLowPass44k()
{
    std::vector<float> h(64);
    for (size_t i = 0; i < h.size(); ++i) {
        const double x = 2.0 * kPi * 3000.0 * (double(i) - 31.5) / 44100.0;
        const double hann = 0.5 - 0.5 * std::cos(2.0 * kPi * (double(i) + 0.5) / 64.0);
        h[i] = float(2.0 * 3000.0 / 44100.0 * std::sin(x) / x * hann);
    }
    return h;
}

// The numpy model of the block-rate tests.
inline std::string blocksReferenceScript()
{
    return std::string(MAROVIA_TEST_DATA_DIR) + "/blocks_reference.py";
}

// The coefficients, lowest power first.
inline std::vector<double> ascending(const dsp::AnalogPolynomial& p)
{
    return std::vector<double>(p.coefficients, p.coefficients + p.count);
}

}  // namespace dsptest
