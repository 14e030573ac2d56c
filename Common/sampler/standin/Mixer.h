// STAND-IN, to be deleted when the mixer (Common/mixer) lands on main: the
// few names of the mixer and its output channels that the sampler core uses,
// with the least behaviour that lets the sampler core run its block. The 32
// outputs hold whatever was written into them during the block.
#pragma once

#include <cstdint>
#include <vector>

#include "MicChannelSet.h"

class OutChannel
{
public:
    virtual ~OutChannel() = default;
    virtual bool alwaysActive() const { return false; }
    bool isActive() const { return hasSources || alwaysActive(); }
    void allocate(int frames)
    {
        storage.assign(size_t(frames > 0 ? frames : 0), 0.0f);
        data = storage.empty() ? nullptr : storage.data();
        size = int(storage.size());
    }
    void endBlock(int frames)
    {
        for (int i = 0; i < frames && i < size; ++i)
            data[i] = 0.0f;
    }

    float* data = nullptr;
    int size = 0;
    uint8_t hasSources = 0;

private:
    std::vector<float> storage;
};

class Mixer
{
public:
    static constexpr int kOutputs = 32;

    explicit Mixer(MicChannelSet* master = nullptr) : masterMicSet(master) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    OutChannel* output(int k) const
    {
        return k >= 0 && k < kOutputs ? const_cast<OutChannel*>(&outputStorage[k]) : nullptr;
    }
    void addMicSet(MicChannelSet* set)
    {
        if (!masterMicSet)
            masterMicSet = set;
    }
    MicChannelSet* getMasterMicSet() const { return masterMicSet; }
    void allocateBuffers(int frames)
    {
        blockSize = frames;
        for (OutChannel& output : outputStorage)
            output.allocate(frames);
    }
    void clearAll(int frames)
    {
        for (OutChannel& output : outputStorage)
            output.endBlock(frames);
    }
    void endBlock(int frames) { clearAll(frames); }
    void process(int)
    {
        if (pending) {
            pending = false;
            routingChanged = 1;
        }
    }
    void reset() {}
    void resetChannels(const void*) {}
    void rebuildRouting() {}
    OutChannel* buildOrder()
    {
        routingChanged = 1;
        return nullptr;
    }
    OutChannel* prepareOrder()
    {
        pending = true;
        return nullptr;
    }
    void commitOrder()
    {
        pending = false;
        routingChanged = 1;
    }
    bool orderPending() const { return pending; }

    int blockSize = 0;
    float masterGain = 1.0f;
    float outputGain = 1.0f;
    uint8_t routingChanged = 0;

private:
    MicChannelSet* masterMicSet = nullptr;
    bool pending = false;
    OutChannel outputStorage[kOutputs];
};
