/*
 * Supplies the defaults for effects without chunk, program or idle work and for providers that
 * know types by number alone, and holds the process-wide default provider.
 */
#include "mixer/EffectDSP.h"

#include <atomic>

EffectDSP::~EffectDSP() = default;

void EffectDSP::processSymmetric(float** buffers, int channels, int frames, int sidechainChannels)
{
    process(buffers, channels, channels, frames, sidechainChannels);
}

int EffectDSP::isParameterSaved(int)
{
    // Every parameter is written with the slot unless a processor overrides this.
    return 1;
}

bool EffectDSP::hasChunk()
{
    return false;
}

int EffectDSP::getChunk(const char** out)
{
    if (out != nullptr)
        *out = nullptr;
    // Length 0 with a null pointer makes EffectBag::writeState leave the chunk out.
    return 0;
}

bool EffectDSP::setChunk(const uint8_t*, int)
{
    return false;
}

bool EffectDSP::hasProgram()
{
    return false;
}

void EffectDSP::setProgram(int) {}

int EffectDSP::program()
{
    return 0;
}

void EffectDSP::idle() {}

EffectDSPProvider::~EffectDSPProvider() = default;

EffectDSP* EffectDSPProvider::createTyped(int type, float sampleRate, int, bool, int, int* outType)
{
    // Set before create runs, so the type stands even when no processor results;
    // EffectBag::setEffect then resets it to 0.
    if (outType != nullptr)
        *outType = type;
    return create(type, sampleRate);
}

int EffectDSPProvider::typeForText(const char*)
{
    return 0;
}

const char* EffectDSPProvider::nameForType(int)
{
    return nullptr;
}

namespace {
std::atomic<EffectDSPProvider*> gDefaultProvider {nullptr};
}

void setDefaultEffectProvider(EffectDSPProvider* provider)
{
    // Just the pointer is stored, so the provider must stay alive while slots can still ask for
    // it.
    gDefaultProvider.store(provider, std::memory_order_release);
}

EffectDSPProvider* defaultEffectProvider()
{
    return gDefaultProvider.load(std::memory_order_acquire);
}
