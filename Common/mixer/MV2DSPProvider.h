// The instrument's effect provider: effect type 6 is the effect chain
// processor; no other type exists.
#pragma once

#include "EffectDSP.h"

class MV2DSPProvider : public EffectDSPProvider
{
public:
    EffectDSP* create(int type, float sampleRate) override;
};
