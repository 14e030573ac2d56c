// STAND-IN, to be deleted when the mixer (Common/mixer) lands on main: the
// mixer's share of a microphone set, as far as the sampler core names it.
#pragma once

#include "MicSet.h"

class MicChannelSet
{
public:
    explicit MicChannelSet(MicSet& set, MicChannelSet* = nullptr) : set_(set) {}
    MicSet& micSet() const { return set_; }

private:
    MicSet& set_;
};
