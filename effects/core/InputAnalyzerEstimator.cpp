/*
 * Forwards the pitch search calls to the analyser it owns, which holds all the state kept from
 * block to block.
 */
#include "effects/core/InputAnalyzerEstimator.h"

void InputAnalyzerEstimator::setup(float sampleRate, int32_t decimation, float lowestFrequency, float clarity)
{
    analyzer_.setup(sampleRate, decimation, lowestFrequency, clarity);
}

void InputAnalyzerEstimator::reset()
{
    analyzer_.reset();
}

float InputAnalyzerEstimator::process(const dsp::SignalBuffer& block)
{
    return analyzer_.process(block);
}
