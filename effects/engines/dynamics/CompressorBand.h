// One band of the multiband compressor: a logarithmic-mode compressor core
// with a fixed −10 dB threshold and the −8 dB output gain that takes back the
// +8 dB the band's input gain adds.
#pragma once

#include <cstdint>

#include "effects/dsp/CompressorCore.h"

namespace dsp {
class SignalBuffer;
}

class CompressorBand
{
public:
    // Core threshold 10^(−10/20) (−10 dB), side-chain high-pass 200 Hz,
    // logarithmic mode, output gain −8 dB, output filters wires.
    CompressorBand();

    void reset();
    void setSampleRate(float rate, int32_t channels);
    // Compresses block channels in place (one, or two when the band runs two
    // channels), using scratch channels as the core's output.
    void process(dsp::SignalBuffer* block, dsp::SignalBuffer* scratch);
    float gainReductionDb() const;
    // Release time in seconds: coefficient 10^(−2/(t·rate)).
    void setRelease(float seconds);
    // Input gain 10^(dB/20 + 0.4): the +8 dB the output gain takes back.
    void setInputGainDb(float dB);
    // Core slope −1 − 4·n for the ratio row's normalized position n.
    void setRatio(float position);
    // 120 (input dB, output dB) pairs, unless skip is nonzero.
    void drawTransferCurve(int32_t skip, float* curve) const;

    dsp::CompressorCore core;
    int32_t channelCount = 2;
};
