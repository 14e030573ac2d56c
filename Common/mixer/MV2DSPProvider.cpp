/*
 * Makes effects of the one supported type; createTyped builds on create and readies the result for
 * its slot's channel count and tempo.
 */
#include "mixer/MV2DSPProvider.h"

#include "mixer/EffectCore.h"
#include "mixer/ZorizOzaEffectDSP.h"

EffectDSP* MV2DSPProvider::create(int type, float sampleRate)
{
    if (type != kEffectChainType)
        return nullptr;
    auto* effect = new ZorizOzaEffectDSP(sampleRate);
    // Effects without a core end here, so createTyped can use core() unchecked.
    if (effect->core() == nullptr)
    {
        delete effect;
        return nullptr;
    }
    return effect;
}

EffectDSP* MV2DSPProvider::createTyped(int type, float sampleRate, int, bool stereo, int, int* outType)
{
    if (outType != nullptr)
        *outType = type;
    EffectDSP* effect = create(type, sampleRate);
    if (effect != nullptr)
    {
        static_cast<ZorizOzaEffectDSP*>(effect)->core()->prepareChannels(stereo ? 2 : 1);
        effect->setTempo(tempo());
    }
    return effect;
}
