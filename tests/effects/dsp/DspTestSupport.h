// Small fixtures several dsp tests build their inputs from.
#pragma once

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
