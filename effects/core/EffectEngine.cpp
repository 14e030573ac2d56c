/*
 * Supplies the do-nothing defaults that an engine inherits, plus the shared parameter helpers. The
 * defaults answer neutral values, so an engine overrides only what it supports. The store holds
 * normalized positions for the owner, while the helpers turn positions into plain values and back
 * through the engine's own rows. The helpers never write the store; whoever sets a parameter must
 * do that separately.
 */
#include "effects/core/EffectEngine.h"

#include "effects/core/RelaxedAccess.h"

EffectEngine::EffectEngine() = default;

EffectEngine::~EffectEngine() = default;

void EffectEngine::setSampleRate(float, int32_t, int32_t) {}

const EngineParamSpec* EffectEngine::getParamInfo(EngineInfo&)
{
    return nullptr;
}

float EffectEngine::setParameter(int32_t, float, int32_t)
{
    // Negative means "no such parameter": EffectRack::setParameter then neither caches nor submits
    // the change.
    return -1.0f;
}

void EffectEngine::reserved6() {}

void EffectEngine::setData(int32_t, const void*, int32_t) {}

int32_t EffectEngine::reserved8()
{
    return 0;
}

void EffectEngine::setSongPosition(double) {}

void EffectEngine::setTempo(float) {}

void EffectEngine::idle() {}

void EffectEngine::getDisplayData(int32_t, int32_t, void*) {}

float EffectEngine::getMeterValue(int32_t, const void*, int32_t)
{
    return 0.0f;
}

float EffectEngine::getMeterValueAt(int32_t, int32_t, int32_t)
{
    return 0.0f;
}

void EffectEngine::setActiveState(int32_t state)
{
    // activeState starts at 1, so a first call with 1 on a new engine returns here without a
    // reset.
    if (state == relaxedLoad(activeState))
        return;
    relaxedStore(activeState, state);
    if (state == 1)
        reset();
}

void EffectEngine::setMono(int32_t monoFlag)
{
    relaxedStore(mono, monoFlag);
}

float EffectEngine::reserved18(float)
{
    return 0.0f;
}

void EffectEngine::reserved19() {}

void EffectEngine::reserved20() {}

void EffectEngine::decayMeters(int32_t) {}

bool EffectEngine::settledGains(float*) const
{
    // For an active engine, false makes planPassThrough give up, so its process keeps running.
    return false;
}

void EffectEngine::createParamValues()
{
    EngineInfo info;  // presets: widensToStereo false, latency 0, reserved 16384
    // On null, info may be unwritten, so its count must not be read.
    if (getParamInfo(info) == nullptr)
        return;
    paramCount = info.paramCount;
    if (paramCount < 1) {
        paramCache.reset();
        return;
    }
    // The two spare entries are set as well, so that nothing reads an
    // uninitialised float.
    const int32_t entries = paramCount + 2;
    paramCache = std::make_unique<float[]>(static_cast<size_t>(entries));
    for (int32_t i = 0; i < entries; ++i)
        paramCache[i] = -1.0f;
}

float EffectEngine::paramCacheValue(int32_t index) const
{
    // The bound is paramCount, not the allocated size: with 5 parameters there are 7 entries, yet
    // indexes 5 and 6 answer -1.0.
    if (!paramCache || index < 0 || index >= paramCount)
        return -1.0f;
    return relaxedLoad(paramCache[index]);
}

bool EffectEngine::setParamCacheValue(int32_t index, float position)
{
    if (!paramCache || index < 0 || index >= paramCount)
        return false;
    relaxedStore(paramCache[index], position);
    return true;
}

float EffectEngine::applyNormalized(const EngineParamSpec* rows, int32_t rowCount, int32_t index,
                                    float normalized, int32_t convertOnly)
{
    return applyNormalizedRow(paramRowAt(rows, rowCount, index), index, normalized, convertOnly);
}

float EffectEngine::applyNormalizedRow(const EngineParamSpec* row, int32_t index, float normalized,
                                       int32_t convertOnly)
{
    if (row == nullptr)
        return kNoParameterValue;
    const float value = row->denormalize(normalized);
    // Virtual call into the engine's own setParameter. The cache stays untouched, which lets
    // runLfos modulate around the stored position without shifting it.
    if (convertOnly == 0)
        setParameter(index, value, 0);
    return value;
}

float EffectEngine::clampToRow(const EngineParamSpec* rows, int32_t rowCount, int32_t index,
                               float& value)
{
    const EngineParamSpec* row = paramRowAt(rows, rowCount, index);
    // Lies outside 0..1, so a caller can tell a missing row from a real position by its sign.
    if (row == nullptr)
        return kNoParameterPosition;
    return row->normalize(value);
}
