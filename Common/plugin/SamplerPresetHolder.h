// The "Sampler Preset" holder: the presets of the library in force, each a
// whole engine state of the kit. The holder keeps the list; its owner (the
// instrument) writes and reads the state.
#pragma once

#include "MixPresetUser.h"

#include <cstdint>

class SamplerPresetOwner
{
public:
    virtual ~SamplerPresetOwner() = default;
    virtual void writeSamplerPreset(TextStream& out) = 0;
    // Answers whether the text was read.
    virtual bool readSamplerPreset(RawConfigFile& text) = 0;
};

class SamplerPresetHolder : public MixPresetUser
{
public:
    explicit SamplerPresetHolder(SamplerPresetOwner& owner) : owner_(owner) {}

    const char* kindName() const override { return "Sampler Preset"; }
    void writeState(TextStream& out) override { owner_.writeSamplerPreset(out); }
    bool readState(RawConfigFile& text) override { return owner_.readSamplerPreset(text); }
    // A built-in preset applied becomes the selected one; user presets leave
    // the selection as it was.
    bool applyPreset(int index) override
    {
        if (index >= 0 && index < presets.builtInCount)
            selectedIndex = index;
        return MixPresetUser::applyPreset(index);
    }

    int32_t selectedIndex = -1;

private:
    SamplerPresetOwner& owner_;
};
