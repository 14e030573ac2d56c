/*
 * Routes effect commands to a core and decides which kind of core is created. An installed factory
 * takes precedence over the chain core.
 */
#include "mixer/EffectCore.h"

#include <atomic>

#include "mixer/ChainEffectCore.h"

EffectCore::~EffectCore() = default;

void EffectCore::prepareChannels(int) {}

float effectCoreDispatch(EffectCore* core, int opcode, int index, float value, char* text)
{
    if (core == nullptr)
        return 0.0f;
    if (opcode == kCoreDestroy)
    {
        // The caller's pointer is dead after this opcode; other opcodes reach the core's own
        // dispatch.
        delete core;
        return 0.0f;
    }
    return core->dispatch(opcode, index, value, text);
}

namespace {
std::atomic<EffectCoreFactory> gFactory {nullptr};
}

void setEffectCoreFactory(EffectCoreFactory factory)
{
    gFactory.store(factory, std::memory_order_release);
}

EffectCore* createEffectCore(float sampleRate)
{
    // The factory's answer is passed on as it is, so a null from it does not fall back to the
    // chain core.
    if (EffectCoreFactory factory = gFactory.load(std::memory_order_acquire))
        return factory(sampleRate);
    return new ChainEffectCore(sampleRate);
}
