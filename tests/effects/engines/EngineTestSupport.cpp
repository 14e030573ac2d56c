#include "EngineTestSupport.h"

#include "EffectEngines.h"
#include "EffectRack.h"
#include "EffectTypeTable.h"
#include "EngineFactory.h"
#include "Preset.h"

namespace enginetest {

std::unique_ptr<EffectEngine> makeEngine(int32_t effectId)
{
    // Registered on every call: another test may have cleared the creators.
    registerEffectEngines();
    if (!hasEngine(effectId))
        return nullptr;
    return std::unique_ptr<EffectEngine>(createEngine(effectId));
}

void prepare(EffectEngine& engine, float rate, int32_t channels)
{
    engine.createParamValues();
    engine.reset();
    engine.setActiveState(1);
    engine.setSampleRate(rate, channels, channels);
}

std::vector<float> slotPositions(int32_t effectId, int32_t count)
{
    std::vector<float> positions;
    const char* key = effectKeyForId(effectId);
    Preset preset;
    if (key == nullptr || !preset.replaceEffect(0, 0, key))
        return positions;
    for (int32_t i = 0; i < count; ++i)
        positions.push_back(preset.getRack()->getNormalized(0, 0, i));
    return positions;
}

std::unique_ptr<EffectEngine> configuredEngine(int32_t effectId, float rate, int32_t channels)
{
    auto engine = std::unique_ptr<EffectEngine>(createEngine(effectId));
    if (!engine)
        return nullptr;
    prepare(*engine, rate, channels);
    const std::vector<float> positions = slotPositions(effectId, engine->paramCount);
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= 0.0f)
            engine->setParameterNormalized(int32_t(i), positions[i], 0);
    return engine;
}

}  // namespace enginetest
