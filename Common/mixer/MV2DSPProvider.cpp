#include "MV2DSPProvider.h"

#include "ZorizOzaEffectDSP.h"

EffectDSP* MV2DSPProvider::create(int type, float sampleRate)
{
    if (type != kEffectChainType)
        return nullptr;
    auto* effect = new ZorizOzaEffectDSP(sampleRate);
    if (effect->core() == nullptr)
    {
        delete effect;
        return nullptr;
    }
    return effect;
}
