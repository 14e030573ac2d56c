/*
 * Holds a chain's channel counts, sample rate and tempo in relaxed atomics and calls the derived
 * class's hooks after the new values are stored, and only when something differs.
 */
#include "effects/chain/CoreBase.h"

namespace qz::legacy {

CoreBase::~CoreBase() = default;

void CoreBase::setFormat(int32_t newInputs, int32_t newOutputs, float newSampleRate)
{
    // All three exchanges run before the test, so an early difference cannot leave a later value
    // unstored, and formatChanged already reads the new format through the getters.
    const bool inputsChanged = inputs.exchange(newInputs, std::memory_order_relaxed) != newInputs;
    const bool outputsChanged = outputs.exchange(newOutputs, std::memory_order_relaxed) != newOutputs;
    const bool rateChanged = sampleRate.exchange(newSampleRate, std::memory_order_relaxed) != newSampleRate;
    if (inputsChanged || outputsChanged || rateChanged)
        formatChanged(inputsChanged, newInputs, outputsChanged, newOutputs, rateChanged, newSampleRate);
}

void CoreBase::setTempo(float beatsPerMinute)
{
    if (tempo.exchange(beatsPerMinute, std::memory_order_relaxed) != beatsPerMinute)
        tempoChanged(beatsPerMinute);
}

void CoreBase::tempoChanged(float) {}

void CoreBase::positionChanged(double) {}

int32_t CoreBase::getLatency()
{
    return 0;
}

}  // namespace qz::legacy
