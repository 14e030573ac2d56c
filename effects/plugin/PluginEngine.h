// The sound processor behind one plug-in setup: the operations a setup calls.
#pragma once

#include <cstdint>

namespace qz {

class PluginEngine
{
public:
    virtual ~PluginEngine() = default;

    // Audio thread.
    virtual void process(float* const* outputs, const float* const* inputs, int numSamples) = 0;
    virtual void prepare(double sampleRate, int inputChannels, int outputChannels) = 0;
    virtual void setSideChainChannels(int channels) = 0;
    virtual void setTempo(float beatsPerMinute) = 0;
    // Position in bars of four quarter notes.
    virtual void setPosition(double bars) = 0;
    // Latency in samples at the given block size.
    virtual int getLatency(int blockSize) = 0;
    virtual void setParameter(int32_t effectHandle, int engineIndex, float value) = 0;
};

}  // namespace qz
