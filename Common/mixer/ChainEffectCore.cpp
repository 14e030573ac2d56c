/*
 * Forwards the mixer's effect calls to one chain core, created in the constructor and destroyed in
 * the destructor. Commands, blocks and macro queries all go to that same core.
 */
#include "mixer/ChainEffectCore.h"

#include <algorithm>

#include "effects/chain/Core.h"

ChainEffectCore::ChainEffectCore(float sampleRate) : core_(effectCoreCreate(sampleRate)) {}

ChainEffectCore::~ChainEffectCore()
{
    ::effectCoreDispatch(core_, kCoreDestroy, 0, 0.0f, nullptr);
}

float ChainEffectCore::dispatch(int opcode, int index, float value, char* text)
{
    // Destruction belongs to the destructor: the core must outlive this object.
    if (opcode == kCoreDestroy)
        return 0.0f;
    return ::effectCoreDispatch(core_, opcode, index, value, text);
}

void ChainEffectCore::process(float** buffers, int inputs, int outputs, int frames, int sidechains)
{
    effectCoreProcess(core_, buffers, inputs, outputs, frames, sidechains);
}

void ChainEffectCore::prepareChannels(int channels)
{
    // Counts outside mono and stereo are pulled in, so 0 becomes 1 and 6 becomes 2; the sample
    // rate is passed back unchanged.
    channels = std::clamp(channels, 1, 2);
    core_->setFormat(channels, channels, core_->getSampleRate());
}

int ChainEffectCore::macroCount()
{
    return effectCoreXfaderCount(core_);
}

void ChainEffectCore::macroName(int index, char* buffer)
{
    effectCoreXfaderLabel(core_, index, buffer, 256);
}

int ChainEffectCore::macroAssignments(int index)
{
    return effectCoreXfaderParameterCount(core_, index);
}
