/*
 * Turns the effect processor's calls into opcodes for one core and converts the float answers back
 * to counts, flags and strings. Audio takes a separate path: process calls the core directly,
 * without an opcode.
 */
#include "mixer/SaltmereEffectDSP.h"

#include <cmath>

#include "mixer/EffectCore.h"

SaltmereEffectDSP::SaltmereEffectDSP(EffectCore* core) : core_(core) {}

SaltmereEffectDSP::~SaltmereEffectDSP()
{
    // The listener hears of it first, while the core still exists; after the destroy command core_
    // must not be used again.
    if (listener != nullptr)
        listener->effectDestroyed(this);
    effectCoreDispatch(core_, kCoreDestroy, 0, 0.0f, nullptr);
}

float SaltmereEffectDSP::command(int opcode, int index, float value, char* text)
{
    return effectCoreDispatch(core_, opcode, index, value, text);
}

void SaltmereEffectDSP::reset()
{
    command(kCoreReset);
}

void SaltmereEffectDSP::process(float** buffers, int inChannels, int outChannels, int frames, int sidechainChannels)
{
    // Without a core the buffers keep their input unchanged.
    if (core_ != nullptr)
        core_->process(buffers, inChannels, outChannels, frames, sidechainChannels);
}

void SaltmereEffectDSP::processSymmetric(float** buffers, int channels, int frames, int sidechainChannels)
{
    process(buffers, channels, channels, frames, sidechainChannels);
}

int SaltmereEffectDSP::parameterCount()
{
    // Adding a half before truncating rounds a count that comes back slightly off: 63.9998 gives
    // 64, where a bare cast would give 63.
    return static_cast<int>(std::trunc(command(kCoreParameterCount) + 0.5f));
}

void SaltmereEffectDSP::parameterName(int index, std::string& out)
{
    // Zeroed first, so a core that writes nothing yields an empty string. The core must fit its
    // text and the terminator into these 256 bytes.
    char buffer[256] = {};
    command(kCoreParameterName, index, 0.0f, buffer);
    out = buffer;
}

void SaltmereEffectDSP::parameterText(int index, std::string& out)
{
    char buffer[256] = {};
    command(kCoreParameterText, index, 0.0f, buffer);
    out = buffer;
}

float SaltmereEffectDSP::parameterValue(int index)
{
    return command(kCoreParameterValue, index);
}

float SaltmereEffectDSP::parameterValueNow(int index)
{
    // Not the opcode parameterValue sends: StandInEffectCore::dispatch has a case for this one
    // alone and answers 0 to the other.
    return command(kCoreGetParameter, index);
}

void SaltmereEffectDSP::setParameter(int index, float value)
{
    command(kCoreSetParameter, index, value);
}

void SaltmereEffectDSP::notifyValue(int value)
{
    command(kCoreNotifyValue, 0, static_cast<float>(value));
}

void SaltmereEffectDSP::notifySecondValue(int value)
{
    command(kCoreNotifySecondValue, 0, static_cast<float>(value));
}

void SaltmereEffectDSP::notify()
{
    command(kCoreNotify);
}

void SaltmereEffectDSP::forwardNotify()
{
    notify();
}

void SaltmereEffectDSP::setTempo(double bpm)
{
    command(kCoreSetTempo, 0, static_cast<float>(bpm));
}

bool SaltmereEffectDSP::loadPresetText(const char* text)
{
    // The cast is needed because the same text argument serves as an output buffer in the name and
    // text queries.
    return command(kCoreLoadPresetFile, 0, 0.0f, const_cast<char*>(text)) > 0.5f;
}

bool SaltmereEffectDSP::presetTextOperation(const char* text)
{
    return command(kCoreSavePresetFile, 0, 0.0f, const_cast<char*>(text)) > 0.5f;
}

int SaltmereEffectDSP::engineState()
{
    return static_cast<int>(std::trunc(command(kCoreLatency) + 0.5f));
}

void SaltmereEffectDSP::setBlockSize(int) {}
